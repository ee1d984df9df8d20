// Internal to the platform: what the front's parts share with each other and
// with the backends (the test backend's hooks above all). Not for the game.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "backend.h"
#include "platform/platform.h"
#include "platform/testing.h"  // declares the calls only tests make, defined here

namespace plat {

// A decoded sound; its samples stay alive while any channel plays them.
class TSound {
 public:
  std::string name;
  std::shared_ptr<const detail::Backend::Pcm> pcm;
  double length = 0;  // seconds
};

class TChannel {
 public:
  std::shared_ptr<void> handle;  // the backend's; nullptr when no device took it
  std::shared_ptr<const detail::Backend::Pcm> pcm;
};

}  // namespace plat

namespace plat::detail {

bool HasBackend();

// Puts every front state back to a fresh program's; resources are kept.
void ResetFront();
// The end's store and hooks (process/process.cpp) as in a fresh program.
void ResetEnd();
void ResetDrawing();
// No still part open (platform.h's StillPart), as in a fresh program.
void ResetStillParts();
// Aborts where misuse is checked if a still part is open at `where`.
void CheckNoStillPart(const char* where);
void ResetInput();
// Something came that a frame may show: input, or an image's new pixels.
// Counted so that a frame can tell whether it may repeat the one the window
// shows (RepeatFrame).
void NoteArrival();
uint64_t Arrivals();
// Something came on another thread that a frame may show: it counts as an
// arrival at the next look at the system, and a screen that sleeps until
// input comes wakes. Safe on any thread.
void Wake();
void ResetFonts();
void ResetRandom();
void ResetWindow();

// Whether a close request has come, read or not (takes in pending events).
bool CloseRequested();

// Whether a picture being read should stop: a close request has come. Looks
// at most every few milliseconds, only while a StoppableRead lives, and only
// on the thread that runs the game (only there may events be taken in); on
// the thread of a load beside the frames, when that load is to stop.
bool StopReading();
// While set on a thread, StopReading there tells whether *stop is set.
void SetReadStop(const std::atomic<bool>* stop);
// Around the reading of a file from outside; the game's own pictures are
// read to their end.
class StoppableRead {
 public:
  StoppableRead();
  ~StoppableRead();
  StoppableRead(const StoppableRead&) = delete;
  StoppableRead& operator=(const StoppableRead&) = delete;
};

// While one lives on a thread, an allocation there that the memory can't give
// throws std::bad_alloc, to be caught by the reader that asked for the size
// (never inside a C library's frames). Elsewhere a shortage ends the game:
// one line on standard error, the end hooks, exit status 1.
class SoftAllocations {
 public:
  SoftAllocations();
  ~SoftAllocations();
  SoftAllocations(const SoftAllocations&) = delete;
  SoftAllocations& operator=(const SoftAllocations&) = delete;
};

// Marks the picture being loaded on this thread as refused for memory
// (LastLoadOutOfMemory).
void NoteOutOfMemory();
// Marks it as refused for its size alone (LastLoadTooLarge): its decoder
// found the header sound but over DecodeSizeOk.
void NoteTooLarge();
// What LoadPixmap does on whichever thread calls it: the file or resource
// decoded there, and `then` (when set) applied to it.
PixmapRef ReadPixmap(const std::string& url,
                     const std::function<PixmapRef(PixmapRef)>& then = nullptr);
// Whether a TLoadBesideFrames lives and this is the game's thread.
bool LoadingBesideFrames();
// LoadPixmap of a file inside a TLoadBesideFrames; LastLoadOutOfMemory and
// LastLoadTooLarge then tell of that load on the game's thread.
PixmapRef LoadBesideFrames(const std::string& url, const std::function<PixmapRef(PixmapRef)>& then);
// What the last load on this thread tells: refused for memory, or for its
// size alone.
struct LoadRefusal {
  bool out_of_memory = false, too_large = false;
};
LoadRefusal LastLoadRefusal();
void SetLastLoadRefusal(LoadRefusal refusal);
// Microseconds until the frame rate lets the next frame be shown; 0 when it
// is due.
int64_t UntilNextFrame();
// A frame's time at the frame rate in microseconds; 0 where it is not held.
int64_t FramePeriod();
// For tests: while on, every picture from a file (not a resource) is refused
// once its file is open, as though memory ran short.
void SetPicturesShortOfMemory(bool on, bool resources);

// True once EndWithoutSystem (backend.h) has begun.
bool SystemGone();
// Whether the caller runs on the thread that runs the game, the one that
// loaded the program.
bool OnGameThread();

// The drawing transform of a state: a point (u, v) relative to the handle
// lands at (x + ox + u*ix + v*iy, y + oy + u*jx + v*jy).
struct Transform {
  float ix, iy, jx, jy;
};
Transform TransformOf(float rotation, float sx, float sy);
// The corners of the box (u0, v0)..(u0 + w, v0 + h) relative to the handle,
// placed at (px, py): top-left, top-right, bottom-right, bottom-left.
Quad QuadOf(const Transform& t, float px, float py, float u0, float v0, float w, float h);

// What the caller asked for before the transform, set by the front just
// before it calls a backend's drawing function (the test backend records it).
struct CallArgs {
  ImageRef image;
  int frame = 0;
  float x = 0, y = 0, w = 0, h = 0;
  std::span<const float> xy;
};
const CallArgs& CurrentCall();
void SetCurrentCall(CallArgs call);
// Sets the call for the lifetime of the scope.
struct CallScope {
  explicit CallScope(CallArgs call) { SetCurrentCall(std::move(call)); }
  ~CallScope() { SetCurrentCall({}); }
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;
};

// Pixel-centre scan conversion of a polygon (nonzero rule, top-left rule for
// shared edges), clipped to [0, width) x [0, height). fn(y, x0, x1) fills the
// pixels x0 <= x < x1 of row y.
void RasterSpans(std::span<const float> xy, int width, int height,
                 const std::function<void(int, int, int)>& fn);

// Test hook into the random generator: consulted before each draw and told
// every result and seed.
class RandomHook {
 public:
  virtual ~RandomHook() = default;
  virtual bool ScriptedInt(int a, int b, int& value) { return false; }
  virtual bool ScriptedFloat(float& value) { return false; }
  virtual void DrewInt(int a, int b, int value) {}
  virtual void DrewFloat(float value) {}
  virtual void Seeded(int32_t seed) {}
};
void SetRandomHook(RandomHook* hook);

// Holds a frame rate on a microsecond clock: returns how long to wait now.
// Frames are due at deadlines one period apart, so a wait that ends late
// shortens the next one instead of shifting every frame after it. The debt
// is bounded: a frame that comes more than one period late restarts the
// schedule instead of making later frames hurry.
class FrameLimiter {
 public:
  void Reset() { started_ = false; }
  int64_t Wait(int64_t now, int hertz);
  // How long the next Wait at `now` would wait.
  int64_t Until(int64_t now) const;

