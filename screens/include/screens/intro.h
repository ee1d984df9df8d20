// The ten-second title animation that plays once after start-up: "HAVE FUN"
// flies in from beyond the window's edges, "WITH" zooms in, "KAVRO" and
// "PUZZLE" grow in turning and cycling through a palette, and from 7 s on
// every letter falls out of the window. The main routine drives it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/speed_control.h"
#include "platform/platform.h"
#include "screens/text_line.h"

class TIntro {
 public:
  // 0 "HAVE FUN" and 1 "WITH" in gold, 2 and 3 recoloured every frame.
  std::vector<std::shared_ptr<TTextLine>> TextLine;
  std::vector<int32_t> DurationSequence;        // per letter of line 0: its bobbing period, ms
  std::vector<int32_t> WaitSequence;            // per letter of line 0: its bobbing delay, ms
  std::shared_ptr<TSpeedControl> SpeedControl;  // the intro's time; the driver reads Duration
  plat::SoundRef Music;
  // Per letter of line 0 its start offset in window pixels: [k][0] across, [k][1] down.
  std::vector<std::vector<int32_t>> SingleDistance =
      std::vector<std::vector<int32_t>>(8, std::vector<int32_t>(2, 0));
  std::vector<int32_t> Red, Green, Blue;  // the palette of lines 2 and 3

  // Builds the intro for the first four texts, plays its music and starts the timer last.
  static std::shared_ptr<TIntro> start(const std::vector<std::string>& texts);
  // Each stamps the timer, then draws one frame of the entering or leaving text.
  int32_t GoIn();
  int32_t GoOut();
};
