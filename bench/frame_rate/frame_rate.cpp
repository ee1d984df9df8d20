// The interval between the frames of the real game on each of its screens
// (presented, or left out as showing what the window showed), in a
// 1500 x 1125 window: resumed from a stored 100-piece puzzle,
// the fly-in, the board idle and while a piece is dragged in circles, the
// help and the credits over the board and over the main menu, the main menu
// idle, while its motif bars magnify under the mouse and while its slider is
// dragged, the window-size menu; in a second run, from a board of 4 pieces,
// while its largest piece, turned, is dragged; and in a third run, from a
// board one piece short of solved, the congratulations. Prints the median, the
// 90th percentile and the longest interval of each. On the still screens (the
// board idle, the main menu idle, the window-size menu and the finished
// puzzle, once its congratulations are over) and the two drags it also takes
// the CPU time that the game and its X server used, from their own accounting,
// and how often they woke up. Then the road of
// a game from a start without settings, with the first visit of every screen:
// every interval after the first frame, and each one over 33 ms with what the
// player had just done.
//
//   frame_rate [--cores LIST] [--seconds S] [--still-seconds S] [--display N]
//              [--game PATH] [--only NAME,...] [--shots DIR] [--road | --screens]
//
// --cores pins the X server and the game (taskset's list syntax, e.g. 6,7);
// --seconds is the time measured on each screen (default 5; the fly-in lasts
// 1.5 s whatever it says); --still-seconds that of the still screens (default
// 10, at least S);
// --display picks the Xvfb display number (default: the first free one);
// --game runs another build of the game (default: this build's);
// --only measures the screens named (the others are still passed through);
// --shots saves a screenshot of each screen at the end of its measure into
// DIR, to see that the player's moves reached it;
// --road measures only the road, --screens only the screens.
// The settings file is written by the game's own storage code on the test
// backend, in a temporary HOME that is removed at the end. The present times
// come from the present_log shim, loaded into the game with LD_PRELOAD.
#include <signal.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "../support/bench_util.h"
#include "../support/process_cpu.h"
#include "../support/resumed_board.h"
#include "child_process.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "puzzle/puzzle.h"
#include "storage/settings.h"
#include "widgets/horizontal_bar.h"

namespace {

using bench::NowMs;
using bench::Sleep;

constexpr int kWidth = bench::kStoredWidth, kHeight = bench::kStoredHeight;
using bench::kHeldI;
using bench::kHeldJ;
using bench::kHeldX;
using bench::kHeldY;
// Where the congratulations' last piece waits, below the picture's left end.
constexpr int kCornerX = 75, kCornerY = 1065;

// The board of the congratulations: every piece but the held one joined at
// its solved place, the held one unturned in the bottom-left corner, outside
// the picture. Its solved centre goes to `goal`.
bool WriteNearlySolved(const std::string& home, float goal[2]) {
  if (!bench::WriteStoredBoard(home)) return false;
  TPuzzle& p = *Puzzle;
  std::string all = ",";
  for (int i = 0; i < p.Spalten; ++i)
    for (int j = 0; j < p.Reihen; ++j) {
      p.Puzzleteil_X[i][j] = p.Ziel_X[i][j];
      p.Puzzleteil_Y[i][j] = p.Ziel_Y[i][j];
      p.Puzzleteil_Drehwinkel[i][j] = 0;
      if (i != kHeldI || j != kHeldJ) all += std::to_string(i) + "/" + std::to_string(j) + ",";
    }
  goal[0] = p.Ziel_X[kHeldI][kHeldJ];
  goal[1] = p.Ziel_Y[kHeldI][kHeldJ];
  p.Puzzleteil_X[kHeldI][kHeldJ] = kCornerX;
  p.Puzzleteil_Y[kHeldI][kHeldJ] = kCornerY;
  p.Verbund = {all};
  SaveIniFile();
  return plat::FileSize(home + "/.VudivUdover.ini") > 100;
}

// A board of 4 pieces: three in the corners, and one turned at the centre,
// on top, for a hand to take: the largest piece a drag moves.
constexpr float kLargeTurn = 30;
bool WriteFourPieces(const std::string& home) {
  return ::WriteStoredBoard(home, kWidth, kHeight, 2000, 1500, 0.5f, [](TPuzzle& p) {
    if (p.Spalten != 2 || p.Reihen != 2) return false;
    const float corners[3][2] = {{300, 250}, {1200, 250}, {1200, 875}};
    for (int k = 0; k < 3; ++k) {
      const int i = (k + 1) / 2, j = (k + 1) % 2;
      p.Puzzleteil_X[i][j] = corners[k][0];
      p.Puzzleteil_Y[i][j] = corners[k][1];
      p.Puzzleteil_Drehwinkel[i][j] = 0;
    }
    p.Puzzleteil_X[0][0] = kHeldX;
    p.Puzzleteil_Y[0][0] = kHeldY;
    p.Puzzleteil_Drehwinkel[0][0] = kLargeTurn;
    std::vector<int32_t>& order = *p.Reihenfolge;
    std::erase(order, 0);
    order.push_back(0);
    p.Verbund = {};
    return true;
  });
}

// Window pixels of what the player points at, at the window's scale 1.
constexpr int kRestX = 1300, kRestY = 200;  // on the menu table, away from every widget
constexpr int kLeftBarX = 40, kLeftBarTop = 130, kLeftBarBottom = 1000;
constexpr int kCommandY = 860;  // the command bar's icons, 105 pixels apart
int CommandX(int icon) { return 330 + 105 * icon; }
constexpr int kCreate = 1, kWindowSize = 5, kHelp = 6, kCredits = 7;
constexpr int kCancelX = 790, kCancelY = 750;  // the window-size menu's cancel button
constexpr int kSliderY = 650;
constexpr int kSliderRight = 960;  // past the right end of the knob's travel: 100 pieces
constexpr int kPreviewX = 750, kPreviewY = 410;

struct Row {
  std::string screen;
  std::vector<double> presents;
  // Every frame the game ran, also those it left out as showing what the
  // window showed: a moving screen's pace. A pause in the player's moves is
  // then no long interval, and a late frame still is one.
  std::vector<double> frames;
  std::vector<double> sleeps;  // the game slept until input came: no hitch
  bool still = false;          // nothing moves: it may present no frame at all
};

// The CPU seconds of each living thread of a process, by thread id, with
// the thread's name from /proc/PID/task/TID/comm, and how often it went to
// sleep (its voluntary context switches: each one ends in a wakeup).
struct ThreadCpu {
  std::string name;
  double seconds = 0;
  long long sleeps = 0;
};
// A thread's time on a CPU in seconds, from its schedstat (in ns: finer
// than the clock ticks of its stat, which a thread at a fraction of a
// percent would show as noise).
std::optional<double> TaskCpuSeconds(const std::filesystem::path& task) {
  std::ifstream in(task / "schedstat");
  unsigned long long ns = 0;
  if (!(in >> ns)) return std::nullopt;
  return static_cast<double>(ns) / 1e9;
}

std::map<pid_t, ThreadCpu> ThreadsCpu(pid_t pid) {
  std::map<pid_t, ThreadCpu> out;
  std::error_code ec;
  const std::string task = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& entry : std::filesystem::directory_iterator(task, ec)) {
    const std::string id = entry.path().filename().string();
    const pid_t tid = static_cast<pid_t>(std::atoi(id.c_str()));
    const std::optional<double> s = TaskCpuSeconds(entry.path());
    if (tid <= 0 || !s) continue;
    std::ifstream comm(entry.path() / "comm");
    std::string name;
    std::getline(comm, name);
    long long sleeps = 0;
    std::ifstream status(entry.path() / "status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) sleeps = std::atoll(line.c_str() + 24);
    out[tid] = {name.empty() ? id : name, *s, sleeps};
  }
  return out;
}

// The CPU time used on a screen, in percent of one core, and the wakeups
// a second.
struct ScreenCpu {
  std::string screen;
  double seconds = 0;
  double game = -1, x = -1;  // -1: not read
  double game_wakeups = 0, x_wakeups = 0;
  size_t presents = 0;
  // Each thread's share of the game's, by name, and its wakeups a second; a
  // thread that ended meanwhile is missing here but counted in `game`.
  struct Thread {
    std::string name;
    double percent, wakeups;
  };
  std::vector<Thread> threads;
};

// One game under its own Xvfb, driven with xdotool.
struct Game {
  std::string display, wid, log;