 private:
  bool started_ = false;
  double deadline_ = 0;  // when the next frame is due
};

// The built-in font that SetImageFont(nullptr) selects.
FontRef MakeDefaultFont();

// PNG encoding into memory; false on failure. Opaque pictures go without an
// alpha channel unless rgba is set.
bool EncodePng(const TPixmap& pixmap, int level, std::vector<uint8_t>& out, bool rgba = false);
PixmapRef DecodePng(const uint8_t* data, size_t size);
PixmapRef DecodeJpeg(const uint8_t* data, size_t size);
PixmapRef DecodeBmp(const uint8_t* data, size_t size);
PixmapRef DecodeTga(const uint8_t* data, size_t size);
// A PNG read from the stream's position chunk by chunk, without the chunks
// decoding does not need.
PixmapRef DecodePng(TStream& stream);
// A JPEG read from the stream's position in blocks, passing over the
// segments decoding does not need.
PixmapRef DecodeJpeg(TStream& stream);
// A BMP or TGA of the whole stream: its headers checked against the file's
// size, then its pixels read in blocks, only as far as the picture needs.
PixmapRef DecodeBmp(TStream& stream);
PixmapRef DecodeTga(TStream& stream);
// The size limits every decoder checks before it allocates.
bool DecodeSizeOk(int64_t width, int64_t height);

}  // namespace plat::detail
