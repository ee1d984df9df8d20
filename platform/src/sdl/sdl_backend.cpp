#include "sdl_backend.h"

#include <SDL.h>
#include <dlfcn.h>
#include <malloc.h>
#include <netdb.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "backend.h"
#include "dialogs.h"
#include "frame_list.h"
#include "front/front.h"
#include "keymap.h"
#include "last_picture.h"
#include "mixer.h"
#include "renderer.h"
#include "shader_cache.h"

namespace plat::sdl {

namespace {

class SdlBackend;
SdlBackend* g_backend = nullptr;

// A frame has a few hundred vertices: the software rasteriser's vertex
// compiler costs a third of start-up and saves nothing per frame. Other
// drivers ignore the variable; a value the user set stays. Set before main:
// start-up reads pictures on a thread while the backend starts, and a change
// of the environment under a thread that reads it can crash that thread.
const bool g_no_vertex_compiler = setenv("DRAW_USE_LLVM", "0", 0) == 0;
// The same goes for the shader cache's setting (shader_cache.h).
const bool g_no_cache_on_a_full_disk = KeepShaderCacheOffAFullDisk();

// The C library gives each of the rasteriser's twenty-odd threads an arena
// of 64 MiB of address space: under a limit of 1 GiB of it (ulimit -v) the
// driver found none left for its context and crashed. A few arenas serve as
// well. Set before any thread starts; a value the user set stays.
const bool g_few_arenas = std::getenv("MALLOC_ARENA_MAX") || mallopt(M_ARENA_MAX, 4) == 1;

// A write to a pipe whose reader has gone (standard error into a closed
// pager or `| head`) or beyond a file-size limit (ulimit -f) would end the
// game by a signal, and the play since the start would be lost. Ignored,
// such a write fails with an error, as on a full disk, and the settings'
// save reports it. Only the default action is changed: a handler that a
// preloaded tool installed stays. The programs the game starts get the
// defaults back (StartHelper).
bool WritesFailInsteadOfEnding() {
  bool ignored = true;
  for (const int sig : {SIGPIPE, SIGXFSZ}) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) != 0) {
      ignored = false;
    } else if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_DFL) {
      struct sigaction now {};
      now.sa_handler = SIG_IGN;
      sigemptyset(&now.sa_mask);
      ignored = sigaction(sig, &now, nullptr) == 0 && ignored;
    }
  }
  return ignored;
}
const bool g_writes_fail_instead_of_ending = WritesFailInsteadOfEnding();

// The X library ends the process itself when the display goes away (the X
// server ended before the game). Its handler for that is ours, so that the
// settings are still saved, and so that nothing on the way out waits on the
// lost display: closing the window would wait for ever. Processes forked
// from the game (its boxes) only end.
pid_t g_game = -1;

int OnDisplayLost(void*) {
  if (getpid() == g_game) {
    std::fputs("vudivudover: the connection to the display was lost\n", stderr);
    detail::EndWithoutSystem();
  }
  _exit(EXIT_FAILURE);
}

// The X library is the one SDL loaded; without it there is nothing to catch.
void CatchDisplayLoss() {
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!x11) return;
  using Handler = int (*)(void*);
  using SetHandler = Handler (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetIOErrorHandler"))) {
    g_game = getpid();
    set(OnDisplayLost);
  }
}

// A hang-up (a logout that ends the session, the terminal the game was
// started from closed) is a close request like SIGTERM, for which SDL keeps
// a handler that turns it into a quit event; raise is safe in a handler. A
// hang-up that whoever started the game ignores (nohup) stays ignored.
void HangUpAsTerminate(int) { raise(SIGTERM); }

