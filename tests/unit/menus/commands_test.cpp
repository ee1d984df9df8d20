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
  bool Waehle(int k) {
    Command(k);
    return Lauf();
  }
  // Whether the command bar's magnification was stopped (it runs while the
  // pointer is over the bar).
  static bool BarGestoppt() {
    const auto& b = *MacDockImitat_Horizontal;
    return b.Animation == 0 && b.AnimationFactor == 0.0f && b.AnimationStartValue == 0.0f;
  }
};

TEST_F(CommandTest, BackReturnsToAPuzzleWhetherFinishedOrNot) {
  struct Drop {
    bool puzzle;
    uint8_t fertig;
    bool zurueck;
  };
  for (const Drop f : {Drop{false, 0, false}, Drop{true, 0, true}, Drop{true, 2, true}}) {
    SCOPED_TRACE(std::to_string(f.puzzle) + " " + std::to_string(f.fertig));
    Programm(959, 719);
    if (f.puzzle) LaufendesPuzzle(f.fertig);
    Help = std::make_shared<THelp>();
    // A key pressed and a character typed while the menu runs.
    Tue([] { plat::test::KeyPress('A', 'a'); });
    Command(0);
    EXPECT_EQ(Lauf(), f.zurueck);
    if (f.zurueck) {
      EXPECT_EQ(Rec().Aufrufe, (Strings{"DeleteTHelp", "DeleteTCredits"}));
      EXPECT_TRUE(BarGestoppt());
      EXPECT_EQ(plat::KeyHit('A'), 0);
      EXPECT_EQ(plat::GetChar(), 0);
      EXPECT_TRUE(Meldungen().empty());
    } else {
      EXPECT_EQ(Meldungen(), Strings{"Please create a new puzzle!"});
      EXPECT_TRUE(Rec().Aufrufe.empty());
      EXPECT_NE(Help, nullptr);
    }
  }
}

TEST_F(CommandTest, CreateCutsThePreviewsPictureAndFliesItIn) {
  struct Drop {
    bool byCommand;  // the create command, else a click on the preview
    uint8_t ini;
    Strings aufrufe;
    bool creditsLaufen;
  };
  const Drop faelle[] = {
      {true, 0, {"DeleteTHelp", "DeleteTCredits", "THelp.start"}, false},
      {true, 1, {"DeleteTHelp", "DeleteTCredits"}, false},
      // A click on the preview leaves the credits running into the game.
      {false, 0, {"DeleteTHelp", "THelp.start"}, true},
      {false, 1, {"DeleteTHelp"}, true},
  };
  for (const Drop& f : faelle) {
    SCOPED_TRACE(std::to_string(f.byCommand) + " " + std::to_string(f.ini));
    Programm(959, 719);
    IniFileFound = f.ini;
    Credits = std::make_shared<TCredits>();
    MemoImagePath[0] = "next";
    const plat::ImageRef bild = ImagePreview->Image;
    if (f.byCommand)
      Command(1);
    else
      Preview();
    EXPECT_TRUE(Lauf());
    EXPECT_EQ(Rec().Aufrufe, f.aufrufe);
    EXPECT_EQ(Credits != nullptr, f.creditsLaufen);
    EXPECT_EQ(MemoImagePath[1], "next");
    EXPECT_EQ(Puzzle->Bild, bild);
    EXPECT_EQ(Puzzle->Summe, 24);
    EXPECT_EQ(Puzzle->Reihenfolge, GitterPreview->Reihenfolge);
    EXPECT_EQ(Puzzle->Puzzleteil.size(), static_cast<size_t>(GitterPreview->Spalten));
    EXPECT_EQ(Puzzle->OriginalImageWidth, 1200);
    EXPECT_EQ(Gespielt("incbin::medien/Sounds/FlyIn.ogg"), 1);
    EXPECT_TRUE(BarGestoppt());
  }
}

TEST_F(CommandTest, CreateWithNoPictureInThePreviewKeepsTheRunningPuzzle) {
  LaufendesPuzzle();
  const plat::ImageRef laufend = Puzzle->Bild;
  ImagePreview->Image.reset();
  MemoImagePath = {"chosen", "running"};
  Command(1);
  EXPECT_FALSE(Lauf());  // the menu went on until the window was closed
  EXPECT_EQ(Puzzle->Bild, laufend);
  EXPECT_EQ(MemoImagePath[1], "running");
  EXPECT_EQ(Gespielt("incbin::medien/Sounds/FlyIn.ogg"), 0);
  EXPECT_TRUE(Rec().Aufrufe.empty());
}

TEST_F(CommandTest, OpenReturnsOnlyWhenAPuzzleWasOpened) {
  for (uint8_t ergebnis : {0, 1}) {
    SCOPED_TRACE(static_cast<int>(ergebnis));
    Programm(959, 719);
    Rec().OpenErgebnis = ergebnis;
    EXPECT_EQ(Waehle(2), ergebnis == 1);
    EXPECT_EQ(Rec().Aufrufe, (Strings{"DeleteTHelp", "DeleteTCredits", "OpenPuzzle"}));
    EXPECT_TRUE(BarGestoppt());
  }
}

TEST_F(CommandTest, SaveKeepsTheMenuRunning) {
  LaufendesPuzzle();
  EXPECT_FALSE(Waehle(3));
  EXPECT_EQ(Rec().Aufrufe, (Strings{"DeleteTHelp", "DeleteTCredits", "SavePuzzle"}));
}

