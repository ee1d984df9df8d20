// The still picture: the draws between BeginStill and EndStill are recorded
// and kept as a picture in a framebuffer object of the window's size, which
// is redrawn only where the draws differ from the last frame's, in layers
// (an overlay over the board or the menu), and put into the window.
#include "renderer_parts.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace plat::sdl {

// Swaps the screen's picture in at the bottom, the one there kept.
void Renderer::BottomPicture(int picture) {
  const int left = bottom_picture_;
  std::swap(layers_[0], kept_[left]);
  std::swap(layers_[0], kept_[picture]);
  bottom_picture_ = picture;
}

void Renderer::BeginStill(int picture, bool overlay, bool ahead) {
  if (!ready_ || !StillPossible() || recording_) return;
  if (ahead) overlay = false;
  // An overlay right after another still part, with nothing drawn in
  // between, is a layer over that one's picture; any other part starts the
  // frame's. A screen begun in the frame of the one before (a menu opened
  // from a menu) must not lie over it: that layer's picture would be made
  // whole twice, once as an overlay and then as the frame's.
  const bool stacked = overlay && stack_on_ >= 0 && stack_on_ + 1 < kStillLayers && verts_.empty();
  if (stacked) {
    layer_ = stack_on_ + 1;
    pending_ = -1;  // the upper picture goes into the window instead
  } else {
    Flush();
    layer_ = 0;
    ahead_return_ = ahead ? bottom_picture_ : -1;
    if (!overlay && picture != bottom_picture_) {
      // The screen's own picture at the bottom, the one shown so far kept.
      const int left = bottom_picture_;
      BottomPicture(picture);
      SeedStillPicture(layers_[0], kept_[left]);
    }
  }
  stack_on_ = -1;
  StillLayer& l = layers_[layer_];
  if (!l.now) l.now = std::make_unique<StillRecord>();
  l.now->ops.clear();
  l.now->verts.clear();
  recording_ = true;
}

bool Renderer::StillTarget(StillLayer& l) {
  if (l.fbo && l.w == target_w_ && l.h == target_h_) return true;
  if (!l.fbo) pGenFramebuffers(1, &l.fbo);
  if (!l.tex) glGenTextures(1, &l.tex);
  glBindTexture(GL_TEXTURE_2D, l.tex);
  bound_tex_ = l.tex;
  ++stats_.texture_binds;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Laid out as the window is, 8-bit BGRA without depth: on such targets
  // llvmpipe hands triangles that reach past the edge to the rasteriser
  // whole (a guard band), on others (RGBA) it clips them into new triangles
  // first, whose edges and shades come out a little different. The unsized
  // format lets the driver take the layout of the pixels named.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, target_w_, target_h_, 0, GL_BGRA, GL_UNSIGNED_BYTE,
               nullptr);
  pBindFramebuffer(GL_FRAMEBUFFER, l.fbo);
  pFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, l.tex, 0);
  const bool ok = pCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  pBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok) {
    FreeStillLayer(l);
    return false;
  }
  l.w = target_w_;
  l.h = target_h_;
  Renewed(l);
  // A new target lacks what the record drew, also one made ahead
  // (PrepareDrawing) for a picture whose record is kept: made whole at its
  // next redraw.
  l.stale = true;
  return true;
}

