#include "frame_list.h"

#include <dlfcn.h>

#include <cstring>

#include "renderer.h"

namespace plat::sdl {

namespace {

// The draw's own fields; its image is compared apart.
template <typename D>
bool SameFields(const D& a, const D& b) {
  return a.kind == b.kind && a.frame == b.frame && a.version == b.version && a.first == b.first &&
         a.count == b.count && std::memcmp(&a.q, &b.q, sizeof a.q) == 0 &&
         std::memcmp(&a.s, &b.s, sizeof a.s) == 0;
}

}  // namespace

bool FrameList::Repeated(const Draw& d, const ImageRef* image, const float* points) {
  if (!base_) return false;
  if (repeated_ < base_->draws_.size()) {
    const Draw& b = base_->draws_[repeated_];
    // An image is told by its life: the weak pointer's owner, unlike the
    // address, is never that of another image.
    const bool same_image = image ? !image->owner_before(b.image) && !b.image.owner_before(*image)
                                  : b.kind != Kind::Image;
    if (SameFields(d, b) && same_image &&
        (!points || d.count == 0 ||
         std::memcmp(points, base_->points_.data() + d.first, d.count * sizeof(float)) == 0)) {
      ++repeated_;
      if (d.kind == Kind::Poly) repeated_points_ += d.count;
      if (image) repeated_images_.push_back(*image);
      return true;
    }
  }
  Diverge();
  return false;
}

void FrameList::Diverge() {
  if (!base_) return;
  draws_.assign(base_->draws_.begin(), base_->draws_.begin() + static_cast<ptrdiff_t>(repeated_));
  points_.assign(base_->points_.begin(),
                 base_->points_.begin() + static_cast<ptrdiff_t>(repeated_points_));
  size_t k = 0;
  for (Draw& d : draws_) {
    d.held.reset();
    if (d.kind == Kind::Image) d.held = whole_ ? d.image.lock() : std::move(repeated_images_[k++]);
  }
  repeated_images_.clear();
  base_ = nullptr;
  whole_ = false;
}

void FrameList::Clear(const DrawState& s) {
  Draw d(Kind::Clear);
  d.s = s;
  if (!Repeated(d, nullptr, nullptr)) Keep(std::move(d));
}

void FrameList::Image(const ImageRef& image, int frame, const detail::Quad& q, const DrawState& s) {
  Draw d(Kind::Image);
  d.frame = frame;
  d.version = image->version;
  d.q = q;
  d.s = s;
  if (Repeated(d, &image, nullptr)) return;
  d.image = image;
  d.held = image;
  Keep(std::move(d));
}

void FrameList::Rect(const detail::Quad& q, const DrawState& s) {
  Draw d(Kind::Rect);
  d.q = q;
  d.s = s;
  if (!Repeated(d, nullptr, nullptr)) Keep(std::move(d));
}

void FrameList::Line(float x1, float y1, float x2, float y2, const DrawState& s) {
  Draw d(Kind::Line);
  d.q.x[0] = x1;
  d.q.y[0] = y1;
  d.q.x[1] = x2;
  d.q.y[1] = y2;
  d.s = s;
  if (!Repeated(d, nullptr, nullptr)) Keep(std::move(d));
}

void FrameList::Poly(const std::vector<float>& xy, const DrawState& s) {
  Draw d(Kind::Poly);
  d.first = PointsSoFar();
  d.count = static_cast<uint32_t>(xy.size());
  d.s = s;
  if (Repeated(d, nullptr, xy.data())) return;
  points_.insert(points_.end(), xy.begin(), xy.end());
  Keep(std::move(d));
}

// The screen's picture in the frame field, an overlay's mark (1) and an
// unseen picture's (2) in the count.
void FrameList::BeginStill(int picture, bool overlay, bool ahead) {
  Draw d(Kind::BeginStill);
  d.frame = picture;
  d.count = (overlay ? 1u : 0u) | (ahead ? 2u : 0u);
  if (!Repeated(d, nullptr, nullptr)) Keep(std::move(d));
}
void FrameList::EndStill() {
  Draw d(Kind::EndStill);
  if (!Repeated(d, nullptr, nullptr)) Keep(std::move(d));
}

void FrameList::Unmatchable() {
  Reset();
  unmatchable_ = true;
}

void FrameList::Reset(const FrameList* base) {
  draws_.clear();
  points_.clear();
  repeated_images_.clear();
  repeated_ = repeated_points_ = 0;
  whole_ = false;
  unmatchable_ = false;
  base_ = base && base != this && !base->unmatchable_ && !base->base_ ? base : nullptr;
}

bool FrameList::RepeatBase() {
  if (!base_ || repeated_ != 0) return false;
  // Its images are taken from the base only when the draws are copied
  // over: a frame that stays a repeat, as a still one does, touches none.
  repeated_ = base_->draws_.size();
  repeated_points_ = base_->points_.size();
  whole_ = true;
  return true;
}

bool FrameList::Repeats(const FrameList& base) const {
  return base_ == &base && !unmatchable_ && repeated_ == base.draws_.size();
}

void FrameList::Replay(Renderer& r, size_t from) {
  Diverge();
  for (size_t k = from; k < draws_.size(); ++k) {
    const Draw& d = draws_[k];
    switch (d.kind) {
      case Kind::Clear: r.Clear(d.s); break;
      case Kind::Image:
        if (d.held) {
          // Changed on the CPU since (the draw is handed over just before
          // the renderer hears of it): the texture still holds the pixels
          // this draw was given, and the renderer must not send the new ones
          // for it.
          const uint64_t now = d.held->version;
          d.held->version = d.version;
          r.DrawImage(*d.held, d.frame, d.q, d.s);
          d.held->version = now;
        }
        break;
      case Kind::Rect: r.DrawRect(d.q, d.s); break;
      case Kind::Line: r.DrawLine(d.q.x[0], d.q.y[0], d.q.x[1], d.q.y[1], d.s); break;
      case Kind::Poly:
        r.DrawPoly(
            std::vector<float>(points_.begin() + d.first, points_.begin() + d.first + d.count),
            d.s);
        break;
      case Kind::BeginStill: r.BeginStill(d.frame, (d.count & 1) != 0, (d.count & 2) != 0); break;
      case Kind::EndStill: r.EndStill(); break;
    }
  }
}

void FrameList::LetGo() {
  Diverge();
  for (Draw& d : draws_) d.held.reset();
}

bool FrameList::Holds(const TImage& image, size_t from) const {
  if (base_) {
    if (whole_) return true;  // its images aren't told apart: it may hold this one
    for (const ImageRef& held : repeated_images_)
      if (held.get() == &image) return true;
    return false;
  }
  for (size_t k = from; k < draws_.size(); ++k)
    if (draws_[k].held.get() == &image) return true;
  return false;
}

bool FrameList::Hold() {
  if (unmatchable_) return false;
  Diverge();
  for (Draw& d : draws_) {
    if (d.kind != Kind::Image) continue;
    d.held = d.image.lock();
    if (!d.held) {
      LetGo();
      return false;
    }
  }
  return true;
}

namespace {
using Note = void (*)();
Note Watcher(const char* name) { return reinterpret_cast<Note>(dlsym(RTLD_DEFAULT, name)); }
}  // namespace

void NoteUnchangedFrame() {
  static const Note note = Watcher("vud_unchanged_frame");
  if (note) note();
}

void NotePresent() {
  static const Note note = Watcher("vud_frame_presented");
  if (note) note();
}

void NoteSleep() {
  static const Note note = Watcher("vud_frames_sleep");
  if (note) note();
}

void NoteWake() {
  static const Note note = Watcher("vud_frames_wake");
  if (note) note();
}

void NoteLoadFrames(bool begin) {
  using Note = void (*)(int);
  static const auto note = reinterpret_cast<Note>(dlsym(RTLD_DEFAULT, "vud_load_frames"));
  if (note) note(begin ? 1 : 0);
}

}  // namespace plat::sdl
