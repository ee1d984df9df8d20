// The title animation that plays once after start-up.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/speed_control.h"
#include "platform/platform.h"

class TIntro {
 public:
  std::shared_ptr<TSpeedControl> SpeedControl;  // the intro's time; the driver reads Duration
  plat::SoundRef Music;

  // Builds the intro for the first four texts, plays its music and starts the timer last.
  static std::shared_ptr<TIntro> start(const std::vector<std::string>& texts);
  // Each stamps the timer, then draws one frame of the entering or leaving text.
  int32_t GoIn();
  int32_t GoOut();

 private:
  std::vector<std::string> texts_;
  int32_t Draw(float lift);
};
