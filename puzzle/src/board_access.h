// Small helpers of the board's own code: the neighbour steps, the
// checks that keep stored (possibly damaged) data from reaching outside the
// board's arrays, and truncation that stays defined for any float.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "puzzle/puzzle.h"

namespace board {

// Neighbour direction k: 0 right, 1 up, 2 left, 3 down.
inline constexpr int32_t kDi[4] = {1, 0, -1, 0};
inline constexpr int32_t kDj[4] = {0, -1, 0, 1};

inline bool InGrid(const TPuzzle& p, int32_t i, int32_t j) {
  return i >= 0 && i < p.Spalten && j >= 0 && j < p.Reihen;
}

// One entry per piece of an s x r grid: s columns of r.
template <class Field>
bool IsPieceField(const Field& f, int32_t s, int32_t r) {
  if (f.size() != size_t(s)) return false;
  for (const auto& column : f)
    if (column.size() != size_t(r)) return false;
  return true;
}

// One entry per node of an s x r grid: s + 1 columns of r + 1.
template <class Field>
bool IsNodeField(const Field& f, int32_t s, int32_t r) {
  if (s < 0 || r < 0 || f.size() != size_t(s) + 1) return false;
  for (const auto& column : f)
    if (column.size() != size_t(r) + 1) return false;
  return true;
}

// Whether every piece array has the grid's shape, as a cut leaves them. A
// board that breaks it (a restore gone wrong) is treated as one without pieces.
inline bool IsCut(const TPuzzle& p) {
  const int32_t s = p.Spalten, r = p.Reihen;
  return p.Bild && s >= 1 && r >= 1 && p.Reihenfolge && IsPieceField(p.Puzzleteil, s, r) &&
         IsPieceField(p.Puzzleteil_X, s, r) && IsPieceField(p.Puzzleteil_Y, s, r) &&
         IsPieceField(p.Puzzleteil_Drehwinkel, s, r) && IsPieceField(p.Nachbar_Winkel, s, r) &&
         IsPieceField(p.Nachbar_Abstand, s, r);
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

// Where each piece is drawn, by piece index: its place, except that a piece
// at a whole number of turns lies on whole pixels, so that it shows the
// picture's pixels as they are rather than a blend of two neighbours. A
// compound moves all such members by one shift, that of its first member, so
// its joins stay as play laid them. Empty for a board that is not cut.
struct TDrawPlaces {
  std::vector<float> x, y;
};
TDrawPlaces DrawPlaces(const TPuzzle& p);

}  // namespace board
