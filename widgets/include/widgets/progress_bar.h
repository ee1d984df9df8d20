// The bar shown while a long operation runs: a bar picture filled from the
// left with stripe frames, one per step reached.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/platform.h"

class TProgressBar {
 public:
  plat::ImageRef BarImage;     // handle at its centre
  plat::ImageRef StripeImage;  // Frames frames of FrameWidth x FrameHeight
  int32_t FrameWidth = 0;
  int32_t FrameHeight = 0;
  int32_t Frames = 0;
  int32_t ReachedFrame = 0;

  static std::shared_ptr<TProgressBar> build(const std::string& barPath,
                                             const std::string& stripePath, int32_t frameWidth,
                                             int32_t frameHeight, int32_t frames);
  // Draws the bar centred at canvas point (x, y) with the first `reached`
  // stripes; changes no drawing state.
  int32_t Show(int32_t x, int32_t y, int32_t reached);
};
