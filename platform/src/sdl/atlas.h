// Shelf packing of small images into big texture pages. Pure bookkeeping: no
// GL here, so the packing can be tested on its own.
#pragma once

#include <vector>

namespace plat::sdl {

class ShelfPacker {
 public:
  ShelfPacker(int width, int height) : width_(width), height_(height) {}

  struct Slot {
    int x = 0, y = 0;
    int shelf = -1;  // -1: no slot
  };
  // A w x h area, or shelf -1 when the page has no room.
  Slot Allocate(int w, int h);
  // Gives a slot back. Space comes back when its whole shelf is empty.
  void Release(const Slot& slot);
  bool Empty() const { return live_ == 0; }
  int Live() const { return live_; }

  // Reserves a first slot that is never released (the page's white block).
  Slot Reserve(int w, int h) {
    Slot s = Allocate(w, h);
    pinned_ = true;
    return s;
  }
  bool Unused() const { return live_ == (pinned_ ? 1 : 0); }

 private:
  struct Shelf {
    int y, height, used_x, live;
  };
  int width_, height_;
  int live_ = 0;
  bool pinned_ = false;
  std::vector<Shelf> shelves_;
};

}  // namespace plat::sdl
