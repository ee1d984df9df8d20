#include "sdl_backend.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "audio_device.h"
#include "backend.h"
#include "dialogs.h"
#include "frame_list.h"
#include "front/front.h"
#include "keymap.h"
#include "last_picture.h"
#include "mixer.h"
#include "no_display.h"
#include "present.h"
#include "renderer.h"
#include "window_icon.h"

namespace plat::sdl {

namespace {

class SdlBackend;
SdlBackend* g_backend = nullptr;

bool ListsDriver(const char* list, std::string_view name) {
  for (std::string_view rest = list ? list : ""; !rest.empty();) {
    const size_t comma = rest.find(',');
    if (rest.substr(0, comma) == name) return true;
    rest = comma == std::string_view::npos ? "" : rest.substr(comma + 1);
  }
  return false;
}

// Without a display SDL falls back to drivers that show nothing (offscreen,
// dummy and its evdev twin): a game no one can see would run until killed.
// Those only when SDL_VIDEODRIVER names them.
bool InitVideo() {
  const bool ours = !SDL_GetHint(SDL_HINT_VIDEODRIVER);
  bool x11 = false;
  if (ours) {
    const std::string shown = ShowingVideoDrivers();
    x11 = ListsDriver(shown.c_str(), "x11");
    if (shown.empty()) {
      std::fputs("vudivudover: this SDL has no driver that shows a window\n", stderr);
      return false;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, shown.c_str());
  }
  const char* display = std::getenv("DISPLAY");
  const bool named = display && *display;
  const bool ask_x = named && ListsDriver(SDL_GetHint(SDL_HINT_VIDEODRIVER), "x11");
  detail::DisplayTries tries;
  const std::string waits_for =
      (named ? "the display " + std::string(display) : std::string("the display")) +
      " or its input method";
  tries.connect = [waits_for] {
    const detail::StartWatch watch(waits_for);
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  };
  tries.error = [] {
    const char* drivers = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return WhyNoVideo(drivers ? drivers : "", std::getenv("DISPLAY"),
                      std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_RUNTIME_DIR"),
                      SDL_GetError());
  };
  // The display named is an X display: the others had their try.
  if (ours && x11) tries.again = [] { SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11"); };
  return detail::WaitForDisplay(display, ask_x, tries);
}

class SdlBackend final : public detail::Backend {
 public:
  SdlBackend() {
    g_backend = this;
    // Drawable pixels are window pixels.
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "1");
    // SDL's own handlers would only mark the close request for its next look
    // at the display, which a game asleep until input comes never takes:
    // ours push it (CatchCloseSignals).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    {
      // SDL's first start connects to the buses (one that does not answer
      // at all is off already, process/desktop_bus.cpp).
      const detail::StartWatch watch("the session or system bus");
      if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0)
        std::fprintf(stderr, "vudivudover: SDL: %s\n", SDL_GetError());
    }
    SDL_AddEventWatch(NoteQueued, this);
    // The end of a look at the display is nothing for the game.
    SDL_EventState(SDL_POLLSENTINEL, SDL_IGNORE);
    wake_event_ = SDL_RegisterEvents(1);
    video_ok_ = detail::ReachDisplay(InitVideo);
    detail::CatchCloseSignals(PushCloseRequest);
    if (video_ok_ && std::string(SDL_GetCurrentVideoDriver()) == "x11") detail::CatchDisplayLoss();
    // The audio device opens after the first frame (or at the first sound),
    // off the game's thread: nothing is heard before it, and opening it can
    // take long.
  }

  ~SdlBackend() override {
    SDL_DelEventWatch(NoteQueued, this);
    Shutdown();
    if (g_backend == this) g_backend = nullptr;
  }

  Renderer* renderer() { return window_ ? &renderer_ : nullptr; }
  bool presents_in_parts() const { return window_ && partial_.Available(); }
  void FlushDrawing() {
    HandOver();
    if (window_) renderer_.Flush();
  }

  // ------------------------------------------------------------ window
  bool OpenWindow(int width, int height, int hertz, const std::string& title) override {
    if (!video_ok_ || width <= 0 || height <= 0) return false;
    HandOver();
    ForgetFrames();
    if (!window_) {
      if (!CreateWindow(width, height, title)) return false;
    } else if (!ResizeWindow(width, height, title)) {
      return false;
    }
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    renderer_.SetWindowSize(w, h);
    return true;
  }

