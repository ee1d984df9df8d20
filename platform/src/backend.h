// What a backend supplies under the platform's front (platform.h). The front
// keeps the drawing state, images, fonts, input state, files, random numbers
// and resources, the process's owner (process/) the end and the display's
// probe; a backend only shows, listens, sounds and asks.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace plat::detail {

// One input event as the system delivered it, in window pixels.
struct InputEvent {
  enum Kind { KeyDown, KeyUp, Char, MouseMove, MouseDown, MouseUp, Wheel, Close } kind;
  int code = 0;      // key code (platform.h), mouse button, wheel steps or character
  int x = 0, y = 0;  // MouseMove
  bool repeat = false;
};

// An image frame placed on screen: the four corners of the frame in window
// pixels, top-left, top-right, bottom-right, bottom-left.
struct Quad {
  float x[4], y[4];
};

// What became of a question's box.
enum class BoxAnswer { Ok, Cancel, Unshown };

class Backend {
 public:
  virtual ~Backend() = default;

  // Window. Open creates it the first time and re-creates it afterwards,
  // keeping every image's video copy valid.
  virtual bool OpenWindow(int width, int height, int hertz, const std::string& title) = 0;
  virtual void SetTitle(const std::string& title) = 0;
  virtual void WindowSize(int& width, int& height) = 0;
  virtual void DesktopSize(int& width, int& height) = 0;
  virtual void CloseWindow() = 0;
  // Shows the back buffer. The front holds the frame rate with Delay.
  virtual void Present() = 0;
  // Waits until everything drawn so far is in the back buffer.
  virtual void FinishDrawing() {}
  // Whether the frame just presented left the window as it was: it drew
  // exactly what the window shows.
  virtual bool PresentedNothing() { return false; }
  // Takes the draws of the frame the window shows as this frame's, before
  // anything is drawn in it; false where that can't be (nothing is then
  // taken, and the frame is drawn as usual).
  virtual bool RepeatShown() { return false; }
  // Sleeps until the system has something for the game (input, news of the
  // window, a close request, a Wake); at once when something waits already.
  virtual void WaitForEvents() {}
  // Ends a WaitForEvents on the game's thread; safe on any thread.
  virtual void Wake() {}
  // False for a backend whose clock is scripted (the test backend): Flip then
  // leaves the time to the backend instead of holding the frame rate.
  virtual bool HoldFrameRate() { return true; }
  // Whether a picture the player chose (TLoadBesideFrames) decodes on a
  // thread of its own while the front shows frames; false decodes it on the
  // game's thread, with none.
  virtual bool LoadsBesideFrames() { return false; }
  // Such a picture begins to load (the test backend's scripted close
  // request comes here), and it is there.
  virtual void LoadBesideBegins() {}
  virtual void LoadBesideEnds() {}
  // As RepeatShown, also where the window may have lost that picture (it is
  // drawn again then): the frames of a wait that draws nothing of its own.
  virtual bool RepeatShownAgain() { return RepeatShown(); }

  // Drawing, with the state in force. Positions are already transformed.
  virtual void Clear(const DrawState& s) = 0;
  virtual void DrawImage(TImage& image, int frame, const Quad& q, const DrawState& s,
                         bool glyph) = 0;
  virtual void DrawRect(const Quad& q, const DrawState& s) = 0;  // solid, pixel centres
  virtual void DrawLine(float x1, float y1, float x2, float y2, const DrawState& s) = 0;
  virtual void DrawPoly(const std::vector<float>& xy, const DrawState& s) = 0;
  // Called before the glyphs of a text are drawn (for recording only).
  virtual void NoteText(const std::string& text, float x, float y, const DrawState& s) {}
  // Reads back the back buffer, top row first, alpha 255, as RGBA8888. Areas
  // outside read black.
  virtual PixmapRef Grab(int x, int y, int width, int height) = 0;
  // The still picture (platform.h); a backend without one draws straight on.
  virtual void BeginStill(int picture, bool overlay) {}
  // A picture drawn unseen; false where the backend keeps none.
  virtual bool BeginStillAhead(int picture) { return false; }
  virtual void EndStill() {}
  // Whether misuse of the still parts aborts in a release build too.
  virtual bool ChecksMisuse() { return false; }
  // An image or one of its frames went away or changed on the CPU side.
  virtual void ImageChanged(TImage& image, int frame) {}
  // Makes what drawing the image's frames needs, ahead of the first draw.
  virtual void PrepareImage(TImage& image) {}
  // All of it, or its next part: true while parts remain.
  virtual bool PrepareDrawing(bool whole) { return false; }

  // Input: appends what happened since the last call.
  virtual void PumpEvents(std::vector<InputEvent>& out) = 0;

