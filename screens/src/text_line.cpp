#include "screens/text_line.h"

#include <cmath>

#include "core/globals.h"
#include "core/shared.h"
#include "platform/platform.h"

std::shared_ptr<TTextLine> TTextLine::build(const std::string& text,
                                            const std::vector<int32_t>& colour) {
  auto line = std::make_shared<TTextLine>();
  line->Text = text;
  line->TextHalfWidth = 0.5f * static_cast<float>(plat::TextWidth(text));
  line->TextHalfHeight = 0.5f * static_cast<float>(plat::TextHeight(text));
  const std::array<int32_t, 3> rgb = colour.size() == 3
                                         ? std::array<int32_t, 3>{colour[0], colour[1], colour[2]}
                                         : std::array<int32_t, 3>{255, 255, 255};
  line->LetterCount = static_cast<int32_t>(text.size()) - 1;
  const size_t n = text.size();
  line->Letter.resize(n);
  line->LetterTextInterval.resize(n);
  line->LetterHalfWidth.resize(n);
  line->LetterMidX.assign(n, 0.0f);
  line->LetterMidY.assign(n, 0.0f);
  line->LetterRotation.assign(n, 0.0f);
  line->LetterDistanceX.assign(n, 0.0f);
  line->LetterDistanceY.assign(n, 0.0f);
  line->LetterColor.assign(n, rgb);
  // Widths of consecutive pieces add up, so the width of the first i
  // letters is the running sum of the letters' own widths.
  int32_t before = 0;
  for (size_t i = 0; i < n; ++i) {
    line->Letter[i] = std::string(1, text[i]);
    const int32_t own = plat::TextWidth(line->Letter[i]);
    line->LetterHalfWidth[i] = 0.5f * static_cast<float>(own);
    // Measured from a point 0.12 half-widths right of the text's middle.
    line->LetterTextInterval[i] =
        static_cast<float>(before) - 1.12f * line->TextHalfWidth + line->LetterHalfWidth[i];
    before += own;
  }
  return line;
}

int32_t TTextLine::draw(float x, float y, float angle, const std::vector<float>& scale) {
  MidX = x;
  MidY = y;
  Rotation = angle;
  Scale = scale.size() == 2 ? scale : std::vector<float>{1.0f, 1.0f};
  plat::SetScale(GlobalXScale * Scale[0], GlobalYSCale * Scale[1]);
  const double c = std::cos(Rotation * kRad);
  const double s = std::sin(Rotation * kRad);
  for (int32_t i = 0; i <= LetterCount; ++i) {
    // Entry 0 of the scale pair in both components: the spacing follows
    // the line's length scale only.
    LetterMidX[i] = static_cast<float>(
        MidX + double(GlobalXScale) * Scale[0] * LetterTextInterval[i] * c + LetterDistanceX[i]);
    LetterMidY[i] = static_cast<float>(
        MidY + double(GlobalYSCale) * Scale[0] * LetterTextInterval[i] * s + LetterDistanceY[i]);
    // The middle of the letter's cell: glyphs stand on the pen line.
    plat::SetHandle(LetterHalfWidth[i], -TextHalfHeight);
    plat::SetRotation(Rotation + LetterRotation[i]);
    plat::SetColor(LetterColor[i][0], LetterColor[i][1], LetterColor[i][2]);
    plat::DrawText(Letter[i], LetterMidX[i], LetterMidY[i]);
  }
  return 0;
}

std::vector<float> TTextLine::GetRandomEdge(int32_t index, int32_t x, int32_t y) {
  if (index < 0 || index > LetterCount) return {0.0f, 0.0f};
  const double hw = LetterHalfWidth[index], hh = TextHalfHeight;
  const int32_t r = static_cast<int32_t>(4.0 * std::sqrt(hw * hw + hh * hh));
  const int32_t W = WindowWidth, H = WindowHeight;
  int32_t px = 0, py = 0;
  switch (plat::Rand(0, 3)) {
    case 0: px = -r, py = plat::Rand(-r, H + r); break;
    case 1: px = W + r, py = plat::Rand(-r, H + r); break;
    case 2: px = plat::Rand(-r, W + r), py = -r; break;
    default: px = plat::Rand(-r, W + r), py = H + r; break;
  }
  // The y component subtracts the interval too, scaled along y.
  const double interval = LetterTextInterval[index];
  return {static_cast<float>(px - (x + double(GlobalXScale) * interval)),
          static_cast<float>(py - (y + double(GlobalYSCale) * interval))};
}

int32_t TTextLine::SetGeneralLetterColor(const std::vector<int32_t>& colour) {
  if (colour.empty()) return 0;
  // Missing entries keep the letter's own value.
  for (auto& rgb : LetterColor)
    for (size_t k = 0; k < 3 && k < colour.size(); ++k) rgb[k] = colour[k];
  return 0;
}
