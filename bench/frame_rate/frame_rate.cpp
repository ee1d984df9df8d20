// The interval between presented frames of the real game on each of its
// screens, in a 1500 x 1125 window: resumed from a stored 100-piece puzzle,
// the fly-in, the board idle and while a piece is dragged in circles, the
// help and the credits over the board and over the main menu, the main menu
// idle, while its motif bars magnify under the mouse and while its slider is
// dragged, the window-size menu, and (in a second run, from a board one piece
// short of solved) the congratulations. Prints the median, the 90th
// percentile and the longest interval of each.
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
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../support/bench_util.h"
#include "../support/game_process.h"
#include "../support/resumed_board.h"
#include "menus/menu.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "puzzle/puzzle.h"
#include "storage/settings.h"
#include "widgets/horizontal_bar.h"

// The settings are written without any menu.
int Menu() { return 0; }

namespace {

using bench::Child;
using bench::NowMs;
using bench::Sleep;
using bench::Spawn;
using bench::WaitFor;

constexpr int kWidth = bench::kStoredWidth, kHeight = bench::kStoredHeight;
using bench::kHeldX;
using bench::kHeldY;
using bench::kHeldI;
using bench::kHeldJ;
// Where the congratulations' last piece waits, below the picture's left end.
constexpr int kCornerX = 75, kCornerY = 1065;

// stdout of a command, "" when it failed or hung.
std::string Output(std::vector<std::string> argv, const std::string& display, double ms) {
  int fds[2];
  if (pipe(fds) != 0) return "";
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    setenv("DISPLAY", display.c_str(), 1);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(fds[1]);
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  std::string out;
  const double end = NowMs() + ms;
  int status = -1;
  for (;;) {
    char buf[65536];
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n > 0) out.append(buf, static_cast<size_t>(n));
    if (n == 0) break;
    if (n < 0 && errno != EAGAIN) break;
    if (NowMs() > end) break;
    if (n < 0) Sleep(5);
  }
  close(fds[0]);
  status = WaitFor(pid, std::max(0.0, end - NowMs()));
  return status == 0 ? out : "";
}

bool Xdotool(std::vector<std::string> args, const std::string& display, double ms = 10000) {
  args.insert(args.begin(), "xdotool");
  Child c;
  c.argv = std::move(args);
  c.env = {"DISPLAY=" + display};
  return WaitFor(Spawn(c), ms) == 0;
}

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
};

// One game under its own Xvfb, driven with xdotool.
struct Game {
  std::string display, wid, log;

