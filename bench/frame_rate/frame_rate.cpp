// The interval between presented frames of the real game on each of its
// screens, in a 1500 x 1125 window: resumed from a stored 100-piece puzzle,
// the fly-in, the board idle and while a piece is dragged in circles, the
// help and the credits over the board and over the main menu, the main menu
// idle, while its motif bars magnify under the mouse and while its slider is
// dragged, the window-size menu, and (in a second run, from a board one piece
// short of solved) the congratulations. Prints the median, the 90th
// percentile and the longest interval of each. On the still screens (the
// board idle, the main menu idle, the window-size menu and the finished
// puzzle, once its congratulations are over) it also takes the CPU time that the game and its
// X server used, from their own accounting.
//
//   frame_rate [--cores LIST] [--seconds S] [--display N] [--game PATH]
//              [--only NAME,...] [--shots DIR]
//
// --cores pins the X server and the game (taskset's list syntax, e.g. 6,7);
// --seconds is the time measured on each screen (default 5; the fly-in lasts
// 1.5 s whatever it says);
// --display picks the Xvfb display number (default: the first free one);
// --game runs another build of the game (default: this build's);
// --only measures the screens named (the others are still passed through);
// --shots saves a screenshot of each screen at the end of its measure into
// DIR, to see that the player's moves reached it.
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
#include <optional>
#include <string>
#include <vector>

#include "../support/bench_util.h"
#include "../support/process_cpu.h"
#include "../support/resumed_board.h"
#include "child_process.h"
#include "menus/menu.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "puzzle/puzzle.h"
#include "storage/settings.h"
#include "widgets/horizontal_bar.h"

// The settings are written without any menu.
int Menu() { return 0; }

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

// Window pixels of what the player points at, at the window's scale 1.
constexpr int kRestX = 1300, kRestY = 200;  // on the menu table, away from every widget
constexpr int kLeftBarX = 40, kLeftBarTop = 130, kLeftBarBottom = 1000;
constexpr int kCommandY = 860;  // the command bar's icons, 105 pixels apart
int CommandX(int icon) { return 330 + 105 * icon; }
constexpr int kWindowSize = 5, kHelp = 6, kCredits = 7;
constexpr int kCancelX = 790, kCancelY = 750;  // the window-size menu's cancel button
constexpr int kSliderY = 650;
constexpr int kPreviewX = 750, kPreviewY = 410;

struct Row {
  std::string screen;
  std::vector<double> presents;
  bool still = false;  // nothing moves: it may present no frame at all
};

// The CPU time used on a still screen, in percent of one core.
struct StillCpu {
  std::string screen;
  double seconds = 0;
  double game = -1, x = -1;  // -1: not read
  size_t presents = 0;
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
    if (r.presents.size() < 3) {
      if (r.still)
        std::printf("%-30s %zu frames presented: a still picture, no interval to time\n",
                    r.screen.c_str(), r.presents.size());
      else
        std::printf("%-30s too few frames presented (%zu)\n", r.screen.c_str(), r.presents.size());
      continue;
    }
    std::vector<double> d;
    for (size_t k = 1; k < r.presents.size(); ++k) d.push_back(r.presents[k] - r.presents[k - 1]);
    std::printf("%-30s %9zu %6.2f ms %6.2f ms %6.2f ms\n", r.screen.c_str(), d.size(),
                bench::Quantile(d, 0.5), bench::Quantile(d, 0.9), bench::Quantile(d, 1.0));
  }
}

void ReportStill(const std::vector<StillCpu>& rows) {
  if (rows.empty()) return;
  std::printf("\n%-30s %9s %9s %9s %9s %9s\n", "still screen, CPU of one core", "seconds", "game",
              "X server", "both", "presented");
  for (const StillCpu& r : rows) {
    if (r.game < 0 || r.x < 0) {
      std::printf("%-30s not read\n", r.screen.c_str());
      continue;
    }
    std::printf("%-30s %9.1f %7.2f %% %7.2f %% %7.2f %% %9zu\n", r.screen.c_str(), r.seconds,
                r.game, r.x, r.game + r.x, r.presents);
  }
  std::printf("(utime + stime of /proc/PID/stat, in clock ticks of %.0f ms)\n",
              1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK)));
}