void CatchHangUp() {
  struct sigaction old {};
  if (sigaction(SIGHUP, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) return;
  struct sigaction now {};
  now.sa_handler = HangUpAsTerminate;
  sigemptyset(&now.sa_mask);
  now.sa_flags = SA_RESTART;
  sigaction(SIGHUP, &now, nullptr);
}

// Until the display has taken the game nothing is read or written: a close
// request (SIGTERM, SIGINT, SIGHUP) then ends it at once by the signal's own
// default action, also while a display keeps it waiting. A signal that is
// ignored stays so; the handlers come back afterwards.
class EndAtOnceOnClose {
 public:
  EndAtOnceOnClose() {
    for (int i = 0; i < kCount; ++i) {
      changed_[i] = sigaction(kSignals[i], nullptr, &old_[i]) == 0 &&
                    ((old_[i].sa_flags & SA_SIGINFO) || old_[i].sa_handler != SIG_IGN);
      if (!changed_[i]) continue;
      struct sigaction now {};
      now.sa_handler = SIG_DFL;
      sigemptyset(&now.sa_mask);
      changed_[i] = sigaction(kSignals[i], &now, nullptr) == 0;
    }
  }
  ~EndAtOnceOnClose() {
    for (int i = 0; i < kCount; ++i)
      if (changed_[i]) sigaction(kSignals[i], &old_[i], nullptr);
  }
  EndAtOnceOnClose(const EndAtOnceOnClose&) = delete;
  EndAtOnceOnClose& operator=(const EndAtOnceOnClose&) = delete;

 private:
  static constexpr int kCount = 3;
  static constexpr int kSignals[kCount] = {SIGTERM, SIGINT, SIGHUP};
  struct sigaction old_[kCount] {};
  bool changed_[kCount] = {};
};

// A socket connected to `addr`; -1 when the connection was not made.
int Connected(int family, const sockaddr* addr, socklen_t length) {
  const int fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd >= 0 && connect(fd, addr, length) == 0) return fd;
  if (fd >= 0) close(fd);
  return -1;
}

int UnixConnected(const std::string& path, bool abstract) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const size_t at = abstract ? 1 : 0;
  if (at + path.size() >= sizeof addr.sun_path) return -1;
  std::memcpy(addr.sun_path + at, path.data(), path.size());
  const socklen_t length = abstract ? static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 +
                                                             path.size())
                                    : static_cast<socklen_t>(sizeof addr);
  return Connected(AF_UNIX, reinterpret_cast<const sockaddr*>(&addr), length);
}

int TcpConnected(std::string host, unsigned port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  if (host.empty()) host = "localhost";
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
    hints.ai_family = AF_INET6;
    hints.ai_flags |= AI_NUMERICHOST;
  }
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return -1;
  int fd = -1;
  for (const addrinfo* a = found; a && fd < 0; a = a->ai_next)
    fd = Connected(a->ai_family, a->ai_addr, a->ai_addrlen);
  freeaddrinfo(found);
  return fd;
}

// A connection to the X display `name` as libxcb makes it: for no host or
// "unix" the display's abstract Unix socket, then its socket file, then
// (with no host) TCP on the local host; for another host TCP port 6000 +
// the display's number. It blocks for as long as the host neither takes nor
// refuses the connection (a listener whose backlog is full, a host that
// drops packets). The connection comes back open, -1 when none was made; it
// is to be closed only once libxcb has its own: a server whose last client
// leaves, also one that never set up, resets itself or ends (-terminate).
// `known` is false for forms left to libxcb alone.
int ConnectedToDisplay(const std::string& name, bool& known) {
  known = false;
  if (name.empty() || name[0] == '/') return -1;
  const size_t slash = name.rfind('/');
  const bool has_protocol = slash != std::string::npos;
  const std::string protocol = has_protocol ? name.substr(0, slash) : "";
  const std::string rest = has_protocol ? name.substr(slash + 1) : name;
  const size_t colon = rest.rfind(':');
  if (colon == std::string::npos) return -1;
  const std::string host = rest.substr(0, colon);
  if (!host.empty() && host.back() == ':') return -1;  // DECnet
  unsigned number = 0;
  size_t at = colon + 1;
  for (; at < rest.size() && rest[at] >= '0' && rest[at] <= '9'; ++at)
    if ((number = number * 10 + static_cast<unsigned>(rest[at] - '0')) > 65535 - 6000) return -1;
  if (at == colon + 1 || (at < rest.size() && rest[at] != '.')) return -1;
  const bool tcp = protocol == "tcp" || protocol == "inet" || protocol == "inet6";
  if (has_protocol && !tcp && protocol != "unix") return -1;
  known = true;
  const unsigned port = 6000 + number;
  if (protocol != "unix" && !host.empty() && host != "unix") return TcpConnected(host, port);
  if (tcp) return TcpConnected("", port);
  const std::string file = "/tmp/.X11-unix/X" + std::to_string(number);
  int fd = UnixConnected(file, true);
  if (fd < 0) fd = UnixConnected(file, false);
  if (fd < 0 && !has_protocol && host.empty()) fd = TcpConnected("", port);
  return fd;
}

