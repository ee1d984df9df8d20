// The credits overlay, started by the menu's credits command.
#pragma once

#include <cstdint>
#include <memory>

#include "app/speed_control.h"

class TCredits {
 public:
  std::shared_ptr<TSpeedControl> SpeedControl;

  // A new running overlay; the caller stores it in Credits.
  static std::shared_ptr<TCredits> start();
  // One frame; at the end of its run it sets Credits to Null.
  int32_t show();
};

// Drops the running credits, if any; their sounds play on.
int32_t DeleteTCredits();