  bool Run(std::vector<std::string> args, double ms = 10000) const {
    args.insert(args.begin(), "xdotool");
    return child::Run(args, {"DISPLAY=" + display}, ms / 1000) == 0;
  }
  std::vector<std::string> MoveArgs(int x, int y) const {
    return {"mousemove", "--window", wid, std::to_string(x), std::to_string(y)};
  }
  bool Move(int x, int y) const { return Run(MoveArgs(x, y)); }
  // The window's pixels, RGB; "" when the shot failed.
  std::string Shot() const {
    return child::Output({"import", "-window", wid, "-depth", "8", "rgb:-"}, {"DISPLAY=" + display},
                         20);
  }
  // Until the intro shows its golden letters (the cut of the stored puzzle
  // comes first, and a key typed during it is dropped).
  bool WaitForIntro() const {
    const double end = NowMs() + 60000;
    while (NowMs() < end) {
      const std::string rgb = Shot();
      for (size_t k = 0; k + 2 < rgb.size(); k += 3) {
        const auto r = static_cast<uint8_t>(rgb[k]), gr = static_cast<uint8_t>(rgb[k + 1]),
                   b = static_cast<uint8_t>(rgb[k + 2]);
        if (r > 200 && gr > 150 && b < 100) return true;
      }
    }
    return false;
  }
  // Until two shots 300 ms apart agree: the fly-in is over.
  bool Settle() const {
    const double end = NowMs() + 60000;
    std::string last;
    while (NowMs() < end) {
      const std::string rgb = Shot();
      if (!rgb.empty() && rgb == last) return true;
      last = rgb;
      Sleep(300);
    }
    return false;
  }
  // A click held long enough for the game to see the press in a frame of its own.
  bool Click(int x, int y) const {
    if (!Move(x, y)) return false;
    Sleep(300);
    if (!Run({"mousedown", "1"})) return false;
    Sleep(300);
    return Run({"mouseup", "1"});
  }
  // Mouse moves through the points, one every 10 ms, in one xdotool.
  bool Path(const std::vector<std::pair<int, int>>& points, bool held) const {
    std::vector<std::string> args;
    for (const auto& [x, y] : points) {
      const std::vector<std::string> m = MoveArgs(x, y);
      args.insert(args.end(), m.begin(), m.end());
      args.insert(args.end(), {"sleep", "0.01"});
    }
    if (held) args.insert(args.begin(), {"mousedown", "1", "sleep", "0.1"});
    // The last place in a frame of its own before the release.
    if (held) args.insert(args.end(), {"sleep", "0.3", "mouseup", "1"});
    return Run(args, static_cast<double>(points.size()) * 10 + 30000);
  }
};

// Points back and forth between a and b, `steps` of them each way, for `ms`.
std::vector<std::pair<int, int>> Shuttle(std::pair<int, int> a, std::pair<int, int> b, int steps,
                                         double ms) {
  std::vector<std::pair<int, int>> out;
  const int n = static_cast<int>(ms / 10);
  for (int k = 0; k < n; ++k) {
    const int m = k % (2 * steps);
    const double f = static_cast<double>(m < steps ? m : 2 * steps - m) / steps;
    out.emplace_back(static_cast<int>(a.first + f * (b.first - a.first)),
                     static_cast<int>(a.second + f * (b.second - a.second)));
  }
  out.push_back(a);  // the slider ends at the value it began with
  return out;
}

void Report(const std::vector<Row>& rows) {
  std::printf("%-30s %9s %9s %9s %9s\n", "screen", "intervals", "median", "p90", "max");
  for (const Row& r : rows) {
    if (r.still && r.presents.size() < 3) {
      std::printf("%-30s %zu frames presented: a still picture, no interval to time\n",
                  r.screen.c_str(), r.presents.size());
      continue;
    }
    if (r.presents.size() < 3) {
      std::printf("%-30s too few frames presented (%zu)\n", r.screen.c_str(), r.presents.size());
      continue;
    }
    std::vector<double> d;
    for (size_t k = 1; k < r.frames.size(); ++k)
      if (!bench::SleptBetween(r.sleeps, r.frames[k - 1], r.frames[k]))
        d.push_back(r.frames[k] - r.frames[k - 1]);
    if (d.empty()) {
      std::printf("%-30s no interval between frames without a sleep\n", r.screen.c_str());
      continue;
    }
    std::printf("%-30s %9zu %6.2f ms %6.2f ms %6.2f ms\n", r.screen.c_str(), d.size(),
                bench::Quantile(d, 0.5), bench::Quantile(d, 0.9), bench::Quantile(d, 1.0));
  }
}

// A table of the CPU time and wakeups of screens.
void ReportCpu(const std::vector<ScreenCpu>& rows, const char* title) {
  if (rows.empty()) return;
  std::printf("\n%-30s %9s %9s %9s %9s %9s %9s %9s\n", title, "seconds", "game", "X server", "both",
              "presented", "wakeups/s", "X wakeups");
  for (const ScreenCpu& r : rows) {
    if (r.game < 0 || r.x < 0) {
      std::printf("%-30s not read\n", r.screen.c_str());
      continue;
    }
    std::printf("%-30s %9.1f %7.2f %% %7.2f %% %7.2f %% %9zu %9.1f %9.1f\n", r.screen.c_str(),
                r.seconds, r.game, r.x, r.game + r.x, r.presents, r.game_wakeups, r.x_wakeups);
    for (const ScreenCpu::Thread& t : r.threads)
      std::printf("  %-28s %9s %7.2f %% %40.1f\n", ("thread " + t.name).c_str(), "", t.percent,
                  t.wakeups);
  }
  std::printf("(utime + stime of /proc/PID/stat, in clock ticks of %.0f ms; a thread's\n"
              " from /proc/PID/task/TID/schedstat, in ns; wakeups: the voluntary context\n"
              " switches of /proc/PID/task/TID/status, all threads)\n",
              1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK)));
}

