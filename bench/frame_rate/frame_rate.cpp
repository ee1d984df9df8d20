// The interval between presented frames of the real game in play: resumed
// from a stored 100-piece puzzle in a 1500 x 1125 window, first idle, then
// while a piece is dragged in circles. Prints the median and the 90th
// percentile of each.
//
//   frame_rate [--cores LIST] [--seconds S] [--display N] [--game PATH]
//
// --cores pins the X server and the game (taskset's list syntax, e.g. 6,7);
// --display picks the Xvfb display number (default: the first free one);
// --game runs another build of the game (default: this build's).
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
#include <optional>
#include <string>
#include <vector>

#include "../support/bench_util.h"
#include "../support/game_process.h"
#include "../support/resumed_board.h"
#include "menus/menu.h"
#include "platform/platform.h"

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
    char buf[256];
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

bool Report(const char* what, const std::vector<double>& t) {
  if (t.size() < 3) {
    std::printf("%-5s too few frames presented (%zu)\n", what, t.size());
    return false;
  }
  std::vector<double> d;
  for (size_t k = 1; k < t.size(); ++k) d.push_back(t[k] - t[k - 1]);
  std::printf("%-5s %4zu intervals: median %.2f ms, p90 %.2f ms, max %.2f ms\n", what, d.size(),
              bench::Quantile(d, 0.5), bench::Quantile(d, 0.9), bench::Quantile(d, 1.0));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<cpu_set_t> cores;
  std::optional<int> display_number;
  double seconds = 5;
  std::string game_path = VUD_GAME;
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
    } else {
      std::fprintf(stderr,
                   "usage: frame_rate [--cores LIST] [--seconds S] [--display N] [--game PATH]\n");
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
  const std::string home = made;
  const std::string log = home + "/present.log", game_out = home + "/game.log";
  const cpu_set_t* pin = cores ? &*cores : nullptr;
  int rc = 1;
  pid_t xvfb = -1, game = -1;
  do {
    if (!bench::WriteStoredBoard(home)) {
      std::fprintf(stderr, "frame_rate: the settings were not written\n");
      break;
    }
    const std::string display = bench::StartX(display_number, pin, xvfb);
    if (display.empty()) {
      std::fprintf(stderr, "frame_rate: Xvfb did not start\n");
      break;
    }
    Child g;
    g.argv = {game_path};
    g.env = {"HOME=" + home, "DISPLAY=" + display, "SDL_AUDIODRIVER=dummy",
             "LD_PRELOAD=" + shim, "VUD_PRESENT_LOG=" + log};
    g.cores = pin;
    g.output = game_out;
    game = Spawn(g);
    const double started = NowMs();
    std::string wid = Output({"xdotool", "search", "--sync", "--name", "^VudivUdover$"}, display,
                             20000);
    wid = wid.substr(0, wid.find('\n'));
    if (wid.empty() || !Xdotool({"windowfocus", "--sync", wid}, display)) {
      std::fprintf(stderr, "frame_rate: no game window\n");
      break;
    }
    // A typed character ends the intro as soon as it starts; the fly-in
    // that follows takes 1.5 s.
    Xdotool({"mousemove", "--window", wid, "10", "10", "type", "a"}, display);
    Sleep(std::max(0.0, started + 6000 - NowMs()));

    const double i0 = NowMs();
    Sleep(seconds * 1000);
    const double i1 = NowMs();

    Xdotool({"mousemove", "--window", wid, std::to_string(kHeldX), std::to_string(kHeldY)},
            display);
    Sleep(200);
    Xdotool({"mousedown", "1"}, display);
    Sleep(200);
    // One xdotool for the whole drag: a circle of radius 150 every 2 s.
    std::vector<std::string> moves;
    const int steps = static_cast<int>(seconds * 100);
    for (int s = 1; s <= steps; ++s) {
      const double a = s * 0.0314159;
      moves.insert(moves.end(),
                   {"mousemove", "--window", wid,
                    std::to_string(static_cast<int>(kHeldX - 150 + 150 * std::cos(a))),
                    std::to_string(static_cast<int>(kHeldY + 150 * std::sin(a))), "sleep",
                    "0.01"});
    }
    const double d0 = NowMs();
    Xdotool(moves, display, seconds * 1000 + 30000);
    const double d1 = NowMs();
    Xdotool({"mouseup", "1"}, display);

    if (waitpid(game, nullptr, WNOHANG) != 0) {
      game = -1;
      std::fprintf(stderr, "frame_rate: the game ended early\n");
      break;
    }
    std::printf("frame_rate: 100 pieces, %d x %d, %s, cores %s\n", kWidth, kHeight,
                display.c_str(), pin ? "pinned" : "any");
    const bool idle = Report("idle", bench::Presents(log, i0, i1));
    const bool drag = Report("drag", bench::Presents(log, d0, d1));
    rc = idle && drag ? 0 : 1;
  } while (false);

  if (game > 0) {
    kill(game, SIGKILL);
    waitpid(game, nullptr, 0);
  }
  if (xvfb > 0) {
    kill(xvfb, SIGTERM);
    if (WaitFor(xvfb, 5000) < 0) waitpid(xvfb, nullptr, WNOHANG);
  }
  if (rc != 0) {
    std::ifstream in(game_out);
    std::fprintf(stderr, "%s", std::string(std::istreambuf_iterator<char>(in), {}).c_str());
  }
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
  return rc;
}
