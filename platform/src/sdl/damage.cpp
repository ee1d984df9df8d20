#include "damage.h"

#include <algorithm>
#include <cmath>

namespace plat::sdl {

PixelRect PixelsAround(float x0, float y0, float x1, float y1, int w, int h) {
  auto inside = [](float v, int size) {
    return std::fmax(-2.0f, std::fmin(v, static_cast<float>(size) + 2.0f));
  };
  PixelRect r;
  r.x0 = std::max(0, static_cast<int>(std::floor(inside(x0, w))) - 1);
  r.y0 = std::max(0, static_cast<int>(std::floor(inside(y0, h))) - 1);
  r.x1 = std::min(w, static_cast<int>(std::ceil(inside(x1, w))) + 1);
  r.y1 = std::min(h, static_cast<int>(std::ceil(inside(y1, h))) + 1);
  return r;
}

namespace {

PixelRect Union(const PixelRect& a, const PixelRect& b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// Overlapping or side by side: one rectangle costs no more than both.
bool Touch(const PixelRect& a, const PixelRect& b) {
  return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

}  // namespace

void Damage::Add(const PixelRect& r) {
  if (r.Empty()) return;
  PixelRect grown = r;
  // What the new one touches goes into it, and what that grown one touches.
  for (bool again = true; again;) {
    again = false;
    for (int i = 0; i < count_; ++i) {
      if (!Touch(rects_[i], grown)) continue;
      grown = Union(rects_[i], grown);
      Remove(i);
      again = true;
      break;
    }
  }
  rects_[count_++] = grown;
  while (count_ > kMost) {
    int best_i = 0, best_j = 1;
    int64_t best = INT64_MAX;
    for (int i = 0; i < count_; ++i)
      for (int j = i + 1; j < count_; ++j) {
        const int64_t more =
            Union(rects_[i], rects_[j]).Area() - rects_[i].Area() - rects_[j].Area();
        if (more < best) best = more, best_i = i, best_j = j;
      }
    const PixelRect both = Union(rects_[best_i], rects_[best_j]);
    Remove(best_j);  // the later one first: the earlier keeps its place
    Remove(best_i);
    Add(both);
  }
}

}  // namespace plat::sdl