struct Args {
  std::optional<cpu_set_t> cores;
  std::optional<int> display_number;
  double seconds = 5;
  double still_seconds = 10;
  std::string game_path = VUD_GAME;
  std::string only, shots;
  bool screens = true, road = true;  // the parts measured
};

// The command line; nothing, with a message, when it is wrong.
std::optional<Args> ParseArgs(int argc, char** argv) {
  Args args;
  for (int k = 1; k < argc; ++k) {
    const std::string a = argv[k];
    const char* v = k + 1 < argc ? argv[k + 1] : nullptr;
    if (a == "--cores" && v) {
      args.cores = child::ParseCores(v);
      if (!args.cores) {
        std::fprintf(stderr, "frame_rate: bad core list %s\n", v);
        return std::nullopt;
      }
    } else if (a == "--seconds" && v) {
      args.seconds = std::max(1.0, std::atof(v));
    } else if (a == "--still-seconds" && v) {
      args.still_seconds = std::max(1.0, std::atof(v));
    } else if (a == "--game" && v) {
      args.game_path = v;
    } else if (a == "--display" && v) {
      args.display_number = std::atoi(v);
    } else if (a == "--shots" && v) {
      args.shots = v;
    } else if (a == "--only" && v) {
      args.only = std::string(",") + v + ",";
    } else if (a == "--road" || a == "--screens") {
      (a == "--road" ? args.screens : args.road) = false;
      continue;
    } else {
      std::fprintf(stderr, "usage: frame_rate [--cores LIST] [--seconds S] [--still-seconds S] "
                           "[--display N] [--game PATH] "
                           "[--only NAME,...] [--shots DIR] [--road | --screens]\n");
      return std::nullopt;
    }
    ++k;
  }
  if (!args.screens && !args.road) {
    std::fprintf(stderr, "frame_rate: --road and --screens leave nothing to measure\n");
    return std::nullopt;
  }
  return args;
}

// The two stored boards in folders of a temporary root, and what the player
// needs to know of them.
struct Boards {
  std::string root, home, solved_home, fresh_home, four_home;
  int knob = 0;            // the slider's knob
  int fresh_knob = 0;      // the knob at the slider's first value, without settings
  float goal[2] = {0, 0};  // the solved centre of the last piece
};

// False with a message when they were not written.
bool WriteBoards(Boards& b) {
  if (!bench::WriteStoredBoard(b.home)) {
    std::fprintf(stderr, "frame_rate: the settings were not written\n");
    return false;
  }
  b.knob = static_cast<int>(HorizontalBar[0]->ButtonCentralX);
  const float stored = HorizontalBar[0]->Value;
  SetHorizontalBarValue(0, 7.5f);  // start-up's value
  b.fresh_knob = static_cast<int>(HorizontalBar[0]->ButtonCentralX);
  SetHorizontalBarValue(0, stored);
  if (!WriteFourPieces(b.four_home)) {
    std::fprintf(stderr, "frame_rate: the 4-piece settings were not written\n");
    return false;
  }
  if (!WriteNearlySolved(b.solved_home, b.goal)) {
    std::fprintf(stderr, "frame_rate: the nearly solved settings were not written\n");
    return false;
  }
  return true;
}

