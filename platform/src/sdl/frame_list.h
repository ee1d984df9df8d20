// One frame's draws as the backend is given them, in order: kept so that a
// frame that would show exactly what the window shows costs no drawing and
// no present. The backend hands them to the renderer only once the frame
// differs from the one the window shows, or when something needs them drawn
// (a read-back, a changed image, a dialog).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "backend.h"

namespace plat::sdl {

class Renderer;

class FrameList {
 public:
  void Clear(const DrawState& s);
  // The list holds the image until LetGo.
  void Image(const ImageRef& image, int frame, const detail::Quad& q, const DrawState& s);
  void Rect(const detail::Quad& q, const DrawState& s);
  void Line(float x1, float y1, float x2, float y2, const DrawState& s);
  void Poly(const std::vector<float>& xy, const DrawState& s);
  void BeginStill(int picture, bool overlay, bool ahead = false);
  void EndStill();

  size_t Size() const { return base_ ? repeated_ : draws_.size(); }
  // Empty, and matching nothing until the next Reset: the frame was drawn
  // in part without the list.
  void Unmatchable();
  // Empties the list. With a base (the frame the window shows), each draw
  // that repeats the base's draw at its place is only counted: a frame that
  // repeats it whole stores nothing and needs no second pass to be found
  // alike. The first draw that differs copies the repeated ones over, and
  // from there on the list keeps its own.
  void Reset(const FrameList* base = nullptr);

  // Right after a Reset with a base: takes every draw of the base as
  // repeated. Its images are held only once the draws are copied over, and
  // those gone by then are left out; the caller knows none changed.
  bool RepeatBase();

  // Whether the list, since it was Reset with this base, drew exactly what
  // the base draws: the same draws in the same order, with the same drawing
  // state, of the same images (told apart by their lives, not their
  // addresses) in the same versions.
  bool Repeats(const FrameList& base) const;

  // Draws [from, Size()) through the renderer, as they were given.
  void Replay(Renderer& r, size_t from);
  // Whether a draw from `from` on is of the image.
  bool Holds(const TImage& image, size_t from) const;
  // From now on the list only tells its images apart: the frame a window
  // shows must not keep alive a picture that the game has let go.
  void LetGo();
  // Holds its images again, for a replay; false (holding none) when one has
  // gone since, or the list matches nothing.
  bool Hold();

 private:
  enum class Kind : int32_t { Clear, Image, Rect, Line, Poly, BeginStill, EndStill };
  struct Draw {
    explicit Draw(Kind k) : kind(k) {}
    Kind kind;
    int32_t frame = 0;
    uint64_t version = 0;
    detail::Quad q{};  // a line's ends in its first two corners
    DrawState s{};
    uint32_t first = 0, count = 0;  // a polygon's coordinates in points_
    std::weak_ptr<TImage> image;    // the image's life
    ImageRef held;                  // and the image itself, until LetGo
  };
  // Counts the draw when it repeats the base's next one (with its image
  // and, for a polygon, its points); otherwise copies the repeated ones over
  // and leaves the base.
  bool Repeated(const Draw& d, const ImageRef* image, const float* points);
  void Diverge();
  void Keep(Draw&& d) { draws_.push_back(std::move(d)); }
  uint32_t PointsSoFar() const {
    return static_cast<uint32_t>(base_ ? repeated_points_ : points_.size());
  }

  std::vector<Draw> draws_;
  std::vector<float> points_;
  bool unmatchable_ = false;
  // While the list follows a base: how many of its draws, and of its
  // polygons' coordinates, were repeated, and the images of those draws,
  // held as a kept draw would hold them.
  const FrameList* base_ = nullptr;
  size_t repeated_ = 0, repeated_points_ = 0;
  std::vector<ImageRef> repeated_images_;
  bool whole_ = false;  // all of the base repeated at once (RepeatBase), images unheld
};

// A watcher preloaded into the game (the tests' and benches' present_log)
// that counts the frames it runs, also those that leave the window as it is
// and present nothing, defines vud_unchanged_frame; the backend calls this
// for each of those, and it calls that function when there is one. So for
// vud_frames_sleep, when the game goes to sleep until input comes (it runs
// no frame until then; it still looks once more before it sleeps), and for
// vud_frames_wake when it goes on, and for vud_frame_presented after a
// frame presented in parts (a whole one goes through SDL_GL_SwapWindow,
// which a watcher wraps).
void NoteUnchangedFrame();
void NotePresent();
void NoteSleep();
void NoteWake();
// Likewise vud_load_frames(1) where the frames of a picture's load begin and
// vud_load_frames(0) where they end: those frames take no input in, and a
// watcher waiting for the game's own frames leaves them out.
void NoteLoadFrames(bool begin);

}  // namespace plat::sdl
