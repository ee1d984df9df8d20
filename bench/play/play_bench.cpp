// Times one frame of TPuzzle::verwenden with 100 pieces in a 1500 x 1125
// window while a compound of 50 is dragged (the mouse moves every frame, so
// the whole compound is laid out anew each time), and for comparison with
// nothing under a moving mouse (the hit test runs all 100 collision tests)
// and under a still one. No frame limiter. Reported: the main thread's CPU time inside verwenden
// (the game's own work: logic and building and submitting the draw calls), and for the whole frame
// with the present the main thread's CPU time (the driver's work on that thread included) and the
// wall time.
//
//   xvfb-run -a -s '-screen 0 1920x1200x24' build/bench/play/play_bench [frames]
//   build/bench/play/play_bench_headless [frames]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../support/bench_util.h"
#include "core/globals.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "puzzle/gitter_preview.h"
#include "puzzle/puzzle.h"
#include "widgets/image_preview.h"
#ifndef VUD_BENCH_HEADLESS
#include <SDL.h>
#endif

namespace {

using bench::Now;
using bench::Quantile;

// Input as the player gives it, through the backend's own event path.
void MouseTo(int x, int y) {
#ifdef VUD_BENCH_HEADLESS
  plat::test::MouseMove(x, y);
#else
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  SDL_PushEvent(&e);
#endif
}
void ButtonHeld(bool down, int x, int y) {
#ifdef VUD_BENCH_HEADLESS
  down ? plat::test::MousePress(1) : plat::test::MouseRelease(1);
#else
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = x;
  e.button.y = y;
  SDL_PushEvent(&e);
#endif
}

// Whether piece (i, j) has a solid pixel under the mouse pixel (x, y), as
// the game's hit test judges it.
bool Deckt(const TPuzzle& p, int i, int j, int x, int y) {
  return plat::ImagesCollide(p.Mouse_Pseudoimage, x, y, 0, 0.0f, 1.0f, 1.0f, p.Puzzleteil[i][j],
                             static_cast<int>(p.Puzzleteil_X[i][j]),
                             static_cast<int>(p.Puzzleteil_Y[i][j]), 0,
                             p.Puzzleteil_Drehwinkel[i][j], 1.0f, 1.0f);
}

struct Figures {
  std::vector<double> cpu, frame, frame_cpu;
  int moved = 0;  // frames in which the member farthest from the hand moved
};

// One frame as the main loop draws it: background, board, present.
Figures Run(int frames, int x0, int y0, bool move) {
  Figures f;
  for (int k = 0; k < frames; ++k) {
    if (move) MouseTo(x0 + (k % 2 == 0 ? 1 : 0), y0 + (k % 4 < 2 ? 1 : 0));
    const double w0 = Now(CLOCK_MONOTONIC);
    const double f0 = Now(CLOCK_THREAD_CPUTIME_ID);
    plat::SetScale(BackgroundZoom[0], BackgroundZoom[1]);
    plat::SetRotation(0);
    plat::DrawImage(Background, 0, 0);
    plat::SetScale(1, 1);
    const float before = Puzzle->Puzzleteil_X[0][0];
    const double c0 = Now(CLOCK_THREAD_CPUTIME_ID);
    Puzzle->verwenden();
    const double c1 = Now(CLOCK_THREAD_CPUTIME_ID);
    f.moved += Puzzle->Puzzleteil_X[0][0] != before;
    plat::Flip();
#ifdef VUD_BENCH_HEADLESS
    plat::test::ClearCalls();
#endif
    f.cpu.push_back(c1 - c0);
    f.frame_cpu.push_back(Now(CLOCK_THREAD_CPUTIME_ID) - f0);
    f.frame.push_back(Now(CLOCK_MONOTONIC) - w0);
  }
  return f;
}

void Report(const char* what, const Figures& f) {
  std::printf("%-34s verwenden CPU median %.3f ms, p95 %.3f ms\n", what, Quantile(f.cpu, 0.5),
              Quantile(f.cpu, 0.95));
  std::printf("%-34s whole frame: main-thread CPU median %.3f ms, p95 %.3f ms; wall median "
              "%.2f ms\n",
              "", Quantile(f.frame_cpu, 0.5), Quantile(f.frame_cpu, 0.95), Quantile(f.frame, 0.5));
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 600;
#ifdef VUD_BENCH_HEADLESS
  plat::test::Install();
  plat::test::SetRaster(false);  // the recording alone, as the game's side of a frame
  plat::test::SetFrameTime(16);
  const char* backend = "headless test backend (drawing recorded, not rasterised)";
#else
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  plat::SetGraphicsDriver();
  const char* backend = "SDL2/OpenGL window";
#endif
  if (!plat::Graphics(1500, 1125, 0, 0)) {  // refresh rate 0: no frame limiter
    std::fprintf(stderr, "play_bench: no window\n");
    return 1;
  }
  WindowWidth = plat::GraphicsWidth();
  WindowHeight = plat::GraphicsHeight();
  GlobalXScale = GlobalYSCale = WindowWidth / 1500.0f;
  plat::SetBlend(plat::ALPHABLEND);
  Background = bench::Picture(1500, 1125, 7);
  BackgroundZoom = {1.0f, 1.0f};
  ImagePreview = std::make_shared<TImagePreview>();
  ImagePreview->Image = bench::Picture(1200, 900, 11);
  GitterPreview = std::make_shared<TGitterPreview>();
  Puzzle = TPuzzle::erschaffen("", 12, 1);
  GitterPreview->Gitter_berechnen(23, 1200, 900);
  Puzzle->Gitter_importieren();
  Puzzle->importieren();
  TPuzzle& p = *Puzzle;
  if (p.Spalten * p.Reihen != 100) {
    std::fprintf(stderr, "play_bench: expected 100 pieces, got %d\n", p.Spalten * p.Reihen);
    return 1;
  }

  // Columns 0 to 4 joined into one compound of 50, laid out around (2, 5)
  // at an angle, so every frame turns 49 offsets; the rest lie loose.
  std::string text = ",";
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 10; ++j) text += std::to_string(i) + "/" + std::to_string(j) + ",";
  p.Verbund = {text};
  const int hi = 2, hj = 5;
  p.Puzzleteil_X[hi][hj] = 600;
  p.Puzzleteil_Y[hi][hj] = 560;
  p.Puzzleteil_Drehwinkel[hi][hj] = 17;
  p.Auswahl_i = hi;
  p.Auswahl_j = hj;
  p.Nachbarschaftsanalyse();  // sinks the compound and lays it out