// One measuring session: the X server, the game running in it and the rows
// measured so far.
class Session {
 public:
  explicit Session(const Args& args)
      : args_(args), ms_(args.seconds * 1000), still_ms_(args.still_seconds * 1000) {}
  ~Session() {
    StopGame();
    child::Stop(xvfb_);
  }
  double Ms() const { return ms_; }
  const std::vector<Row>& Rows() const { return rows_; }
  const std::vector<ScreenCpu>& Still() const { return still_; }
  const std::vector<ScreenCpu>& Moving() const { return moving_; }

  bool StartX() {
    display_ = bench::StartX(args_.display_number, Pin(), xvfb_);
    if (display_.empty()) std::fprintf(stderr, "frame_rate: Xvfb did not start\n");
    return !display_.empty();
  }
  // The game started on the settings in `home`, its window found and
  // focused, the intro ended by a typed character (which starts the
  // fly-in); false with a message when it failed.
  bool Launch(const std::string& home) {
    if (!Start(home) || !g_.WaitForIntro()) {
      std::fprintf(stderr, "frame_rate: no intro\n");
      return false;
    }
    return g_.Run({"mousemove", "--window", g_.wid, "10", "10", "type", "a"});
  }
  // The game started on the settings in `home` (none when there are none),
  // its window found and focused; false with a message when it failed.
  bool Start(const std::string& home) {
    g_ = {display_, "", home + "/present.log"};
    std::vector<std::string> env = child::GameEnv(display_, home);
    env.insert(env.end(),
               {"LD_PRELOAD=" + std::string(VUD_PRESENT_LOG_LIB), "VUD_PRESENT_LOG=" + g_.log});
    // The screens count only presented frames: the frames left out may be
    // logged late, so that the log's writes don't weigh on a still screen.
    if (hold_left_out_) env.push_back("VUD_PRESENT_LOG_HOLD_MS=500");
    child::Options how;
    how.errPath = how.outPath = home + "/game.log";
    how.cores = Pin();
    game_ = child::Spawn({args_.game_path}, env, how);
    g_.wid = child::Output({"xdotool", "search", "--sync", "--name", "^VudivUdover$"},
                           {"DISPLAY=" + display_}, 20);
    g_.wid = g_.wid.substr(0, g_.wid.find('\n'));
    if (g_.wid.empty() || !g_.Run({"windowfocus", "--sync", g_.wid})) {
      std::fprintf(stderr, "frame_rate: no game window\n");
      return false;
    }
    return true;
  }
  const Game& G() const { return g_; }
  // Whether the games started from now on may log their left-out frames late.
  void HoldLeftOut(bool hold) { hold_left_out_ = hold; }
  // False with a message when the game has ended before its time.
  bool StillRuns() {
    if (!child::Ended(game_.pid)) return true;
    child::WaitFor(game_.pid, 0);
    game_.pid = -1;
    std::fprintf(stderr, "frame_rate: the game ended early\n");
    return false;
  }
  void StopGame() {
    if (game_.pid > 0) child::WaitFor(game_.pid, 0);  // killed
    game_.pid = -1;
  }

  // Measures the screen while `during` runs (or for the screen's time when
  // it is empty).
  void Measure(const std::string& screen, const std::function<void()>& during = {}) {
    const double t0 = NowMs();
    if (during) {
      during();
    } else {
      Sleep(ms_);
    }
    const double t1 = NowMs();
    if (!args_.shots.empty())
      child::Run(
          {"import", "-display", display_, "-window", g_.wid, args_.shots + "/" + screen + ".png"},
          {}, 20);
    if (args_.only.empty() || args_.only.find("," + screen + ",") != std::string::npos)
      rows_.push_back({screen, bench::Presents(g_.log, t0, t1),
                       bench::Presents(g_.log, t0, t1, true), bench::Sleeps(g_.log, t0, t1)});
  }

