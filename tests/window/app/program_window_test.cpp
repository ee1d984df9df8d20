// Starts the game in an Xvfb of its own with a fresh HOME, watches its window
// show the background, ends it with a close request and reads the settings;
// and the game without a display, with a display that comes up late or never
// answers, with a full disk under the shader cache, with its standard error
// into a pipe that no one reads, under a file-size limit, and with its window
// forced to another size from outside.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "game_display.h"
#include "platform/platform.h"
#include "test_home.h"

namespace {

using child::Child;
using child::Clock;
using child::Output;
using child::Spawn;
using child::WaitFor;

class ProgramWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x_.Ready()) << "Xvfb did not start";
    home_ = TestHome() + "/game-home";
    std::filesystem::create_directories(home_);
  }

  std::vector<std::string> Env() const { return x_.GameEnv(home_); }

  // The game's window on the display of `env`, "" when none showed.
  static std::string GameWindow(const std::vector<std::string>& env) {
    return GameDisplay::SearchWindow(env, 20);
  }
  // The window's size as the X server has it.
  std::pair<int, int> Size(const std::string& wid) const {
    std::istringstream geo(x_.Output({"xwininfo", "-id", wid}));
    int width = 0, height = 0;
    for (std::string line; std::getline(geo, line);) {
      if (line.find("Width:") != std::string::npos)
        width = std::stoi(line.substr(line.find(':') + 1));
      if (line.find("Height:") != std::string::npos)
        height = std::stoi(line.substr(line.find(':') + 1));
    }
    return {width, height};
  }

  GameDisplay x_;
  std::string home_;
};

// The background picture stretched over a w x h window, sampled bilinearly
// as the drawing filters it.
struct Stretched {
  plat::PixmapRef pic;
  int w, h;
  int Channel(double sx, double sy, int shift) const {
    sx = std::clamp(sx, 0.0, pic->Width() - 1.0);
    sy = std::clamp(sy, 0.0, pic->Height() - 1.0);
    const int x0 = static_cast<int>(sx), y0 = static_cast<int>(sy);
    const int x1 = std::min(x0 + 1, pic->Width() - 1), y1 = std::min(y0 + 1, pic->Height() - 1);
    const double fx = sx - x0, fy = sy - y0;
    auto c = [&](int x, int y) { return (pic->ReadPixel(x, y) >> shift) & 0xFF; };
    return static_cast<int>((c(x0, y0) * (1 - fx) + c(x1, y0) * fx) * (1 - fy) +
                            (c(x0, y1) * (1 - fx) + c(x1, y1) * fx) * fy + 0.5);
  }
  bool Matches(int x, int y, const unsigned char* rgb) const {
    const double sx = (x + 0.5) * pic->Width() / w - 0.5;
    const double sy = (y + 0.5) * pic->Height() / h - 0.5;
    for (int k = 0; k < 3; ++k)
      if (std::abs(Channel(sx, sy, 16 - 8 * k) - rgb[k]) > 24) return false;
    return true;
  }
};

