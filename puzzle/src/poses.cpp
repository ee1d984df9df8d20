/*
 * Works out piece geometry and placement rules for the board. PieceBox turns a cell's four corner
 * nodes into an integer box, with a 2-pixel overlap toward each neighbouring cell. SnapDistance
 * and SnapAngle map one tolerance setting to the distance and angle limits for snapping.
 * BringIntoReach moves each compound as a rigid group, and each loose piece on its own, when none
 * of its positions lies inside the window. Every piece moves at most once, with the first compound
 * that names it.
 */
#include "puzzle/poses.h"

#include <algorithm>
#include <cmath>

#include "puzzle/compound.h"

namespace {

int32_t ToInt(float v) {
  if (std::isnan(v)) return 0;
  // NaN maps to 0. The limits are the largest floats that fit in int32_t, so the cast cannot
  // overflow.
  return static_cast<int32_t>(std::clamp(v, -2147483520.0f, 2147483520.0f));
}

// The window counts as inside only with a 1-pixel margin on every side.
bool Inside(float v, float limit) { return v >= 1.0f && v <= limit - 1.0f; }

// How far the point must move to lie just within the window, per axis.
float Shift(float v, float limit) {
  const float lo = 1.0f, hi = std::max(limit - 1.0f, 1.0f);
  // For example, with limit 800 and v 900, hi is 799 and the shift is -101. A value already inside
  // gives 0.
  return v < lo ? lo - v : v > hi ? hi - v : 0.0f;
}

}  // namespace

// x00/x01 are the cell's left-side nodes and x10/x11 its right-side nodes, and y likewise. For
// example, x00=100, x01=98 and i>0 give left = 98-2 = 96. Width is measured from that left edge to
// the farther right node, plus 2 unless this is the last column.
TPieceBox PieceBox(float x00, float x01, float x10, float x11, float y00, float y01, float y10,
                   float y11, int32_t i, int32_t j, int32_t columns, int32_t rows) {
  TPieceBox b;
  b.left = ToInt(std::min(x00, x01));
  if (i > 0) b.left -= 2;
  b.top = ToInt(std::min(y00, y10));
  if (j > 0) b.top -= 2;
  const float fl = static_cast<float>(b.left), ft = static_cast<float>(b.top);
  b.width = ToInt(std::max(x10 - fl, x11 - fl));
  if (i < columns - 1) b.width += 2;
  b.height = ToInt(std::max(y01 - ft, y11 - ft));
  if (j < rows - 1) b.height += 2;
  // A cell without area still gets a (transparent) piece of one pixel.
  b.width = std::max(b.width, 1);
  b.height = std::max(b.height, 1);
  return b;
}

int32_t SnapDistance(uint8_t tolerance) {
  return static_cast<int32_t>(std::pow(1.282089, tolerance));
}

// Eighty percent of the tolerance, never below 1: 5 gives 4, and 1 gives 1 instead of 0.
int32_t SnapAngle(uint8_t tolerance) { return std::max(1, (8 * tolerance) / 10); }

void BringIntoReach(std::vector<std::vector<float>>& x, std::vector<std::vector<float>>& y,
                    const std::vector<std::string>& compounds, int32_t width, int32_t height) {
  const int32_t columns = static_cast<int32_t>(x.size());
  const int32_t rows = columns > 0 ? static_cast<int32_t>(x[0].size()) : 0;
  // If the x and y grids differ in shape, nothing is moved.
  for (const auto* f : {&x, &y}) {
    if (f->size() != size_t(columns)) return;
    for (const auto& column : *f)
      if (column.size() != size_t(rows)) return;
  }
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  // Pieces are numbered column*rows + row, and grouped marks those already handled with an earlier
  // compound.
  std::vector<bool> grouped(size_t(columns) * rows, false);
  auto at = [&](int32_t p, float& px, float& py) {
    px = x[p / rows][p % rows];
    py = y[p / rows][p % rows];
  };
  auto anyInside = [&](const std::vector<int32_t>& unit, float dx, float dy) {
    for (int32_t p : unit) {
      float px, py;
      at(p, px, py);
      if (Inside(px + dx, w) && Inside(py + dy, h)) return true;
    }
    return false;
  };
  auto bring = [&](const std::vector<int32_t>& unit) {
    if (anyInside(unit, 0.0f, 0.0f)) return;
    // All of it within the window where it fits, else its left and top part.
    float x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
    for (int32_t p : unit) {
      float px, py;
      at(p, px, py);
      x0 = std::min(x0, px);
      x1 = std::max(x1, px);
      y0 = std::min(y0, py);
      y1 = std::max(y1, py);
    }
    // First tries to bring the far (right/bottom) extreme in; if that would push the near edge
    // out, aligns the near edge instead. For example, with w=800, x0=850 and x1=1000, dx is -201
    // and x0 ends at 649.
    float dx = Shift(x1, w), dy = Shift(y1, h);
    if (x0 + dx < 1.0f) dx = Shift(x0, w);
    if (y0 + dy < 1.0f) dy = Shift(y0, h);
    if (!anyInside(unit, dx, dy)) {
      // A large compound at a slant: the centre nearest to the window in.
      float best = INFINITY;
      for (int32_t p : unit) {
        float px, py;
        at(p, px, py);
        const float sx = Shift(px, w), sy = Shift(py, h);
        if (std::fabs(sx) + std::fabs(sy) < best) {
          best = std::fabs(sx) + std::fabs(sy);
          dx = sx;
          dy = sy;
        }
      }
    }
    // Non-finite positions leave the unit where it is.
    if (!std::isfinite(dx) || !std::isfinite(dy)) return;
    for (int32_t p : unit) {
      x[p / rows][p % rows] += dx;
      y[p / rows][p % rows] += dy;
    }
  };
  // Compounds are handled first, in list order; pieces that no compound claimed are then brought
  // in one by one.
  for (const std::string& text : compounds) {
    std::vector<int32_t> unit;
    for (int32_t p : CompoundMembers(text, columns, rows))
      if (!grouped[p]) {
        grouped[p] = true;
        unit.push_back(p);
      }
    if (!unit.empty()) bring(unit);
  }
  for (int32_t p = 0; p < columns * rows; ++p)
    if (!grouped[p]) bring({p});
}
