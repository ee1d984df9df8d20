#include <cmath>
#include <string>

#include "app/startup.h"
#include "core/globals.h"
#include "core/shared.h"
#include "core/tunables.h"
#include "platform/platform.h"
#include "puzzle/puzzle.h"
#include "screens/congratulations.h"
#include "screens/credits.h"
#include "screens/help.h"
#include "screens/intro.h"
#include "screens/overlays.h"
#include "storage/menu_scene.h"

namespace {

// The main menu's scene, faded in behind the leaving intro text.
void MenuFadeIn(int32_t t) {
  const float q = static_cast<float>(t - 7000) / 3000.0f;
  GlobalAlpha = static_cast<float>(static_cast<double>(q) * q);
  plat::SetAlpha(GlobalAlpha);
  DrawMenuScene(kMenuLayout);
  plat::SetAlpha(1.0f);
}

// One intro frame; the text alone is laid out at twice the window scale.
// The first comes as soon as start-up is done; each later one takes a step
// of what start-up left to prepare.
void IntroFrame(TIntro& intro, bool leaving, bool fadeMenu, bool first = false) {
  NextKey();
  ResetAllGraphics();
  // The background stays as it is under the text: kept as a still picture,
  // which the resumed board then starts from.
  {
    plat::StillPart still(kIntroPicture);
    DrawBackground();
  }
  // The menu's picture is drawn unseen only where the menu follows.
  if (!first && fadeMenu) DrawAheadStep();
  if (leaving && fadeMenu) MenuFadeIn(intro.SpeedControl->Duration);
  AtTwiceTheScale([&] {
    if (leaving)
      intro.GoOut();
    else
      intro.GoIn();
  });
  plat::Flip();
  if (!first) PrepareStep();
  ESCAPE_Control("Do you really want to end the program?");
}

}  // namespace

void RunIntro(std::shared_ptr<TIntro> intro) {
  const bool resume = IniFileFound == kPuzzleRebuilt && Puzzle->fertig != 2;
  auto goesOn = [&](int32_t limit) {
    return intro->SpeedControl->Duration < limit && !plat::MouseDown(1) && !plat::MouseDown(2) &&
           GetKey == 0;
  };
  if (goesOn(kIntroLeaveAt)) IntroFrame(*intro, false, !resume, true);
  while (goesOn(kIntroLeaveAt)) IntroFrame(*intro, false, !resume);
  // Input that ended the entering text ends the intro: a button released
  // between the two tests must not start the leaving phase early.
  if (intro->SpeedControl->Duration >= kIntroLeaveAt)
    while (goesOn(kIntroEnd)) IntroFrame(*intro, true, !resume);
  intro.reset();
  FinishPreparation();

  GlobalAlpha = 1.0f;
  plat::SetColor(255, 255, 255);
  if (resume) {
    plat::FlushKeys();
    Puzzle->FlyIn();
  } else {
    MainMenuHook();
  }
  ClearKey();
}

namespace {

bool Congratulating() {
  const std::shared_ptr<TCongratulations> c = Puzzle->Congratulations;
  return c && !c->Over();
}

// Without an overlay or the congratulations playing, the board's frames
// change only with input.
bool BoardMovesOnItsOwn() { return Help || Credits || Congratulating(); }

void DrawBoardFrame() {
  // The board changes little from frame to frame: the still picture
  // redraws only what moved.
  plat::StillPart still(kBoardPicture);
  DrawBackground();
  plat::SetScale(1, 1);
  Puzzle->verwenden();
  plat::SetRotation(0);
  plat::SetColor(255, 255, 255);
  // An overlay changes where the board does not: a layer of its own. Over
  // the congratulations, which the board draws straight after its picture,
  // it is drawn straight as well.
  if (Help || Credits) {
    still.End();
    if (!Congratulating()) still = plat::StillPart::Overlay();
  }
  // The overlays clear their global when their run ends, so hold a
  // reference of our own while one draws.
  if (std::shared_ptr<THelp> help = Help) {
    plat::SetScale(GlobalXScale, GlobalYSCale);
    help->show();
  } else if (std::shared_ptr<TCredits> credits = Credits) {
    plat::SetScale(GlobalXScale, GlobalYSCale);
    credits->show();
  }
}

}  // namespace

void MainLoop() {
  for (;;) {
    ResetAllGraphics();
    // A still board shows what it showed: its frame is not even laid out.
    if (BoardMovesOnItsOwn() || !plat::RepeatFrame()) DrawBoardFrame();
    plat::Flip();
    if (plat::KeyHit(plat::KEY_F1) > 0) {
      if (!Help)
        OpenHelp();
      else
        DeleteTHelp();
    } else if (GetKey != 0) {
      MainMenuHook();
    }
    // "Cancel" flushed the mouse: the board's wheel position follows it.
    if (ESCAPE_Control("Do you really want to close?") == 1) Puzzle->SyncMouseWheel();
    NextKey();
  }
}

void VudivUdover() {
  RunIntro(StartUp());
  MainLoop();
}