  void SetTitle(const std::string& title) override {
    if (window_) SDL_SetWindowTitle(window_, title.c_str());
  }

  void WindowSize(int& width, int& height) override {
    width = height = 0;
    if (window_) SDL_GL_GetDrawableSize(window_, &width, &height);
  }

  void DesktopSize(int& width, int& height) override {
    width = height = 0;
    if (!video_ok_) return;
    // The whole screen of the display with the greatest colour depth.
    int best_bits = -1;
    const int n = SDL_GetNumVideoDisplays();
    for (int i = 0; i < n; ++i) {
      SDL_DisplayMode mode;
      if (SDL_GetDesktopDisplayMode(i, &mode) != 0) continue;
      const int bits = static_cast<int>(SDL_BITSPERPIXEL(mode.format));
      if (bits > best_bits) {
        best_bits = bits;
        width = mode.w;
        height = mode.h;
      }
    }
  }

  void CloseWindow() override {
    if (!window_) return;
    ForgetFrames();
    renderer_.Shutdown();
    partial_.Reset();
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    context_ = nullptr;
    window_ = nullptr;
  }

  void Present() override {
    presented_nothing_ = false;
    if (!window_) return;
    // Left out before the wait as a rule (FinishDrawing), or here.
    if (!left_out_ && !Changed()) LeaveOut();
    presented_nothing_ = left_out_;
    if (left_out_) {
      left_out_ = false;
      NoteUnchangedFrame();
      return;
    }
    HandOver();
    renderer_.Flush();
    if (partial_.Available()) {
      int w = 0, h = 0;
      SDL_GL_GetDrawableSize(window_, &w, &h);
      partial_.Copy(renderer_.WindowDamage(), w, h);
      renderer_.WindowPresented(true);
      NotePresent();
    } else {
      SDL_GL_SwapWindow(window_);
      renderer_.WindowPresented(false);
    }
    last_picture_.Presented();
    EndFrame(true);
    OpenAudio();
    if (!logged_) {
      logged_ = true;
      // The audio thread tells its driver once SDL's audio has started.
      std::fprintf(stderr, "vudivudover: video driver %s, OpenGL %s on %s\n",
                   SDL_GetCurrentVideoDriver(),
                   reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                   reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    }
  }

  bool PresentedNothing() override { return presented_nothing_; }
  bool RepeatShown() override {
    return window_ && !drawn_ && window_current_ && frame_.RepeatBase();
  }
  bool LoadsBesideFrames() override { return window_ != nullptr; }
  void LoadBesideBegins() override { NoteLoadFrames(true); }
  void LoadBesideEnds() override { NoteLoadFrames(false); }
  // Where the window lost the picture, the repeat differs from what it
  // shows, and is drawn again.
  bool RepeatShownAgain() override { return window_ && !drawn_ && frame_.RepeatBase(); }

  void FinishDrawing() override {
    if (!window_) return;
    if (!Changed()) {
      // Let go of the frame before the wait, while its list is still in the
      // cache: after it, each release would be a miss. Nothing can change
      // it between here and the present.
      LeaveOut();
      return;
    }
    HandOver();
    renderer_.Flush();
    glFinish();
  }

  // ------------------------------------------------------------ drawing
  // The frame's draws wait in frame_ (FrameList) until the frame is known to
  // show something else than the window does, or until something needs
  // them drawn.
  void Clear(const DrawState& s) override {
    if (!window_) return;
    frame_.Clear(s);
    Bound();
  }
  void DrawImage(TImage& image, int frame, const detail::Quad& q, const DrawState& s,
                 bool glyph) override {
    if (!window_) return;
    const ImageRef& ref = detail::CurrentCall().image;
    if (ref.get() == &image) {
      frame_.Image(ref, frame, q, s);
      Bound();
      return;
    }
    // Without the reference the list can't keep it: drawn at once.
    HandOver();
    renderer_.DrawImage(image, frame, q, s);
    frame_.Unmatchable();
    handed_ = 0;
  }
  void DrawRect(const detail::Quad& q, const DrawState& s) override {
    if (!window_) return;
    frame_.Rect(q, s);
    Bound();
  }
  void DrawLine(float x1, float y1, float x2, float y2, const DrawState& s) override {
    if (!window_) return;
    frame_.Line(x1, y1, x2, y2, s);
    Bound();
  }
  void DrawPoly(const std::vector<float>& xy, const DrawState& s) override {
    if (!window_) return;
    frame_.Poly(xy, s);
    Bound();
  }
  PixmapRef Grab(int x, int y, int width, int height) override {
    // The back buffer of a frame left out may hold an older picture than
    // the window: what the window shows is drawn there first.
    if (!drawn_ && back_behind_ && shown_.Hold()) {
      shown_.Replay(renderer_, 0);
      shown_.LetGo();
    }
    HandOver();
    return renderer_.Grab(x, y, width, height);
  }
  void BeginStill(int picture, bool overlay) override {
    if (window_) frame_.BeginStill(picture, overlay);
  }
  bool BeginStillAhead(int picture) override {
    if (!window_ || !renderer_.StillPossible()) return false;
    frame_.BeginStill(picture, false, true);
    return true;
  }
  void EndStill() override {
    if (window_) frame_.EndStill();
  }
  void ImageChanged(TImage& image, int frame) override {
    // The frame's draws of the image so far show its old pixels.
    if (window_ && frame_.Holds(image, handed_)) HandOver();
    renderer_.ImageChanged(image, frame);
  }

  void PrepareImage(TImage& image) override { renderer_.PrepareImage(image); }
  bool PrepareDrawing(bool whole) override {
    // Its warm-up draws go straight to the renderer: the frame's own draws
    // go first, and the frame matches no other.
    HandOver();
    const bool more = renderer_.PrepareDrawing(whole);
    frame_.Unmatchable();
    handed_ = 0;
    return more;
  }

  // Hands the frame's draws so far to the renderer: the frame is drawn, and
  // will be presented.
  void HandOver() {
    if (!window_) return;
    frame_.Replay(renderer_, handed_);
    handed_ = frame_.Size();
    drawn_ = true;
    // Draws without a present between them (a test, a bench) are not kept
    // without end; such a frame matches no other.
    if (handed_ > kMostKept) {
      frame_.Unmatchable();
      handed_ = 0;
    }
  }
  // A frame of more draws than a list keeps is drawn as it comes.
  void Bound() {
    if (frame_.Size() > kMostKept) HandOver();
  }

  // ------------------------------------------------------------ input
  void PumpEvents(std::vector<detail::InputEvent>& out) override {
    out.insert(out.end(), held_back_.begin(), held_back_.end());
    held_back_.clear();
    close_held_back_ = false;
    // Every key and mouse query of the game polls, dozens a frame: the
    // display is asked at most once a millisecond, or a still screen spends
    // most of its time reading an empty connection. SDL's queue is read
    // only once its watch saw an event come (or after a pump, in case one
    // pushed on another thread was told just before it went in).
    const int64_t now = Microsecs();
    const bool pump = now - pumped_us_ >= 1000;
    if (pump) {
      SDL_PumpEvents();
      pumped_us_ = now;
    }
    if (!queued_.exchange(false, std::memory_order_acquire) && !pump) return;
    SDL_Event ev;
    while (SDL_PeepEvents(&ev, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
      KeepSize(ev);
      NoteLostPicture(ev);
      Translate(ev, out);
    }
  }

  void WaitForEvents() override {
    if (!window_) return;
    // Told before the last look, which also sends what the display still
    // waits for: a watcher that sees the sleep knows that whatever it sent
    // before is taken in.
    NoteSleep();
    SDL_PumpEvents();
    // SDL sleeps on the display's connection; an event pushed on another
    // thread (a close request by signal, a Wake) wakes it.
    if (!queued_.load(std::memory_order_acquire)) SDL_WaitEventTimeout(nullptr, -1);
    NoteWake();
  }
  void Wake() override {
    if (wake_event_ == static_cast<Uint32>(-1)) return;
    SDL_Event ev{};
    ev.type = wake_event_;
    SDL_PushEvent(&ev);
  }

  // ------------------------------------------------------------ sound
  std::shared_ptr<void> StartChannel(std::shared_ptr<const Pcm> pcm) override {
    if (!pcm) return nullptr;
    OpenAudio();
    auto channel = mixer_->Start(std::move(pcm), Millisecs());
    audio_.Want();
    return channel;
  }
  void StopChannel(const std::shared_ptr<void>& channel) override {
    mixer_->Stop(std::static_pointer_cast<Mixer::Channel>(channel));
  }
  bool ChannelPlaying(const std::shared_ptr<void>& channel) override {
    audio_.CheckWait();
    return mixer_->Playing(std::static_pointer_cast<Mixer::Channel>(channel), Millisecs());
  }

  // ------------------------------------------------------------ dialogs
  // While a dialog is open the window keeps answering the system; its input
  // is meant for the dialog, and a close request closes the dialog.
  void Notify(const std::string& title, const std::string& text) override {
    if (!video_ok_) {
      // No box can show without a display.
      std::string line = text;
      std::replace(line.begin(), line.end(), '\n', ' ');
      std::fprintf(stderr, "vudivudover: %s\n", line.c_str());
      return;
    }
    KeepPicture();
    ShowNotify(window_, title, text, [this] { return KeepAlive(); });
  }
  detail::BoxAnswer Confirm(const std::string& title, const std::string& text) override {
    KeepPicture();
    return ShowConfirm(window_, title, text, [this] { return KeepAlive(); });
  }
  std::string RequestFile(const std::string& app_title, const std::string& title,
                          const std::string& filter, bool save,
                          const std::string& initial) override {
    KeepPicture();
    return ShowFileRequester(window_, app_title, title, filter, save, initial,
                             [this] { return KeepAlive(); });
  }

  // ------------------------------------------------------------ time
  int32_t Millisecs() override { return static_cast<int32_t>(SDL_GetTicks()); }
  void Delay(int ms) override {
    if (ms > 0) SDL_Delay(static_cast<Uint32>(ms));
  }
  int64_t Microsecs() override {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  void DelayMicros(int64_t us) override {
    if (us > 0) std::this_thread::sleep_for(std::chrono::microseconds(us));
  }

  void Shutdown() override {
    audio_.Stop();
    CloseWindow();
  }

 private:
  bool CreateWindow(int width, int height, const std::string& title) {
    // Exact 8-bit colour: no multisampling, no sRGB, no depth.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    SDL_GL_SetAttribute(SDL_GL_FRAMEBUFFER_SRGB_CAPABLE, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    const Uint32 flags = SDL_WINDOW_OPENGL;
    width_ = width;
    height_ = height;
    // The first window is the start's, before anything is stored.
    std::optional<detail::StartWatch> watch;
    if (!opened_before_) watch.emplace("the display or its graphics driver");
    opened_before_ = true;
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                               height, flags);
    if (!window_) {
      // Some visuals have no alpha channel; colour is what matters.
      SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
      window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 width, height, flags);
    }
    if (!window_) {
      std::fprintf(stderr, "vudivudover: no window: %s\n", SDL_GetError());
      return false;
    }
    SetWindowIcon(window_);
    context_ = SDL_GL_CreateContext(window_);
    if (!context_ || SDL_GL_MakeCurrent(window_, context_) != 0) {
      std::fprintf(stderr, "vudivudover: no OpenGL context: %s\n", SDL_GetError());
      if (context_) SDL_GL_DeleteContext(context_);
      SDL_DestroyWindow(window_);
      context_ = nullptr;
      window_ = nullptr;
      return false;
    }
    // The front's limiter holds the frame rate; vsync would beat against it.
    SDL_GL_SetSwapInterval(0);
    watch.reset();
    renderer_.Init();
    partial_.Init(window_);
    SDL_StartTextInput();
    return true;
  }

  // Re-creation keeps the one GL context, so every texture stays. On X11 the
  // window itself is resized; other drivers (offscreen, ...) don't resize
  // their GL surface, so the context moves to a new window instead.
  bool ResizeWindow(int width, int height, const std::string& title) {
    renderer_.Flush();
    if (std::string(SDL_GetCurrentVideoDriver()) == "x11") {
      width_ = width;
      height_ = height;
      SDL_SetWindowSize(window_, width, height);
      SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
      SDL_SetWindowTitle(window_, title.c_str());
      // The GL driver takes the new drawable size at a swap: show one black
      // frame (the re-created window's clear colour) at the new size.
      glClearColor(0, 0, 0, 1);
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      glClear(GL_COLOR_BUFFER_BIT);
      SDL_GL_SwapWindow(window_);
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
      return true;
    }
    SDL_Window* fresh = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED,
                                         SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_OPENGL);
    if (!fresh || SDL_GL_MakeCurrent(fresh, context_) != 0) {
      std::fprintf(stderr, "vudivudover: no new window: %s\n", SDL_GetError());
      if (fresh) SDL_DestroyWindow(fresh);
      SDL_GL_MakeCurrent(window_, context_);
      return false;
    }
    SDL_DestroyWindow(window_);
    window_ = fresh;
    width_ = width;
    height_ = height;
    SDL_GL_SetSwapInterval(0);
    partial_.Init(window_);
    return true;
  }