void Renderer::SeedStillPicture(StillLayer& l, const StillLayer& from) {
  // A screen shown for the first time (or since the window changed) opens
  // from one that shares its background and often more: as a copy of that
  // picture, only where the two differ is drawn.
  const bool wanted = !l.last || l.stale || l.w != target_w_ || l.h != target_h_;
  const bool usable = from.last && !from.stale && from.w == target_w_ && from.h == target_h_;
  if (!wanted || !usable || !StillTarget(l)) return;
  pBindFramebuffer(GL_READ_FRAMEBUFFER, from.fbo);
  pBindFramebuffer(GL_DRAW_FRAMEBUFFER, l.fbo);
  pBlitFramebuffer(0, 0, l.w, l.h, 0, 0, l.w, l.h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  pBindFramebuffer(GL_FRAMEBUFFER, 0);
  l.last = std::make_unique<StillRecord>(*from.last);
  l.stale = false;
  Renewed(l);
}

void Renderer::FreeStillLayer(StillLayer& l) {
  if (l.fbo) pDeleteFramebuffers(1, &l.fbo);
  if (l.tex) glDeleteTextures(1, &l.tex);
  if (bound_tex_ == l.tex) bound_tex_ = 0;
  l.fbo = l.tex = 0;
  l.w = l.h = 0;
  l.last.reset();
}

void Renderer::DrawStillOps(const StillRecord& r, const PixelRect* within) {
  // Where only part of the picture is drawn anew, a draw wholly outside it
  // would change no pixel there: the driver is spared its vertices.
  auto outside = [&](const StillOp& op) {
    if (!within || op.count == 0) return false;
    float x0 = r.verts[op.first].x, y0 = r.verts[op.first].y, x1 = x0, y1 = y0;
    for (size_t k = op.first + 1; k < op.first + op.count; ++k) {
      x0 = std::min(x0, r.verts[k].x);
      y0 = std::min(y0, r.verts[k].y);
      x1 = std::max(x1, r.verts[k].x);
      y1 = std::max(y1, r.verts[k].y);
    }
    return x1 < within->x0 - 1.0f || y1 < within->y0 - 1.0f || x0 > within->x1 + 1.0f ||
           y0 > within->y1 + 1.0f;
  };
  for (const StillOp& op : r.ops) {
    if (op.blend != kClearOp && outside(op)) continue;
    if (op.blend == kClearOp) {
      Flush();
      const Vertex& c = r.verts[op.first];
      ClearTarget(c.r, c.g, c.b);
      continue;
    }
    Begin(op.texture, op.page, static_cast<Blend>(op.blend));
    verts_.insert(verts_.end(), r.verts.begin() + static_cast<long>(op.first),
                  r.verts.begin() + static_cast<long>(op.first + op.count));
  }
  Flush();
}

void Renderer::ShowStillLayer(int layer) {
  // The picture into the window, texel for pixel, turned the right way up.
  // It brings its alpha along, which is 1 as in the window. A window that
  // holds this picture, or the one its last redraw began from, takes only
  // what was drawn over that since and what the redraw changed.
  const StillLayer& l = layers_[layer];
  Damage copy;
  if (window_picture_ != 0 && (window_picture_ == l.version || window_picture_ == l.previous)) {
    copy = window_draws_;
    if (window_picture_ == l.previous)
      for (const PixelRect& p : l.parts) copy.Add(p);
  } else {
    copy.Add({0, 0, l.w, l.h});
  }
  pBindFramebuffer(GL_READ_FRAMEBUFFER, l.fbo);
  for (const PixelRect& r : copy) {
    pBlitFramebuffer(r.x0, r.y0, r.x1, r.y1, r.x0, l.h - r.y0, r.x1, l.h - r.y1,
                     GL_COLOR_BUFFER_BIT, GL_NEAREST);
    window_damage_.Add(r);
    stats_.shown_pixels += r.Area();
  }
  pBindFramebuffer(GL_FRAMEBUFFER, 0);
  window_picture_ = l.version;
  window_draws_.Clear();
}

// The area to redraw, in the target's pixels (float bounds of vertices until
// Pixels): every pixel a draw that differs from last frame's touched then or
// touches now; all of it when there is no last frame. A layer also redraws
// what changed beneath it, and all of it when it was not made on the picture
// beneath of the frame before. Changes far apart (pieces landing all over
// the board in one frame) are kept as boxes of their own, a few at most,
// so that the picture between them is not drawn again.
struct Renderer::StillDamage {
  struct Box {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    bool Empty() const { return !(x0 < x1 && y0 < y1); }
    float Area() const { return Empty() ? 0.0f : (x1 - x0) * (y1 - y0); }
    Box Union(const Box& b) const {
      return {std::fmin(x0, b.x0), std::fmin(y0, b.y0), std::fmax(x1, b.x1), std::fmax(y1, b.y1)};
    }
    // With the pixel of rounding around each, they would touch.
    bool Near(const Box& b) const {
      return x0 <= b.x1 + 4 && b.x0 <= x1 + 4 && y0 <= b.y1 + 4 && b.y0 <= y1 + 4;
    }
  };
  static constexpr size_t kMaxBoxes = 6;
  std::vector<Box> boxes;

  // Where the layer's own draws changed.
  static StillDamage Own(const StillLayer& l) {
    StillDamage d;
    if (l.last)
      d.GrowByChanges(*l.last, *l.now);
    else
      d.All();
    return d;
  }

  // That and what changed beneath.
  StillDamage Under(const StillLayer& l, const StillLayer* below) const {
    StillDamage d = *this;
    if (below && (below->straight || below->previous != l.below_version)) d.All();
    if (below)
      for (const PixelRect& p : below->parts)
        d.Add({static_cast<float>(p.x0), static_cast<float>(p.y0), static_cast<float>(p.x1),
               static_cast<float>(p.y1)});
    return d;
  }

  static PixelRect Pixels(const Box& b, int w, int h) {
    return PixelsAround(b.x0, b.y0, b.x1, b.y1, w, h);
  }
  // All of it in one box.
  PixelRect Pixels(int w, int h) const {
    Box all;
    for (const Box& b : boxes) all = all.Union(b);
    return Pixels(all, w, h);
  }
  // Box by box; none overlap.
  std::vector<PixelRect> Rects(int w, int h) const {
    std::vector<PixelRect> out;
    for (const Box& b : boxes) {
      const PixelRect r = Pixels(b, w, h);
      if (r.x0 < r.x1 && r.y0 < r.y1) out.push_back(r);
    }
    return out;
  }

 private:
  void All() { boxes.assign(1, Box{-1e30f, -1e30f, 1e30f, 1e30f}); }

  // A box joins those it touches, and the one it adds least to once there
  // are as many as kept.
  void Add(Box b) {
    if (b.Empty()) return;
    for (size_t k = 0; k < boxes.size();) {
      if (boxes[k].Near(b)) {
        b = b.Union(boxes[k]);
        boxes.erase(boxes.begin() + static_cast<long>(k));
        k = 0;
      } else {
        ++k;
      }
    }
    if (boxes.size() < kMaxBoxes) {
      boxes.push_back(b);
      return;
    }
    size_t best = 0;
    float least = 1e38f;
    for (size_t k = 0; k < boxes.size(); ++k) {
      const float more = boxes[k].Union(b).Area() - boxes[k].Area();
      if (more < least) least = more, best = k;
    }
    b = b.Union(boxes[best]);
    boxes.erase(boxes.begin() + static_cast<long>(best));
    Add(b);
  }

  void Grow(const StillRecord& r, const StillOp& op) {
    if (op.blend == kClearOp) return All();
    Box b;
    for (size_t k = op.first; k < op.first + op.count; ++k) {
      b.x0 = std::min(b.x0, r.verts[k].x);
      b.y0 = std::min(b.y0, r.verts[k].y);
      b.x1 = std::max(b.x1, r.verts[k].x);
      b.y1 = std::max(b.y1, r.verts[k].y);
    }
    // A draw of no area still marks its pixel, as the one box did.
    if (b.x0 <= b.x1 && b.y0 <= b.y1) {
      b.x1 = std::max(b.x1, b.x0 + 0.001f);
      b.y1 = std::max(b.y1, b.y0 + 0.001f);
    }
    Add(b);
  }

  static bool Same(const StillRecord& last, const StillOp& a, const StillRecord& now,
                   const StillOp& b) {
    return std::memcmp(a.key, b.key, sizeof a.key) == 0 && a.texture == b.texture &&
           a.blend == b.blend && a.count == b.count &&
           std::memcmp(&last.verts[a.first], &now.verts[b.first], a.count * sizeof(Vertex)) == 0;
  }

  // The draws of both records are paired in order where they are the same;
  // the others are redrawn where they lay and where they lie. A pixel
  // outside those sees the same draws in the same order as before. Draws
  // may change in place (a piece moved), come or go (a grid of another piece
  // count, a number with one more digit) or move in the order: a piece
  // lifted to the top leaves every draw after it one place earlier, which
  // pairs up again once the lifted one is passed over, and only its own two
  // places are redrawn instead of every piece it passed.
  void GrowByChanges(const StillRecord& last, const StillRecord& now) {
    auto same = [&](size_t a, size_t b) { return Same(last, last.ops[a], now, now.ops[b]); };
    // The draws in front and behind first, so that a run of draws gone or
    // come is passed over whole.
    size_t n_last = last.ops.size(), n_now = now.ops.size(), i = 0, j = 0;
    while (i < n_last && j < n_now && same(i, j)) ++i, ++j;
    while (n_last > i && n_now > j && same(n_last - 1, n_now - 1)) --n_last, --n_now;
    while (i < n_last && j < n_now) {
      if (same(i, j)) {
        ++i, ++j;
      } else if (i + 1 < n_last && same(i + 1, j)) {
        Grow(last, last.ops[i++]);  // gone, or moved up in the order
      } else if (j + 1 < n_now && same(i, j + 1)) {
        Grow(now, now.ops[j++]);  // came, or moved down from further up
      } else {
        Grow(last, last.ops[i++]);
        Grow(now, now.ops[j++]);
      }
    }
    for (; i < n_last; ++i) Grow(last, last.ops[i]);
    for (; j < n_now; ++j) Grow(now, now.ops[j]);
  }
};

void Renderer::DrawStillStraight(int layer) {
  if (layer > 0 && !layers_[layer - 1].straight) ShowStillLayer(layer - 1);
  DrawStillOps(*layers_[layer].now);
}

void Renderer::StillRowsTopDown(bool top_down) {
  // Upper-left origin on a target laid out as the window (StillTarget): the
  // rasteriser sees the very coordinates it sees for the window and takes the
  // same path, so every pixel comes out as it would there. The picture's rows
  // then run top down. Without clip control a projection turned upside down
  // puts the rows the same way, with the same pixels.
  if (features_.clip_control) {
    pClipControl(top_down ? GL_UPPER_LEFT : GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
  } else {
    Project(target_w_, target_h_, top_down);
  }
}

void Renderer::RedrawStillArea(const StillLayer& l, const StillLayer* below,
                               const std::vector<PixelRect>& rects) {
  if (rects.empty()) return;
  pBindFramebuffer(GL_FRAMEBUFFER, l.fbo);
  offscreen_ = true;
  StillRowsTopDown(true);
  glEnable(GL_SCISSOR_TEST);
  for (const PixelRect& r : rects) {
    // The scissor clips the blit too.
    glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
    if (below) {
      // What lies beneath, as its own picture holds it.
      pBindFramebuffer(GL_READ_FRAMEBUFFER, below->fbo);
      pBlitFramebuffer(r.x0, r.y0, r.x1, r.y1, r.x0, r.y0, r.x1, r.y1, GL_COLOR_BUFFER_BIT,
                       GL_NEAREST);
      pBindFramebuffer(GL_READ_FRAMEBUFFER, l.fbo);
    }
    // A picture of its own is redrawn from black, as one made whole would be.
    if (!below) ClearTo(0, 0, 0);
    DrawStillOps(*l.now, &r);
  }
  glDisable(GL_SCISSOR_TEST);
  StillRowsTopDown(false);
  offscreen_ = false;
  pBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::EndStill() {
  if (!recording_) return;
  recording_ = false;
  const int index = layer_;
  StillLayer& l = layers_[index];
  StillLayer* below = index > 0 ? &layers_[index - 1] : nullptr;
  if (!StillTarget(l)) {
    // An unseen picture is dropped, not drawn into the window.
    if (ahead_return_ < 0) DrawStillStraight(index);
    l.last.reset();
    EndAhead();
    return;
  }

  const int w = target_w_, h = target_h_;
  auto whole = [w, h](const PixelRect& p) {
    return p.x0 == 0 && p.y0 == 0 && p.x1 == w && p.y1 == h;
  };
  const StillDamage own = StillDamage::Own(l);
  const StillDamage damage = own.Under(l, below);
  PixelRect& r = l.changed;
  r = damage.Pixels(w, h);
  l.previous = l.version;
  l.version = ++still_versions_;
  if (below) l.below_version = below->version;

  // A layer whose own draws changed whole (an overlay fading) is drawn
  // straight over the picture beneath, which saves a copy; its own picture
  // then waits for a frame that changes less, and is made whole then. One
  // that changed little over a new picture beneath (an overlay running on
  // into another screen) is made whole at once: its next frames are small.
  l.straight = below && whole(r) && whole(own.Pixels(w, h));
  if (l.straight) {
    DrawStillStraight(index);
    l.stale = true;
    l.parts.assign(1, r);
    stats_.still_pixels += static_cast<int64_t>(w) * h;
  } else {
    if (l.stale) {
      r = {0, 0, w, h};
      l.parts.assign(1, r);
    } else {
      l.parts = damage.Rects(w, h);
    }
    RedrawStillArea(l, below, l.parts);
    for (const PixelRect& p : l.parts)
      stats_.still_pixels += static_cast<int64_t>(p.x1 - p.x0) * (p.y1 - p.y0);
    l.stale = false;
    // Into the window at the next draw outside the still picture (or the
    // present), unless a layer over this one comes first.
    pending_ = index;
  }
  std::swap(l.now, l.last);
  stack_on_ = index;
  EndAhead();
}

void Renderer::EndAhead() {
  if (ahead_return_ < 0) return;
  // The window goes on with the picture it showed before.
  pending_ = stack_on_ = -1;
  BottomPicture(ahead_return_);
  ahead_return_ = -1;
}

}  // namespace plat::sdl
