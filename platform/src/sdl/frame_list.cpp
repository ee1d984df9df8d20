#include "frame_list.h"

#include <dlfcn.h>

#include <cstring>

#include "renderer.h"

namespace plat::sdl {

uint64_t FrameList::NextMark() {
  static uint64_t last = 0;  // the lists live on the game's thread
  return ++last;
}

FrameList::Draw& FrameList::Add(Kind kind, const DrawState& s) {
  mark_ = NextMark();
  Draw& d = draws_.emplace_back();
  d.kind = kind;
  d.s = s;
  return d;
}

void FrameList::Clear(const DrawState& s) { Add(Kind::Clear, s); }

void FrameList::Image(const ImageRef& image, int frame, const detail::Quad& q,
                      const DrawState& s) {
  Draw& d = Add(Kind::Image, s);
  d.frame = frame;
  d.version = image->version;
  d.q = q;
  d.image = image;
  d.held = image;
}

void FrameList::Rect(const detail::Quad& q, const DrawState& s) { Add(Kind::Rect, s).q = q; }

void FrameList::Line(float x1, float y1, float x2, float y2, const DrawState& s) {
  Draw& d = Add(Kind::Line, s);
  d.q.x[0] = x1;
  d.q.y[0] = y1;
  d.q.x[1] = x2;
  d.q.y[1] = y2;
}

void FrameList::Poly(const std::vector<float>& xy, const DrawState& s) {
  Draw& d = Add(Kind::Poly, s);
  d.first = static_cast<uint32_t>(points_.size());
  d.count = static_cast<uint32_t>(xy.size());
  points_.insert(points_.end(), xy.begin(), xy.end());
}

// The screen's picture in the frame field, an overlay's mark in the count.
void FrameList::BeginStill(int picture, bool overlay) {
  Draw& d = Add(Kind::BeginStill, DrawState());
  d.frame = picture;
  d.count = overlay;
}
void FrameList::EndStill() { Add(Kind::EndStill, DrawState()); }

void FrameList::Unmatchable() {
  Reset();
  unmatchable_ = true;
}

void FrameList::Reset() {
  mark_ = NextMark();
  draws_.clear();
  points_.clear();
  unmatchable_ = false;
}

bool FrameList::SameAs(const FrameList& other) const {
  if (unmatchable_ || other.unmatchable_ || draws_.size() != other.draws_.size() ||
      points_.size() != other.points_.size())
    return false;
  if (!points_.empty() &&
      std::memcmp(points_.data(), other.points_.data(), points_.size() * sizeof(float)) != 0)
    return false;
  for (size_t k = 0; k < draws_.size(); ++k) {
    const Draw& a = draws_[k];
    const Draw& b = other.draws_[k];
    if (a.kind != b.kind || a.frame != b.frame || a.version != b.version || a.first != b.first ||
        a.count != b.count || std::memcmp(&a.q, &b.q, sizeof a.q) != 0 ||
        std::memcmp(&a.s, &b.s, sizeof a.s) != 0 || a.image.owner_before(b.image) ||
        b.image.owner_before(a.image))
      return false;
  }
  return true;
}

void FrameList::Replay(Renderer& r, size_t from) const {
  for (size_t k = from; k < draws_.size(); ++k) {
    const Draw& d = draws_[k];
    switch (d.kind) {
      case Kind::Clear:
        r.Clear(d.s);
        break;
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
      case Kind::Rect:
        r.DrawRect(d.q, d.s);
        break;
      case Kind::Line:
        r.DrawLine(d.q.x[0], d.q.y[0], d.q.x[1], d.q.y[1], d.s);
        break;
      case Kind::Poly:
        r.DrawPoly(std::vector<float>(points_.begin() + d.first,
                                      points_.begin() + d.first + d.count),
                   d.s);
        break;
      case Kind::BeginStill:
        r.BeginStill(d.frame, d.count != 0);
        break;
      case Kind::EndStill:
        r.EndStill();
        break;
    }
  }
}

void FrameList::LetGo() {
  for (Draw& d : draws_) d.held.reset();
}

bool FrameList::Holds(const TImage& image, size_t from) const {
  for (size_t k = from; k < draws_.size(); ++k)
    if (draws_[k].held.get() == &image) return true;
  return false;
}

bool FrameList::Hold() {
  if (unmatchable_) return false;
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

void NoteUnchangedFrame() {
  using Note = void (*)();
  static const auto note = reinterpret_cast<Note>(dlsym(RTLD_DEFAULT, "vud_unchanged_frame"));
  if (note) note();
}

}  // namespace plat::sdl