struct Args {
  std::optional<cpu_set_t> cores;
  std::optional<int> display_number;
  double seconds = 5;
  std::string game_path = VUD_GAME;
  std::string only, shots;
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
    } else if (a == "--game" && v) {
      args.game_path = v;
    } else if (a == "--display" && v) {
      args.display_number = std::atoi(v);
    } else if (a == "--shots" && v) {
      args.shots = v;
    } else if (a == "--only" && v) {
      args.only = std::string(",") + v + ",";
    } else {
      std::fprintf(stderr,
                   "usage: frame_rate [--cores LIST] [--seconds S] [--display N] [--game PATH] "
                   "[--only NAME,...] [--shots DIR]\n");
      return std::nullopt;
    }
    ++k;
  }
  return args;
}

// The two stored boards in folders of a temporary root, and what the player
// needs to know of them.
struct Boards {
  std::string root, home, solved_home;
  int knob = 0;            // the slider's knob
  float goal[2] = {0, 0};  // the solved centre of the last piece
};

// False with a message when they were not written.
bool WriteBoards(Boards& b) {
  if (!bench::WriteStoredBoard(b.home)) {
    std::fprintf(stderr, "frame_rate: the settings were not written\n");
    return false;
  }
  b.knob = static_cast<int>(HorizontalBar[0]->ButtonCentralX);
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
  explicit Session(const Args& args) : args_(args), ms_(args.seconds * 1000) {}
  ~Session() {
    StopGame();
    child::Stop(xvfb_);
  }
  double Ms() const { return ms_; }
  const std::vector<Row>& Rows() const { return rows_; }
  const std::vector<StillCpu>& Still() const { return still_; }

  bool StartX() {
    display_ = bench::StartX(args_.display_number, Pin(), xvfb_);
    if (display_.empty()) std::fprintf(stderr, "frame_rate: Xvfb did not start\n");
    return !display_.empty();
  }
  // The game started on the settings in `home`, its window found and
  // focused, the intro ended by a typed character (which starts the
  // fly-in); false with a message when it failed.
  bool Launch(const std::string& home) {
    g_ = {display_, "", home + "/present.log"};
    std::vector<std::string> env = child::GameEnv(display_, home);
    env.insert(env.end(),
               {"LD_PRELOAD=" + std::string(VUD_PRESENT_LOG_LIB), "VUD_PRESENT_LOG=" + g_.log});
    child::Options how;
    how.errPath = how.outPath = home + "/game.log";
    how.cores = Pin();
    game_ = child::Spawn({args_.game_path}, env, how);
    g_.wid = child::Output({"xdotool", "search", "--sync", "--name", "^VudivUdover$"},
                           {"DISPLAY=" + display_}, 20);
    g_.wid = g_.wid.substr(0, g_.wid.find('\n'));
    if (g_.wid.empty() || !g_.Run({"windowfocus", "--sync", g_.wid}) || !g_.WaitForIntro()) {
      std::fprintf(stderr, "frame_rate: no game window or no intro\n");
      return false;
    }
    return g_.Run({"mousemove", "--window", g_.wid, "10", "10", "type", "a"});
  }
  const Game& G() const { return g_; }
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
      rows_.push_back({screen, bench::Presents(g_.log, t0, t1)});
  }

  // A screen on which nothing moves, measured as Measure does for at least
  // 10 s (the CPU time comes in clock ticks), and the CPU time the game and
  // the X server took meanwhile.
  void MeasureStill(const std::string& screen) {
    StillCpu cpu{screen};
    const std::optional<double> game0 = bench::CpuSeconds(game_.pid),
                                x0 = bench::CpuSeconds(xvfb_.pid);
    const double t0 = NowMs();
    Measure(screen, [this] { Sleep(std::max(ms_, 10000.0)); });
    const std::optional<double> game1 = bench::CpuSeconds(game_.pid),
                                x1 = bench::CpuSeconds(xvfb_.pid);
    cpu.seconds = (NowMs() - t0) / 1000;
    if (game0 && game1) cpu.game = 100 * (*game1 - *game0) / cpu.seconds;
    if (x0 && x1) cpu.x = 100 * (*x1 - *x0) / cpu.seconds;
    if (!rows_.empty() && rows_.back().screen == screen) {
      rows_.back().still = true;
      cpu.presents = rows_.back().presents.size();
      still_.push_back(cpu);
    }
  }

 private:
  const cpu_set_t* Pin() const { return args_.cores ? &*args_.cores : nullptr; }

  const Args& args_;
  const double ms_;
  child::Child xvfb_, game_;
  std::string display_;
  Game g_;
  std::vector<Row> rows_;
  std::vector<StillCpu> still_;
};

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
  g.Move(kHeldX, kHeldY);
  Sleep(200);
  g.Run({"mousedown", "1"});
  Sleep(200);
  // A circle of radius 150 every 2 s.
  std::vector<std::pair<int, int>> circle;
  for (int k = 1; k <= static_cast<int>(s.Ms() / 10); ++k) {
    const double a = k * 0.0314159;
    circle.emplace_back(static_cast<int>(kHeldX - 150 + 150 * std::cos(a)),
                        static_cast<int>(kHeldY + 150 * std::sin(a)));
  }
  s.Measure("board drag", [&] { g.Path(circle, false); });
  g.Run({"mouseup", "1"});
  g.Move(kRestX, kRestY);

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