  // Sound: the front decodes; the backend mixes channels of 16-bit PCM.
  // A long sound is decoded on another thread while it may already play:
  // samples has the whole sound's room from the start and never moves, and
  // only the frames below Ready() are written; the rest are being.
  struct Pcm {
    // Left uninitialised: only decoded samples are read, and a fresh
    // allocation is then not touched page by page on the loading frame.
    template <class T>
    struct Uninitialised : std::allocator<T> {
      template <class U>
      struct rebind {
        using other = Uninitialised<U>;
      };
      Uninitialised() = default;
      template <class U>
      Uninitialised(const Uninitialised<U>&) noexcept {}
      template <class U>
      void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
      }
      template <class U, class... A>
      void construct(U* p, A&&... a) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
      }
    };
    std::vector<int16_t, Uninitialised<int16_t>> samples;  // interleaved
    int channels = 1;
    int rate = 44100;
    static constexpr uint64_t kAll = UINT64_MAX;
    // Frames decoded so far (stored with release, read with acquire); kAll
    // for samples filled by hand. Once ended is set, decoded stays, and the
    // frames from there to Frames() are silence: what a damaged stream
    // could not give.
    std::atomic<uint64_t> decoded{kAll};
    std::atomic<bool> ended{true};

    uint64_t Frames() const { return samples.size() / static_cast<size_t>(std::max(1, channels)); }
    uint64_t Ready() const { return std::min(decoded.load(std::memory_order_acquire), Frames()); }
    bool Ended() const { return ended.load(std::memory_order_acquire); }
    // Blocks until the decode has ended (for readers of every sample).
    void WaitEnded() const {
      while (!ended.load(std::memory_order_acquire)) ended.wait(false, std::memory_order_acquire);
    }
  };
  virtual std::shared_ptr<void> StartChannel(std::shared_ptr<const Pcm> pcm) = 0;
  virtual void StopChannel(const std::shared_ptr<void>& channel) = 0;
  virtual bool ChannelPlaying(const std::shared_ptr<void>& channel) = 0;
  virtual void NoteSound(const SoundRef& sound, const ChannelRef& channel) {}

  // Dialogs, modal, titled with the application title. A box that can't be
  // shown says so on standard error.
  virtual void Notify(const std::string& title, const std::string& text) = 0;
  virtual BoxAnswer Confirm(const std::string& title, const std::string& text) = 0;
  virtual std::string RequestFile(const std::string& app_title, const std::string& title,
                                  const std::string& filter, bool save,
                                  const std::string& initial) = 0;

  // Time.
  virtual int32_t Millisecs() = 0;
  virtual void Delay(int ms) = 0;
  // The frame limiter's clock and wait, finer than a millisecond: a frame
  // that waits to whole milliseconds comes up to one late, each by another
  // amount.
  virtual int64_t Microsecs() { return static_cast<int64_t>(Millisecs()) * 1000; }
  virtual void DelayMicros(int64_t us) {
    if (us > 0) Delay(static_cast<int>((us + 999) / 1000));
  }

  // Closing at the end of the program: window and audio.
  virtual void Shutdown() = 0;
};

// The backend in use; set by the backend library's selector.
Backend& Current();
void Install(std::unique_ptr<Backend> backend);
// Runs the end hooks when the system ends the program under the game (the
// display went away): as after a close request no dialog opens, and no
// event is asked for. The caller ends the process afterwards.
void EndWithoutSystem();

// What the process does around a backend's connection to its display
// (process/display.cpp). `connect` connects; meanwhile a hang-up (a logout,
// the terminal closed) becomes a close request as SIGTERM is, and until the
// display has taken the program a close request (SIGTERM, SIGINT, SIGHUP)
// ends it at once by the signal's default action; a signal that is ignored
// stays so. The result is connect's.
bool ReachDisplay(const std::function<bool()>& connect);
// How a backend tries its display, for WaitForDisplay.
struct DisplayTries {
  std::function<bool()> connect;       // true once the display has taken it
  std::function<std::string()> error;  // what the last try tried, and why it failed
  std::function<void()> again;         // before the next try, when set
};
// Tries the display `display` (DISPLAY; nullptr or "" when none is named)
// until it takes the backend: an X display (`ask_x`) is asked first, and
// must take a connection within 2 s and answer it within 10 s; a display
// named gets tries for 2 s. False, with a line on standard error, when it
// does not.
bool WaitForDisplay(const char* display, bool ask_x, const DisplayTries& tries);
// Once the display has taken the program: SIGTERM and SIGINT whose action
// is the default one (and a hang-up, which CatchHangUp makes SIGTERM) call
// `close` on a thread of their own, which may push the backend's close
// request: a game that sleeps until input comes then wakes, whichever of its
// threads the signal reached. Later calls only change `close`.
void CatchCloseSignals(void (*close)());
// Once the X library is loaded: a display that goes away under the program
// ends it, having run the end hooks (EndWithoutSystem), exit status 1.
void CatchDisplayLoss();
// A step of the window's opening that waits for `what` (a service of the
// desktop, named as the player knows it) and may never return. Where it
// has not returned within `ms` (10 s), the process ends with a line on
// standard error that names it, exit status 1: nothing is stored before
// the window is there.
struct StartWatchState;
class StartWatch {
 public:
  static constexpr uint32_t kMs = 10000;
  explicit StartWatch(const std::string& what, uint32_t ms = kMs);
  ~StartWatch();
  StartWatch(const StartWatch&) = delete;
  StartWatch& operator=(const StartWatch&) = delete;

 private:
  std::shared_ptr<StartWatchState> state_;
};

}  // namespace plat::detail
