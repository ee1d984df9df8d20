// The frames around the fly-in after a cut of a 1200 x 900 picture into 100
// pieces in a 1500 x 1125 window, without the frame limiter, so each frame
// lasts as long as its own work: the cut's last progress frames and the
// fly-in's first ones, where the new pieces reach the GPU.
//
//   flyin_bench [repetitions]     (real window; run under xvfb-run)
//
// The present_log shim times the frames; without VUD_PRESENT_LOG the bench
// runs itself again with the shim preloaded and a log of its own.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "../support/bench_util.h"
#include "core/globals.h"
#include "platform/platform.h"
#include "puzzle/gitter_preview.h"
#include "puzzle/puzzle.h"
#include "widgets/image_preview.h"

namespace {

// The log's lines from here on are this mark's.
void Mark(const char* path, const char* what) {
  const int fd = open(path, O_WRONLY | O_APPEND);
  if (fd < 0) return;
  const std::string line = std::string(what) + "\n";
  if (write(fd, line.data(), line.size()) < 0) std::perror("flyin_bench");
  close(fd);
}

struct Run {
  std::vector<double> cut, fly;  // frame intervals in ms
};

std::vector<Run> ReadRuns(const char* path) {
  std::ifstream in(path);
  std::vector<Run> runs;
  std::string line;
  std::vector<double>* into = nullptr;
  long long last = -1;
  while (std::getline(in, line)) {
    if (line == "cut") {
      runs.emplace_back();
      into = &runs.back().cut;
    } else if (line == "fly") {
      if (!runs.empty()) into = &runs.back().fly;
    } else if (line == "end") {
      into = nullptr;
    } else if (!line.empty() && line[0] >= '0' && line[0] <= '9') {
      const long long t = std::atoll(line.c_str());
      if (into && last >= 0) into->push_back((t - last) / 1e6);
      last = t;
    }
  }
  return runs;
}

std::string Spread(std::vector<double> v) {
  if (v.empty()) return "-";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f ms (%.1f-%.1f)", bench::Quantile(v, 0.5),
                *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
  return buf;
}

int Measure(const char* log, int reps) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  plat::SetGraphicsDriver();
  if (!plat::Graphics(1500, 1125, 0, 0)) {
    std::fprintf(stderr, "flyin_bench: no window\n");
    return 1;
  }
  WindowWidth = plat::GraphicsWidth();
  WindowHeight = plat::GraphicsHeight();
  GlobalXScale = GlobalYSCale = 1.0f;
  plat::SetBlend(plat::ALPHABLEND);
  Background = bench::Picture(1500, 1125, 7);
  BackgroundZoom = {1.0f, 1.0f};
  ImagePreview = std::make_shared<TImagePreview>();
  ImagePreview->Image = bench::Picture(1200, 900, 11);
  plat::MidHandleImage(ImagePreview->Image);
  GitterPreview = std::make_shared<TGitterPreview>();
  Puzzle = TPuzzle::erschaffen("", 12, 1);
  GitterPreview->Gitter_berechnen(23, 1200, 900);

  for (int r = 0; r <= reps; ++r) {
    Puzzle->Gitter_importieren();
    // The frame before the cut starts the first interval.
    plat::Cls();
    plat::Flip();
    Mark(log, r == 0 ? "warm-up" : "cut");
    Puzzle->importieren();
    Mark(log, r == 0 ? "warm-up" : "fly");
    Puzzle->FlyIn();
    Mark(log, "end");
  }

  const std::vector<Run> runs = ReadRuns(log);
  // Later frames grow with the pieces on screen; frames 2 to 10 show about
  // as much as the first, so they tell what the first one adds.
  std::vector<double> longest_cut, first, near, beyond, longest_fly, longest_at;
  for (const Run& run : runs) {
    if (run.cut.empty() || run.fly.size() < 10) continue;
    longest_cut.push_back(*std::max_element(run.cut.begin(), run.cut.end()));
    first.push_back(run.fly[0]);
    near.push_back(bench::Quantile({run.fly.begin() + 1, run.fly.begin() + 10}, 0.5));
    beyond.push_back(first.back() - near.back());
    // The heaviest frame of the flight, and when it came (ms into it).
    const auto worst = std::max_element(run.fly.begin() + 1, run.fly.end());
    longest_fly.push_back(*worst);
    longest_at.push_back(std::accumulate(run.fly.begin(), worst + 1, 0.0));
  }
  std::printf("flyin_bench: %d pieces, picture 1200 x 900, window %d x %d, no frame limiter, "
              "%zu runs: median (min-max)\n",
              Puzzle->Spalten * Puzzle->Reihen, WindowWidth, WindowHeight, first.size());
  std::printf("  longest progress frame of the cut: %s\n", Spread(longest_cut).c_str());
  std::printf("  fly-in frame 1:                    %s\n", Spread(first).c_str());
  std::printf("  fly-in frames 2-10 (run's median): %s\n", Spread(near).c_str());
  std::printf("  frame 1 beyond frames 2-10:        %s\n", Spread(beyond).c_str());
  std::printf("  longest frame after the first:     %s\n", Spread(longest_fly).c_str());
  std::printf("  ... ending this far into the flight: %s\n", Spread(longest_at).c_str());
  return first.empty() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  if (const char* log = std::getenv("VUD_PRESENT_LOG")) return Measure(log, reps);

  char dir[] = "/tmp/vud-flyin-XXXXXX";
  if (!mkdtemp(dir)) {
    std::perror("flyin_bench");
    return 1;
  }
  const std::string log = std::string(dir) + "/present.log";
  std::vector<std::string> again = {"/proc/self/exe"};
  again.insert(again.end(), argv + 1, argv + argc);
  const pid_t pid =
      child::Spawn(again, {"VUD_PRESENT_LOG=" + log, "LD_PRELOAD=" VUD_PRESENT_LOG_SO}, {}).pid;
  const int status = child::WaitFor(pid, 3600);
  unlink(log.c_str());
  rmdir(dir);
  return status >= 0 && status < 128 ? status : 1;
}
