// Start to first presented frame of the real game.
//
// Starts the build's app/vudivudover N times under one Xvfb server, each time
// with a fresh temporary HOME (no settings file: the first run; with --stored
// the settings of a cut 100-piece puzzle, written by make_settings), and reads
// the frame times the present_log shim writes. The start is this bench's
// CLOCK_MONOTONIC time just before it spawns the game, so exec, loading the
// libraries and static construction count. The game is ended with SIGTERM
// after its first frame.
//
//   startup_bench [--build DIR] [--runs N] [--cores LIST] [--display NUM]
//                 [--screen WxHxD] [--frames K] [--timeout S] [--stored]
//                 [--warm-cache] [--floor]
//
// --build names the build folder (default: this one); --cores pins Xvfb and
// the game (taskset's list syntax, e.g. 4,5 or 0-7).
// --frames K also prints the time to the K-th frame (the intro's first ones).
// --warm-cache keeps Mesa's shader cache across the runs, as on a later start.
// --floor alternates each start of the game with one of startup/window_floor,
// which only opens the same window and shows the background once: the
// difference is what the game's own start-up costs.
#include <sched.h>
#include <signal.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "../support/bench_util.h"

namespace {

namespace fs = std::filesystem;

// The times (ms) from the start to each of the first `wanted` frames;
// nothing when fewer came within `timeout` seconds.
std::optional<std::vector<double>> OneRun(const std::string& program, const std::string& shim,
                                          const std::string& display, size_t wanted, double timeout,
                                          const std::string& settings,
                                          const std::string& shader_cache) {
  const std::string home = bench::TempDir("vud-startup-");
  if (home.empty()) return std::nullopt;
  std::error_code ec;
  if (!settings.empty()) fs::copy_file(settings, home + "/.VudivUdover.ini", ec);
  const std::string log = home + "/present.log";
  const long long t0 = static_cast<long long>(bench::NowMs() * 1e6);
  const std::string cache = shader_cache.empty() ? home + "/.cache" : shader_cache;
  const std::vector<std::string> env = {"HOME=" + home,
                                        "XDG_CONFIG_HOME=" + home + "/.config",
                                        "XDG_CACHE_HOME=" + home + "/.cache",
                                        "XDG_RUNTIME_DIR=" + home,
                                        "MESA_SHADER_CACHE_DIR=" + cache,
                                        "DISPLAY=" + display,
                                        "SDL_AUDIODRIVER=dummy",
                                        "LD_PRELOAD=" + shim,
                                        "VUD_PRESENT_LOG=" + log,
                                        "VUD_PRESENT_START=" + std::to_string(t0)};
  child::Options quiet;
  quiet.errPath = quiet.outPath = "/dev/null";
  child::Child game = child::Spawn({program}, env, quiet);
  const double deadline = bench::NowMs() + timeout * 1000;
  while (bench::NowMs() < deadline && !child::Ended(game.pid) &&
         bench::Presents(log, 0, 1e300).size() < wanted)
    bench::Sleep(2);
  child::Stop(game);
  std::vector<double> frames = bench::Presents(log, 0, 1e300);
  fs::remove_all(home, ec);
  if (frames.size() < wanted) return std::nullopt;
  frames.resize(wanted);
  for (double& f : frames) f -= static_cast<double>(t0) / 1e6;
  return frames;
}

std::string Summary(const std::vector<double>& v) {
  char s[64];
  std::snprintf(s, sizeof s, "%.1f ms (%.1f-%.1f)", bench::Median(v),
                *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
  return s;
}

struct Args {
  std::string build = VUD_BINARY_DIR, cores, screen = "1920x1200x24";
  int runs = 15, frames = 1;
  std::optional<int> display_number;
  double timeout = 20;
  bool stored = false, warm = false, floor = false;
};

// The command line; nothing, with the usage, when it is wrong.
std::optional<Args> ParseArgs(int argc, char** argv) {
  Args a;
  for (int k = 1; k < argc; ++k) {
    const std::string o = argv[k];
    const char* v = k + 1 < argc ? argv[k + 1] : nullptr;
    if (o == "--stored" || o == "--warm-cache" || o == "--floor") {
      (o == "--stored" ? a.stored : o == "--floor" ? a.floor : a.warm) = true;
      continue;
    }
    if (o == "--build" && v) {
      a.build = v;
    } else if (o == "--runs" && v) {
      a.runs = std::max(1, std::atoi(v));
    } else if (o == "--cores" && v && child::ParseCores(v)) {
      a.cores = v;
    } else if (o == "--display" && v) {
      a.display_number = std::atoi(v);
    } else if (o == "--screen" && v) {
      a.screen = v;
    } else if (o == "--frames" && v) {
      a.frames = std::max(1, std::atoi(v));
    } else if (o == "--timeout" && v) {
      a.timeout = std::atof(v);
    } else {
      std::fprintf(stderr,
                   "usage: startup_bench [--build DIR] [--runs N] [--cores LIST] [--display NUM] "
                   "[--screen WxHxD] [--frames K] [--timeout S] [--stored] [--warm-cache] "
                   "[--floor]\n");
      return std::nullopt;
    }
    ++k;
  }
  return a;
}

using Results = std::map<std::string, std::vector<std::vector<double>>>;

// Every run of each program (the game, with --floor window_floor too) on
// the display, in turn; "" or why it failed.
std::string RunAll(const Args& a, const std::map<std::string, std::string>& programs,
                   const std::string& shim, const std::string& display, const std::string& settings,
                   const std::string& fixture, Results& results) {
  std::string shader_cache;
  if (a.warm) {
    // One run each to fill the cache, as an earlier start would have.
    shader_cache = fixture + "/shader-cache";
    for (const auto& [name, program] : programs)
      OneRun(program, shim, display, 1, a.timeout, settings, shader_cache);
  }
  // Alternating, so that a change in the machine's load meets both alike.
  for (int k = 0; k < a.runs; ++k)
    for (const auto& [name, program] : programs) {
      // The floor presents one frame only.
      const size_t wanted = name == "game" ? a.frames : 1;
      const auto r = OneRun(program, shim, display, wanted, a.timeout, settings, shader_cache);
      if (!r) return name + " presented no frame";
      results[name].push_back(*r);
    }
  return "";
}

void Report(const Args& a, const std::string& game, const Results& results) {
  double load[1] = {0};
  getloadavg(load, 1);
  const std::string all = "all " + std::to_string(sysconf(_SC_NPROCESSORS_ONLN));
  std::printf("startup_bench: %s, screen %s, cores %s, %d runs, %s, %s shader cache, load %.1f\n",
              game.c_str(), a.screen.c_str(), a.cores.empty() ? all.c_str() : a.cores.c_str(),
              a.runs, a.stored ? "stored 100-piece puzzle" : "first run", a.warm ? "warm" : "cold",
              load[0]);
  for (const auto& [name, runs] : results) {
    std::vector<double> first, last;
    for (const std::vector<double>& r : runs) {
      first.push_back(r.front());
      last.push_back(r.back());
    }
    const std::string label = name == "game" ? "" : " (" + name + ")";
    std::printf("start to first frame%s: %s\n", label.c_str(), Summary(first).c_str());
    if (a.frames > 1 && name == "game")
      std::printf("start to frame %d: %s\n", a.frames, Summary(last).c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Args> a = ParseArgs(argc, argv);
  if (!a) return 2;
  auto in_build = [&](const std::string& p) {
    return fs::absolute(a->build + p).lexically_normal().string();
  };
  const std::string game = in_build("/app/vudivudover");
  const std::string shim = in_build("/bench/support/present_log.so");
  const std::string floor = in_build("/bench/startup/window_floor");
  std::map<std::string, std::string> programs = {{"game", game}};
  if (a->floor) programs["window_floor"] = floor;
  for (const std::string& path : {game, shim, a->floor ? floor : game})
    if (!fs::exists(path)) {
      std::fprintf(stderr,
                   "startup_bench: %s is missing; build vudivudover, present_log and "
                   "window_floor\n",
                   path.c_str());
      return 1;
    }
  if (!a->cores.empty()) {
    // Xvfb and every game inherit it.
    const cpu_set_t set = *child::ParseCores(a->cores);
    sched_setaffinity(0, sizeof set, &set);
  }
  const std::string fixture = bench::TempDir("vud-startup-settings-");
  std::string settings, failed;
  if (a->stored) {
    settings = fixture + "/.VudivUdover.ini";
    child::Options quiet;
    quiet.outPath = "/dev/null";
    const pid_t maker =
        child::Spawn({in_build("/bench/startup/make_settings")}, {"HOME=" + fixture}, quiet).pid;
    if (child::WaitFor(maker, 60) != 0) failed = "make_settings failed";
  }
  // An X server resets itself when its last client leaves, and a client that
  // connects meanwhile waits for the reset (about 25 ms here). A desktop's
  // server has other clients and never does so between two starts.
  child::Child xvfb;
  const std::string display = failed.empty()
                                  ? bench::StartX(a->display_number, nullptr, xvfb, a->screen,
                                                  {"-auth", "/dev/null", "-noreset"})
                                  : "";
  if (failed.empty() && display.empty())
    failed = a->display_number
                 ? "Xvfb :" + std::to_string(*a->display_number) + " did not start (in use?)"
                 : "Xvfb did not start";
  Results results;
  if (failed.empty()) failed = RunAll(*a, programs, shim, display, settings, fixture, results);
  child::Stop(xvfb);
  std::error_code ec;
  fs::remove_all(fixture, ec);
  if (!failed.empty()) {
    std::fprintf(stderr, "startup_bench: %s\n", failed.c_str());
    return 1;
  }
  Report(*a, game, results);
  return 0;
}