  bool Run(std::vector<std::string> args, double ms = 10000) const {
    return Xdotool(std::move(args), display, ms);
  }
  std::vector<std::string> MoveArgs(int x, int y) const {
    return {"mousemove", "--window", wid, std::to_string(x), std::to_string(y)};
  }
  bool Move(int x, int y) const { return Run(MoveArgs(x, y)); }
  // The window's pixels, RGB; "" when the shot failed.
  std::string Shot() const {
    return Output({"import", "-window", wid, "-depth", "8", "rgb:-"}, display, 20000);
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

// Started, its window found and focused, the intro ended by a typed character
// (which starts the fly-in); false with a message when it failed.
bool Launch(Game& g, const std::string& game_path, const std::string& home,
            const cpu_set_t* pin, pid_t& pid) {
  Child c;
  c.argv = {game_path};
  c.env = {"HOME=" + home, "DISPLAY=" + g.display, "SDL_AUDIODRIVER=dummy",
           "LD_PRELOAD=" + std::string(VUD_PRESENT_LOG_LIB), "VUD_PRESENT_LOG=" + g.log};
  c.cores = pin;
  c.output = home + "/game.log";
  pid = Spawn(c);
  g.wid = Output({"xdotool", "search", "--sync", "--name", "^VudivUdover$"}, g.display, 20000);
  g.wid = g.wid.substr(0, g.wid.find('\n'));
  if (g.wid.empty() || !g.Run({"windowfocus", "--sync", g.wid}) || !g.WaitForIntro()) {
    std::fprintf(stderr, "frame_rate: no game window or no intro\n");
    return false;
  }
  return g.Run({"mousemove", "--window", g.wid, "10", "10", "type", "a"});
}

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
      std::printf("%-30s too few frames presented (%zu)\n", r.screen.c_str(), r.presents.size());
      continue;
    }
    std::vector<double> d;
    for (size_t k = 1; k < r.presents.size(); ++k) d.push_back(r.presents[k] - r.presents[k - 1]);
    std::printf("%-30s %9zu %6.2f ms %6.2f ms %6.2f ms\n", r.screen.c_str(), d.size(),
                bench::Quantile(d, 0.5), bench::Quantile(d, 0.9), bench::Quantile(d, 1.0));
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<cpu_set_t> cores;
  std::optional<int> display_number;
  double seconds = 5;
  std::string game_path = VUD_GAME;
  std::string only, shots;
  for (int k = 1; k < argc; ++k) {
    const std::string a = argv[k];
    const char* v = k + 1 < argc ? argv[k + 1] : nullptr;
    if (a == "--cores" && v) {
      cores = bench::ParseCores(v);
      if (!cores) {
        std::fprintf(stderr, "frame_rate: bad core list %s\n", v);
        return 2;
      }
    } else if (a == "--seconds" && v) {
      seconds = std::max(1.0, std::atof(v));
    } else if (a == "--game" && v) {
      game_path = v;
    } else if (a == "--display" && v) {
      display_number = std::atoi(v);
    } else if (a == "--shots" && v) {
      shots = v;
    } else if (a == "--only" && v) {
      only = std::string(",") + v + ",";
    } else {
      std::fprintf(stderr,
                   "usage: frame_rate [--cores LIST] [--seconds S] [--display N] [--game PATH] "
                   "[--only NAME,...] [--shots DIR]\n");
      return 2;
    }
    ++k;
  }
  const std::string shim = VUD_PRESENT_LOG_LIB;
  if (plat::FileType(shim) != plat::FILE_REGULAR) {
    std::fprintf(stderr, "frame_rate: no present_log shim (%s)\n", shim.c_str());
    return 1;
  }