// The nearly solved board: its last piece dragged home, then the
// congratulations; false with a message when it went wrong.
bool MeasureTheCongratulations(Session& s, const float goal[2]) {
  const Game& g = s.G();
  if (!g.Settle()) {
    std::fprintf(stderr, "frame_rate: the solved board never came to rest\n");
    return false;
  }
  g.Move(kCornerX, kCornerY);
  Sleep(200);
  std::vector<std::pair<int, int>> home_run;
  for (int k = 1; k <= 50; ++k)
    home_run.emplace_back(static_cast<int>(kCornerX + (goal[0] - kCornerX) * k / 50),
                          static_cast<int>(kCornerY + (goal[1] - kCornerY) * k / 50));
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

// Every screen of both runs; false when one went wrong.
bool MeasureAll(Session& s, const Boards& b) {
  if (!s.StartX() || !s.Launch(b.home) || !MeasureTheBoard(s) || !MeasureTheMenus(s, b.knob))
    return false;
  s.StopGame();
  return s.Launch(b.solved_home) && MeasureTheCongratulations(s, b.goal);
}

// The games' own logs, to see why a run went wrong.
void PrintGameLogs(const Boards& b) {
  for (const std::string& h : {b.home, b.solved_home}) {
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
  Boards boards{root, root + "/board", root + "/solved"};
  std::filesystem::create_directories(boards.home);
  std::filesystem::create_directories(boards.solved_home);

  bool failed;
  std::vector<Row> rows;
  std::vector<StillCpu> still;
  {
    Session session(*args);
    failed = !WriteBoards(boards) || !MeasureAll(session, boards);
    rows = session.Rows();
    still = session.Still();
  }  // the game and the X server end here
  std::printf("frame_rate: 100 pieces, %d x %d, cores %s, %.1f s a screen\n", kWidth, kHeight,
              args->cores ? "pinned" : "any", args->seconds);
  Report(rows);
  ReportStill(still);
  bool short_row = false;
  for (const Row& r : rows) short_row = short_row || (!r.still && r.presents.size() < 3);
  const int rc = failed || short_row ? 1 : 0;
  if (rc != 0) PrintGameLogs(boards);
  std::error_code ec;
  std::filesystem::remove_all(boards.root, ec);
  return rc;
}
