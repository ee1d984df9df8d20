// The nine commands of the command icon bar, each with its cases: what it
// calls, in which order, and whether the menu returns or goes on.
#include "menu_fixture.h"
#include "screens/congratulations.h"
#include "screens/credits.h"
#include "screens/help.h"

namespace {

using Strings = std::vector<std::string>;

class CommandTest : public MenuTest {
 protected:
  // Runs the menu with one click on command k; true when the menu returned.
  bool Choose(int k) {
    Command(k);
    return RunMenu();
  }
  // Whether the command bar's magnification was stopped (it runs while the
  // pointer is over the bar).
  static bool BarStopped() {
    const auto& b = *MacDockImitat_Horizontal;
    return b.Animation == 0 && b.AnimationFactor == 0.0f && b.AnimationStartValue == 0.0f;
  }
};

TEST_F(CommandTest, BackReturnsToAPuzzleWhetherFinishedOrNot) {
  struct Case {
    bool puzzle;
    uint8_t finished;
    bool returns;
  };
  for (const Case c : {Case{false, 0, false}, Case{true, 0, true}, Case{true, 2, true}}) {
    SCOPED_TRACE(std::to_string(c.puzzle) + " " + std::to_string(c.finished));
    NewProgram(959, 719);
    if (c.puzzle) MakeRunningPuzzle(c.finished);
    Help = std::make_shared<THelp>();
    // A key pressed and a character typed while the menu runs.
    Do([] { plat::test::KeyPress('A', 'a'); });
    Command(0);
    EXPECT_EQ(RunMenu(), c.returns);
    if (c.returns) {
      EXPECT_EQ(Rec().Calls, (Strings{"DeleteTHelp", "DeleteTCredits"}));
      EXPECT_TRUE(BarStopped());
      EXPECT_EQ(plat::KeyHit('A'), 0);
      EXPECT_EQ(plat::GetChar(), 0);
      EXPECT_TRUE(Messages().empty());
    } else {
      EXPECT_EQ(Messages(), Strings{"Please create a new puzzle!"});
      EXPECT_TRUE(Rec().Calls.empty());
      EXPECT_NE(Help, nullptr);
    }
  }
}

TEST_F(CommandTest, CreateCutsThePreviewsPictureAndFliesItIn) {
  struct Case {
    bool byCommand;  // the create command, else a click on the preview
    uint8_t ini;
    Strings calls;
    bool creditsRunning;
  };
  const Case cases[] = {
      {true, 0, {"DeleteTHelp", "DeleteTCredits", "THelp.start"}, false},
      {true, 1, {"DeleteTHelp", "DeleteTCredits"}, false},
      // A click on the preview leaves the credits running into the game.
      {false, 0, {"DeleteTHelp", "THelp.start"}, true},
      {false, 1, {"DeleteTHelp"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.byCommand) + " " + std::to_string(c.ini));
    NewProgram(959, 719);
    IniFileFound = c.ini;
    Credits = std::make_shared<TCredits>();
    MemoImagePath[0] = "next";
    const plat::ImageRef picture = ImagePreview->Image;
    if (c.byCommand)
      Command(1);
    else
      Preview();
    EXPECT_TRUE(RunMenu());
    EXPECT_EQ(Rec().Calls, c.calls);
    EXPECT_EQ(Credits != nullptr, c.creditsRunning);
    EXPECT_EQ(MemoImagePath[1], "next");
    EXPECT_EQ(Puzzle->Bild, picture);
    EXPECT_EQ(Puzzle->Summe, 24);
    EXPECT_EQ(Puzzle->Reihenfolge, GitterPreview->Reihenfolge);
    EXPECT_EQ(Puzzle->Puzzleteil.size(), static_cast<size_t>(GitterPreview->Spalten));
    EXPECT_EQ(Puzzle->OriginalImageWidth, 1200);
    EXPECT_EQ(TimesPlayed("incbin::medien/Sounds/FlyIn.ogg"), 1);
    EXPECT_TRUE(BarStopped());
  }
}

TEST_F(CommandTest, CreateWithNoPictureInThePreviewKeepsTheRunningPuzzle) {
  MakeRunningPuzzle();
  const plat::ImageRef running = Puzzle->Bild;
  ImagePreview->Image.reset();
  MemoImagePath = {"chosen", "running"};
  Command(1);
  EXPECT_FALSE(RunMenu());  // the menu went on until the window was closed
  EXPECT_EQ(Puzzle->Bild, running);
  EXPECT_EQ(MemoImagePath[1], "running");
  EXPECT_EQ(TimesPlayed("incbin::medien/Sounds/FlyIn.ogg"), 0);
  EXPECT_TRUE(Rec().Calls.empty());
}

TEST_F(CommandTest, OpenReturnsOnlyWhenAPuzzleWasOpened) {
  for (uint8_t result : {0, 1}) {
    SCOPED_TRACE(static_cast<int>(result));
    NewProgram(959, 719);
    Rec().OpenResult = result;
    EXPECT_EQ(Choose(2), result == 1);
    EXPECT_EQ(Rec().Calls, (Strings{"DeleteTHelp", "DeleteTCredits", "OpenPuzzle"}));
    EXPECT_TRUE(BarStopped());
  }
}

TEST_F(CommandTest, SaveKeepsTheMenuRunning) {
  MakeRunningPuzzle();
  EXPECT_FALSE(Choose(3));
  EXPECT_EQ(Rec().Calls, (Strings{"DeleteTHelp", "DeleteTCredits", "SavePuzzle"}));
}

TEST_F(CommandTest, WindowSizeReturnsOnlyToAnUnfinishedPuzzle) {
  struct Case {
    uint8_t result;
    bool puzzle;
    uint8_t finished;
    bool returns;
  };
  const Case cases[] = {
      {0, true, 0, false}, {1, true, 0, true}, {1, true, 2, false}, {1, false, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.result) + std::to_string(c.puzzle) + std::to_string(c.finished));
    NewProgram(959, 719);
    if (c.puzzle) MakeRunningPuzzle(c.finished);
    Rec().WindowSizeResult = c.result;
    bool stopped = false;
    Rec().DuringWindowSize = [&] { stopped = BarStopped(); };
    EXPECT_EQ(Choose(5), c.returns);
    EXPECT_EQ(Rec().Calls, Strings{"WindowSizeMenu"});
    EXPECT_TRUE(stopped);  // before the window-size menu opened
  }
}