TEST_F(ProgramWindowTest, ShowsTheBackgroundAndSavesItsSizeOnClose) {
  ASSERT_TRUE(x_.Start({VUD_GAME}, home_));
  const std::string wid = x_.FindWindow();
  ASSERT_FALSE(wid.empty()) << "no game window";

  const auto [width, height] = Size(wid);
  EXPECT_EQ(width, 959);
  EXPECT_EQ(height, 719);

  const std::string background = std::string(VUD_SOURCE_DIR) + "/medien/etc/Background.jpg";
  if (std::filesystem::exists(background) && width > 0 && height > 0) {
    const Stretched expected{plat::LoadPixmap(background), width, height};
    ASSERT_NE(expected.pic, nullptr);
    // A frame at a time until the window shows the picture: most sample
    // points must match (the intro's letters may cover a few).
    double best = 0;
    const auto end = child::Clock::now() + std::chrono::seconds(60);
    while (best < 0.9 && child::Clock::now() < end && x_.NextFrames(1)) {
      const std::string rgb = x_.Shot();
      if (rgb.size() == static_cast<size_t>(width) * height * 3) {
        int good = 0, all = 0;
        for (int y = 5; y < height; y += height / 16)
          for (int x = 5; x < width; x += width / 20, ++all)
            good += expected.Matches(x, y,
                                     reinterpret_cast<const unsigned char*>(
                                         rgb.data() + (static_cast<size_t>(y) * width + x) * 3));
        best = std::max(best, static_cast<double>(good) / all);
      }
    }
    EXPECT_GE(best, 0.9) << "the window never showed the background";
  }

  // SDL turns SIGTERM into a quit event: a close request.
  EXPECT_EQ(x_.Terminate(), 0);
  std::ifstream settings(home_ + "/.VudivUdover.ini", std::ios::binary);
  std::string first, second;
  std::getline(settings, first);
  std::getline(settings, second);
  EXPECT_EQ(first, std::to_string(width) + "\r");
  EXPECT_EQ(second, std::to_string(height) + "\r");
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The numbers of a 32-bit property as xprop prints them ("NAME = 1, 2, 3").
std::vector<unsigned long> PropertyNumbers(const std::string& xprop) {
  std::vector<unsigned long> numbers;
  const size_t eq = xprop.find(" = ");
  if (eq == std::string::npos) return numbers;
  std::istringstream in(xprop.substr(eq + 3));
  for (std::string n; std::getline(in, n, ',');) numbers.push_back(std::stoul(n));
  return numbers;
}

// The window carries the game's icon at every embedded size, pixel for
// pixel as in medien/icons/, so a task bar shows it; and the class that the
// desktop entry's StartupWMClass names, so a desktop finds the entry (and
// its icon) for the window.
TEST_F(ProgramWindowTest, TheWindowCarriesTheGamesIconAndTheEntrysClass) {
  ASSERT_TRUE(x_.Start({VUD_GAME}, home_));
  const std::string wid = x_.FindWindow();
  ASSERT_FALSE(wid.empty()) << "no game window";

  const std::vector<unsigned long> icon =
      PropertyNumbers(x_.Output({"xprop", "-id", wid, "-notype", "32c", "_NET_WM_ICON"}));
  size_t at = 0;
  for (const int size : {16, 32, 48, 64}) {
    SCOPED_TRACE(size);
    const std::string file = std::string(VUD_SOURCE_DIR) + "/medien/icons/" + std::to_string(size) +
                             "x" + std::to_string(size) + "/vudivudover.png";
    const plat::PixmapRef expected = plat::LoadPixmap(file);
    ASSERT_NE(expected, nullptr) << file;
    ASSERT_GE(icon.size(), at + 2 + static_cast<size_t>(size) * size) << "no icon of this size";
    EXPECT_EQ(icon[at], static_cast<unsigned long>(size));
    EXPECT_EQ(icon[at + 1], static_cast<unsigned long>(size));
    at += 2;
    int differ = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) differ += icon[at++] != expected->ReadPixel(x, y);
    EXPECT_EQ(differ, 0) << "pixels that differ from " << file;
  }
  EXPECT_EQ(at, icon.size()) << "more than the four sizes";

  std::string entry_class;
  std::ifstream entry(std::string(VUD_SOURCE_DIR) +
                      "/app/io.github.vudivudover.VudivUdover.desktop");
  for (std::string line; std::getline(entry, line);)
    if (line.rfind("StartupWMClass=", 0) == 0) entry_class = line.substr(15);
  ASSERT_FALSE(entry_class.empty()) << "the desktop entry names no StartupWMClass";
  EXPECT_EQ(x_.Output({"xprop", "-id", wid, "-notype", "WM_CLASS"}),
            "WM_CLASS = \"" + entry_class + "\", \"" + entry_class + "\"\n");
  EXPECT_EQ(x_.Terminate(), 0);
}

// A display number no server has taken, far above those Xvfb -displayfd
// picks for the tests beside this one.
int FreeDisplayNumber() {
  for (int n = 500 + getpid() % 400; n < 1000; ++n) {
    const std::string x = std::to_string(n);
    if (!std::filesystem::exists("/tmp/.X11-unix/X" + x) &&
        !std::filesystem::exists("/tmp/.X" + x + "-lock"))
      return n;
  }
  return 999;
}

// The address where the X library looks for display `number`: its abstract
// Unix socket "@/tmp/.X11-unix/X<number>" (tried first on Linux, and no
// file), or with `tcp` port 6000 + number on 127.0.0.1.
struct DisplayAddress {
  sockaddr_storage addr{};
  socklen_t length = 0;
  DisplayAddress(int number, bool tcp) {
    if (tcp) {
      auto* in = reinterpret_cast<sockaddr_in*>(&addr);
      in->sin_family = AF_INET;
      in->sin_port = htons(static_cast<uint16_t>(6000 + number));
      in->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      length = sizeof *in;
    } else {
      auto* un = reinterpret_cast<sockaddr_un*>(&addr);
      un->sun_family = AF_UNIX;
      const std::string name = "/tmp/.X11-unix/X" + std::to_string(number);
      std::memcpy(un->sun_path + 1, name.data(), name.size());
      length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    }
  }
  const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&addr); }
};