  // A screen on which nothing moves, measured as Measure does for at least
  // the still screens' time (the CPU time comes in clock ticks), with the
  // CPU time and the wakeups of the game and the X server meanwhile.
  void MeasureStill(const std::string& screen) {
    MeasureCpu(
        screen, [this] { Sleep(std::max(ms_, still_ms_)); }, true);
  }
  // A screen measured as Measure does while `during` runs, with the CPU time
  // and the wakeups as on a still one.
  void MeasureCpu(const std::string& screen, const std::function<void()>& during,
                  bool still = false) {
    ScreenCpu cpu;
    cpu.screen = screen;
    const std::optional<double> game0 = bench::CpuSeconds(game_.pid),
                                x0 = bench::CpuSeconds(xvfb_.pid);
    const std::map<pid_t, ThreadCpu> threads0 = ThreadsCpu(game_.pid),
                                     x_threads0 = ThreadsCpu(xvfb_.pid);
    const double t0 = NowMs();
    Measure(screen, during);
    const std::optional<double> game1 = bench::CpuSeconds(game_.pid),
                                x1 = bench::CpuSeconds(xvfb_.pid);
    const std::map<pid_t, ThreadCpu> threads1 = ThreadsCpu(game_.pid),
                                     x_threads1 = ThreadsCpu(xvfb_.pid);
    cpu.seconds = (NowMs() - t0) / 1000;
    if (game0 && game1) cpu.game = 100 * (*game1 - *game0) / cpu.seconds;
    if (x0 && x1) cpu.x = 100 * (*x1 - *x0) / cpu.seconds;
    // Threads of one name (a pool's) are summed; one born meanwhile counts
    // from zero.
    struct Sum {
      double seconds = 0;
      long long sleeps = 0;
    };
    auto since = [](const std::map<pid_t, ThreadCpu>& before,
                    const std::map<pid_t, ThreadCpu>& after) {
      std::map<std::string, Sum> by_name;
      for (const auto& [tid, t] : after) {
        const auto b = before.find(tid);
        Sum& sum = by_name[t.name];
        sum.seconds += t.seconds - (b != before.end() ? b->second.seconds : 0);
        sum.sleeps += t.sleeps - (b != before.end() ? b->second.sleeps : 0);
      }
      return by_name;
    };
    for (const auto& [name, sum] : since(threads0, threads1)) {
      const double wakeups = static_cast<double>(sum.sleeps) / cpu.seconds;
      cpu.threads.push_back({name, 100 * sum.seconds / cpu.seconds, wakeups});
      cpu.game_wakeups += wakeups;
    }
    for (const auto& [name, sum] : since(x_threads0, x_threads1))
      cpu.x_wakeups += static_cast<double>(sum.sleeps) / cpu.seconds;
    if (!rows_.empty() && rows_.back().screen == screen) {
      rows_.back().still = still;
      cpu.presents = rows_.back().presents.size();
      (still ? still_ : moving_).push_back(cpu);
    }
  }

 private:
  const cpu_set_t* Pin() const { return args_.cores ? &*args_.cores : nullptr; }

  const Args& args_;
  const double ms_, still_ms_;
  child::Child xvfb_, game_;
  bool hold_left_out_ = false;
  std::string display_;
  Game g_;
  std::vector<Row> rows_;
  std::vector<ScreenCpu> still_, moving_;
};

// The piece at the centre taken and dragged in circles of radius 150, one
// every 2 s, for the screen's time, then let go.
void DragInCircles(Session& s, const std::string& screen) {
  const Game& g = s.G();
  g.Move(kHeldX, kHeldY);
  Sleep(200);
  g.Run({"mousedown", "1"});
  Sleep(200);
  std::vector<std::pair<int, int>> circle;
  for (int k = 1; k <= static_cast<int>(s.Ms() / 10); ++k) {
    const double a = k * 0.0314159;
    circle.emplace_back(static_cast<int>(kHeldX - 150 + 150 * std::cos(a)),
                        static_cast<int>(kHeldY + 150 * std::sin(a)));
  }
  s.MeasureCpu(screen, [&] { g.Path(circle, false); });
  g.Run({"mouseup", "1"});
  g.Move(kRestX, kRestY);
}

// The board of 4 pieces: its large turned piece dragged; false with a
// message when it went wrong.
bool MeasureTheLargeDrag(Session& s) {
  if (!s.G().Settle()) {
    std::fprintf(stderr, "frame_rate: the 4-piece board never came to rest\n");
    return false;
  }
  DragInCircles(s, "4-piece drag");
  return s.StillRuns();
}

// The resumed board: its fly-in, then idle, a piece dragged in circles and
// the help over it; false with a message when it went wrong.
bool MeasureTheBoard(Session& s) {
  const Game& g = s.G();
  // The fly-in takes 1.5 s from the typed character.
  s.Measure("fly-in", [] { Sleep(1450); });
  if (!g.Settle()) {
    std::fprintf(stderr, "frame_rate: the board never came to rest\n");
    return false;
  }
  s.MeasureStill("board idle");
  DragInCircles(s, "board drag");

  g.Run({"key", "F1"});
  s.Measure("help over the board");
  g.Run({"key", "F1"});
  return true;
}

// The main menu over the board: idle, its motif bars and slider under the
// mouse, the help and the credits over it, the credits running on over a
// new board, and the window-size menu; false when the game ended early.
bool MeasureTheMenus(Session& s, int knob) {
  const Game& g = s.G();
  g.Run({"type", "a"});
  Sleep(300);
  s.MeasureStill("main menu");
  s.Measure("menu, motif bars magnifying", [&] {
    g.Path(Shuttle({kLeftBarX, kLeftBarTop}, {kLeftBarX, kLeftBarBottom}, 150, s.Ms()), false);
  });
  g.Move(knob, kSliderY);
  Sleep(200);
  s.Measure("menu, slider dragged", [&] {
    g.Path(Shuttle({knob, kSliderY}, {knob - 350, kSliderY}, 100, s.Ms()), true);
  });
  g.Click(CommandX(kHelp), kCommandY);
  g.Move(kRestX, kRestY);
  Sleep(300);
  s.Measure("help over the menu");
  g.Click(CommandX(kCredits), kCommandY);
  g.Move(kRestX, kRestY);
  Sleep(300);
  s.Measure("credits over the menu");
  // Back to the board would end the credits: a new puzzle from the preview
  // lets them run on into the game, after its cut and fly-in.
  g.Click(kPreviewX, kPreviewY);
  g.Move(kRestX, kRestY);
  Sleep(5000);
  s.Measure("credits over the board");
  g.Run({"type", "a"});
  Sleep(300);
  g.Click(CommandX(kWindowSize), kCommandY);
  g.Move(kRestX, kRestY);
  Sleep(300);
  s.MeasureStill("window-size menu");
  g.Click(kCancelX, kCancelY);
  return s.StillRuns();
}

// The way of the nearly solved board's last piece from its corner to its
// solved centre `goal`, in 50 steps.
std::vector<std::pair<int, int>> HomeRun(const float goal[2]) {
  std::vector<std::pair<int, int>> way;
  for (int k = 1; k <= 50; ++k)
    way.emplace_back(static_cast<int>(kCornerX + (goal[0] - kCornerX) * k / 50),
                     static_cast<int>(kCornerY + (goal[1] - kCornerY) * k / 50));
  return way;
}

