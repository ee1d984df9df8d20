// The main loop around the board: Escape answered "Cancel" flushes the
// mouse, and the hovered piece does not turn by the wheel steps it dropped;
// a still board repeats its frame without laying it out.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/startup.h"
#include "core/globals.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "puzzle/puzzle.h"
#include "screens/congratulations.h"
#include "screens/help.h"

namespace {

// Stands in for the main menu: start-up keeps a MainMenuHook set before it.
int DiscardingMenu() {
  plat::FlushKeys();
  plat::FlushMouse();
  return 0;
}

using namespace plat::test;

// The program after start-up with a board of four pieces, each 200 x 150,
// centred at (150 + 500 i, 150 + 400 j).
TPuzzle& FourPieceBoard() {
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
  return p;
}

// Where the last frame drew the image; NaN when it did not.
float LastDrawnX(const plat::ImageRef& image) {
  const plat::test::DrawCall* c = LastDrawOf(image);
  return c ? c->x : NAN;
}

TEST(MainLoopWheel, CancelledEscapeLeavesTheHoveredPieceUnturned) {
  TPuzzle& p = FourPieceBoard();
  ScriptConfirm({false});
  float angle = -1;
  const int f0 = FlipCount();
  OnFlip([&](int flip) {
    const int f = flip - f0;
    if (f == 1) {
      MouseMove(400, 700);  // beside every piece
      Wheel(10);
    }
    if (f == 3) MouseMove(150, 150);             // hovered from the next frame on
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

// A still board's frame is taken from the one shown, not laid out again, and
// the loop sleeps until input comes: a piece moved behind the player's back
// (as no input could) shows only once input comes. What plays over the board
// by itself keeps every frame drawn, on the beat.
TEST(MainLoopStill, AStillBoardRepeatsItsFrameUntilInputComesUnlessSomethingPlaysOverIt) {
  enum Over { kNothing, kHelp, kCongratulations, kCongratulationsDone };
  const struct {
    Over over;
    bool repeats;
  } cases[] = {
      {kNothing, true},
      {kHelp, false},
      {kCongratulations, false},
      {kCongratulationsDone, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "over the board: " << c.over);
    TPuzzle& p = FourPieceBoard();
    const plat::ImageRef piece = p.Puzzleteil[1][1];
    float still = 0, after = 0;
    int waits = 0;
    const int f0 = FlipCount();
    OnFlip([&](int flip) {
      const int f = flip - f0;
      if (f == 1) {
        MouseMove(400, 700);  // beside every piece
        if (c.over == kHelp) Help = THelp::start();
        if (c.over == kCongratulations || c.over == kCongratulationsDone)
          p.Congratulations = TCongratulations::start();
        if (c.over == kCongratulationsDone) p.Congratulations->SpeedControl->StartTime -= 10000;
      }
      if (f == 2) waits = -WaitCount();
      if (f == 10) {
        waits += WaitCount();
        p.Puzzleteil_X[1][1] += 40;
      }
      if (f == 12) {
        still = LastDrawnX(piece);
        MouseMove(401, 700);
      }
      if (f == 14) {
        after = LastDrawnX(piece);
        RequestClose();
      }
    });
    EXPECT_THROW(MainLoop(), ProgramEnded);
    EXPECT_EQ(still, c.repeats ? 650.0f : 690.0f);
    EXPECT_EQ(waits > 0, c.repeats) << waits << " waits";
    EXPECT_EQ(after, 690.0f);
    Help = nullptr;
    ResetProgramGlobals();
  }
}

}  // namespace
