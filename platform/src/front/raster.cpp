// Scan conversion by pixel centres: a pixel is filled when its centre lies
// inside the outline (nonzero winding). Edges are half-open (top and left in,
// bottom and right out), so polygons that share an edge neither leave a gap
// nor cover a pixel twice.
#include <algorithm>
#include <cmath>

#include "front/front.h"

namespace plat {

void detail::RasterSpans(std::span<const float> xy, int width, int height,
                         const std::function<void(int, int, int)>& fn) {
  const size_t n = xy.size() / 2;
  if (n < 3 || width <= 0 || height <= 0) return;
  struct Edge {
    double x0, y0, x1, y1;  // y0 < y1
    int dir;
  };
  std::vector<Edge> edges;
  edges.reserve(n);
  double ymin = INFINITY, ymax = -INFINITY;
  for (size_t i = 0; i < n; ++i) {
    const double ax = xy[2 * i], ay = xy[2 * i + 1];
    const double bx = xy[(2 * i + 2) % (2 * n)], by = xy[(2 * i + 3) % (2 * n)];
    if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by))
      return;
    if (ay == by) continue;
    // The same edge walked either way gives the same crossings bit for bit.
    if (ay < by)
      edges.push_back({ax, ay, bx, by, 1});
    else
      edges.push_back({bx, by, ax, ay, -1});
    ymin = std::min({ymin, ay, by});
    ymax = std::max({ymax, ay, by});
  }
  if (edges.empty()) return;
  // Rows whose centre lies in [ymin, ymax).
  const int row0 = static_cast<int>(std::clamp(std::ceil(ymin - 0.5), 0.0, double(height)));
  const int row1 = static_cast<int>(std::clamp(std::ceil(ymax - 0.5), 0.0, double(height)));
  std::vector<std::pair<double, int>> cross;
  for (int row = row0; row < row1; ++row) {
    const double yc = row + 0.5;
    cross.clear();
    for (const auto& e : edges) {
      if (yc < e.y0 || yc >= e.y1) continue;
      cross.emplace_back(e.x0 + (yc - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.dir);
    }
    std::sort(cross.begin(), cross.end());
    int winding = 0;
    for (size_t k = 0; k + 1 < cross.size(); ++k) {
      winding += cross[k].second;
      if (winding == 0) continue;
      // Pixels whose centre lies in [xa, xb).
      const double xa = std::clamp(std::ceil(cross[k].first - 0.5), 0.0, double(width));
      const double xb = std::clamp(std::ceil(cross[k + 1].first - 0.5), 0.0, double(width));
      if (xb > xa) fn(row, static_cast<int>(xa), static_cast<int>(xb));
    }
  }
}

void RasterFillPoly(TPixmap& target, std::span<const float> xy, Argb argb) {
  detail::RasterSpans(xy, target.Width(), target.Height(), [&](int y, int x0, int x1) {
    for (int x = x0; x < x1; ++x) target.WritePixel(x, y, argb);
  });
}

void RasterFillRect(TPixmap& target, float x, float y, float width, float height, Argb argb) {
  const float xy[8] = {x, y, x + width, y, x + width, y + height, x, y + height};
  RasterFillPoly(target, xy, argb);
}

}  // namespace plat