  // The loose pieces lie where the cut scattered them at random, but none on
  // the hand (the compound lies at the bottom, so such a piece would be
  // grabbed instead) nor on the empty corner.
  const int mx = 600, my = 560;
  for (int i = 5; i < p.Spalten; ++i)
    for (int j = 0; j < p.Reihen; ++j)
      for (int k = 0; Deckt(p, i, j, mx, my) || Deckt(p, i, j, 2, 2); ++k) {
        if (k == 1000) {
          std::fprintf(stderr, "play_bench: no free place for piece %d/%d\n", i, j);
          return 1;
        }
        p.Puzzleteil_X[i][j] = static_cast<float>(plat::Rnd(0, 1500));
        p.Puzzleteil_Y[i][j] = static_cast<float>(plat::Rnd(0, 1125));
      }
  std::printf("play_bench: %s, window %d x %d, %d pieces, compound of 50, %d frames\n", backend,
              WindowWidth, WindowHeight, p.Spalten * p.Reihen, frames);
  MouseTo(mx, my);
  Run(3, mx, my, false);  // hovered
  ButtonHeld(true, mx, my);
  Run(3, mx, my, false);  // grabbed
  if (p.Aktiv_Sensor != TPuzzle::Drag || p.Auswahl_i != hi || p.Auswahl_j != hj) {
    std::fprintf(stderr,
                 "play_bench: the compound was not grabbed (state %d, piece %d/%d, mouse %d, %d)\n",
                 p.Aktiv_Sensor, p.Auswahl_i, p.Auswahl_j, plat::MouseX(), plat::MouseY());
    return 1;
  }
  Run(30, mx, my, true);  // warm-up
  const Figures drag = Run(frames, mx, my, true);
  if (p.Aktiv_Sensor != TPuzzle::Drag) {
    std::fprintf(stderr, "play_bench: the drag ended early\n");
    return 1;
  }
  Report("dragging the compound of 50:", drag);
  std::printf("%-34s (the far member (0, 0) moved in %d of %d frames)\n", "", drag.moved, frames);

  // Hovering the topmost loose piece: the hit test stops at once; a mouse
  // moving in the empty corner of the window runs all 100 collision tests
  // (under a still one the answer is kept from frame to frame).
  ButtonHeld(false, mx, my);
  Run(2, mx, my, false);
  MouseTo(2, 2);
  const Figures leer = Run(frames, 2, 2, true);
  if (p.Auswahl_i >= 0) {
    std::fprintf(stderr, "play_bench: piece %d/%d lies under the empty corner\n", p.Auswahl_i,
                 p.Auswahl_j);
    return 1;
  }
  Report("nothing under the mouse (100 tests):", leer);
  Report("nothing under a still mouse:", Run(frames, 2, 2, false));
  return 0;
}
