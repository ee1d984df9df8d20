// The parts of the window that changed, as a few rectangles. Pure
// bookkeeping: no GL here, so the merging can be tested on its own.
#pragma once

#include <cstdint>

namespace plat::sdl {

struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // rows top down
  bool Empty() const { return x0 >= x1 || y0 >= y1; }
  int64_t Area() const { return Empty() ? 0 : int64_t{x1 - x0} * (y1 - y0); }
};

// The pixels a draw between these float bounds may touch, in a target of
// w x h: a pixel beyond them on each side, for the rounding; limited to the
// target first, so that the conversion cannot overflow.
PixelRect PixelsAround(float x0, float y0, float x1, float y1, int w, int h);

// Holds at most kMost rectangles that together cover everything added:
// one that touches another grows into it, and when there are too many, the
// two whose union adds the least area become one.
class Damage {
 public:
  static constexpr int kMost = 4;
  void Add(const PixelRect& r);
  void Clear() { count_ = 0; }
  bool Empty() const { return count_ == 0; }
  int Count() const { return count_; }
  const PixelRect* begin() const { return rects_; }
  const PixelRect* end() const { return rects_ + count_; }

 private:
  void Remove(int i) { rects_[i] = rects_[--count_]; }
  PixelRect rects_[kMost + 1];
  int count_ = 0;
};

}  // namespace plat::sdl
