#include "triangulate.h"

#include <cmath>

namespace plat::sdl {

namespace {

double Cross(double ax, double ay, double bx, double by, double cx, double cy) {
  return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

}  // namespace

std::vector<int> Triangulate(const std::vector<float>& xy) {
  std::vector<int> out;
  const int n = static_cast<int>(xy.size() / 2);
  if (n < 3) return out;
  auto X = [&](int i) { return static_cast<double>(xy[2 * i]); };
  auto Y = [&](int i) { return static_cast<double>(xy[2 * i + 1]); };

  double area = 0;
  for (int i = 0, j = n - 1; i < n; j = i++) area += X(j) * Y(i) - X(i) * Y(j);
  if (area == 0) return out;
  const double sign = area > 0 ? 1 : -1;

  std::vector<int> v(n);
  for (int i = 0; i < n; ++i) v[i] = i;

  // Ear clipping: cut off a convex corner whose triangle holds no other
  // vertex, until three are left.
  int guard = 2 * n * n + 8;
  while (v.size() > 3 && guard-- > 0) {
    const int m = static_cast<int>(v.size());
    bool cut = false;
    for (int k = 0; k < m; ++k) {
      const int a = v[(k + m - 1) % m], b = v[k], c = v[(k + 1) % m];
      const double turn = sign * Cross(X(a), Y(a), X(b), Y(b), X(c), Y(c));
      if (turn < 0) continue;  // reflex corner
      if (turn == 0) {
        // A straight run or a repeated point adds no area.
        v.erase(v.begin() + k);
        cut = true;
        break;
      }
      bool inside = false;
      for (int t = 0; t < m && !inside; ++t) {
        const int p = v[t];
        if (p == a || p == b || p == c) continue;
        const double d1 = sign * Cross(X(a), Y(a), X(b), Y(b), X(p), Y(p));
        const double d2 = sign * Cross(X(b), Y(b), X(c), Y(c), X(p), Y(p));
        const double d3 = sign * Cross(X(c), Y(c), X(a), Y(a), X(p), Y(p));
        inside = d1 >= 0 && d2 >= 0 && d3 >= 0;
      }
      if (inside) continue;
      out.insert(out.end(), {a, b, c});
      v.erase(v.begin() + k);
      cut = true;
      break;
    }
    if (!cut) {
      // Not a simple polygon (it crosses itself): fill the rest as a fan.
      for (int k = 1; k + 1 < static_cast<int>(v.size()); ++k)
        out.insert(out.end(), {v[0], v[k], v[k + 1]});
      return out;
    }
  }
  if (v.size() == 3 && Cross(X(v[0]), Y(v[0]), X(v[1]), Y(v[1]), X(v[2]), Y(v[2])) != 0)
    out.insert(out.end(), {v[0], v[1], v[2]});
  return out;
}

}  // namespace plat::sdl