// A socket listening as display `number`; -1 when taken.
int ListenAsDisplay(int number, bool tcp, int backlog = 4) {
  const int fd = socket(tcp ? AF_INET : AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const DisplayAddress at(number, tcp);
  if (bind(fd, at.get(), at.length) != 0 || listen(fd, backlog) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// No display at all, or one that no server answers: the game ends at once
// (within its short wait for a server that is just starting) with a message
// on stderr, never on a driver that shows nothing.
TEST_F(ProgramWindowTest, WithoutADisplayItEndsWithAMessage) {
  const std::string nowhere = ":" + std::to_string(FreeDisplayNumber());
  for (const std::string& display : {std::string(), nowhere}) {
    SCOPED_TRACE("DISPLAY=" + display);
    const std::string err = home_ + "/stderr";
    Child game = Spawn({VUD_GAME}, child::GameEnv(display, home_), false, -1, err);
    ASSERT_GT(game.pid, 0);
    const auto started = Clock::now();
    const int status = WaitFor(game.pid, 10);
    EXPECT_GT(status, 0) << "exit status (-1: still running after 10 s)";
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(6));
    const std::string text = ReadFile(err);
    EXPECT_NE(text.find(display.empty() ? "DISPLAY is not set" : "can't be reached"),
              std::string::npos)
        << text;
  }
}

// An X server that comes up a moment after the game started (a session
// that starts both at once): the game waits a little for it, and shows its
// window there.
TEST_F(ProgramWindowTest, ADisplayThatIsNotReadyYetIsWaitedFor) {
  const int number = FreeDisplayNumber();
  const std::string late = ":" + std::to_string(number);
  // The server starts once the game has tried the display and failed: the
  // X library tries the display's abstract socket first, where the test
  // takes the connection and closes it.
  const int listener = ListenAsDisplay(number, false);
  ASSERT_GE(listener, 0);
  const std::string err = home_ + "/stderr";
  Child game = Spawn({VUD_GAME}, child::GameEnv(late, home_), false, -1, err);
  ASSERT_GT(game.pid, 0);
  pollfd tried{listener, POLLIN, 0};
  const bool knocked = poll(&tried, 1, 60000) == 1;
  const int first = knocked ? accept4(listener, nullptr, nullptr, SOCK_CLOEXEC) : -1;
  if (first >= 0) close(first);
  close(listener);
  const auto refused = Clock::now();
  Child xvfb;
  child::StartXvfb("1024x768x24", xvfb, {late});
  const auto took = Clock::now() - refused;
  const std::string wid = knocked ? GameWindow(child::GameEnv(late, home_)) : "";
  const bool ended = waitpid(game.pid, nullptr, WNOHANG) == game.pid;
  if (!ended) {
    kill(game.pid, SIGTERM);
    WaitFor(game.pid, 20);
  }
  child::Stop(xvfb);
  ASSERT_TRUE(knocked) << "the game never tried the display";
  // Beside a busy machine's other work the server may take longer to start
  // than the game waits: the game has given up then, with its message.
  if (ended && took > std::chrono::milliseconds(1800) &&
      ReadFile(err).find("can't be reached") != std::string::npos)
    GTEST_SKIP() << "the X server took " << std::chrono::duration<double>(took).count()
                 << " s to start";
  EXPECT_FALSE(wid.empty()) << "no game window on the late display";
  EXPECT_FALSE(ended);
}

// An X server that takes the connection and never answers (one that hangs),
// on the display's abstract socket and on its TCP port: the game gives up
// after its wait for the answer, with the message, and a close request
// during the wait ends it at once by the signal, as nothing is read or
// written yet.
TEST_F(ProgramWindowTest, ADisplayThatNeverAnswersEndsTheStart) {
  for (const bool tcp : {false, true}) {
    int number = FreeDisplayNumber(), listener = -1;
    for (int tries = 0; listener < 0 && tries < 100; ++tries)
      if ((listener = ListenAsDisplay(number, tcp)) < 0) number = 500 + (number - 499) % 500;
    ASSERT_GE(listener, 0) << "no free display number";
    const std::string display = (tcp ? "127.0.0.1:" : ":") + std::to_string(number);
    for (const int signal : {0, SIGTERM, SIGINT, SIGHUP}) {
      SCOPED_TRACE("DISPLAY=" + display + (signal ? std::string(", ") + sigabbrev_np(signal) : ""));
      const std::string err = home_ + "/stderr";
      const auto started = Clock::now();
      Child game = Spawn({VUD_GAME}, child::GameEnv(display, home_), false, -1, err);
      ASSERT_GT(game.pid, 0);
      // The game's connections: one that only knocks, then the one with
      // the set-up request on it: from then on the game waits for the
      // server's answer.
      std::vector<int> taken;
      bool asked = false;
      const Clock::time_point end = child::Deadline(60);
      while (!asked) {
        std::vector<pollfd> ready{{listener, POLLIN, 0}};
        for (const int t : taken) ready.push_back({t, POLLIN, 0});
        if (poll(ready.data(), ready.size(), child::MsLeft(end)) <= 0) break;
        if (ready[0].revents & POLLIN)
          taken.push_back(accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
        for (size_t k = 1; k < ready.size(); ++k) {
          if (!ready[k].revents) continue;
          char byte;
          const ssize_t n = read(ready[k].fd, &byte, 1);
          asked = asked || n == 1;
          if (n <= 0) {
            close(ready[k].fd);
            std::erase(taken, ready[k].fd);
          }
        }
        if (std::erase(taken, -1) > 0) break;
      }
      if (asked && signal) kill(game.pid, signal);
      const int status = WaitFor(game.pid, 30);
      const auto took = Clock::now() - started;
      for (const int t : taken) close(t);
      ASSERT_TRUE(asked) << "the game never asked the display";
      ASSERT_NE(status, -1) << "the game still waited after 30 s";
      if (signal) {
        EXPECT_EQ(status, 128 + signal);
      } else {
        EXPECT_EQ(status, 1);
        EXPECT_LT(took, std::chrono::seconds(20));  // 10 s for the answer, and a margin
        const std::string text = ReadFile(err);
        EXPECT_NE(text.find("can't be reached"), std::string::npos) << text;
      }
    }
    close(listener);
  }
}

// A display whose host takes no connection (a listener whose backlog is
// full and who never accepts; a host that drops packets): it can't be
// reached, and the game ends after its short wait for a display, not after
// the long one for a server's answer.
TEST_F(ProgramWindowTest, ADisplayThatTakesNoConnectionEndsTheStartSoon) {
  for (const bool tcp : {false, true}) {
    int number = FreeDisplayNumber(), listener = -1;
    for (int tries = 0; listener < 0 && tries < 100; ++tries)
      if ((listener = ListenAsDisplay(number, tcp, 0)) < 0) number = 500 + (number - 499) % 500;
    ASSERT_GE(listener, 0) << "no free display number";
    const std::string display = (tcp ? "127.0.0.1:" : ":") + std::to_string(number);
    SCOPED_TRACE("DISPLAY=" + display);
    // A backlog of 0 holds one connection: this one, never accepted.
    const DisplayAddress at(number, tcp);
    const int held = socket(at.addr.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(connect(held, at.get(), at.length), 0);
    if (tcp) {
      tcp_info info{};
      socklen_t size = sizeof info;
      ASSERT_EQ(getsockopt(listener, IPPROTO_TCP, TCP_INFO, &info, &size), 0);
      // A listener's queue and its limit; the kernel takes none beyond.
      ASSERT_GT(info.tcpi_unacked, info.tcpi_sacked) << "the backlog is not full";
    } else {
      const int more = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
      const int rc = connect(more, at.get(), at.length);
      const int why = errno;
      close(more);
      ASSERT_TRUE(rc != 0 && why == EAGAIN) << "the backlog is not full";
    }
    const std::string err = home_ + "/stderr";
    const auto started = Clock::now();
    Child game = Spawn({VUD_GAME}, child::GameEnv(display, home_), false, -1, err);
    ASSERT_GT(game.pid, 0);
    const int status = WaitFor(game.pid, 30);
    const auto took = Clock::now() - started;
    close(held);
    close(listener);
    EXPECT_EQ(status, 1) << "exit status (-1: still running after 30 s)";
    // 2 s for the connection; the wait for an answer would be 10 s.
    EXPECT_LT(took, std::chrono::seconds(9));
    const std::string text = ReadFile(err);
    EXPECT_NE(text.find("can't be reached (no connection in 2 s)"), std::string::npos) << text;
  }
}

// Started with its standard descriptors closed (2>&- and the like), the
// game puts /dev/null on them first: no file it opens later (the settings,
// the driver's caches) takes one of them, and nothing written to standard
// error, by the game, a library or a box, lands in such a file.
TEST_F(ProgramWindowTest, ClosedStandardDescriptorsGetDevNull) {
  const std::string settings = home_ + "/.VudivUdover.ini";
  std::ofstream(settings, std::ios::binary) << "800\r\n600\r\n";
  child::Options closed;
  closed.closeStandard = true;
  Child game = Spawn({VUD_GAME}, Env(), closed);
  ASSERT_GT(game.pid, 0);
  ASSERT_FALSE(GameWindow(Env()).empty()) << "no game window";
  for (int fd = 0; fd <= 2; ++fd) {
    std::error_code ec;
    const auto to = std::filesystem::read_symlink(
        "/proc/" + std::to_string(game.pid) + "/fd/" + std::to_string(fd), ec);
    EXPECT_EQ(to, "/dev/null") << "descriptor " << fd << (ec ? " is closed" : "");
  }
  kill(game.pid, SIGTERM);
  EXPECT_EQ(WaitFor(game.pid, 30), 0);
  const std::string stored = ReadFile(settings);
  EXPECT_EQ(stored.rfind("800\r\n600\r\n", 0), 0u) << stored.substr(0, 200);
  EXPECT_EQ(stored.find("vudivudover"), std::string::npos) << stored;
}

// HOME's file system full under Mesa's shader cache: the game starts without
// the disk cache instead of ending with SIGBUS before its window shows. The
// full file system is a small tmpfs in a user and mount namespace of the
// game's own; where the system allows no such namespace the test is skipped.
TEST_F(ProgramWindowTest, AFullDiskUnderTheShaderCacheStillStartsTheGame) {
  const std::string full = home_ + "/full";
  std::filesystem::create_directories(full);
  const std::string cache = full + "/cache", err = home_ + "/stderr";
  const std::string uid_map = std::to_string(getuid()) + " " + std::to_string(getuid()) + " 1";
  const std::string gid_map = std::to_string(getgid()) + " " + std::to_string(getgid()) + " 1";
  std::vector<std::string> env_strings = Env();
  for (std::string& e : env_strings)
    if (e.rfind("MESA_SHADER_CACHE_DIR=", 0) == 0) e = "MESA_SHADER_CACHE_DIR=" + cache;
  env_strings.push_back("PATH=/usr/bin:/bin");
  // A sanitized build's game needs the run's sanitizer options too.
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"})
    if (const char* value = std::getenv(name))
      env_strings.push_back(std::string(name) + "=" + value);
  std::vector<char*> envp;
  for (std::string& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);
  char game_path[] = VUD_GAME;
  char* argv[] = {game_path, nullptr};
  static char zeros[65536];

  // Between fork and exec only system calls: the test runs threads.
  const pid_t pid = fork();
  if (pid == 0) {
    auto put = [](const char* path, const std::string& text) {
      const int fd = open(path, O_WRONLY);
      const bool ok = fd >= 0 && write(fd, text.data(), text.size()) == ssize_t(text.size());
      if (fd >= 0) close(fd);
      return ok;
    };
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !put("/proc/self/setgroups", "deny") ||
        !put("/proc/self/uid_map", uid_map) || !put("/proc/self/gid_map", gid_map) ||
        mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", full.c_str(), "tmpfs", 0, "size=2m") != 0)
      _exit(200);
    const int fill = open((full + "/fill").c_str(), O_WRONLY | O_CREAT, 0600);
    while (fill >= 0 && write(fill, zeros, sizeof zeros) > 0) {
    }
    if (fill >= 0) close(fill);
    const int out = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out >= 0) dup2(out, 2);
    execve(argv[0], argv, envp.data());
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  const std::string wid = GameWindow(Env());
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) == pid) {
    if (WIFEXITED(status) && WEXITSTATUS(status) == 200)
      GTEST_SKIP() << "no user and mount namespace for a small file system";
    FAIL() << "the game ended before its window showed: "
           << (WIFSIGNALED(status) ? strsignal(WTERMSIG(status)) : "exit") << "\n"
           << ReadFile(err);
  }
  EXPECT_FALSE(wid.empty()) << "no game window";
  kill(pid, SIGTERM);
  EXPECT_EQ(WaitFor(pid, 20), 0) << ReadFile(err);
}

// Whether the child has ended, without collecting its exit status.
bool Ended(pid_t pid) {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == pid;
}

// Standard error into a pipe whose reader has gone (a closed pager, `| head`):
// the game's messages fail, the first at its first frame, and the game plays
// on; a close request still saves the settings.
TEST_F(ProgramWindowTest, StderrIntoAPipeWithoutAReaderStillPlaysAndSaves) {
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  close(fds[0]);
  const bool started = x_.Start({VUD_GAME}, home_, {}, false, "", fds[1]);
  close(fds[1]);
  ASSERT_TRUE(started);
  GameDisplay::Until([&] { return x_.Frames() >= 3 || Ended(x_.Game().pid); }, 60);
  EXPECT_EQ(x_.Terminate(), 0);
  EXPECT_EQ(ReadFile(home_ + "/.VudivUdover.ini").substr(0, 10), "959\r\n719\r\n");
}

// A file-size limit below the settings' size (ulimit -f): the save fails as
// on a full disk, with its message, the old file kept and no temporary file
// left beside it; the game ends as after any failed save.
TEST_F(ProgramWindowTest, AFileSizeLimitFailsTheSaveWithItsMessage) {
  const std::string settings = home_ + "/.VudivUdover.ini", old = "959\r\n719\r\nold\r\n";
  std::ofstream(settings, std::ios::binary) << old;
  // Standard error into a pipe, which the limit does not reach; no shader
  // cache, whose files would meet the limit first.
  std::vector<std::string> env = child::GameEnv(x_.Display(), home_);
  env.push_back("MESA_SHADER_CACHE_DISABLE=true");
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  Child game = Spawn({VUD_GAME}, env, false, -1, "", fds[1]);
  close(fds[1]);
  std::string err;
  std::thread reader([&] { err = child::ReadAll(fds[0]); });
  rlimit limit{};
  const bool limited = game.pid > 0 && prlimit(game.pid, RLIMIT_FSIZE, nullptr, &limit) == 0 &&
                       (limit.rlim_cur = 64, prlimit(game.pid, RLIMIT_FSIZE, &limit, nullptr) == 0);
  // Once the window shows, a close request ends the game through its save.
  const bool shown = game.pid > 0 && !GameWindow(env).empty();
  if (game.pid > 0) kill(game.pid, SIGTERM);
  const int status = game.pid > 0 ? WaitFor(game.pid, 30) : -1;
  reader.join();
  ASSERT_TRUE(limited);
  ASSERT_TRUE(shown) << "no game window\n" << err;
  EXPECT_EQ(status, 0);
  EXPECT_NE(err.find("The ini-file with your personal configuration couldn't be saved."),
            std::string::npos)
      << err;
  EXPECT_EQ(ReadFile(settings), old);
  for (const auto& entry : std::filesystem::directory_iterator(home_))
    EXPECT_EQ(entry.path().filename().string().rfind("..VudivUdover.ini.part-", 0),
              std::string::npos)
        << entry.path();
}

// xdotool windowsize (or a window manager) forces the window to another size:
// the game puts it back to its own.
TEST_F(ProgramWindowTest, AWindowForcedToAnotherSizeIsPutBack) {
  Child game = Spawn({VUD_GAME}, Env(), false);
  ASSERT_GT(game.pid, 0);
  const std::string wid = GameWindow(Env());
  ASSERT_FALSE(wid.empty()) << "no game window";
  const std::pair<int, int> own = Size(wid);
  ASSERT_EQ(own, std::make_pair(959, 719));
  for (const auto& [w, h] : {std::make_pair(600, 400), std::make_pair(1000, 760)}) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    Output({"xdotool", "windowsize", wid, std::to_string(w), std::to_string(h)}, Env());
    std::pair<int, int> now = Size(wid);
    const auto end = Clock::now() + std::chrono::seconds(15);
    while (now != own && Clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      now = Size(wid);
    }
    EXPECT_EQ(now, own);
  }
  kill(game.pid, SIGTERM);
  EXPECT_EQ(WaitFor(game.pid, 20), 0);
}

}  // namespace