// The help command (6) and the credits command (7) start their overlay only
// when it is not running, and each ends the other one.
TEST_F(CommandTest, HelpAndCreditsStartOnlyWhenNotRunningAndEndEachOther) {
  struct Case {
    int command;
    bool help, credits;  // running before the click
    Strings calls;
    bool helpAfter, creditsAfter;
  };
  const Case cases[] = {
      {6, false, false, {"THelp.start"}, true, false},
      {6, false, true, {"DeleteTCredits", "THelp.start"}, true, false},
      {6, true, false, {}, true, false},
      {6, true, true, {}, true, true},
      {7, false, false, {"TCredits.start"}, false, true},
      {7, true, false, {"DeleteTHelp", "TCredits.start"}, false, true},
      {7, false, true, {}, false, true},
      {7, true, true, {}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.command) + std::to_string(c.help) + std::to_string(c.credits));
    NewProgram(959, 719);
    if (c.help) Help = std::make_shared<THelp>();
    if (c.credits) Credits = std::make_shared<TCredits>();
    const auto help = Help;
    const auto credits = Credits;
    EXPECT_FALSE(Choose(c.command));
    EXPECT_EQ(Rec().Calls, c.calls);
    EXPECT_EQ(Help != nullptr, c.helpAfter);
    EXPECT_EQ(Credits != nullptr, c.creditsAfter);
    // A running overlay is never started again.
    EXPECT_TRUE(!(c.help && c.helpAfter) || Help == help);
    EXPECT_TRUE(!(c.credits && c.creditsAfter) || Credits == credits);
    // Opening the help counts as having seen it.
    EXPECT_EQ(IniFileFound, c.command == 6 && !c.help ? 1 : 0);
  }
}

TEST_F(CommandTest, SaveAndCloseEndsTheProgramThroughTheEndHook) {
  Command(8);
  Do([] { ADD_FAILURE() << "the menu went on after save and close"; });
  EXPECT_FALSE(RunMenu());
  EXPECT_EQ(Rec().IniSaves, 1);
  EXPECT_EQ(MenuFrames(), 3);  // the frame of the release is not presented
}

TEST_F(CommandTest, OverlaysAreDrawnInEveryFrameOverTheMenu) {
  Help = std::make_shared<THelp>();
  Credits = std::make_shared<TCredits>();
  Wait(4);
  EXPECT_FALSE(RunMenu());
  // Both overlays in each of the five frames, unlike the game loop.
  EXPECT_EQ(Rec().HelpFrames, 5);
  EXPECT_EQ(Rec().CreditsFrames, 5);
}

TEST_F(CommandTest, OpeningDropsTheCongratulationsAndDiscardsInput) {
  Puzzle->Congratulations = std::make_shared<TCongratulations>();
  Puzzle->Mausradwert = 7;
  plat::test::KeyPress('B', 'b');
  plat::test::MousePress(1);
  plat::test::Wheel(3);
  Do([] {
    EXPECT_EQ(Puzzle->Congratulations, nullptr);
    EXPECT_EQ(plat::KeyHit('B'), 0);
    EXPECT_EQ(plat::MouseHit(1), 0);
    EXPECT_EQ(plat::MouseZ(), 0);
    EXPECT_EQ(Puzzle->Mausradwert, 0);  // follows the flushed wheel
  });
  EXPECT_FALSE(RunMenu());
}

TEST_F(CommandTest, TypedCharactersAndEscapeCancelledLeaveTheMenuOpen) {
  GetKey = 'q';
  plat::test::ScriptConfirm({false});
  Do([] { plat::test::TypeChar('m'); });
  Do([] { plat::test::KeyPress(plat::KEY_ESCAPE, 27); });
  Do([] {
    plat::test::KeyRelease(plat::KEY_ESCAPE);
    EXPECT_EQ(GetKey, 0);  // "Cancel" cleared it
  });
  Wait(2);
  EXPECT_FALSE(RunMenu());
  ASSERT_EQ(plat::test::Dialogs().size(), 1u);
  EXPECT_EQ(plat::test::Dialogs()[0].text, "Do you really want to close?");
  EXPECT_EQ(MenuFrames(), 6);
}

}  // namespace