// The pointer on the nearly solved board's last piece once the board has come
// to rest; false with a message when it never does.
bool ToTheLastPiece(const Game& g) {
  if (!g.Settle()) {
    std::fprintf(stderr, "frame_rate: the solved board never came to rest\n");
    return false;
  }
  return g.Move(kCornerX, kCornerY);
}

// The nearly solved board: its last piece dragged home, then the
// congratulations; false with a message when it went wrong.
bool MeasureTheCongratulations(Session& s, const float goal[2]) {
  const Game& g = s.G();
  if (!ToTheLastPiece(g)) return false;
  Sleep(200);
  const std::vector<std::pair<int, int>> home_run = HomeRun(goal);
  g.Path(home_run, true);
  Sleep(100);
  s.Measure("congratulations");
  if (!g.Settle()) {
    std::fprintf(stderr, "frame_rate: the congratulations never ended\n");
    return false;
  }
  s.MeasureStill("finished puzzle");
  return s.StillRuns();
}

// ---------------------------------------------------------------- the road

// The whole road of a game from a fresh start, as a player takes it, with the
// first visit of every screen: every interval between presented frames after
// the first, each one over 33 ms named by what the bench did just before.

// What the frames after a mark show for a while: `frames` frames, or with
// `ms` above 0 as long as that after its own first frame (an animation of a
// fixed time shows fewer frames on a busy machine).
struct Phase {
  int frames;
  std::string what;
  double ms = 0;
};

// What the bench did at `ms`, and what the frames after it show: the phases
// one after the other, then `after`.
struct Mark {
  double ms;
  std::string did;
  std::vector<Phase> phases;
  std::string after;
};

struct RoadRun {
  std::vector<double> presents;  // from the first frame on, or from the first mark
  std::vector<double> sleeps;    // when the game slept until input came
  std::vector<Mark> marks;
  bool from_start = false;  // presents[0] is the game's first frame
};

constexpr double kHitchMs = 33;
// Frames the road shows after the press of "create": the cut's progress
// frame for each of the 100 pieces and its last, then the fly-in's 1.5 s.
constexpr int kCutFrames = 101, kFlyInFrames = 90;
constexpr double kFlyInMs = 1500;

// The game's frames at `t0` or later, presented or left out as like the last
// presented one: a still stretch of the road is no hitch.
std::vector<double> PresentsSince(const std::string& log, double t0) {
  return bench::Presents(log, t0, 1e300, true);
}

// Until `n` frames have been presented since `t0`, or `limit` ms have passed.
bool WaitForPresents(const std::string& log, double t0, size_t n, double limit) {
  const double end = NowMs() + limit;
  while (NowMs() < end) {
    if (PresentsSince(log, t0).size() >= n) return true;
    Sleep(20);
  }
  return false;
}

// Records what the bench is about to do.
class Road {
 public:
  void Note(std::string did, std::vector<Phase> phases = {}, std::string after = "") {
    run.marks.push_back({NowMs(), std::move(did), std::move(phases), std::move(after)});
  }
  RoadRun run;
};

// The first game: from a start without settings, the intro ended by a key,
// the slider to 100, "create", the cut, the fly-in and the help that the
// first game starts, three pieces dragged, then the main menu again, its
// left motif bar magnified, the credits, the window-size menu and back.
bool DriveTheRoad(Session& s, Road& road, int knob) {
  const Game& g = s.G();
  const double t0 = road.run.marks.front().ms;
  // 1.5 s of the intro.
  if (!WaitForPresents(g.log, t0, 91, 60000)) {
    std::fprintf(stderr, "frame_rate: the road's intro presented too few frames\n");
    return false;
  }
  g.Move(kRestX, kRestY);
  g.Run({"type", "a"});
  road.Note("a key typed in the intro", {{3, "the main menu's first frames"}}, "the main menu");
  Sleep(1500);
  road.Note("the pointer on the slider's knob", {}, "the main menu");
  g.Move(knob, kSliderY);
  Sleep(300);
  road.Note("the slider dragged to 100", {}, "the main menu, the slider dragged");
  std::vector<std::pair<int, int>> to_end;
  for (int k = 1; k <= 60; ++k)
    to_end.emplace_back(knob + (kSliderRight - knob) * k / 60, kSliderY);
  g.Path(to_end, true);
  Sleep(500);
  road.Note("the pointer onto the command bar", {{20, "the command bar's first magnification"}},
            "the main menu");
  // Let the command bar's magnification settle before the click.
  g.Move(CommandX(kCreate), kCommandY);
  Sleep(300);
  g.Click(CommandX(kCreate), kCommandY);
  road.Note("\"create\" released",
            {{2, "the menu's last frame or the cut's first"},
             {kCutFrames - 2, "the cut's progress frames"},
             {2, "the fly-in's first frames"},
             {0, "the fly-in", kFlyInMs - 2 * 1000.0 / 60},
             {3, "the help's first frames over the board"}},
            "the help over the board");
  const double released = road.run.marks.back().ms;
  g.Move(kRestX, kRestY);
  if (!WaitForPresents(g.log, released, kCutFrames + kFlyInFrames + 30, 60000)) {
    std::fprintf(stderr, "frame_rate: the road's cut and fly-in presented too few frames\n");
    return false;
  }
  Sleep(1000);
  // After the fly-in every piece lies at the centre of a cell of a 10 x 10
  // grid over the window: three of them are dragged 200 pixels.
  const std::pair<int, int> cells[3] = {{2, 2}, {6, 7}, {7, 3}};
  for (int d = 0; d < 3; ++d) {
    const int x = static_cast<int>((cells[d].first + 0.5) * kWidth / 10);
    const int y = static_cast<int>((cells[d].second + 0.5) * kHeight / 10);
    g.Move(x, y);
    Sleep(300);
    road.Note("drag " + std::to_string(d + 1) + " of a piece", {}, "the help over the board");
    std::vector<std::pair<int, int>> way;
    for (int k = 1; k <= 50; ++k) way.emplace_back(x + 4 * k, y + 2 * k);
    g.Path(way, true);
    Sleep(500);
  }
  g.Move(kRestX, kRestY);
  Sleep(500);
  g.Run({"type", "a"});
  road.Note("a key typed on the board", {{3, "the main menu's first frames"}}, "the main menu");
  Sleep(1000);
  road.Note("the pointer along the left motif bar", {{20, "the motif bar's first magnification"}},
            "the main menu, the motif bar magnifying");
  g.Path(Shuttle({kLeftBarX, kLeftBarTop}, {kLeftBarX, kLeftBarBottom}, 100, 1500), false);
  g.Move(kRestX, kRestY);
  Sleep(500);
  // Let the command bar's magnification settle before the click.
  g.Move(CommandX(kCredits), kCommandY);
  Sleep(300);
  g.Click(CommandX(kCredits), kCommandY);
  road.Note("\"credits\" released", {{3, "the credits' first frames"}},
            "the credits over the menu");
  g.Move(kRestX, kRestY);
  Sleep(3000);
  // Let the command bar's magnification settle before the click.
  g.Move(CommandX(kWindowSize), kCommandY);
  Sleep(300);
  g.Click(CommandX(kWindowSize), kCommandY);
  road.Note("\"window size\" released", {{3, "the window-size menu's first frames"}},
            "the window-size menu");
  g.Move(kRestX, kRestY);
  Sleep(2500);
  g.Click(kCancelX, kCancelY);
  road.Note("the window-size menu's cancel released", {{3, "the main menu's first frames"}},
            "the main menu");
  Sleep(1500);
  road.run.presents = PresentsSince(g.log, 0);
  road.run.sleeps = bench::Sleeps(g.log, 0, 1e300);
  road.run.from_start = true;
  return s.StillRuns();
}

