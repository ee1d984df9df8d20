// The process and its display: the probe of the display before the backend
// connects, with its waits and the signals' actions meanwhile, and the end
// when the display goes away under the program.
#include <dlfcn.h>
#include <fcntl.h>
#include <netdb.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "front/front.h"

namespace plat {

namespace {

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

// A hang-up (a logout that ends the session, the terminal the game was
// started from closed) is a close request like SIGTERM, whose handler
// (CatchCloseSignals) turns it into the backend's; raise is safe in a
// handler. A hang-up that whoever started the game ignores (nohup) stays
// ignored.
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

// A close request by signal is written into a pipe, which a thread of its
// own reads: only there may the backend be told (a handler may call almost
// nothing), and it may not be the thread that waits for input.
int g_close_pipe[2] = {-1, -1};
std::atomic<void (*)()> g_on_close{nullptr};

void WriteCloseRequest(int) {
  const int saved = errno;
  const char byte = 1;
  // A full pipe has requests enough waiting.
  [[maybe_unused]] const ssize_t written = write(g_close_pipe[1], &byte, 1);
  errno = saved;
}

void ReadCloseRequests() {
  char bytes[64];
  for (;;) {
    const ssize_t n = read(g_close_pipe[0], bytes, sizeof bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    if (void (*close)() = g_on_close.load()) close();
  }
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
  const socklen_t length =
      abstract ? static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size())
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

XAnswer AskXServer(const std::string& display, uint32_t reach_ms, uint32_t answer_ms,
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

// An X server that is just starting gets a short while to take the
// connection; a host that has not taken it by then can't be reached.
constexpr uint32_t kDisplayWaitMs = 2000;
// One that has taken it gets longer to answer: a busy server (a session's
// start, a machine under load) was seen to take over 3 s, and only a hung
// one takes for ever.
constexpr uint32_t kAnswerWaitMs = 10000;

}  // namespace

bool detail::ReachDisplay(const std::function<bool()>& connect) {
  CatchHangUp();
  const EndAtOnceOnClose during_the_wait;
  return connect();
}

bool detail::WaitForDisplay(const char* display, bool ask_x, const DisplayTries& tries) {
  using Clock = std::chrono::steady_clock;
  const bool named = display && *display;
  const Clock::time_point start = Clock::now();
  const auto ms_since_start = [&start] {
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
  };
  for (;;) {
    std::shared_ptr<void> answered;
    const uint32_t waited = ms_since_start();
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
    const bool up = tries.connect();
    answered.reset();
    if (up) break;
    if (!named || ms_since_start() >= kDisplayWaitMs) {
      std::fprintf(stderr, "vudivudover: no display to show the game on: %s\n",
                   tries.error().c_str());
      return false;
    }
    if (tries.again) tries.again();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

struct detail::StartWatchState {
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
};

detail::StartWatch::StartWatch(const std::string& what, uint32_t ms)
    : state_(std::make_shared<StartWatchState>()) {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%g", ms / 1000.0);
  const std::string line =
      "vudivudover: the window did not open: no answer from " + what + " in " + seconds + " s\n";
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  try {
    std::thread([s = state_, line, ms] {
      std::unique_lock<std::mutex> lock(s->m);
      if (s->cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return s->done; })) return;
      // The game's thread is held in the step: this one ends the process.
      [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, line.data(), line.size());
      _exit(EXIT_FAILURE);
    }).detach();
  } catch (const std::system_error&) {
    // No thread to spare: the step is not watched.
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

detail::StartWatch::~StartWatch() {
  std::lock_guard<std::mutex> lock(state_->m);
  state_->done = true;
  state_->cv.notify_all();
}

void detail::CatchCloseSignals(void (*close)()) {
  g_on_close.store(close);
  static bool caught = false;
  if (caught) return;
  caught = true;
  if (pipe2(g_close_pipe, O_CLOEXEC) != 0) return;
  fcntl(g_close_pipe[1], F_SETFL, O_NONBLOCK);
  // Signals are for the game's own threads; the reader takes the mask.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  bool reading = true;
  try {
    std::thread(ReadCloseRequests).detach();
  } catch (const std::system_error&) {
    reading = false;
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (!reading) return;
  for (const int sig : {SIGTERM, SIGINT}) {
    struct sigaction now {
    }, was{};
    if (sigaction(sig, nullptr, &was) != 0 || (was.sa_flags & SA_SIGINFO) ||
        was.sa_handler != SIG_DFL)
      continue;
    now.sa_handler = WriteCloseRequest;
    sigemptyset(&now.sa_mask);
    now.sa_flags = SA_RESTART;
    sigaction(sig, &now, nullptr);
  }
}

// The X library is the one SDL loaded; without it there is nothing to catch.
void detail::CatchDisplayLoss() {
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!x11) return;
  using Handler = int (*)(void*);
  using SetHandler = Handler (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetIOErrorHandler"))) {
    g_game = getpid();
    set(OnDisplayLost);
  }
}

}  // namespace plat
