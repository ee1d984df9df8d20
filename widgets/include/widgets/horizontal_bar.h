// The piece-count slider (element 0 of HorizontalBar).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/platform.h"

class THorizontalBar {
 public:
  int32_t CentralX = 0;
  int32_t CentralY = 0;
  int32_t Width = 0;
  float MiniValue = 0.0f;
  float Value = 0.0f;
  float MaxiValue = 0.0f;
  int32_t MemoDistance = 0;
  plat::ImageRef ButtonImage;
  int32_t HalfButtonWidth = 0;
  int32_t HalfButtonHeight = 0;
  int32_t Shape = 0;
  float ButtonCentralX = 0.0f;
  plat::ImageRef BarImage;
  uint8_t KeyControl = 0;
  uint8_t State = 0;

  static std::shared_ptr<THorizontalBar> build(int32_t CentralX, int32_t CentralY, int32_t Width,
                                               float MiniValue, float Value, float MaxiValue,
                                               const std::string& knobPath,
                                               const std::string& barPath, uint8_t Shape,
                                               uint8_t KeyControl);
};

// One frame of HorizontalBar[0]: 0 when its value changed, else -1.
float ShowHorizontalBar();
