// One line of text split into letters once and drawn letter by letter, each
// letter with its own rotation, offset and colour, which the screens write
// between frames. Positions are window pixels; widths and intervals are
// unscaled font pixels of the drawing font, measured once in build.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TTextLine {
 public:
  std::string Text;
  float MidX = 0;  // the reference point and angle of the last draw
  float MidY = 0;
  std::vector<float> Scale;  // [0] along the line, [1] glyph height
  float Rotation = 0;
  // Index of the last letter; -1 for an empty text, a plain line included,
  // so that no loop reads its empty arrays.
  int32_t LetterCount = -1;
  std::vector<std::string> Letter;
  std::vector<float> LetterMidX;  // letter centres at the last draw
  std::vector<float> LetterMidY;
  std::vector<float> LetterRotation;   // on top of the line's angle
  std::vector<float> LetterDistanceX;  // window pixels, after scaling and turning
  std::vector<float> LetterDistanceY;
  std::vector<std::array<int32_t, 3>> LetterColor;  // red, green, blue
  std::vector<float> LetterHalfWidth;
  float TextHalfWidth = 0;
  float TextHalfHeight = 0;
  std::vector<float> LetterTextInterval;  // reference point to letter centre, along the line

  // Every letter in the colour; anything but three entries gives white.
  static std::shared_ptr<TTextLine> build(const std::string& text,
                                          const std::vector<int32_t>& colour);
  // The whole line at (x, y), turned by angle; a scale of other than two
  // entries counts as (1, 1). Leaves the scale, and the last letter's handle,
  // rotation and colour, set.
  int32_t draw(float x, float y, float angle, const std::vector<float>& scale);
  // A random point just outside the window as the offset from the home of
  // letter index in a line drawn at (x, y). Draws exactly two random numbers.
  std::vector<float> GetRandomEdge(int32_t index, int32_t x, int32_t y);

  // Part of the game's documented interface; nothing in the game calls it
  // yet (the tests do).
  // Every letter in the colour; an empty array changes nothing.
  int32_t SetGeneralLetterColor(const std::vector<int32_t>& colour);
};
