// A program under test in an X server of its own, driven and watched from
// outside: xdotool for the player's hands, import for screenshots, and the
// present_log shim (VUD_PRESENT_LOG_LIB, preloaded into the program) for the
// frames it runs: those it presents, and those that leave the window as it
// is and present nothing. Every wait is for something the program did: its
// window, a frame, a changed or a still picture, with a generous time limit
// as the only clock; and it ends at once when that can no longer come
// (Gone() says why).
#pragma once

#include <signal.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "test_home.h"

#ifndef VUD_PRESENT_LOG_LIB
#error "a test that drives a game names the present_log shim in VUD_PRESENT_LOG_LIB"
#endif

class GameDisplay {
 public:
  // Starts the Xvfb; Ready() tells whether it did.
  explicit GameDisplay(const std::string& screen = "1024x768x24",
                       const std::vector<std::string>& xvfbOptions = {}) {
    display_ = child::StartXvfb(screen, xvfb_, xvfbOptions);
    dir_ = TestHome() + "/display" + display_.substr(display_.find(':') + 1);
    std::filesystem::create_directories(dir_);
  }
  ~GameDisplay() {
    KillGame();
    StopX();
  }
  GameDisplay(const GameDisplay&) = delete;
  GameDisplay& operator=(const GameDisplay&) = delete;

  bool Ready() const { return !display_.empty(); }
  const std::string& Display() const { return display_; }
  // A folder of the display's own, for homes, logs and answers.
  const std::string& Dir() const { return dir_; }
  // The X server ends (as when the session or the server goes away).
  void StopX() { child::Stop(xvfb_); }

  // The game's environment: this display, HOME at `home` (a folder or not),
  // its frames logged; `extra` (NAME=value) replaces inherited variables.
  std::vector<std::string> GameEnv(const std::string& home,
                                   const std::vector<std::string>& extra = {}) const {
    std::vector<std::string> env = child::GameEnv(display_, dir_);
    for (std::string& e : env)
      if (e.rfind("HOME=", 0) == 0) e = "HOME=" + home;
    env.push_back(std::string("LD_PRELOAD=") + VUD_PRESENT_LOG_LIB);
    env.push_back("VUD_PRESENT_LOG=" + log_);
    // The first of two entries of a name is the one a program reads.
    for (const std::string& e : extra) {
      const std::string name = e.substr(0, e.find('=') + 1);
      std::erase_if(env, [&](const std::string& v) { return v.rfind(name, 0) == 0; });
      env.push_back(e);
    }
    return env;
  }
  // Starts the game; its stdout is Game().out when captured, its stderr goes
  // to errPath when one is named, else to errFd when one is given.
  bool Start(const std::vector<std::string>& argv, const std::string& home,
             const std::vector<std::string>& extra = {}, bool capture = false,
             const std::string& errPath = "", int errFd = -1) {
    log_ = dir_ + "/present" + std::to_string(++starts_) + ".log";
    std::ofstream(log_, std::ios::trunc).close();
    log_read_ = 0;
    frames_ = presents_ = sleeps_ = 0;
    loading_ = false;
    asleep_ = acted_ = slept_after_act_ = false;
    slept_ns_ = sent_ns_ = 0;
    last_move_.clear();
    pointer_stayed_ = false;
    window_.clear();
    exit_.reset();
    game_ = child::Spawn(argv, GameEnv(home, extra), capture, -1, errPath, errFd);
    return game_.pid > 0;
  }
  const child::Child& Game() const { return game_; }
  // The game's exit status within `seconds`, -1 when it still ran (it is
  // killed then).
  int WaitForExit(double seconds) {
    if (game_.pid <= 0) return -1;
    exit_ = child::WaitFor(game_.pid, seconds);
    game_.pid = -1;
    return *exit_;
  }
  // Why nothing more can come of the game: the X server has ended, or the
  // game started here has; with `window`, also when the game's window is
  // no longer on the display (asked of the X server). "" while they all are.
  std::string Gone(bool window = false) const {
    if (xvfb_.pid <= 0 || child::Ended(xvfb_.pid)) return "the X server has ended";
    if (starts_ > 0) {
      const std::optional<int> ended = game_.pid > 0 ? child::Ended(game_.pid) : exit_;
      if (ended) return "the game has ended (exit status " + std::to_string(*ended) + ")";
    }
    if (window && !window_.empty()) {
      const std::string tree = Output({"xwininfo", "-root", "-tree"});
      char id[32];
      std::snprintf(id, sizeof id, "0x%lx ", std::strtoul(window_.c_str(), nullptr, 10));
      if (!tree.empty() && tree.find(id) == std::string::npos)
        return "the game's window " + window_ + " is gone";
    }
    return "";
  }
  // SIGTERM, as a desktop's close request at logout; the exit status.
  int Terminate(double seconds = 30) {
    if (game_.pid > 0) kill(game_.pid, SIGTERM);
    return WaitForExit(seconds);
  }
  void KillGame() {
    if (game_.pid > 0) WaitForExit(0);
  }

