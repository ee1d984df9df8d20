// The longest interval between the real game's frames (presented, or left
// out as showing what the window showed) while it loads a picture of the
// player's with the main menu's load-image command, counted from the moment
// its file requester answered: a window that stops showing frames for that
// long is one a desktop marks as not answering. The requester is a stand-in
// zenity that answers at once with the picture's path and notes when.
//
//   load_image_bench [--runs N] [--cores LIST] [--display N] [--game PATH]...
//                    [--megabytes MB] [file...]
//
// Without files it makes the picture the figure is about: an arithmetic-coded
// JPEG of 8192 x 8192 pixels with colour at full resolution, of about MB
// megabytes (default 40), written by cjpeg (scripts/install-deps.sh --tools)
// from a picture of noise over gradients, in a temporary folder that is
// removed at the end. Give only pictures that open: a refused one stops the
// game in its message box, which this bench does not answer.
// --game may be given more than once (e.g. an older build): the games take
// turns on every file, so that a change in the machine's load meets all alike.
// --cores pins the X server and the game (taskset's list syntax, e.g. 6,7);
// --display picks the Xvfb display number (default: the first free one).
// Each run starts the game without settings in a fresh temporary HOME (a
// 1500 x 1125 window on the bench's 1920 x 1200 display), ends the intro with
// a typed key and clicks the command in the main menu. The run's frames are
// taken until three times the picture's decode time in this process and 2 s
// more have passed since the answer, and at least 30 frames have come since;
// each interval over 33 ms is listed with the time from the answer to its end.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "../support/bench_util.h"
#include "platform/platform.h"
#include "platform/testing.h"

namespace {

namespace fs = std::filesystem;
using bench::NowMs;
using bench::Sleep;

// The command bar's icons at the window's scale 1, 105 pixels apart.
constexpr int kCommandY = 860;
constexpr int kLoadImageX = 330 + 105 * 4;
constexpr int kRestX = 1300, kRestY = 200;  // on the menu table, away from every widget

// The picture of noise over gradients as a PPM, `amplitude` the noise's
// strength, which decides the size of the JPEG.
bool WritePpm(const std::string& path, int side, int amplitude) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << side << " " << side << "\n255\n";
  std::vector<uint8_t> row(size_t(side) * 3);
  uint32_t seed = 1;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int n = int((seed >> 24) % uint32_t(2 * amplitude + 1)) - amplitude;
      const double r = 128 + 100 * std::sin(x * 0.002 + y * 0.001);
      const double g = 128 + 100 * std::sin(y * 0.003);
      const double b = 128 + 100 * std::cos((x + y) * 0.0015);
      row[3 * x] = uint8_t(std::clamp(int(r) + n, 0, 255));
      row[3 * x + 1] = uint8_t(std::clamp(int(g) + n / 2, 0, 255));
      row[3 * x + 2] = uint8_t(std::clamp(int(b) - n, 0, 255));
    }
    out.write(reinterpret_cast<const char*>(row.data()), std::streamsize(row.size()));
  }
  out.close();
  return !out.fail();
}

// The arithmetic-coded JPEG of about `megabytes` MB; "" with a message when
// it could not be made.
std::string MakeArithmeticJpeg(const std::string& dir, double megabytes) {
  const std::string cjpeg = child::FindProgram("cjpeg");
  if (cjpeg.empty()) {
    std::fprintf(stderr, "load_image_bench: no cjpeg (scripts/install-deps.sh --tools)\n");
    return "";
  }
  const std::string ppm = dir + "/noise.ppm", jpeg = dir + "/arithmetic.jpg";
  // The size grows about linearly with the noise at this quality: 36 MB at 22.
  const int amplitude = std::clamp(int(std::lround(22 * megabytes / 36)), 1, 127);
  const bool made =
      WritePpm(ppm, 8192, amplitude) &&
      child::Run({cjpeg, "-arithmetic", "-quality", "90", "-sample", "1x1", "-outfile", jpeg, ppm},
                 {}, 600) == 0;
  std::error_code ec;
  fs::remove(ppm, ec);
  if (!made) std::fprintf(stderr, "load_image_bench: cjpeg failed\n");
  return made ? jpeg : "";
}

// The CLOCK_MONOTONIC time in ms of a CLOCK_REALTIME time in ns (what
// `date +%s%N` writes).
double MonotonicOfRealtime(long long ns) {
  return NowMs() - (bench::Now(CLOCK_REALTIME) - double(ns) / 1e6);
}

