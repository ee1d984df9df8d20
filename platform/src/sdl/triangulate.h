#pragma once

#include <vector>

namespace plat::sdl {

// Triangles (vertex indices, three per triangle) covering a simple polygon
// given as x0, y0, x1, y1, ...; concave outlines and either winding work.
// Repeated points and straight runs are skipped.
std::vector<int> Triangulate(const std::vector<float>& xy);

}  // namespace plat::sdl
