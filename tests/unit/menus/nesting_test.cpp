// Menus and fly-ins nest: a character typed while the pieces fly in opens
// the menu inside the fly-in, and whatever ends the inner menu unwinds every
// level in turn.
#include "menu_fixture.h"

namespace {

using Strings = std::vector<std::string>;
constexpr const char* kFlyIn = "incbin::medien/Sounds/FlyIn.ogg";

class NestingTest : public MenuTest {
 protected:
  // Waits for the n-th fly-in to show its first frame, then types.
  void TypeDuringFlyIn(int n) {
    WaitUntil([n] { return TimesPlayed(kFlyIn) == n; });
    Do([] { plat::test::TypeChar('x'); });
  }
};

TEST_F(NestingTest, ANewPuzzleInTheInnerMenuEndsBothFlyIns) {
  Command(1);  // the rose, 24 pieces
  TypeDuringFlyIn(1);
  // The inner menu: the bee with 4 pieces, created with the command.
  Do([] { SetHorizontalBarValue(0, 0.5f); });
  Motif(1, 1);
  Command(1);

  EXPECT_TRUE(RunMenu());
  // The help is started right after the inner fly-in; the outer fly-in
  // drew no frame after that.
  ASSERT_FALSE(Rec().AtFlip.empty());
  EXPECT_EQ(Rec().AtFlip.back(), plat::test::FlipCount());
  EXPECT_EQ(TimesPlayed(kFlyIn), 2);
  // The innermost puzzle is the one that plays.
  EXPECT_EQ(MemoImagePath[1], "incbin::medien/Reihe1/Biene.jpg");
  EXPECT_EQ(Puzzle->Bild, ImagePreview->Image);
  EXPECT_EQ(Puzzle->Summe, 4);
  // One help over the game, started by the inner creation; the outer one
  // finds it running.
  EXPECT_EQ(Rec().Calls, (Strings{"DeleteTHelp", "DeleteTCredits", "DeleteTHelp", "DeleteTCredits",
                                  "THelp.start"}));
  EXPECT_EQ(GetKey, 0);  // the fly-in clears the character that opened the menu
}

TEST_F(NestingTest, BackInTheInnerMenuStopsTheFlyInAtOnce) {
  IniFileFound = 1;
  int drawnAfterBack = -1;
  Command(1);
  TypeDuringFlyIn(1);
  Command(0);
  Do([&] { drawnAfterBack = plat::test::FlipCount(); });  // never: nothing is drawn after back

  EXPECT_TRUE(RunMenu());
  EXPECT_EQ(drawnAfterBack, -1);
  EXPECT_EQ(TimesPlayed(kFlyIn), 1);
  EXPECT_EQ(Puzzle->Summe, 24);
  EXPECT_EQ(MemoImagePath[1], "incbin::medien/Reihe1/Rose.jpg");
  EXPECT_EQ(Rec().Calls,
            (Strings{"DeleteTHelp", "DeleteTCredits", "DeleteTHelp", "DeleteTCredits"}));
}

}  // namespace