struct Run {
  double longest = -1;  // ms; -1 when the run went wrong
  double median = 0;
  size_t frames = 0;  // after the answer, within the run's time
  // Each interval over 33 ms: its length and its end after the answer.
  std::vector<std::pair<double, double>> late;
};

// One start of `game`, its picture loaded once; the intervals from the
// requester's answer on.
Run RunOnce(const std::string& game, const std::string& picture, double decode_ms,
            const std::string& display, const cpu_set_t* pin) {
  const std::string home = bench::TempDir("vud-load-image-");
  if (home.empty()) return {};
  const std::string bin = home + "/bin", log = home + "/present.log", answered = home + "/answered";
  mkdir(bin.c_str(), 0755);
  std::ofstream(bin + "/zenity") << "#!/bin/sh\ndate +%s%N > '" << answered << "'\nprintf '%s' '"
                                 << picture << "'\n";
  chmod((bin + "/zenity").c_str(), 0755);
  std::vector<std::string> env = child::GameEnv(display, home);
  env.insert(env.end(), {"LD_PRELOAD=" + std::string(VUD_PRESENT_LOG_LIB), "VUD_PRESENT_LOG=" + log,
                         "PATH=" + bin + ":" + std::getenv("PATH")});
  child::Options how;
  how.errPath = how.outPath = home + "/game.log";
  how.cores = pin;
  child::Child g = child::Spawn({game}, env, how);
  const std::vector<std::string> xenv = {"DISPLAY=" + display};
  auto xdotool = [&](std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    return child::Run(args, xenv, 30) == 0;
  };
  Run run;
  std::string wid =
      child::Output({"xdotool", "search", "--sync", "--name", "^VudivUdover$"}, xenv, 30);
  wid = wid.substr(0, wid.find('\n'));
  // The intro runs once its frames come one after the other.
  const double start_limit = NowMs() + 60000;
  while (!wid.empty() && bench::Presents(log, 0, 1e300).size() < 30 && NowMs() < start_limit)
    Sleep(50);
  double answer = -1;
  if (!wid.empty() && xdotool({"windowfocus", "--sync", wid}) &&
      xdotool({"mousemove", "--window", wid, std::to_string(kRestX), std::to_string(kRestY), "type",
               "a"})) {
    Sleep(1500);  // the main menu's fade-in
    // Over the icon until its magnification settles, then pressed and
    // released in frames of their own.
    if (xdotool({"mousemove", "--window", wid, std::to_string(kLoadImageX),
                 std::to_string(kCommandY), "sleep", "0.3", "mousedown", "1", "sleep", "0.3",
                 "mouseup", "1"})) {
      const double limit = NowMs() + 30000;
      while (NowMs() < limit && answer < 0) {
        std::ifstream in(answered);
        long long ns = 0;
        if (in >> ns) answer = MonotonicOfRealtime(ns);
        if (answer < 0) Sleep(5);
      }
    }
  }
  if (answer >= 0) {
    const double end = answer + 3 * decode_ms + 2000, limit = answer + 120000;
    std::vector<double> frames;
    while (NowMs() < limit &&
           (NowMs() < end || (frames = bench::Presents(log, answer, 1e300, true)).size() < 30))
      Sleep(50);
    // The interval that spans the answer counts from the answer.
    double last = answer;
    std::vector<double> intervals;
    for (double t : frames) {
      intervals.push_back(t - last);
      if (t - last > 33) run.late.emplace_back(t - last, t - answer);
      last = t;
    }
    if (!intervals.empty()) {
      run.longest = *std::max_element(intervals.begin(), intervals.end());
      run.median = bench::Median(intervals);
      run.frames = frames.size();
    }
  }
  child::WaitFor(g.pid, 0);  // killed
  std::error_code ec;
  fs::remove_all(home, ec);
  return run;
}