  // The game's window once it shows (its title "VudivUdover"); "" when none
  // came within the time or the game is gone.
  const std::string& FindWindow(double seconds = 60) {
    window_ = SearchWindow(child::GameEnv(display_, dir_), seconds, [this] { return Gone(); });
    return window_;
  }
  // The same on the display of `env`, until `gone` gives a reason. xdotool
  // ends on an X error when a window it looks at goes away meanwhile (SDL's
  // short-lived probe window at the start): it looks again then.
  static std::string SearchWindow(const std::vector<std::string>& env, double seconds,
                                  const std::function<std::string()>& gone = {}) {
    const auto end = child::Clock::now() + std::chrono::duration<double>(seconds);
    std::string found;
    Until(
        [&] {
          if (gone && !gone().empty()) return true;
          // A few seconds at a time, to look whether the game is gone.
          const double left = std::chrono::duration<double>(end - child::Clock::now()).count();
          found = child::Output(
              {"xdotool", "search", "--sync", "--onlyvisible", "--name", "^VudivUdover$"}, env,
              std::clamp(left, 0.1, 3.0));
          return !found.empty();
        },
        seconds);
    return found.substr(0, found.find('\n'));
  }
  const std::string& Window() const { return window_; }

  // stdout of a program on the display, "" when it failed or hung.
  std::string Output(const std::vector<std::string>& argv, double seconds = 30) const {
    return child::Output(argv, child::GameEnv(display_, dir_), seconds);
  }
  // The viewable X windows with the game's title besides its own: its boxes,
  // each as its id and size (a box that follows a closed one may get the
  // same id).
  std::set<std::string> Boxes() const {
    std::set<std::string> boxes;
    const unsigned long own = window_.empty() ? 0 : std::stoul(window_);
    std::istringstream in(Output({"xwininfo", "-root", "-tree"}));
    for (std::string line; std::getline(in, line);) {
      const size_t id = line.find("0x"), end = line.find(' ', id);
      if (id == std::string::npos || line.compare(end, 14, " \"VudivUdover\"") != 0) continue;
      const std::string w = line.substr(id, end - id);
      std::istringstream rest(line.substr(line.find(')', end) + 1));
      std::string size;
      rest >> size;
      if (std::stoul(w, nullptr, 16) != own &&
          Output({"xwininfo", "-id", w}).find("IsViewable") != std::string::npos)
        boxes.insert(w + " " + size.substr(0, size.find('+')));
    }
    return boxes;
  }
  // A box that is not among `known` now, "" when there is none.
  std::string NewBoxNow(const std::set<std::string>& known) const {
    for (const std::string& b : Boxes())
      if (!known.contains(b)) return b;
    return "";
  }
  // A box that is not among `known`, waited for; "" when none came.
  std::string NewBox(const std::set<std::string>& known = {}) const {
    std::string box;
    Until([&] { return !(box = NewBoxNow(known)).empty(); }, 60);
    return box;
  }
  static std::string BoxId(const std::string& box) { return box.substr(0, box.find(' ')); }
  // An xdotool command; it returns once the X server has taken its input.
  bool Xdotool(const std::vector<std::string>& args) const {
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    ReadLog();
    sent_ns_ = NowNs();
    acted_ = slept_after_act_ = false;
    // Where the pointer goes, as far as one move alone tells.
    pointer_stayed_ = args.size() > 1 && args[0] == "mousemove" && args == last_move_;
    if (!args.empty() && args[0] == "mousemove")
      last_move_ = args;
    else if (std::find(args.begin(), args.end(), "mousemove") != args.end())
      last_move_.clear();
    return child::Run(argv, child::GameEnv(display_, dir_)) == 0;
  }
  // Input the game has seen: the xdotool command, then two frames (the
  // frame after the first polls the input and the second shows what came
  // of it), or the game's sleep once it went on after the command. A move
  // to where the pointer is already makes no event: a game asleep would
  // not wake for it.
  bool Act(const std::vector<std::string>& args) const {
    return Xdotool(args) && (pointer_stayed_ || NextFrames(2));
  }

