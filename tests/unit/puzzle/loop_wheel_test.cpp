// The main loop around the board: Escape answered "Cancel" flushes the
// mouse, and the hovered piece does not turn by the wheel steps it dropped.
#include <gtest/gtest.h>

#include "core/globals.h"
#include "app/startup.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "puzzle/puzzle.h"

namespace {

// Stands in for the main menu: start-up keeps a MainMenuHook set before it.
int DiscardingMenu() {
  plat::FlushKeys();
  plat::FlushMouse();
  return 0;
}

using namespace plat::test;

TEST(MainLoopWheel, CancelledEscapeLeavesTheHoveredPieceUnturned) {
  Install();
  ResetProgramGlobals();
  SetDesktop(1024, 768);
  SetRaster(false);
  MainMenuHook = DiscardingMenu;
  StartUp();
  TPuzzle& p = *Puzzle;
  auto pm = plat::TPixmap::Create(400, 300, plat::PixFormat::RGBA8888);
  pm->ClearPixels(0xFF808080u);
  p.Bild = plat::LoadImage(pm);
  p.Spalten = p.Reihen = 2;
  p.Summe = 4;
  p.x = {{0, 0, 0}, {200, 200, 200}, {400, 400, 400}};
  p.y = {{0, 150, 300}, {0, 150, 300}, {0, 150, 300}};
  *p.Reihenfolge = {0, 1, 2, 3};
  p.zerschneiden();
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      p.Puzzleteil_X[i][j] = 150.0f + 500.0f * i;
      p.Puzzleteil_Y[i][j] = 150.0f + 400.0f * j;
      p.Puzzleteil_Drehwinkel[i][j] = 0.0f;
    }
  ScriptConfirm({false});
  float angle = -1;
  const int f0 = FlipCount();
  OnFlip([&](int flip) {
    const int f = flip - f0;
    if (f == 1) {
      MouseMove(400, 700);  // beside every piece
      Wheel(10);
    }
    if (f == 3) MouseMove(150, 150);  // hovered from the next frame on
    if (f == 5) KeyPress(plat::KEY_ESCAPE, 27);  // "Cancel"
    if (f == 8) {
      angle = p.Puzzleteil_Drehwinkel[0][0];
      RequestClose();
    }
  });
  EXPECT_THROW(MainLoop(), ProgramEnded);
  ASSERT_EQ(Dialogs().size(), 1u);
  EXPECT_EQ(p.Aktiv_Sensor, 1);
  EXPECT_EQ(angle, 0.0f);
  ResetProgramGlobals();
}

}  // namespace