// The second game, on the nearly solved board: its last piece dragged home,
// and the congratulations to their end.
bool DriveTheCongratulations(Session& s, Road& road, const float goal[2]) {
  const Game& g = s.G();
  if (!ToTheLastPiece(g)) return false;
  Sleep(300);
  road.Note("the last piece lifted and dragged home", {}, "the last piece dragged");
  g.Run({"mousedown", "1"});
  Sleep(200);
  const std::vector<std::pair<int, int>> home_run = HomeRun(goal);
  g.Path(home_run, false);
  Sleep(300);
  g.Run({"mouseup", "1"});
  road.Note("the last piece released", {{3, "the congratulations' first frames"}},
            "the congratulations");
  Sleep(9500);
  road.run.presents = PresentsSince(g.log, road.run.marks.front().ms);
  road.run.sleeps = bench::Sleeps(g.log, road.run.marks.front().ms, 1e300);
  return s.StillRuns();
}

// One interval of the road and what its frame did.
struct Interval {
  double ms;
  std::string cause;
  std::string phase;
};

// Every interval after the first frame, each named by the last mark before
// its end and the phase that mark's frame count gives. The interval from the
// first frame to the second, start-up's loading before the intro, comes back
// in `loading`.
std::vector<Interval> Intervals(const RoadRun& r, std::optional<double>& loading) {
  std::vector<Interval> out;
  for (size_t k = 1; k < r.presents.size(); ++k) {
    const double end = r.presents[k], ms = end - r.presents[k - 1];
    if (r.from_start && k == 1) {
      loading = ms;
      continue;
    }
    if (bench::SleptBetween(r.sleeps, r.presents[k - 1], end)) continue;
    const Mark* m = nullptr;
    for (const Mark& mark : r.marks)
      if (mark.ms < end) m = &mark;
    if (!m) continue;
    int since = 0;
    size_t p = 0;
    int in_phase = 0;
    double phase_start = 0;
    for (double t : r.presents) {
      if (t <= m->ms || t > end) continue;
      ++since;
      // The phase this frame belongs to.
      for (; p < m->phases.size(); ++p, in_phase = 0) {
        const Phase& ph = m->phases[p];
        if (in_phase == 0) phase_start = t;
        if (ph.ms > 0 ? t - phase_start <= ph.ms : in_phase < ph.frames) break;
      }
      ++in_phase;
    }
    const std::string phase = p < m->phases.size() ? m->phases[p].what : m->after;
    const std::string named = r.from_start && m == &r.marks.front() ? "the intro" : phase;
    char text[200];
    std::snprintf(text, sizeof text, "%s: frame %d after %s, %.0f ms after it", named.c_str(),
                  since, m->did.c_str(), end - m->ms);
    out.push_back({ms, text, named});
  }
  return out;
}

// The longest interval among the first `frames` after the mark `did`.
double FirstFramesAfter(const RoadRun& r, const std::string& did, int frames) {
  for (const Mark& m : r.marks) {
    if (m.did != did) continue;
    double worst = 0;
    int seen = 0;
    for (size_t k = 1; k < r.presents.size() && seen < frames; ++k)
      if (r.presents[k] > m.ms) {
        worst = std::max(worst, r.presents[k] - r.presents[k - 1]);
        ++seen;
      }
    return worst;
  }
  return 0;
}

