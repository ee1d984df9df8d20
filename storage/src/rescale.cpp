/*
 * Computes the single factor by which a puzzle's grids and pieces follow a window height change,
 * snapped to the loaded picture's size.
 */
#include "storage/rescale.h"

#include <algorithm>

#include "puzzle/puzzle.h"

float PuzzleRescaleFactor(int32_t W, int32_t H, int32_t W0, int32_t H0, int32_t GW, int32_t GH,
                          int32_t IW, int32_t IH) {
  if (H0 == H) return 1.0f;
  // The smaller ratio keeps the grid inside both sides: a 1280x720 grid window shown in 1920x1080
  // gives 1.5.
  float f = static_cast<float>(std::min(static_cast<double>(W) / W0, static_cast<double>(H) / H0));
  const float gw = static_cast<float>(GW), gh = static_cast<float>(GH);
  const float iw = static_cast<float>(IW), ih = static_cast<float>(IH);
  // Each correction once, in this order, on the value the one before left;
  // every product and sum is rounded to a float before it is compared.
  auto tooWide = [&] {
    const float p = f * gw;
    const float q = p - 1.0f;
    return q > iw;
  };
  auto tooHigh = [&] {
    const float p = f * gh;
    const float q = p - 1.0f;
    return q > ih;
  };
  auto tooNarrow = [&] {
    const float p = f * gw;
    const float q = p + 1.0f;
    return q < iw;
  };
  auto tooLow = [&] {
    const float p = f * gh;
    const float q = p + 1.0f;
    return q < ih;
  };
  // The corrections run in order, and a later one can replace an earlier one. With GW 1000 and f
  // 1.5, a picture 1498 wide gives 1499 > 1498, so f becomes 1.498.
  if (tooWide()) f = iw / gw;
  if (tooHigh()) f = ih / gh;
  if (tooNarrow()) f = iw / gw;
  if (tooLow()) f = ih / gh;
  return f;
}

void RescaleField(std::vector<std::vector<float>>& field, float f) {
  for (auto& column : field)
    for (float& v : column) v = f * v;
}

void LayOutRescaledCompounds(TPuzzle& board, int32_t fromHeight, int32_t toHeight) {
  if (fromHeight != toHeight) LayOutCompounds(board);
}