// The median over the runs of this thread's wall time for LoadPixmap.
double DecodeMs(const std::string& path, int runs, bool& opens) {
  std::vector<double> ms;
  for (int r = 0; r < runs; ++r) {
    const double t0 = NowMs();
    opens = plat::LoadPixmap(path) != nullptr;
    ms.push_back(NowMs() - t0);
  }
  return bench::Median(ms);
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<cpu_set_t> cores;
  std::optional<int> display_number;
  int runs = 3;
  double megabytes = 40;
  std::vector<std::string> games, files;
  for (int k = 1; k < argc; ++k) {
    const std::string a = argv[k];
    const char* v = k + 1 < argc ? argv[k + 1] : nullptr;
    if (a.rfind("--", 0) != 0) {
      files.push_back(fs::absolute(a).string());
      continue;
    }
    if (a == "--cores" && v && (cores = child::ParseCores(v))) {
    } else if (a == "--runs" && v) {
      runs = std::max(1, std::atoi(v));
    } else if (a == "--megabytes" && v) {
      megabytes = std::clamp(std::atof(v), 1.0, 200.0);
    } else if (a == "--game" && v) {
      games.push_back(fs::absolute(v).string());
    } else if (a == "--display" && v) {
      display_number = std::atoi(v);
    } else {
      std::fprintf(stderr, "usage: load_image_bench [--runs N] [--cores LIST] [--display N] "
                           "[--game PATH]... [--megabytes MB] [file...]\n");
      return 2;
    }
    ++k;
  }
  if (games.empty()) games.push_back(VUD_GAME);
  for (const std::string& p : games)
    if (plat::FileType(p) != plat::FILE_REGULAR) {
      std::fprintf(stderr, "load_image_bench: no game at %s\n", p.c_str());
      return 1;
    }
  const std::string dir = bench::TempDir("vud-load-image-files-");
  if (dir.empty()) return 1;
  int rc = 1;
  child::Child xvfb;
  do {
    if (files.empty()) {
      const std::string made = MakeArithmeticJpeg(dir, megabytes);
      if (made.empty()) break;
      files.push_back(made);
    }
    const cpu_set_t* pin = cores ? &*cores : nullptr;
    const std::string display = bench::StartX(display_number, pin, xvfb);
    if (display.empty()) {
      std::fprintf(stderr, "load_image_bench: Xvfb did not start\n");
      break;
    }
    std::printf("load_image_bench: %d runs, %s, cores %s\n", runs, display.c_str(),
                pin ? "pinned" : "any");
    for (size_t g = 0; g < games.size(); ++g)
      std::printf("  game %zu: %s\n", g + 1, games[g].c_str());
    std::printf("%-24s %8s %10s %5s  %-26s %10s %8s\n", "file", "MiB", "decode ms", "game",
                "longest interval ms", "median ms", "frames");
    rc = 0;
    for (const std::string& file : files) {
      bool opens = false;
      const double decode_ms = DecodeMs(file, 1, opens);
      const std::string name = fs::path(file).filename().string();
      if (!opens) {
        std::printf("%-24s refused: not measured\n", name.c_str());
        continue;
      }
      std::vector<std::vector<Run>> results(games.size());
      for (int r = 0; r < runs; ++r)
        for (size_t g = 0; g < games.size(); ++g)
          results[g].push_back(RunOnce(games[g], file, decode_ms, display, pin));
      for (size_t g = 0; g < games.size(); ++g) {
        std::vector<double> longest, median, frames;
        for (const Run& run : results[g]) {
          if (run.longest < 0) continue;
          longest.push_back(run.longest);
          median.push_back(run.median);
          frames.push_back(double(run.frames));
        }
        char summary[64] = "no answer";
        if (longest.size() == results[g].size())
          std::snprintf(summary, sizeof summary, "%.1f (%.1f-%.1f)", bench::Median(longest),
                        *std::min_element(longest.begin(), longest.end()),
                        *std::max_element(longest.begin(), longest.end()));
        else
          rc = 1;
        std::printf("%-24s %8.1f %10.0f %5zu  %-26s %10.1f %8.0f\n", name.c_str(),
                    double(plat::FileSize(file)) / 1048576, decode_ms, g + 1, summary,
                    median.empty() ? 0.0 : bench::Median(median),
                    frames.empty() ? 0.0 : bench::Median(frames));
        for (size_t r = 0; r < results[g].size(); ++r)
          for (const auto& [ms, at] : results[g][r].late)
            std::printf("    run %zu: %.1f ms ending %.0f ms after the answer\n", r + 1, ms, at);
        std::fflush(stdout);
      }
    }
  } while (false);
  child::Stop(xvfb);
  std::error_code ec;
  fs::remove_all(dir, ec);
  return rc;
}
