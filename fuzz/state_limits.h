// Shapes and ranges of the grids and orders that the state readers fill.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

inline bool IsPermutation(std::vector<int32_t> v) {
  std::sort(v.begin(), v.end());
  for (size_t k = 0; k < v.size(); ++k)
    if (v[k] != static_cast<int32_t>(k)) return false;
  return true;
}

inline bool FieldShape(const std::vector<std::vector<float>>& f, int32_t cols, int32_t rows) {
  if (f.size() != static_cast<size_t>(cols)) return false;
  for (const auto& c : f)
    if (c.size() != static_cast<size_t>(rows)) return false;
  return true;
}

inline bool FieldWithin(const std::vector<std::vector<float>>& f, float lo, float hi) {
  for (const auto& c : f)
    for (float v : c)
      if (!(v >= lo && v <= hi)) return false;
  return true;
}

// Every cell of a grid of cols x rows cells has a width and a height.
inline bool CellsPositive(const std::vector<std::vector<float>>& x,
                          const std::vector<std::vector<float>>& y, int32_t cols, int32_t rows) {
  for (int32_t i = 0; i <= cols; ++i)
    for (int32_t j = 0; j <= rows; ++j) {
      if (i < cols && !(x[i][j] < x[i + 1][j])) return false;
      if (j < rows && !(y[i][j] < y[i][j + 1])) return false;
    }
  return true;
}
