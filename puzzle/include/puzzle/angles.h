// Direction and angle helpers and ARGB channel access shared by cutting,
// play and snapping. Angles are degrees, 0 along +x, clockwise on screen.
#pragma once

#include <cstdint>

// Direction from (x1, y1) to (x2, y2), in (0, 360]; straight along +x is 360.
float Steigungswinkel(float x1, float y1, float x2, float y2);
// The smaller angle between two directions, 0 to 180.
float Winkeldifferenz(float a, float b);
// The same direction with the whole turns taken off, sign kept: (-360, 360).
// Turning never lets an angle grow past what the state files take back.
float WithinOneTurn(float degrees);

inline uint8_t ARGB_Red(int32_t argb) { return static_cast<uint8_t>(uint32_t(argb) >> 16); }
inline uint8_t ARGB_Green(int32_t argb) { return static_cast<uint8_t>(uint32_t(argb) >> 8); }
inline uint8_t ARGB_Blue(int32_t argb) { return static_cast<uint8_t>(argb); }
// No masking: channels above 255 or below 0 carry into the next one.
inline int32_t ARGB_Color(int32_t a, int32_t r, int32_t g, int32_t b) {
  return static_cast<int32_t>(uint32_t(a) * 16777216u + uint32_t(r) * 65536u + uint32_t(g) * 256u +
                              uint32_t(b));
}

// ---------------------------------------------------------------- kept interface
// Part of the game's documented interface; nothing in the game calls it yet
// (the tests do).
inline uint8_t ARGB_Alpha(int32_t argb) { return static_cast<uint8_t>(uint32_t(argb) >> 24); }