// An X server that takes the connection and never answers (one that hangs,
// a socket that says nothing) would hold SDL in its connect for ever, and
// so would a host that never takes it. The display is asked first, on a
// thread of its own: its host must take a connection within `reach_ms`
// (Unreached else; ConnectedToDisplay), and the server, asked through the
// libxcb that the X library connects with, must answer within `answer_ms`
// (Silent else). The display goes to SDL only once it has answered, and a
// thread that still waits is left to it (the game ends then). An answered
// connection comes back in `kept`, to be dropped only once SDL has its own:
// a server whose last client leaves resets itself, or ends (-terminate).
enum class XAnswer { Answered, Refused, Unreached, Silent };

XAnswer AskXServer(const std::string& display, Uint32 reach_ms, Uint32 answer_ms,
                   std::shared_ptr<void>& kept) {
  void* xcb = dlopen("libxcb.so.1", RTLD_LAZY);
  if (!xcb) return XAnswer::Answered;  // SDL's X driver has no other way in
  using Connect = void* (*)(const char*, int*);
  using HasError = int (*)(void*);
  using Disconnect = void (*)(void*);
  const auto connect = reinterpret_cast<Connect>(dlsym(xcb, "xcb_connect"));
  const auto has_error = reinterpret_cast<HasError>(dlsym(xcb, "xcb_connection_has_error"));
  const auto disconnect = reinterpret_cast<Disconnect>(dlsym(xcb, "xcb_disconnect"));
  if (!connect || !has_error || !disconnect) return XAnswer::Answered;
  struct Asked {
    std::mutex m;
    std::condition_variable cv;
    bool reached = false, done = false, given_up = false;
    void* answered = nullptr;
  };
  const auto asked = std::make_shared<Asked>();
  // Signals are for the game's own threads; the thread takes the mask.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  try {
    std::thread([=] {
      // A host that refuses is left to libxcb to find out again.
      bool known = false;
      const int knock = ConnectedToDisplay(display, known);
      {
        std::lock_guard<std::mutex> lock(asked->m);
        asked->reached = knock >= 0 || !known;
        asked->cv.notify_all();
      }
      void* c = connect(nullptr, nullptr);
      if (knock >= 0) close(knock);
      std::lock_guard<std::mutex> lock(asked->m);
      if (has_error(c) || asked->given_up)
        disconnect(c);
      else
        asked->answered = c;
      asked->done = true;
      asked->cv.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return XAnswer::Answered;  // no thread to spare: SDL asks as it always did
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  std::unique_lock<std::mutex> lock(asked->m);
  if (!asked->cv.wait_for(lock, std::chrono::milliseconds(reach_ms),
                          [&] { return asked->reached || asked->done; })) {
    asked->given_up = true;
    return XAnswer::Unreached;
  }
  if (!asked->cv.wait_for(lock, std::chrono::milliseconds(answer_ms),
                          [&] { return asked->done; })) {
    asked->given_up = true;
    return XAnswer::Silent;
  }
  if (!asked->answered) return XAnswer::Refused;
  kept.reset(asked->answered, disconnect);
  return XAnswer::Answered;
}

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
// Those only when SDL_VIDEODRIVER names them. An X server that is just
// starting gets a short while to take the connection; a host that has not
// taken it by then can't be reached.
constexpr Uint32 kDisplayWaitMs = 2000;
// One that has taken it gets longer to answer: a busy server (a session's
// start, a machine under load) was seen to take over 3 s, and only a hung
// one takes for ever.
constexpr Uint32 kAnswerWaitMs = 10000;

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
  const Uint32 start = SDL_GetTicks();
  for (;;) {
    std::shared_ptr<void> answered;
    const Uint32 waited = SDL_GetTicks() - start;
    const XAnswer asked =
        ask_x ? AskXServer(display, waited < kDisplayWaitMs ? kDisplayWaitMs - waited : 0,
                           kAnswerWaitMs, answered)
              : XAnswer::Answered;
    if (asked == XAnswer::Unreached || asked == XAnswer::Silent) {
      std::fprintf(stderr, "vudivudover: the display %s can't be reached (%s in %u s)\n", display,
                   asked == XAnswer::Unreached ? "no connection" : "no answer",
                   (asked == XAnswer::Unreached ? kDisplayWaitMs : kAnswerWaitMs) / 1000);
      return false;
    }
    const bool up = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    answered.reset();
    if (up) break;
    if (!named || SDL_GetTicks() - start >= kDisplayWaitMs) {
      if (named)
        std::fprintf(stderr, "vudivudover: the display %s can't be reached (%s)\n", display,
                     SDL_GetError());
      else
        std::fprintf(stderr,
                     "vudivudover: no display to show the game on: DISPLAY is not set (%s)\n",
                     SDL_GetError());
      return false;
    }
    // The display named is an X display: the others had their try.
    if (ours && x11) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    SDL_Delay(100);
  }
  return true;
}

class SdlBackend final : public detail::Backend {
 public:
  SdlBackend() {
    g_backend = this;
    // Drawable pixels are window pixels.
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "1");
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0)
      std::fprintf(stderr, "vudivudover: SDL: %s\n", SDL_GetError());
    CatchHangUp();
    {
      EndAtOnceOnClose during_the_wait;
      video_ok_ = InitVideo();
    }
    if (video_ok_ && std::string(SDL_GetCurrentVideoDriver()) == "x11") CatchDisplayLoss();
    // The audio device opens after the first frame (or at the first sound):
    // nothing is heard before it, and opening it can take long.
  }

  ~SdlBackend() override {
    Shutdown();
    if (g_backend == this) g_backend = nullptr;
  }

  Renderer* renderer() { return window_ ? &renderer_ : nullptr; }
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
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    context_ = nullptr;
    window_ = nullptr;
  }

  void Present() override {
    if (!window_) return;
    if (!Changed()) {
      EndFrame(false);
      NoteUnchangedFrame();
      return;
    }
    HandOver();
    renderer_.Flush();
    SDL_GL_SwapWindow(window_);
    last_picture_.Presented();
    EndFrame(true);
    OpenAudio();
    if (!logged_) {
      logged_ = true;
      const char* audio = audio_ ? SDL_GetCurrentAudioDriver() : nullptr;
      std::fprintf(stderr, "vudivudover: video driver %s, OpenGL %s on %s, audio %s\n",
                   SDL_GetCurrentVideoDriver(),
                   reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                   reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                   audio ? audio : "none (silent)");
    }
  }

  void FinishDrawing() override {
    if (!window_ || !Changed()) return;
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
    if (!drawn_ && !offscreen_ && back_behind_ && shown_.Hold()) {
      shown_.Replay(renderer_, 0);
      shown_.LetGo();
    }
    HandOver();
    return renderer_.Grab(x, y, width, height);
  }
  void BeginOffscreen(int width, int height) override {
    HandOver();
    renderer_.BeginOffscreen(width, height);
    offscreen_ = true;
    // Draws to the target are no part of the window's picture: this frame
    // matches no other, and its list is never drawn to the window again.
    frame_.Unmatchable();
    handed_ = 0;
  }
  void EndOffscreen() override {
    HandOver();
    renderer_.EndOffscreen();
    offscreen_ = false;
  }
  void BeginStill() override {
    if (window_) frame_.BeginStill();
  }
  void EndStill() override {
    if (window_) frame_.EndStill();
  }
  void ImageChanged(TImage& image, int frame) override {
    // The frame's draws of the image so far show its old pixels.
    if (window_ && frame_.Holds(image, handed_)) HandOver();
    renderer_.ImageChanged(image, frame);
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
    // most of its time reading an empty connection.
    const int64_t now = Microsecs();
    if (now - pumped_us_ >= 1000) {
      SDL_PumpEvents();
      pumped_us_ = now;
    }
    SDL_Event ev;
    while (SDL_PeepEvents(&ev, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
      KeepSize(ev);
      NoteLostPicture(ev);
      Translate(ev, out);
    }
  }

  // ------------------------------------------------------------ sound
  std::shared_ptr<void> StartChannel(std::shared_ptr<const Pcm> pcm) override {
    if (!pcm) return nullptr;
    OpenAudio();
    return mixer_.Start(std::move(pcm), Millisecs());
  }
  void StopChannel(const std::shared_ptr<void>& channel) override {
    mixer_.Stop(std::static_pointer_cast<Mixer::Channel>(channel));
  }
  bool ChannelPlaying(const std::shared_ptr<void>& channel) override {
    return mixer_.Playing(std::static_pointer_cast<Mixer::Channel>(channel), Millisecs());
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
    std::vector<std::string> argv = {"zenity"};
    for (std::string& a : ZenityArgs(title.empty() ? app_title : title, filter, save, initial))
      argv.push_back(std::move(a));
    ProgramResult r = RunProgram(argv, [this] { return KeepAlive(); });
    if (!r.started) {
      ShowNotify(window_, app_title,
                 "No file requester is available.\nPlease install zenity to choose files.",
                 [this] { return KeepAlive(); });
      return "";
    }
    return PathFromZenity(r);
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
    if (audio_) {
      SDL_CloseAudioDevice(audio_);
      audio_ = 0;
      mixer_.SetLive(false);
    }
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
    renderer_.Init();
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
    return true;
  }

  // Once; a device that fails to open stays silent.
  void OpenAudio() {
    if (audio_tried_) return;
    audio_tried_ = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = [](void* user, Uint8* stream, int len) {
      static_cast<Mixer*>(user)->Mix(reinterpret_cast<int16_t*>(stream), len / 4);
    };
    want.userdata = &mixer_;
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (audio_ == 0) return;  // silent, but channels still run on the clock
    mixer_.SetLive(true);
    SDL_PauseAudioDevice(audio_, 0);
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
      default:
        break;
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
    window_current_ = false;
  }

  // Whether this frame is to be drawn and presented: it was drawn in part
  // already, the window may not show the last frame presented (a new
  // window, a dialog, an expose), or its draws differ from that frame's.
  bool Changed() const { return drawn_ || !window_current_ || !frame_.SameAs(shown_); }
  // After the frame's present, or in its place: the next one begins. A
  // presented frame's draws are what the window shows from now on.
  void EndFrame(bool presented) {
    if (presented) {
      std::swap(frame_, shown_);
      shown_.LetGo();
      window_current_ = true;
    }
    back_behind_ = !presented;
    frame_.Reset();
    handed_ = 0;
    drawn_ = false;
  }
  // The window and its renderer went or came anew: nothing of it is kept.
  void ForgetFrames() {
    frame_.Reset();
    shown_.Unmatchable();
    handed_ = 0;
    drawn_ = back_behind_ = false;
    window_current_ = false;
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
      case SDL_WINDOWEVENT_FOCUS_LOST:
        window_current_ = false;
        break;
      default:
        break;
    }
  }

  bool video_ok_ = false;
  bool logged_ = false;
  bool audio_tried_ = false;
  std::vector<detail::InputEvent> held_back_;  // for the next PumpEvents
  bool close_held_back_ = false;
  SDL_Window* window_ = nullptr;
  int width_ = 0, height_ = 0;  // the size the game gave the window
  SDL_GLContext context_ = nullptr;
  SDL_AudioDeviceID audio_ = 0;
  Renderer renderer_;
  LastPicture last_picture_;
  // This frame's draws, and those of the frame the window shows (presented
  // last); how many of this frame's went to the renderer.
  FrameList frame_, shown_;
  size_t handed_ = 0;
  static constexpr size_t kMostKept = 1 << 16;
  bool drawn_ = false;           // this frame went to the renderer, in part or whole
  bool window_current_ = false;  // the window shows shown_'s picture
  bool back_behind_ = false;     // a frame was left out since the last present
  bool offscreen_ = false;
  int64_t pumped_us_ = 0;  // Microsecs() of the last look at the display's events
  Mixer mixer_{44100};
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

}  // namespace plat::sdl

namespace plat {

void SetGraphicsDriver() { detail::Install(std::make_unique<sdl::SdlBackend>()); }

}  // namespace plat
