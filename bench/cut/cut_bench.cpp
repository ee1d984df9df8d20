// Times TPuzzle::zerschneiden on a 1200 x 900 picture in a 1500 x 1125
// window, without the frame limiter, together with the first frame of play
// that follows it (the renderer may upload the new pieces only when they are
// first drawn), and the same number of bare progress frames with a second
// frame of play; the difference is the cut's own work, its uploads included
// wherever the renderer does them.
//
//   cut_bench [repetitions]     (real window; run under xvfb-run)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "../support/bench_util.h"
#include "../support/progress_frame.h"
#include "core/globals.h"
#include "platform/platform.h"
#include "puzzle/gitter_preview.h"
#include "puzzle/puzzle.h"
#include "widgets/image_preview.h"
#include "widgets/progress_bar.h"
#ifdef VUD_BENCH_HEADLESS
#include "platform/testing.h"
#endif

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

double ThreadMs() { return bench::Now(CLOCK_THREAD_CPUTIME_ID); }
double Median(const std::vector<double>& v) { return bench::Quantile(v, 0.5); }
using bench::Picture;

}  // namespace

int main(int argc, char** argv) {
  const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
#ifdef VUD_BENCH_HEADLESS
  plat::test::Install();
  const char* backend = "headless test backend";
#else
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  plat::SetGraphicsDriver();
  const char* backend = "SDL2/OpenGL window";
#endif
  // Refresh rate 0: no frame limiter, so the frames cost only their drawing.
  if (!plat::Graphics(1500, 1125, 0, 0)) {
    std::fprintf(stderr, "cut_bench: no window\n");
    return 1;
  }
  WindowWidth = plat::GraphicsWidth();
  WindowHeight = plat::GraphicsHeight();
  GlobalXScale = GlobalYSCale = 1.0f;
  plat::SetBlend(plat::ALPHABLEND);
#ifndef VUD_BENCH_HEADLESS
  // The test backend rasterises every image on the CPU: without a background
  // its frames stay cheap and the difference is not lost in their noise.
  Background = Picture(1500, 1125, 7);
#endif
  BackgroundZoom = {1.0f, 1.0f};
  ImagePreview = std::make_shared<TImagePreview>();
  ImagePreview->Image = Picture(1200, 900, 11);
  plat::MidHandleImage(ImagePreview->Image);
  GitterPreview = std::make_shared<TGitterPreview>();
  Puzzle = TPuzzle::erschaffen("", 12, 1);

  std::printf("cut_bench: %s, picture 1200 x 900, window %d x %d, %d repetitions (median)\n",
              backend, WindowWidth, WindowHeight, reps);
  for (int index : {7, 23}) {
    GitterPreview->Gitter_berechnen(index, 1200, 900);
    Puzzle->Gitter_importieren();
    const int n = Puzzle->Spalten * Puzzle->Reihen;
    std::vector<double> cut, frames, cut_cpu, frames_cpu;
    for (int r = 0; r <= reps; ++r) {
      const double c0 = ThreadMs();
      auto t0 = Clock::now();
      Puzzle->importieren();
      bench::PlayFrame();
      auto t1 = Clock::now();
      const double c1 = ThreadMs();
      for (int k = 0; k <= n; ++k) bench::BareFrame(50 * std::min(k + 1, n) / n);
      bench::PlayFrame();
      auto t2 = Clock::now();
      const double c2 = ThreadMs();
      if (r == 0) continue;  // warm-up
      cut.push_back(Ms(t0, t1));
      frames.push_back(Ms(t1, t2));
      cut_cpu.push_back(c1 - c0);
      frames_cpu.push_back(c2 - c1);
    }
    const double c = Median(cut), f = Median(frames);
    const double cc = Median(cut_cpu), fc = Median(frames_cpu);
    std::printf("%3d pieces: wall: cut and first frame of play %.1f ms, %d bare progress frames "
                "and a frame of play %.1f ms, beyond %.1f ms\n"
                "            main-thread CPU: cut %.1f ms, frames %.1f ms, beyond %.1f ms "
                "(%.2f ms a piece)\n"
                "            (with the 60 Hz limiter the frames alone take at least %.0f ms)\n",
                n, c, n + 1, f, c - f, cc, fc, cc - fc, (cc - fc) / n, (n + 2) * 1000.0 / 60.0);
  }
  // As the game runs it: at 60 Hz the cut's work hides inside the frames.
  if (plat::Graphics(1500, 1125, 0, 60)) {
    plat::SetBlend(plat::ALPHABLEND);
    for (int index : {7, 23}) {
      GitterPreview->Gitter_berechnen(index, 1200, 900);
      Puzzle->Gitter_importieren();
      const int n = Puzzle->Spalten * Puzzle->Reihen;
      auto t0 = Clock::now();
      Puzzle->importieren();
      auto t1 = Clock::now();
      bench::PlayFrame();
      std::printf("%3d pieces at 60 Hz: cut %.0f ms, with the first frame of play %.0f ms "
                  "(frames alone at least %.0f ms)\n",
                  n, Ms(t0, t1), Ms(t0, Clock::now()), (n + 2) * 1000.0 / 60.0);
    }
  }
  return 0;
}
