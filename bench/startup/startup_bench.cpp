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
                                          const std::string& display, size_t wanted,
                                          double timeout, const std::string& settings,
                                          const std::string& shader_cache) {
  const std::string home = bench::TempDir("vud-startup-");
  if (home.empty()) return std::nullopt;
  std::error_code ec;
  if (!settings.empty()) fs::copy_file(settings, home + "/.VudivUdover.ini", ec);
  const std::string log = home + "/present.log";
  const long long t0 = static_cast<long long>(bench::NowMs() * 1e6);
  const std::vector<std::string> env = {
      "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config",
      "XDG_CACHE_HOME=" + home + "/.cache", "XDG_RUNTIME_DIR=" + home,
      "MESA_SHADER_CACHE_DIR=" + (shader_cache.empty() ? home + "/.cache" : shader_cache),
      "DISPLAY=" + display, "SDL_AUDIODRIVER=dummy", "LD_PRELOAD=" + shim,
      "VUD_PRESENT_LOG=" + log, "VUD_PRESENT_START=" + std::to_string(t0)};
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

}  // namespace

int main(int argc, char** argv) {
  std::string build = VUD_BINARY_DIR, cores, screen = "1920x1200x24";
  int runs = 15, frames = 1;
  std::optional<int> display_number;
  double timeout = 20;
  bool stored = false, warm = false, with_floor = false;
  for (int k = 1; k < argc; ++k) {
    const std::string a = argv[k];
    const char* v = k + 1 < argc ? argv[k + 1] : nullptr;
    if (a == "--stored" || a == "--warm-cache" || a == "--floor") {
      (a == "--stored" ? stored : a == "--floor" ? with_floor : warm) = true;
      continue;
    }
    if (a == "--build" && v) {
      build = v;
    } else if (a == "--runs" && v) {
      runs = std::max(1, std::atoi(v));
    } else if (a == "--cores" && v && child::ParseCores(v)) {
      cores = v;
    } else if (a == "--display" && v) {
      display_number = std::atoi(v);
    } else if (a == "--screen" && v) {
      screen = v;
    } else if (a == "--frames" && v) {
      frames = std::max(1, std::atoi(v));
    } else if (a == "--timeout" && v) {
      timeout = std::atof(v);
    } else {
      std::fprintf(stderr, "usage: startup_bench [--build DIR] [--runs N] [--cores LIST] "
                           "[--display NUM] [--screen WxHxD] [--frames K] [--timeout S] "
                           "[--stored] [--warm-cache] [--floor]\n");
      return 2;
    }
    ++k;
  }
  auto in_build = [&](const std::string& p) {
    return fs::absolute(build + p).lexically_normal().string();
  };
  const std::string game = in_build("/app/vudivudover");
  const std::string shim = in_build("/bench/support/present_log.so");
  const std::string floor = in_build("/bench/startup/window_floor");
  std::map<std::string, std::string> programs = {{"game", game}};
  if (with_floor) programs["window_floor"] = floor;
  for (const std::string& path : {game, shim, with_floor ? floor : game})
    if (!fs::exists(path)) {
      std::fprintf(stderr, "startup_bench: %s is missing; build vudivudover, present_log and "
                           "window_floor\n", path.c_str());
      return 1;
    }
  if (!cores.empty()) {
    // Xvfb and every game inherit it.
    const cpu_set_t set = *child::ParseCores(cores);
    sched_setaffinity(0, sizeof set, &set);
  }

  const std::string fixture = bench::TempDir("vud-startup-settings-");
  std::string settings, shader_cache, failed;
  child::Child xvfb;
  std::map<std::string, std::vector<std::vector<double>>> results;
  if (stored) {
    settings = fixture + "/.VudivUdover.ini";
    child::Options quiet;
    quiet.outPath = "/dev/null";
    const child::Child maker =
        child::Spawn({in_build("/bench/startup/make_settings")}, {"HOME=" + fixture}, quiet);
    if (child::WaitFor(maker.pid, 60) != 0) failed = "make_settings failed";
  }
  // An X server resets itself when its last client leaves, and a client that
  // connects meanwhile waits for the reset (about 25 ms here). A desktop's
  // server has other clients and never does so between two starts.
  const std::string display =
      failed.empty()
          ? bench::StartX(display_number, nullptr, xvfb, screen, {"-auth", "/dev/null", "-noreset"})
          : "";
  if (failed.empty() && display.empty())
    failed = display_number ? "Xvfb :" + std::to_string(*display_number) + " did not start (in use?)"
                            : "Xvfb did not start";
  if (failed.empty() && warm) {
    // One run each to fill the cache, as an earlier start would have.
    shader_cache = fixture + "/shader-cache";
    for (const auto& [name, program] : programs)
      OneRun(program, shim, display, 1, timeout, settings, shader_cache);
  }
  // Alternating, so that a change in the machine's load meets both alike.
  for (int k = 0; failed.empty() && k < runs; ++k)
    for (const auto& [name, program] : programs) {
      // The floor presents one frame only.
      const auto r = OneRun(program, shim, display, name == "game" ? frames : 1, timeout, settings,
                            shader_cache);
      if (!r) {
        failed = name + " presented no frame";
        break;
      }
      results[name].push_back(*r);
    }
  child::Stop(xvfb);
  std::error_code ec;
  fs::remove_all(fixture, ec);
  if (!failed.empty()) {
    std::fprintf(stderr, "startup_bench: %s\n", failed.c_str());
    return 1;
  }
  double load[1] = {0};
  getloadavg(load, 1);
  std::printf("startup_bench: %s, screen %s, cores %s, %d runs, %s, %s shader cache, load %.1f\n",
              game.c_str(), screen.c_str(),
              cores.empty() ? ("all " + std::to_string(sysconf(_SC_NPROCESSORS_ONLN))).c_str()
                            : cores.c_str(),
              runs, stored ? "stored 100-piece puzzle" : "first run", warm ? "warm" : "cold",
              load[0]);
  for (const auto& [name, all] : results) {
    std::vector<double> first, last;
    for (const std::vector<double>& r : all) {
      first.push_back(r.front());
      last.push_back(r.back());
    }
    const std::string label = name == "game" ? "" : " (" + name + ")";
    std::printf("start to first frame%s: %s\n", label.c_str(), Summary(first).c_str());
    if (frames > 1 && name == "game")
      std::printf("start to frame %d: %s\n", frames, Summary(last).c_str());
  }
  return 0;
}
