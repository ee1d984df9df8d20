// Times SavePuzzle and OpenPuzzle on a played puzzle of 100 pieces in a
// 1500 x 1125 window without the frame limiter: the whole command up to the
// next presented frame, and what is left without the file requester (and,
// for opening, without the cut's presented progress frames).
//
//   storage_bench [repetitions]     (real window; run under xvfb-run with a
//                                    desktop of at least 1600 x 1200)
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/bench_util.h"
#include "../support/motif_board.h"
#include "../support/progress_frame.h"
#include "app/startup.h"
#include "core/globals.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "puzzle/gitter_preview.h"
#include "puzzle/puzzle.h"
#include "storage/puzzle_file.h"
#include "widgets/horizontal_bar.h"
#include "widgets/image_preview.h"
#include "widgets/progress_bar.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}
double Median(const std::vector<double>& v) { return bench::Quantile(v, 0.5); }

// The requester answers with this file, for saving and for opening.
std::string g_file;

// The bench's own HOME goes at every end of the program, failures included.
struct TempHome {
  std::string path;
  ~TempHome() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
} g_home;

void Answer() {
#ifdef VUD_BENCH_HEADLESS
  plat::test::ScriptRequestFile({g_file});
#endif
}

}  // namespace

int main(int argc, char** argv) {
  const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  char tmpl[] = "/tmp/vud-bench-XXXXXX";
  const char* home = mkdtemp(tmpl);
  if (!home) return 1;
  g_home.path = home;
  setenv("HOME", home, 1);
  g_file = std::string(home) + "/bench.png";
  std::ofstream(std::string(home) + "/.VudivUdover.ini") << "1500\r\n1125\r\n";
#ifdef VUD_BENCH_HEADLESS
  plat::test::Install();
  plat::test::SetDesktop(2000, 1500);
  const char* backend = "headless test backend";
#else
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // A stand-in requester that always names the bench's file.
  const std::string bin = std::string(home) + "/bin";
  mkdir(bin.c_str(), 0755);
  std::ofstream(bin + "/zenity") << "#!/bin/sh\nprintf '%s' '" << g_file << "'\n";
  chmod((bin + "/zenity").c_str(), 0755);
  setenv("PATH", (bin + ":" + std::getenv("PATH")).c_str(), 1);
  const char* backend = "SDL2/OpenGL window";
#endif
  StartUp();
  FinishPreparation();  // the intro's frames would
  // Refresh rate 0: no frame limiter, so the cut's frames cost only their drawing.
  if (WindowWidth != 1500 || !plat::Graphics(1500, 1125, 0, 0)) {
    std::fprintf(stderr, "storage_bench: no 1500 x 1125 window\n");
    return 1;
  }
  plat::SetBlend(plat::ALPHABLEND);

  // A played board: 100 pieces scattered and turned, a few compounds.
  TPuzzle& p = bench::CutMotif(23.5f);
  plat::SeedRnd(1);  // the same places at every run, for comparable files
  for (int i = 0; i < p.Spalten; ++i)
    for (int j = 0; j < p.Reihen; ++j) {
      p.Puzzleteil_X[i][j] = static_cast<float>(plat::Rnd(0, 1500));
      p.Puzzleteil_Y[i][j] = static_cast<float>(plat::Rnd(0, 1125));
      p.Puzzleteil_Drehwinkel[i][j] = static_cast<float>(plat::Rnd(-720, 720));
    }
  p.Verbund = {",0/0,1/0,2/0,", "", ",5/5,5/6,6/6,7/6,"};
  // Members lie around their first piece as play lays them: the state
  // reader refuses a compound out of its places.
  p.Verbund_positionieren(0, 0, 0);
  p.Verbund_positionieren(5, 5, 2);
  const int n = p.Spalten * p.Reihen;

  std::vector<double> save, open, requester, frames;
  for (int r = 0; r <= reps; ++r) {
    // The player sees the board before saving it: the pieces the last cut
    // made are in video memory by then.
    bench::PlayFrame();
    Answer();
    auto t0 = Clock::now();
    plat::RequestFile("Save puzzle", "PNG's + puzzle-datas:png", true);
    auto t1 = Clock::now();
    Answer();
    SavePuzzle();
    plat::Flip();  // the menu's frame that follows the save
    auto t2 = Clock::now();
    Answer();
    const bool opened = OpenPuzzle() == 1;
    auto t3 = Clock::now();
    for (int k = 0; k <= n; ++k) bench::BareFrame(50 * std::min(k + 1, n) / n);
    auto t4 = Clock::now();
    if (!opened || plat::FileType(g_file) != plat::FILE_REGULAR) {
      std::fprintf(stderr, "storage_bench: the puzzle was not saved and opened\n");
      return 1;
    }
    if (r == 0) continue;  // warm-up
    requester.push_back(Ms(t0, t1));
    save.push_back(Ms(t1, t2));
    open.push_back(Ms(t2, t3));
    frames.push_back(Ms(t3, t4));
  }
  // Of the save: the back-buffer read-back (with nothing left to draw) and the
  // PNG encoding of the board exactly as the save grabbed it.
  const plat::PixmapRef board = plat::LoadPixmap(g_file);
  if (!board) {
    std::fprintf(stderr, "storage_bench: the saved picture does not decode\n");
    return 1;
  }
  std::vector<double> grab, png;
  for (int r = 0; r <= reps; ++r) {
    plat::Flip();
    auto t0 = Clock::now();
    const plat::PixmapRef pm = plat::GrabPixmap(0, 0, WindowWidth, WindowHeight);
    auto t1 = Clock::now();
    plat::SavePixmapPNG(board, std::string(home) + "/board.png", 5, true);
    auto t2 = Clock::now();
    if (r == 0) continue;
    grab.push_back(Ms(t0, t1));
    png.push_back(Ms(t1, t2));
  }
  const double q = Median(requester), s = Median(save), o = Median(open), f = Median(frames);
  std::printf("storage_bench: %s, %d pieces, window %d x %d, file %lld bytes, "
              "%d repetitions (median, wall time)\n",
              backend, n, WindowWidth, WindowHeight, static_cast<long long>(plat::FileSize(g_file)),
              reps);
  std::printf("  save to the next frame: %.1f ms, %.1f ms without the requester (%.1f ms)\n", s,
              s - q, q);
  std::printf("        of it the read-back %.1f ms and the board's PNG encoding %.1f ms\n",
              Median(grab), Median(png));
  std::printf("  open: %.1f ms, %.1f ms without the requester, %.1f ms without its %d progress "
              "frames (%.1f ms) too\n",
              o, o - q, o - q - f, n + 1, f);
  return 0;
}
