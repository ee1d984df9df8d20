// The real game beside desktop services that take the connection and never
// answer (a stopped or deadlocked sound server, a hung session bus): the
// window opens, the game plays, and a close request ends it with the
// settings saved.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "game_display.h"
#include "test_home.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A Unix socket at `path` that takes every connection and never says a
// word, as a server that has stopped does. It reads what comes and counts
// the connections their client gave up (closed while it ran on).
class SilentServer {
 public:
  explicit SilentServer(const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) return;
    std::memcpy(addr.sun_path, path.c_str(), path.size());
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(fd_, 16) != 0) {
      if (fd_ >= 0) close(fd_);
      fd_ = -1;
      return;
    }
    thread_ = std::thread([this] {
      std::vector<pollfd> ready{{fd_, POLLIN, 0}};
      while (!stop_) {
        if (poll(ready.data(), ready.size(), 20) <= 0) continue;
        for (size_t k = 1; k < ready.size(); ++k) {
          char buf[4096];
          if (!ready[k].revents || read(ready[k].fd, buf, sizeof buf) > 0) continue;
          close(ready[k].fd);
          ready[k].fd = -1;  // poll passes over it from now on
          ++dropped_;
        }
        if (!(ready[0].revents & POLLIN)) continue;
        const int c = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) continue;
        ready.push_back({c, POLLIN, 0});
        ++taken_;
      }
      for (size_t k = 1; k < ready.size(); ++k)
        if (ready[k].fd >= 0) close(ready[k].fd);
    });
  }
  ~SilentServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) close(fd_);
  }
  bool Ready() const { return fd_ >= 0; }
  int Taken() const { return taken_; }
  // Connections that their client closed.
  int Dropped() const { return dropped_; }

 private:
  int fd_ = -1;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int> taken_{0}, dropped_{0};
};

class SilentServicesWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x_.Ready()) << "Xvfb did not start";
    runtime_ = x_.Dir() + "/runtime";
    std::filesystem::create_directories(runtime_);
    chmod(runtime_.c_str(), 0700);
  }

  // Starts the game in a fresh home with `extra` in its environment, while
  // `server` keeps silent: the game shows its window, connects to the
  // server, says `said_on_stderr` and presents frames; where it `holds` the
  // connection, it does so while it still waits for the server's answer (a
  // library that gives up after a while closes its connection). SIGTERM
  // then ends it at once with its settings saved.
  void PlaysBesideAndEnds(const SilentServer& server, const std::vector<std::string>& extra,
                          const std::string& said_on_stderr, bool holds) {
    const int taken = server.Taken(), dropped = server.Dropped();
    const auto gave_up = [&] { return holds && server.Dropped() > dropped; };
    const std::string home = x_.Dir() + "/home" + std::to_string(++homes_);
    std::filesystem::create_directories(home);
    const std::string err = home + "/stderr";
    std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + runtime_};
    env.insert(env.end(), extra.begin(), extra.end());
    ASSERT_TRUE(x_.Start({VUD_GAME}, home, env, false, err));
    ASSERT_FALSE(x_.FindWindow(60).empty()) << "no game window\n" << ReadFile(err);
    EXPECT_TRUE(
        GameDisplay::Until([&] { return server.Taken() > taken || !x_.Gone().empty(); }, 60))
        << "the game never asked the server";
    // The intro's frames, with its music started meanwhile.
    const long presented = x_.Presents();
    GameDisplay::Until(
        [&] { return x_.Presents() >= presented + 10 || gave_up() || !x_.Gone().empty(); }, 60);
    EXPECT_GE(x_.Presents(), presented + 10) << "no frames were presented\n" << ReadFile(err);
    // It says so while it plays on.
    EXPECT_TRUE(GameDisplay::Until(
        [&] {
          return ReadFile(err).find(said_on_stderr) != std::string::npos || gave_up() ||
                 !x_.Gone().empty();
        },
        60))
        << ReadFile(err);
    EXPECT_TRUE(x_.NextFrames(2)) << "the game stopped running frames";
    EXPECT_FALSE(gave_up()) << "the game waited until it gave the server up";
    // A wait for the server's answer would outlast this.
    EXPECT_EQ(x_.Terminate(10), 0) << "SIGTERM did not end the game\n" << ReadFile(err);
    EXPECT_FALSE(ReadFile(home + "/.VudivUdover.ini").empty()) << "the settings were not saved";
    EXPECT_NE(ReadFile(err).find(said_on_stderr), std::string::npos) << ReadFile(err);
  }

  GameDisplay x_;
  std::string runtime_;
  int homes_ = 0;
};

// SDL's audio would wait for the server's answer on the game's thread for
// good: the window kept its first frame and ignored every close request.
TEST_F(SilentServicesWindowTest, ASilentSoundServerLeavesTheGameSilentNotHung) {
  const std::string socket = runtime_ + "/pulse/native";
  SilentServer server(socket);
  ASSERT_TRUE(server.Ready());
  PlaysBesideAndEnds(server, {"SDL_AUDIODRIVER=pulseaudio", "PULSE_SERVER=unix:" + socket},
                     "vudivudover: the audio output has not answered", true);
}

// SDL's start connects to the session bus and would wait for its answer
// for good, before any window: a bus that does not answer is left out,
// whether its address is given or found in XDG_RUNTIME_DIR.
TEST_F(SilentServicesWindowTest, ASilentBusIsLeftOutAndTheWindowOpens) {
  const std::string socket = runtime_ + "/bus";
  SilentServer server(socket);
  ASSERT_TRUE(server.Ready());
  const char* kept = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const std::optional<std::string> before = kept ? std::optional<std::string>(kept) : std::nullopt;
  struct Case {
    const char* what;
    std::vector<std::string> env;  // without DBUS_SESSION_BUS_ADDRESS: the default place
    const char* said;
  };
  const Case cases[] = {
      {"the session bus at its address",
       {"DBUS_SESSION_BUS_ADDRESS=unix:path=" + socket},
       "vudivudover: the session bus does not answer"},
      {"the session bus in XDG_RUNTIME_DIR", {}, "vudivudover: the session bus does not answer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.env.empty()) unsetenv("DBUS_SESSION_BUS_ADDRESS");
    PlaysBesideAndEnds(server, c.env, c.said, false);
    x_.KillGame();  // one that hung
    if (before) setenv("DBUS_SESSION_BUS_ADDRESS", before->c_str(), 1);
  }
}

}  // namespace
