#include "atlas.h"

namespace plat::sdl {

ShelfPacker::Slot ShelfPacker::Allocate(int w, int h) {
  Slot out;
  if (w <= 0 || h <= 0 || w > width_ || h > height_) return out;
  // Best fit among the shelves that are tall enough and not much taller, so
  // that small glyphs don't claim a tall shelf a big piece could use.
  int best = -1;
  for (int i = 0; i < static_cast<int>(shelves_.size()); ++i) {
    Shelf& s = shelves_[i];
    if (s.height < h || s.used_x + w > width_) continue;
    if (h * 2 < s.height && s.live > 0) continue;
    if (best < 0 || s.height < shelves_[best].height) best = i;
  }
  if (best < 0) {
    int top = shelves_.empty() ? 0 : shelves_.back().y + shelves_.back().height;
    if (top + h > height_) {
      // Reuse an empty shelf of any height before giving up.
      for (int i = 0; i < static_cast<int>(shelves_.size()); ++i) {
        if (shelves_[i].live == 0 && shelves_[i].height >= h) {
          shelves_[i].used_x = 0;
          best = i;
          break;
        }
      }
      if (best < 0) return out;
    } else {
      shelves_.push_back({top, h, 0, 0});
      best = static_cast<int>(shelves_.size()) - 1;
    }
  }
  Shelf& s = shelves_[best];
  out.x = s.used_x;
  out.y = s.y;
  out.shelf = best;
  s.used_x += w;
  ++s.live;
  ++live_;
  return out;
}

void ShelfPacker::Release(const Slot& slot) {
  if (slot.shelf < 0 || slot.shelf >= static_cast<int>(shelves_.size())) return;
  Shelf& s = shelves_[slot.shelf];
  if (s.live <= 0) return;
  --live_;
  if (--s.live == 0) {
    s.used_x = 0;
    // Empty shelves at the top give their height back.
    while (!shelves_.empty() && shelves_.back().live == 0) shelves_.pop_back();
  }
}

}  // namespace plat::sdl