  // Once: SDL's audio, and the device opening for what plays first, both
  // on the audio thread; afterwards a look whether the device keeps the
  // channels waiting too long. A device that fails to open stays silent.
  void OpenAudio() {
    if (audio_tried_) {
      audio_.CheckWait();
      return;
    }
    audio_tried_ = true;
    audio_.Init();
    audio_.Want();
  }

  // A window forced to another size from outside (a window manager,
  // xdotool) would show part of the board, and the mouse would miss what is
  // drawn: it is put back to the size the game gave it.
  void KeepSize(const SDL_Event& ev) {
    if (!window_ || ev.type != SDL_WINDOWEVENT || ev.window.event != SDL_WINDOWEVENT_SIZE_CHANGED ||
        (ev.window.data1 == width_ && ev.window.data2 == height_))
      return;
    SDL_SetWindowSize(window_, width_, height_);
  }

  static void PushCloseRequest() {
    SDL_Event ev{};
    ev.type = SDL_QUIT;
    SDL_PushEvent(&ev);
  }

  static bool IsCloseRequest(const SDL_Event& ev) {
    return ev.type == SDL_QUIT ||
           (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_CLOSE);
  }

  static void Translate(const SDL_Event& ev, std::vector<detail::InputEvent>& out) {
    using E = detail::InputEvent;
    if (IsCloseRequest(ev)) {
      out.push_back({E::Close});
      return;
    }
    switch (ev.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const bool down = ev.type == SDL_KEYDOWN;
        const int code = KeyCodeFor(ev.key.keysym.sym);
        const bool repeat = ev.key.repeat != 0;
        if (code != 0) {
          E e{down ? E::KeyDown : E::KeyUp};
          e.code = code;
          e.repeat = repeat;
          out.push_back(e);
        }
        // SDL sends no text for these keys, yet they type a character.
        if (down) {
          if (const int ch = ControlCharFor(ev.key.keysym.sym)) {
            E e{E::Char};
            e.code = ch;
            e.repeat = repeat;
            out.push_back(e);
          }
        }
        break;
      }
      case SDL_TEXTINPUT:
        for (int ch : CodePointsFromUtf8(ev.text.text)) {
          E e{E::Char};
          e.code = ch;
          out.push_back(e);
        }
        break;
      case SDL_MOUSEMOTION: {
        E e{E::MouseMove};
        e.x = ev.motion.x;
        e.y = ev.motion.y;
        out.push_back(e);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        E m{E::MouseMove};
        m.x = ev.button.x;
        m.y = ev.button.y;
        out.push_back(m);
        int b = ev.button.button;
        b = b == SDL_BUTTON_RIGHT ? 2 : b == SDL_BUTTON_MIDDLE ? 3 : b;
        E e{ev.type == SDL_MOUSEBUTTONDOWN ? E::MouseDown : E::MouseUp};
        e.code = b;
        out.push_back(e);
        break;
      }
      case SDL_MOUSEWHEEL: {
        int steps = ev.wheel.y;
        if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
        if (steps != 0) {
          E e{E::Wheel};
          e.code = steps;
          out.push_back(e);
        }
        break;
      }
      default: break;
    }
  }

  // Takes in the system's events while a dialog is open: a close request and
  // the releases are kept for the game (so that nothing reads as held
  // afterwards), the rest is dropped. True once a close request came.
  bool KeepAlive() {
    SDL_Event ev;
    bool exposed = false;
    while (SDL_PollEvent(&ev)) {
      KeepSize(ev);
      if (IsCloseRequest(ev)) {
        close_held_back_ = true;
        Translate(ev, held_back_);
      } else if (ev.type == SDL_KEYUP || ev.type == SDL_MOUSEBUTTONUP) {
        Translate(ev, held_back_);
      } else if (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_EXPOSED) {
        exposed = true;
      }
    }
    if (exposed) last_picture_.Show(window_);
    return close_held_back_;
  }

  // While a dialog stands the game draws nothing: the window's picture as
  // the dialog opens is painted again where the window is exposed. The
  // frame after it is drawn whole again, whatever was put back.
  void KeepPicture() {
    HandOver();
    renderer_.Flush();
    last_picture_.Keep(window_);
    LosePicture();
  }
  // The window may not show the last frame: the next one is drawn and
  // presented whole.
  void LosePicture() {
    window_current_ = false;
    renderer_.WindowLost();
  }

  // Whether this frame is to be drawn and presented: it was drawn in part
  // already, the window may not show the last frame presented (a new
  // window, a dialog, an expose), or its draws differ from that frame's.
  bool Changed() const { return drawn_ || !window_current_ || !frame_.Repeats(shown_); }
  // After the frame's present, or in its place: the next one begins. A
  // presented frame's draws are what the window shows from now on.
  void EndFrame(bool presented) {
    if (presented) {
      std::swap(frame_, shown_);
      shown_.LetGo();
      window_current_ = true;
    }
    back_behind_ = !presented;
    frame_.Reset(&shown_);
    handed_ = 0;
    drawn_ = false;
  }
  // The frame shows what the window shows: it is neither drawn nor
  // presented.
  void LeaveOut() {
    EndFrame(false);
    left_out_ = true;
  }
  // The window and its renderer went or came anew: nothing of it is kept.
  void ForgetFrames() {
    frame_.Reset();
    shown_.Unmatchable();
    handed_ = 0;
    drawn_ = back_behind_ = left_out_ = presented_nothing_ = false;
    LosePicture();
  }
  // Events after which the window may not show its last frame: the display
  // painted over it, or a window that covered it went away (an expose), it
  // was shown again, restored or resized, or its focus moved (a desktop may
  // draw it anew then).
  void NoteLostPicture(const SDL_Event& ev) {
    if (ev.type != SDL_WINDOWEVENT) return;
    switch (ev.window.event) {
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_SHOWN:
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_MAXIMIZED:
      case SDL_WINDOWEVENT_SIZE_CHANGED:
      case SDL_WINDOWEVENT_RESIZED:
      case SDL_WINDOWEVENT_FOCUS_GAINED:
      case SDL_WINDOWEVENT_FOCUS_LOST: LosePicture(); break;
      default: break;
    }
  }

  bool video_ok_ = false;
  bool logged_ = false;
  bool audio_tried_ = false;
  bool opened_before_ = false;                 // a window was created
  std::vector<detail::InputEvent> held_back_;  // for the next PumpEvents
  bool close_held_back_ = false;
  SDL_Window* window_ = nullptr;
  int width_ = 0, height_ = 0;  // the size the game gave the window
  SDL_GLContext context_ = nullptr;
  Renderer renderer_;
  PartialPresent partial_;
  LastPicture last_picture_;
  // This frame's draws, and those of the frame the window shows (presented
  // last); how many of this frame's went to the renderer.
  FrameList frame_, shown_;
  size_t handed_ = 0;
  static constexpr size_t kMostKept = 1 << 16;
  bool drawn_ = false;              // this frame went to the renderer, in part or whole
  bool window_current_ = false;     // the window shows shown_'s picture
  bool back_behind_ = false;        // a frame was left out since the last present
  bool left_out_ = false;           // this frame was found unchanged before the wait
  bool presented_nothing_ = false;  // the last present was left out
  // Set by SDL's event watch, on whatever thread queued an event.
  std::atomic<bool> queued_{true};
  static int SDLCALL NoteQueued(void* self, SDL_Event*) {
    static_cast<SdlBackend*>(self)->queued_.store(true, std::memory_order_release);
    return 0;
  }
  int64_t pumped_us_ = 0;  // Microsecs() of the last look at the display's events
  Uint32 wake_event_ = static_cast<Uint32>(-1);  // SDL's type of a Wake
  // Shared with the audio thread, which may outlive the backend when SDL holds it.
  std::shared_ptr<Mixer> mixer_ = std::make_shared<Mixer>(44100);
  AudioDevice audio_{mixer_};
};

}  // namespace

std::string ShowingVideoDrivers() {
  std::string shown;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const std::string name = SDL_GetVideoDriver(i);
    if (name == "offscreen" || name == "dummy" || name == "evdev") continue;
    shown += (shown.empty() ? "" : ",") + name;
  }
  return shown;
}

Renderer* ActiveRenderer() { return g_backend ? g_backend->renderer() : nullptr; }

void FlushDrawing() {
  if (g_backend) g_backend->FlushDrawing();
}

bool PresentsInParts() { return g_backend && g_backend->presents_in_parts(); }

}  // namespace plat::sdl

namespace plat {

void SetGraphicsDriver() { detail::Install(std::make_unique<sdl::SdlBackend>()); }

}  // namespace plat