  // The window's pixels as RGB bytes, "" when they could not be read. A
  // shot that fails for a moment is taken again, a few times.
  std::string Shot() const {
    if (window_.empty()) return "";
    // import says so on stderr when it finds no window of the id, and then
    // waits for one to be clicked: it is ended there.
    child::Options how;
    how.errPath = dir_ + "/shot" + std::to_string(++shots_) + ".err";
    auto said = [&] {
      std::ifstream in(how.errPath);
      return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::string rgb;
    for (int attempt = 0; attempt < 4 && rgb.empty(); ++attempt) {
      if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100 << attempt));
      rgb = child::Output(
          {"import", "-display", display_, "-window", window_, "-depth", "8", "rgb:-"},
          child::GameEnv(display_, dir_), 30, how,
          [&] { return said().find("no window") != std::string::npos; });
      if (rgb.empty()) std::fputs(said().c_str(), stderr);
    }
    std::error_code ec;
    std::filesystem::remove(how.errPath, ec);
    return rgb;
  }

  // Frames the game has run since it started, presented or not, but for
  // those while a picture loaded.
  long Frames() const {
    ReadLog();
    return frames_;
  }
  // Of those, the frames it presented.
  long Presents() const {
    ReadLog();
    return presents_;
  }
  // Whether the game sleeps until input comes: it shows a still picture,
  // and runs no frame until then.
  bool Asleep() const {
    ReadLog();
    return asleep_;
  }
  // How often it went to sleep so.
  long Sleeps() const {
    ReadLog();
    return sleeps_;
  }
  // Whether the game's thread sleeps through `quiet` seconds without waking
  // once (its voluntary context switches stay), within `seconds`.
  bool SleepsSoundly(double quiet = 0.5, double seconds = 30) const {
    const std::string status = "/proc/" + std::to_string(game_.pid) + "/status";
    auto switches = [&] {
      std::ifstream in(status);
      for (std::string line; std::getline(in, line);)
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::atoll(line.c_str() + 24);
      return -1LL;
    };
    long long last = switches();
    auto since = child::Clock::now();
    return Until(
        [&] {
          const long long now = switches();
          if (now != last || now < 0) {
            last = now;
            since = child::Clock::now();
          }
          const std::chrono::duration<double> slept = child::Clock::now() - since;
          return now >= 0 && slept.count() >= quiet;
        },
        seconds);
  }
  // Waits until the game has run n more frames than now, or sleeps until
  // input comes, having gone to sleep since or since it went on after the
  // last xdotool command (it has shown all that came of it); false when
  // neither came in time (the game hangs, or waits for a box) or can't
  // (Gone()).
  bool NextFrames(int n = 2, double seconds = 60) const {
    const long frame = Frames() + n;
    const int64_t now = NowNs();
    auto done = [&] {
      return Frames() >= frame || (asleep_ && (slept_ns_ > now || slept_after_act_));
    };
    Until([&] { return done() || !Gone().empty(); }, seconds);
    return done();
  }
  // As NextFrames, also when the game sleeps now: for waits that follow no
  // input of the test's, where a sleeping game has shown all it will.
  bool FramesOrAsleep(int n = 2, double seconds = 60) const {
    return Asleep() || NextFrames(n, seconds);
  }
  bool UntilFrame(long frame, double seconds = 60) const {
    Until([&] { return Frames() >= frame || !Gone().empty(); }, seconds);
    return Frames() >= frame;
  }

  // Polls `done` until it holds; false when it did not within the time.
  template <class F>
  static bool Until(F done, double seconds) {
    const auto end = child::Clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (child::Clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }

  // The window's picture once it differs from `from`; "" when it did not
  // change in time.
  std::string ChangedFrom(const std::string& from, double seconds = 60) const {
    std::string now;
    Until([&] { return (!(now = Shot()).empty() && now != from) || !Gone().empty(); }, seconds);
    return now != from ? now : "";
  }
  // The window's picture once it stayed the same over `frames` frames, or
  // was taken while the game slept; "" when it kept changing (or no frame
  // came) in time.
  std::string Still(int frames = 3, double seconds = 60) const {
    const auto end = child::Clock::now() + std::chrono::duration<double>(seconds);
    std::string last;
    while (child::Clock::now() < end) {
      ReadLog();
      const long sleeps = sleeps_;
      const bool asleep = asleep_;
      std::string now = Shot();
      if (!now.empty() && ((asleep && Asleep() && sleeps_ == sleeps) || now == last)) return now;
      last = std::move(now);
      const double left = std::chrono::duration<double>(end - child::Clock::now()).count();
      if (!FramesOrAsleep(frames, left)) return "";
    }
    return "";
  }

 private:
  void ReadLog() const {
    std::ifstream in(log_, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(log_read_));
    std::string line;
    while (std::getline(in, line)) {
      if (in.eof()) break;  // a line still being written
      log_read_ += line.size() + 1;
      // "start ..." lines come from every program started with the shim,
      // "same ..." from a frame that presented nothing, "sleep ..." when the
      // game went to sleep until input, "wake ..." when it went on. The
      // frames between "load ..." and "loaded ..." ran while a picture loaded
      // and took no input in: waits for the game's frames leave them out.
      const size_t space = line.find(' ');
      const std::string kind = space == std::string::npos ? "" : line.substr(0, space);
      const int64_t ns = std::atoll(line.c_str() + (space == std::string::npos ? 0 : space + 1));
      if (kind == "start") continue;
      if (kind == "load" || kind == "loaded") {
        loading_ = kind == "load";
        continue;
      }
      if (kind == "sleep") {
        ++sleeps_;
        asleep_ = true;
        slept_ns_ = ns;
        slept_after_act_ = slept_after_act_ || acted_;
        continue;
      }
      asleep_ = false;
      acted_ = acted_ || ns > sent_ns_;
      if (kind == "wake" || loading_) continue;
      ++frames_;
      if (kind.empty()) ++presents_;
    }
  }

  child::Child xvfb_, game_;
  std::string display_, dir_, window_, log_;
  int starts_ = 0;
  mutable std::atomic<int> shots_{0};  // the shot's number, as the plate's watcher shoots too
  std::optional<int> exit_;            // of the last game, once WaitForExit has taken it
  mutable size_t log_read_ = 0;
  mutable long frames_ = 0, presents_ = 0, sleeps_ = 0;
  mutable bool loading_ = false;
  mutable bool asleep_ = false;   // the last line read is a sleep
  mutable int64_t slept_ns_ = 0;  // its CLOCK_MONOTONIC time, as the shim's
  // When the last xdotool command began; whether the game went on (a frame,
  // a wake) after that, and then went to sleep.
  mutable int64_t sent_ns_ = 0;
  mutable bool acted_ = false, slept_after_act_ = false;
  // The last lone mousemove sent, and whether the last command repeated it.
  mutable std::vector<std::string> last_move_;
  mutable bool pointer_stayed_ = false;
  static int64_t NowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t{ts.tv_sec} * 1000000000 + ts.tv_nsec;
  }
};
