// Small helpers of play, snapping and the fly-in: the neighbour steps, the
// checks that keep stored (possibly damaged) data from reaching outside the
// board's arrays, and truncation that stays defined for any float.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "puzzle/puzzle.h"

namespace board {

// Neighbour direction k: 0 right, 1 up, 2 left, 3 down.
inline constexpr int32_t kDi[4] = {1, 0, -1, 0};
inline constexpr int32_t kDj[4] = {0, -1, 0, 1};

inline bool InGrid(const TPuzzle& p, int32_t i, int32_t j) {
  return i >= 0 && i < p.Spalten && j >= 0 && j < p.Reihen;
}

template <class Field>
bool HasShape(const Field& f, int32_t s, int32_t r) {
  if (f.size() != size_t(s)) return false;
  for (const auto& column : f)
    if (column.size() != size_t(r)) return false;
  return true;
}

// Whether every piece array has the grid's shape, as a cut leaves them. A
// board that breaks it (a restore gone wrong) is treated as one without pieces.
inline bool IsCut(const TPuzzle& p) {
  const int32_t s = p.Spalten, r = p.Reihen;
  return p.Bild && s >= 1 && r >= 1 && p.Reihenfolge && HasShape(p.Puzzleteil, s, r) &&
         HasShape(p.Puzzleteil_X, s, r) && HasShape(p.Puzzleteil_Y, s, r) &&
         HasShape(p.Puzzleteil_Drehwinkel, s, r) && HasShape(p.Nachbar_Winkel, s, r) &&
         HasShape(p.Nachbar_Abstand, s, r);
}

// The piece of index p, false for an index that names no piece of the grid.
inline bool PieceAt(const TPuzzle& b, int32_t p, int32_t& i, int32_t& j) {
  if (p < 0 || p >= b.Spalten * b.Reihen) return false;
  i = p / b.Reihen;
  j = p % b.Reihen;
  return true;
}

inline bool Contains(std::string_view text, std::string_view key) {
  return text.find(key) != std::string_view::npos;
}

// Truncation toward zero; values beyond the int range (or NaN, from a damaged
// file) are held at a bound instead of being undefined.
inline int32_t Trunc(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int32_t>(v);
}

// "i/j," as appended to a compound text or the visited list.
inline std::string PieceEntry(int32_t i, int32_t j) {
  std::string s = std::to_string(i);
  s += '/';
  s += std::to_string(j);
  s += ',';
  return s;
}

}  // namespace board
