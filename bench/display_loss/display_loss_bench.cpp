// The display lost under the real game while it resumes a stored 100-piece
// puzzle: for each moment, the X server is ended that long after the game
// was started, and the bench reports how many of the 100 stored poses the
// settings file keeps once the game has ended, and how the game ended.
//
//   display_loss_bench [--at S,S,...] [--runs N] [--cores LIST] [--game PATH]...
//
// --at lists the moments in seconds (default 0.3,0.8,1.5); --runs repeats
// each (default 3); --cores pins the X server and the game; --game may be
// given more than once (default: this build's game), e.g. an older build
// beside this one. The settings are written by the game's own storage code
// on the test backend, in a temporary folder that is removed at the end.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../support/bench_util.h"
#include "../support/resumed_board.h"

namespace {

struct Run {
  int status = -1;  // the game's exit status, -1 when it had to be killed
  int kept = 0;
};

Run LoseTheDisplay(const std::string& game, const std::string& stored, const std::string& dir,
                   double seconds, const cpu_set_t* cores) {
  Run r;
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  std::filesystem::create_directories(dir);
  const std::string settings = dir + "/.VudivUdover.ini";
  std::filesystem::copy_file(stored, settings);
  child::Child xvfb;
  const std::string display = bench::StartX(std::nullopt, cores, xvfb);
  if (display.empty()) return r;
  child::Options how;
  how.errPath = how.outPath = dir + "/game.log";
  how.cores = cores;
  const double started = bench::NowMs();
  const pid_t pid = child::Spawn({game}, child::GameEnv(display, dir), how).pid;
  bench::Sleep(std::max(0.0, started + seconds * 1000 - bench::NowMs()));
  kill(xvfb.pid, SIGTERM);
  r.status = child::WaitFor(pid, 20);
  child::WaitFor(xvfb.pid, 5);
  r.kept = bench::PosesKept(stored, settings);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<double> moments = {0.3, 0.8, 1.5};
  int runs = 3;
  std::optional<cpu_set_t> cores;
  std::vector<std::string> games;
  for (int k = 1; k < argc; ++k) {
    const std::string a = argv[k];
    const char* v = k + 1 < argc ? argv[k + 1] : nullptr;
    if (a == "--at" && v) {
      moments.clear();
      std::stringstream in(v);
      for (std::string part; std::getline(in, part, ',');)
        moments.push_back(std::atof(part.c_str()));
    } else if (a == "--runs" && v) {
      runs = std::max(1, std::atoi(v));
    } else if (a == "--cores" && v) {
      cores = child::ParseCores(v);
      if (!cores) {
        std::fprintf(stderr, "display_loss_bench: bad core list %s\n", v);
        return 2;
      }
    } else if (a == "--game" && v) {
      games.push_back(v);
    } else {
      std::fprintf(stderr, "usage: display_loss_bench [--at S,S,...] [--runs N] [--cores LIST] "
                           "[--game PATH]...\n");
      return 2;
    }
    ++k;
  }
  if (games.empty()) games.push_back(VUD_GAME);

  char tmpl[] = "/tmp/vud-display-loss-XXXXXX";
  const char* made = mkdtemp(tmpl);
  if (!made) return 1;
  const std::string root = made;
  int rc = 0;
  if (!bench::WriteStoredBoard(root)) {
    std::fprintf(stderr, "display_loss_bench: the settings were not written\n");
    rc = 1;
  }
  const std::string stored = root + "/stored.ini";
  if (rc == 0) std::filesystem::rename(root + "/.VudivUdover.ini", stored);
  const cpu_set_t* pin = cores ? &*cores : nullptr;
  for (size_t g = 0; rc == 0 && g < games.size(); ++g) {
    std::printf("%s\n", games[g].c_str());
    for (double t : moments) {
      std::printf("  display lost at %.1f s:", t);
      for (int k = 0; k < runs; ++k) {
        const Run r = LoseTheDisplay(games[g], stored, root + "/run", t, pin);
        std::printf("  %d/100 kept (exit %d)", r.kept, r.status);
        std::fflush(stdout);
      }
      std::printf("\n");
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  return rc;
}
