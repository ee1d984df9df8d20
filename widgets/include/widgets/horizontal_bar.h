// The piece-count slider (element 0 of HorizontalBar): a track with a knob
// dragged with the left mouse button or moved with the arrow keys, mapped
// linearly onto a value between MiniValue and MaxiValue.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/tunables.h"
#include "platform/platform.h"

class THorizontalBar {
 public:
  int32_t CentralX = 0;  // canvas units
  int32_t CentralY = 0;
  int32_t Width = 0;  // the knob centre's travel, canvas units
  float MiniValue = 0.0f;
  float Value = 0.0f;
  float MaxiValue = 0.0f;
  int32_t MemoDistance = 0;
  plat::ImageRef ButtonImage;  // the knob, handle at its centre
  int32_t HalfButtonWidth = 0;
  int32_t HalfButtonHeight = 0;
  int32_t Shape = 0;
  float ButtonCentralX = 0.0f;  // canvas units
  plat::ImageRef BarImage;      // the track, handle at its centre
  uint8_t KeyControl = 0;       // arrow-key step in window pixels per frame; 0 off
  uint8_t State = 0;            // 0 idle, 1 hover, 2 drag

  static std::shared_ptr<THorizontalBar> build(int32_t CentralX, int32_t CentralY, int32_t Width,
                                               float MiniValue, float Value, float MaxiValue,
                                               const std::string& knobPath,
                                               const std::string& barPath, uint8_t Shape,
                                               uint8_t KeyControl);
};

// One frame of HorizontalBar[0]: 0 when its value changed, else -1.
float ShowHorizontalBar();
// Draws HorizontalBar[0] as it stands, as ShowHorizontalBar would without
// mouse or keys, and leaves the same drawing state: for a picture drawn
// ahead of the screen that shows it.
void DrawHorizontalBar();
// Sets the value of HorizontalBar[index] as given (no clamping) and moves the
// knob to match. Returns 0.
int32_t SetHorizontalBarValue(int32_t index, float value);

// The slider's value as an index into the piece-count tables. The value may
// come from a settings or puzzle file (or be borrowed by the window-size
// menu), so it is limited to their indices here; NaN gives 0.
int32_t PieceCountIndex(float value);
// The same for HorizontalBar[0]; 0 when there is no slider.
int32_t PieceCountIndex();
