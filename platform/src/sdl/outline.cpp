#include "outline.h"

#include <algorithm>
#include <cmath>

namespace plat::sdl {

namespace {

struct P {
  double x, y;
};

double Cross(P o, P a, P b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }
double Cross(P a, P b) { return a.x * b.y - a.y * b.x; }
P Minus(P a, P b) { return {a.x - b.x, a.y - b.y}; }

// Andrew's monotone chain; counter-clockwise (y up), no straight runs.
std::vector<P> Hull(std::vector<P> pts) {
  std::sort(pts.begin(), pts.end(),
            [](P a, P b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  if (pts.size() < 3) return pts;
  std::vector<P> h(2 * pts.size());
  size_t k = 0;
  for (const P& p : pts) {
    while (k >= 2 && Cross(h[k - 2], h[k - 1], p) <= 0) --k;
    h[k++] = p;
  }
  for (size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && Cross(h[k - 2], h[k - 1], pts[i - 1]) <= 0) --k;
    h[k++] = pts[i - 1];
  }
  h.resize(k - 1);
  return h;
}

double Area(const std::vector<P>& v) {
  double a = 0;
  for (size_t i = 0; i < v.size(); ++i) a += Cross(v[i], v[(i + 1) % v.size()]);
  return 0.5 * a;
}

// Fewer corners, each step growing the outline least: an edge goes, its two
// neighbours run on until they meet, which keeps the outline convex and
// around everything it held. The meeting point must stay in the frame.
bool Reduce(std::vector<P>& v, double w, double h) {
  while (v.size() > static_cast<size_t>(kOutlineCorners)) {
    const size_t n = v.size();
    size_t best = n;
    double best_area = 0;
    P best_p{};
    for (size_t i = 0; i < n; ++i) {
      const P a = v[(i + n - 1) % n], b = v[i], c = v[(i + 1) % n], d = v[(i + 2) % n];
      const P d1 = Minus(b, a), d2 = Minus(d, c), e = Minus(c, b);
      const double den = Cross(d1, d2);
      if (den <= 0) continue;  // they would meet behind the edge, or never
      const double t = Cross(e, d2) / den;
      const P p{b.x + t * d1.x, b.y + t * d1.y};
      if (t < 0 || p.x < 0 || p.y < 0 || p.x > w || p.y > h) continue;
      const double added = 0.5 * std::fabs(Cross(Minus(p, b), e));
      if (best == n || added < best_area) {
        best = i;
        best_area = added;
        best_p = p;
      }
    }
    if (best == n) return false;
    v[best] = best_p;
    v.erase(v.begin() + static_cast<long>((best + 1) % n));
  }
  return true;
}

}  // namespace

std::vector<float> CoverOutline(const uint8_t* rgba, int width, int height, size_t pitch) {
  if (width <= 0 || height <= 0) return {};
  const double w = width, h = height;
  // A texel's alpha reaches the samples less than a texel from its centre,
  // so each lit run of a row stands for a rectangle a texel wider on every
  // side of its centres, with a sixteenth more for the rounding.
  constexpr double kMargin = 1.0 / 16;
  std::vector<P> pts;
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = rgba + static_cast<size_t>(y) * pitch;
    int first = -1, last = -1;
    for (int x = 0; x < width; ++x) {
      if (row[4 * x + 3] == 0) continue;
      if (first < 0) first = x;
      last = x;
    }
    if (first < 0) continue;
    const double x0 = std::max(0.0, first - 0.5 - kMargin), x1 = std::min(w, last + 1.5 + kMargin);
    const double y0 = std::max(0.0, y - 0.5 - kMargin), y1 = std::min(h, y + 1.5 + kMargin);
    pts.insert(pts.end(), {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}});
  }
  if (pts.empty()) return {};
  std::vector<P> hull = Hull(std::move(pts));
  if (hull.size() < 3 || !Reduce(hull, w, h) || Area(hull) > 0.9 * w * h) return {};
  std::vector<float> out;
  for (const P& p : hull) out.insert(out.end(), {static_cast<float>(p.x), static_cast<float>(p.y)});
  return out;
}

}  // namespace plat::sdl
