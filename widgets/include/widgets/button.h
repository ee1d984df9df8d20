// Image buttons: pictures on the canvas pressed with the left mouse button
// (or, with the left Alt key held, with their hot key). The screen calls
// ShowButton once per frame for a range of Button and acts on its result.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/platform.h"

class TButton {
 public:
  plat::ImageRef Image;  // (Typ + 3) / 2 frames; frame Selected is drawn
  int32_t LeftX = 0;     // canvas units
  int32_t TopY = 0;
  int32_t RightX = 0;
  int32_t DownY = 0;
  uint8_t Shape = 0;  // 0 rectangle, 1 ellipse, other: only the hot key reaches it
  uint8_t Typ = 0;    // 0 push, 1 toggle, 2 and above latch
  uint8_t Selected = 0;
  uint8_t State = 0;   // 0 idle, 1 hovered, 2 pressed
  uint8_t HotKey = 0;  // key code, 0 for none

  static constexpr uint8_t RectangleShape = 0;
  static constexpr uint8_t EllipseShape = 1;
  static constexpr uint8_t PushButton = 0;
  static constexpr uint8_t ToggleButton = 1;
  static constexpr uint8_t LatchButton = 2;

  // width x height is both the size in canvas units and one frame's pixels.
  static std::shared_ptr<TButton> build(int32_t LeftX, int32_t TopY, int32_t width, int32_t height,
                                        const std::string& imagePath, uint8_t Shape, uint8_t Typ,
                                        uint8_t Selected, uint8_t HotKey);
};

// Updates and draws Button[first..last]; the index of the last button clicked
// in this call, or -1.
int32_t ShowButton(int32_t first, int32_t last);
// Draws Button[first..last] again as squashed mirror images below their lower
// edges, scale times as tall, at alpha times GlobalAlpha. Returns 0.
int32_t ShowButtonReflection(int32_t first, int32_t last, float scale, float alpha);