void ReportRoad(const std::vector<RoadRun>& runs) {
  std::vector<Interval> all;
  std::optional<double> loading;
  for (const RoadRun& r : runs) {
    const std::vector<Interval> some = Intervals(r, loading);
    all.insert(all.end(), some.begin(), some.end());
  }
  std::printf("\nthe road: a start without settings, the intro ended by a key, the slider to "
              "100, create, the cut, the fly-in, the help, three drags; the main menu again, a "
              "motif bar, the credits, the window-size menu; then a second game's "
              "congratulations\n");
  if (all.empty()) {
    std::printf("  no frames recorded\n");
    return;
  }
  std::vector<double> ms;
  for (const Interval& i : all) ms.push_back(i.ms);
  std::sort(ms.rbegin(), ms.rend());
  std::printf("  %zu intervals after the first frame, median %.2f ms; longest:", ms.size(),
              bench::Median(ms));
  for (size_t k = 0; k < std::min<size_t>(5, ms.size()); ++k) std::printf(" %.1f", ms[k]);
  std::printf(" ms\n");
  if (loading)
    std::printf("  start-up's loading, the first frame to the intro's: %.1f ms\n", *loading);
  if (!runs.empty())
    std::printf(
        "  the main menu's first frame: %.1f ms (the longest of the first 3 after the key)\n",
        FirstFramesAfter(runs.front(), "a key typed in the intro", 3));
  int over = 0;
  for (const Interval& i : all) over += i.ms > kHitchMs;
  // The first visit of each screen: the longest interval of its first frames.
  std::vector<std::pair<std::string, double>> first;
  for (const Interval& i : all) {
    if (i.phase.find("first frame") == std::string::npos) continue;
    auto it =
        std::find_if(first.begin(), first.end(), [&](const auto& f) { return f.first == i.phase; });
    if (it == first.end())
      first.emplace_back(i.phase, i.ms);
    else
      it->second = std::max(it->second, i.ms);
  }
  for (const auto& [phase, worst] : first)
    std::printf("  %s, the longest: %.1f ms\n", phase.c_str(), worst);
  std::printf("  over %.0f ms: %d\n", kHitchMs, over);
  for (const Interval& i : all)
    if (i.ms > kHitchMs) std::printf("  %8.1f ms  %s\n", i.ms, i.cause.c_str());
}

// Both games of the road; false when one went wrong.
bool MeasureTheRoad(Session& s, const Boards& b, std::vector<RoadRun>& runs) {
  Road first;
  first.Note("the start");
  if (!s.Start(b.fresh_home)) return false;
  const bool ok = DriveTheRoad(s, first, b.fresh_knob);
  runs.push_back(first.run);
  s.StopGame();
  if (!ok) return false;
  Road second;
  if (!s.Launch(b.solved_home)) return false;
  const bool done = DriveTheCongratulations(s, second, b.goal);
  runs.push_back(second.run);
  s.StopGame();
  return done;
}

// Every screen of both runs, then the road's two games (or only the part
// asked for); false when one went wrong.
bool MeasureAll(Session& s, const Boards& b, const Args& args, std::vector<RoadRun>& road) {
  if (!s.StartX()) return false;
  if (args.screens) {
    s.HoldLeftOut(true);
    if (!s.Launch(b.home) || !MeasureTheBoard(s) || !MeasureTheMenus(s, b.knob)) return false;
    s.StopGame();
    if (!s.Launch(b.four_home) || !MeasureTheLargeDrag(s)) return false;
    s.StopGame();
    if (!s.Launch(b.solved_home) || !MeasureTheCongratulations(s, b.goal)) return false;
    s.StopGame();
    s.HoldLeftOut(false);
  }
  return !args.road || MeasureTheRoad(s, b, road);
}

// The games' own logs, to see why a run went wrong.
void PrintGameLogs(const Boards& b) {
  for (const std::string& h : {b.home, b.solved_home, b.fresh_home, b.four_home}) {
    std::ifstream in(h + "/game.log");
    std::fprintf(stderr, "%s", std::string(std::istreambuf_iterator<char>(in), {}).c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Args> args = ParseArgs(argc, argv);
  if (!args) return 2;
  const std::string shim = VUD_PRESENT_LOG_LIB;
  if (plat::FileType(shim) != plat::FILE_REGULAR) {
    std::fprintf(stderr, "frame_rate: no present_log shim (%s)\n", shim.c_str());
    return 1;
  }
  const std::string root = bench::TempDir("vud-frame-rate-");
  if (root.empty()) return 1;
  Boards boards{root, root + "/board", root + "/solved", root + "/fresh", root + "/four"};
  for (const std::string& h :
       {boards.home, boards.solved_home, boards.fresh_home, boards.four_home})
    std::filesystem::create_directories(h);

  bool failed;
  std::vector<Row> rows;
  std::vector<ScreenCpu> still, moving;
  std::vector<RoadRun> road;
  {
    Session session(*args);
    failed = !WriteBoards(boards) || !MeasureAll(session, boards, *args, road);
    rows = session.Rows();
    still = session.Still();
    moving = session.Moving();
  }  // the game and the X server end here
  std::printf("frame_rate: 100 pieces, %d x %d, cores %s, %.1f s a screen\n", kWidth, kHeight,
              args->cores ? "pinned" : "any", args->seconds);
  if (args->screens) {
    Report(rows);
    ReportCpu(still, "still screen, CPU of one core");
    ReportCpu(moving, "moving screen, CPU of one core");
  }
  if (args->road) ReportRoad(road);
  bool short_row = false;
  for (const Row& r : rows) short_row = short_row || (!r.still && r.presents.size() < 3);
  const int rc = failed || short_row ? 1 : 0;
  if (rc != 0) PrintGameLogs(boards);
  std::error_code ec;
  std::filesystem::remove_all(boards.root, ec);
  return rc;
}