TEST_F(CommandTest, WindowSizeReturnsOnlyToAnUnfinishedPuzzle) {
  struct Drop {
    uint8_t ergebnis;
    bool puzzle;
    uint8_t fertig;
    bool zurueck;
  };
  const Drop faelle[] = {{0, true, 0, false}, {1, true, 0, true}, {1, true, 2, false},
                         {1, false, 0, false}};
  for (const Drop& f : faelle) {
    SCOPED_TRACE(std::to_string(f.ergebnis) + std::to_string(f.puzzle) +
                 std::to_string(f.fertig));
    Programm(959, 719);
    if (f.puzzle) LaufendesPuzzle(f.fertig);
    Rec().FensterErgebnis = f.ergebnis;
    bool gestoppt = false;
    Rec().BeimFenster = [&] { gestoppt = BarGestoppt(); };
    EXPECT_EQ(Waehle(5), f.zurueck);
    EXPECT_EQ(Rec().Aufrufe, Strings{"WindowSizeMenu"});
    EXPECT_TRUE(gestoppt);  // before the window-size menu opened
  }
}

// The help command (6) and the credits command (7) start their overlay only
// when it is not running, and each ends the other one.
TEST_F(CommandTest, HelpAndCreditsStartOnlyWhenNotRunningAndEndEachOther) {
  struct Drop {
    int befehl;
    bool hilfe, credits;  // running before the click
    Strings aufrufe;
    bool hilfeDanach, creditsDanach;
  };
  const Drop faelle[] = {
      {6, false, false, {"THelp.start"}, true, false},
      {6, false, true, {"DeleteTCredits", "THelp.start"}, true, false},
      {6, true, false, {}, true, false},
      {6, true, true, {}, true, true},
      {7, false, false, {"TCredits.start"}, false, true},
      {7, true, false, {"DeleteTHelp", "TCredits.start"}, false, true},
      {7, false, true, {}, false, true},
      {7, true, true, {}, true, true},
  };
  for (const Drop& f : faelle) {
    SCOPED_TRACE(std::to_string(f.befehl) + std::to_string(f.hilfe) + std::to_string(f.credits));
    Programm(959, 719);
    if (f.hilfe) Help = std::make_shared<THelp>();
    if (f.credits) Credits = std::make_shared<TCredits>();
    const auto hilfe = Help;
    const auto credits = Credits;
    EXPECT_FALSE(Waehle(f.befehl));
    EXPECT_EQ(Rec().Aufrufe, f.aufrufe);
    EXPECT_EQ(Help != nullptr, f.hilfeDanach);
    EXPECT_EQ(Credits != nullptr, f.creditsDanach);
    // A running overlay is never started again.
    EXPECT_TRUE(!(f.hilfe && f.hilfeDanach) || Help == hilfe);
    EXPECT_TRUE(!(f.credits && f.creditsDanach) || Credits == credits);
    // Opening the help counts as having seen it.
    EXPECT_EQ(IniFileFound, f.befehl == 6 && !f.hilfe ? 1 : 0);
  }
}

TEST_F(CommandTest, SaveAndCloseEndsTheProgramThroughTheEndHook) {
  Command(8);
  Tue([] { ADD_FAILURE() << "the menu went on after save and close"; });
  EXPECT_FALSE(Lauf());
  EXPECT_EQ(Rec().Gespeichert, 1);
  EXPECT_EQ(Bilder(), 3);  // the frame of the release is not presented
}

TEST_F(CommandTest, OverlaysAreDrawnInEveryFrameOverTheMenu) {
  Help = std::make_shared<THelp>();
  Credits = std::make_shared<TCredits>();
  Warte(4);
  EXPECT_FALSE(Lauf());
  // Both overlays in each of the five frames, unlike the game loop.
  EXPECT_EQ(Rec().HilfeBilder, 5);
  EXPECT_EQ(Rec().CreditsBilder, 5);
}

TEST_F(CommandTest, OpeningDropsTheCongratulationsAndDiscardsInput) {
  Puzzle->Congratulations = std::make_shared<TCongratulations>();
  Puzzle->Mausradwert = 7;
  plat::test::KeyPress('B', 'b');
  plat::test::MousePress(1);
  plat::test::Wheel(3);
  Tue([] {
    EXPECT_EQ(Puzzle->Congratulations, nullptr);
    EXPECT_EQ(plat::KeyHit('B'), 0);
    EXPECT_EQ(plat::MouseHit(1), 0);
    EXPECT_EQ(plat::MouseZ(), 0);
    EXPECT_EQ(Puzzle->Mausradwert, 0);  // follows the flushed wheel
  });
  EXPECT_FALSE(Lauf());
}

TEST_F(CommandTest, TypedCharactersAndEscapeCancelledLeaveTheMenuOpen) {
  GetKey = 'q';
  plat::test::ScriptConfirm({false});
  Tue([] { plat::test::TypeChar('m'); });
  Tue([] { plat::test::KeyPress(plat::KEY_ESCAPE, 27); });
  Tue([] {
    plat::test::KeyRelease(plat::KEY_ESCAPE);
    EXPECT_EQ(GetKey, 0);  // "Cancel" cleared it
  });
  Warte(2);
  EXPECT_FALSE(Lauf());
  ASSERT_EQ(plat::test::Dialogs().size(), 1u);
  EXPECT_EQ(plat::test::Dialogs()[0].text, "Do you really want to close?");
  EXPECT_EQ(Bilder(), 6);
}

}  // namespace
