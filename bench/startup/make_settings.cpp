// Writes the settings of a game that ended with a cut 100-piece puzzle of the
// default motif, for a 1920 x 1200 desktop (or the one named), into $HOME;
// startup_bench --stored starts the game on a copy of it.
//
//   make_settings [WIDTH HEIGHT]     (headless; HOME names the folder to write to)
#include <cstdio>
#include <cstdlib>

#include "app/startup.h"
#include "core/globals.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "puzzle/gitter_preview.h"
#include "puzzle/puzzle.h"
#include "storage/settings.h"
#include "widgets/horizontal_bar.h"
#include "widgets/image_preview.h"

int main(int argc, char** argv) {
  const int dw = argc == 3 ? std::atoi(argv[1]) : 1920, dh = argc == 3 ? std::atoi(argv[2]) : 1200;
  plat::test::Install();
  plat::test::SetDesktop(dw, dh);
  StartUp();
  SetHorizontalBarValue(0, 23.5f);
  GridForMotif();
  CutPreviewMotif();
  const int n = Puzzle->Spalten * Puzzle->Reihen;
  SaveIniFile();
  std::printf("make_settings: %d pieces, window %d x %d\n", n, WindowWidth, WindowHeight);
  return n == 100 ? 0 : 1;
}
