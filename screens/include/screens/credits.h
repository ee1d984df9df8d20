// The credits overlay, started by the menu's credits command: seven lines
// whose letters jump into place one by one with a click, then fall out of
// the window turning; after 25.6 s it removes itself. It reads no input.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/speed_control.h"
#include "platform/platform.h"
#include "screens/text_line.h"

class TCredits {
 public:
  std::vector<std::shared_ptr<TTextLine>> TextLine =
      std::vector<std::shared_ptr<TTextLine>>(7);  // top to bottom
  int32_t X = 0;                                   // every line's reference x, window pixels
  std::vector<int32_t> Y = std::vector<int32_t>(7, 0);
  std::vector<uint8_t> MemoClick;  // per letter of all lines in reading order: 1 once in place
  std::shared_ptr<TSpeedControl> SpeedControl;  // Duration is the credits' time
  float Zoom = 0;
  // Entries 0-6: each line's start delay, ms; entry 7: the end of the arrival.
  std::vector<int32_t> WaitSequence = std::vector<int32_t>(8, 0);
  plat::SoundRef ClickSound;
  plat::SoundRef FallSound;

  // A new running overlay, silent so far; the caller stores it in Credits.
  static std::shared_ptr<TCredits> start();
  // One frame at the caller's scale; at the end of its run it sets Credits
  // to Null, and this object stays alive until the call has returned.
  int32_t show();
};

// Drops the running credits, if any; their sounds play on.
int32_t DeleteTCredits();
