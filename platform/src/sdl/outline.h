#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat::sdl {

inline constexpr int kOutlineCorners = 8;

// A convex outline of at most kOutlineCorners corners, in texel units within
// the frame (x0, y0, x1, y1, ...), around every point where bilinear
// filtering reaches a texel that is not wholly transparent. Drawn in place of
// the frame's rectangle it leaves out only pixels whose blend would keep what
// lies beneath. Empty when it would spare less than a tenth of the rectangle,
// or nothing shows. rgba: 4 bytes a texel, alpha last, rows pitch bytes apart.
std::vector<float> CoverOutline(const uint8_t* rgba, int width, int height, size_t pitch);

}  // namespace plat::sdl
