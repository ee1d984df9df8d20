// Small helpers the widgets share for turning canvas units into pixels.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace widgets_detail {

// Truncation toward zero that stays defined for NaN and values beyond int.
inline int32_t Int(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// A canvas length as a stored whole pixel: the exact product of the float
// scale and the integer, truncated (750 at 1024/1500 gives 511, not 512).
inline int32_t ToPixel(float scale, int32_t units) {
  return Int(static_cast<double>(scale) * static_cast<double>(units));
}

}  // namespace widgets_detail