  char tmpl[] = "/tmp/vud-frame-rate-XXXXXX";
  const char* made = mkdtemp(tmpl);
  if (!made) return 1;
  const std::string root = made;
  const std::string home = root + "/board", solved_home = root + "/solved";
  std::filesystem::create_directories(home);
  std::filesystem::create_directories(solved_home);
  const cpu_set_t* pin = cores ? &*cores : nullptr;
  const double ms = seconds * 1000;
  std::vector<Row> rows;
  bool failed = false;
  // Measures the screen while `during` runs (or for `ms` when it is empty).
  Game* current = nullptr;
  auto measure = [&](const std::string& screen, const std::function<void()>& during) {
    const double t0 = NowMs();
    if (during) {
      during();
    } else {
      Sleep(ms);
    }
    const double t1 = NowMs();
    if (!shots.empty()) {
      Child c;
      c.argv = {"import", "-display", current->display, "-window", current->wid,
                shots + "/" + screen + ".png"};
      WaitFor(Spawn(c), 20000);
    }
    if (only.empty() || only.find("," + screen + ",") != std::string::npos)
      rows.push_back({screen, bench::Presents(current->log, t0, t1)});
  };
  pid_t xvfb = -1, game = -1;
  auto stop_game = [&] {
    if (game > 0) {
      kill(game, SIGKILL);
      waitpid(game, nullptr, 0);
    }
    game = -1;
  };
  auto ended_early = [&](const Game& g) {
    if (waitpid(game, nullptr, WNOHANG) == 0) return false;
    game = -1;
    std::fprintf(stderr, "frame_rate: the game ended early\n");
    (void)g;
    return true;
  };
  float goal[2] = {0, 0};
  do {
    if (!bench::WriteStoredBoard(home)) {
      std::fprintf(stderr, "frame_rate: the settings were not written\n");
      failed = true;
      break;
    }
    const int knob = static_cast<int>(HorizontalBar[0]->ButtonCentralX);
    if (!WriteNearlySolved(solved_home, goal)) {
      std::fprintf(stderr, "frame_rate: the nearly solved settings were not written\n");
      failed = true;
      break;
    }
    const std::string display = bench::StartX(display_number, pin, xvfb);
    if (display.empty()) {
      std::fprintf(stderr, "frame_rate: Xvfb did not start\n");
      failed = true;
      break;
    }

    Game g{display, "", home + "/present.log"};
    current = &g;
    if (!Launch(g, game_path, home, pin, game)) {
      failed = true;
      break;
    }
    // The fly-in takes 1.5 s from the typed character.
    measure("fly-in", [] { Sleep(1450); });
    if (!g.Settle()) {
      std::fprintf(stderr, "frame_rate: the board never came to rest\n");
      failed = true;
      break;
    }
    measure("board idle", {});
    g.Move(kHeldX, kHeldY);
    Sleep(200);
    g.Run({"mousedown", "1"});
    Sleep(200);
    // A circle of radius 150 every 2 s.
    std::vector<std::pair<int, int>> circle;
    for (int s = 1; s <= static_cast<int>(ms / 10); ++s) {
      const double a = s * 0.0314159;
      circle.emplace_back(static_cast<int>(kHeldX - 150 + 150 * std::cos(a)),
                          static_cast<int>(kHeldY + 150 * std::sin(a)));
    }
    measure("board drag", [&] { g.Path(circle, false); });
    g.Run({"mouseup", "1"});
    g.Move(kRestX, kRestY);

    g.Run({"key", "F1"});
    measure("help over the board", {});
    g.Run({"key", "F1"});
    g.Run({"type", "a"});
    Sleep(300);
    measure("main menu", {});
    measure("menu, motif bars magnifying", [&] {
      g.Path(Shuttle({kLeftBarX, kLeftBarTop}, {kLeftBarX, kLeftBarBottom}, 150, ms), false);
    });
    g.Move(knob, kSliderY);
    Sleep(200);
    measure("menu, slider dragged", [&] {
      g.Path(Shuttle({knob, kSliderY}, {knob - 350, kSliderY}, 100, ms), true);
    });
    g.Click(CommandX(kHelp), kCommandY);
    g.Move(kRestX, kRestY);
    Sleep(300);
    measure("help over the menu", {});
    g.Click(CommandX(kCredits), kCommandY);
    g.Move(kRestX, kRestY);
    Sleep(300);
    measure("credits over the menu", {});
    // Back to the board would end the credits: a new puzzle from the preview
    // lets them run on into the game, after its cut and fly-in.
    g.Click(kPreviewX, kPreviewY);
    g.Move(kRestX, kRestY);
    Sleep(5000);
    measure("credits over the board", {});
    g.Run({"type", "a"});
    Sleep(300);
    g.Click(CommandX(kWindowSize), kCommandY);
    g.Move(kRestX, kRestY);
    Sleep(300);
    measure("window-size menu", {});
    g.Click(kCancelX, kCancelY);
    if (ended_early(g)) {
      failed = true;
      break;
    }
    stop_game();

    Game s{display, "", solved_home + "/present.log"};
    current = &s;
    if (!Launch(s, game_path, solved_home, pin, game)) {
      failed = true;
      break;
    }
    if (!s.Settle()) {
      std::fprintf(stderr, "frame_rate: the solved board never came to rest\n");
      failed = true;
      break;
    }
    s.Move(kCornerX, kCornerY);
    Sleep(200);
    std::vector<std::pair<int, int>> home_run;
    for (int k = 1; k <= 50; ++k)
      home_run.emplace_back(static_cast<int>(kCornerX + (goal[0] - kCornerX) * k / 50),
                            static_cast<int>(kCornerY + (goal[1] - kCornerY) * k / 50));
    s.Path(home_run, true);
    Sleep(100);
    measure("congratulations", {});
    if (ended_early(s)) {
      failed = true;
      break;
    }
  } while (false);

  stop_game();
  if (xvfb > 0) {
    kill(xvfb, SIGTERM);
    if (WaitFor(xvfb, 5000) < 0) waitpid(xvfb, nullptr, WNOHANG);
  }
  std::printf("frame_rate: 100 pieces, %d x %d, cores %s, %.1f s a screen\n", kWidth, kHeight,
              pin ? "pinned" : "any", seconds);
  Report(rows);
  bool short_row = false;
  for (const Row& r : rows) short_row = short_row || r.presents.size() < 3;
  const int rc = failed || short_row ? 1 : 0;
  if (rc != 0) {
    for (const std::string& h : {home, solved_home}) {
      std::ifstream in(h + "/game.log");
      std::fprintf(stderr, "%s", std::string(std::istreambuf_iterator<char>(in), {}).c_str());
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  return rc;
}
