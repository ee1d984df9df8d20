// The bar shown while a long operation runs: a bar picture filled from the
// left with stripe frames, one per step reached. It takes no input and keeps
// no time; each call draws as many frames as it is given.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

class TProgressBar {
 public:
  plat::ImageRef BarImage;     // handle at its centre
  plat::ImageRef StripeImage;  // Frames frames of FrameWidth x FrameHeight, top-left handles
  int32_t FrameWidth = 0;      // canvas units (= stripe pixels)
  int32_t FrameHeight = 0;
  int32_t Frames = 0;        // steps of a full bar
  int32_t ReachedFrame = 0;  // frames drawn by the last call, after clamping

  static std::shared_ptr<TProgressBar> build(const std::string& barPath,
                                             const std::string& stripePath, int32_t frameWidth,
                                             int32_t frameHeight, int32_t frames);
  // Draws the bar centred at canvas point (x, y) with the first `reached`
  // stripes; changes no drawing state.
  int32_t Show(int32_t x, int32_t y, int32_t reached);

  // Part of the game's documented interface; nothing in the game calls it
  // yet (the tests do).
  // The mirror image of Show squashed by f at opacity a, with the caption
  // mirrored below it in colour (black unless it holds three values).
  int32_t ShowReflection(int32_t x, int32_t y, int32_t reached, float f, float a,
                         const std::string& caption, const std::vector<int32_t>& colour);
};

// ---------------------------------------------------------------- kept interface
// Part of the game's documented interface; nothing in the game calls it yet
// (the tests do).
// A white line one pixel wide over a black one three pixels wide.
int32_t DrawFilledLine(float x1, float y1, float x2, float y2);
