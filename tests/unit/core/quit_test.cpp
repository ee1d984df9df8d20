/*
 * Checks the program's quit path against the test platform: ResetAllGraphics puts the draw state
 * back to its defaults, and ESCAPE_Control decides whether the program ends, asks, or does
 * nothing. Where the program would end, the test platform throws ProgramEnded after running the
 * end hooks. Each test arms input, close requests or scripted answers first and then makes one or
 * two ESCAPE_Control calls. The result is read from the return value, GetKey, the recorded dialogs
 * and the hook count.
 */
#include <gtest/gtest.h>

#include "core/globals.h"
#include "core/shared.h"
#include "platform/testing.h"

namespace {

class QuitTest : public testing::Test {
 protected:
  // Every test starts from a freshly installed test platform and reset globals. The end hook only
  // counts runs, so ending tests can require exactly one run and the others none.
  void SetUp() override {
    plat::test::Install();
    ResetProgramGlobals();
    plat::OnEnd([this] { ++hooks_; });
  }
  int hooks_ = 0;
};

// Handle, origin, rotation and alpha go back to their defaults and the colour to white. Blend mode
// and mask colour are left as set, and the scale is taken from GlobalXScale and GlobalYSCale.
TEST_F(QuitTest, ResetAllGraphicsKeepsBlendAndTakesTheCurrentScale) {
  plat::SetHandle(4, 5);
  plat::SetOrigin(6, 7);
  plat::SetColor(1, 2, 3);
  plat::SetRotation(33);
  plat::SetAlpha(0.25f);
  plat::SetBlend(plat::LIGHTBLEND);
  plat::SetMaskColor(255, 0, 255);
  GlobalXScale = 0.75f;
  GlobalYSCale = 0.5f;
  EXPECT_EQ(ResetAllGraphics(), 0);
  const plat::DrawState& s = plat::CurrentDrawState();
  EXPECT_EQ(s.handle_x, 0);
  EXPECT_EQ(s.handle_y, 0);
  EXPECT_EQ(s.origin_x, 0);
  EXPECT_EQ(s.origin_y, 0);
  // With each channel at most 255, the sum is 765 only when all three are 255.
  EXPECT_EQ(s.red + s.green + s.blue, 3 * 255);
  EXPECT_EQ(s.rotation, 0);
  EXPECT_EQ(s.scale_x, 0.75f);
  EXPECT_EQ(s.scale_y, 0.5f);
  EXPECT_EQ(s.alpha, 1.0f);
  EXPECT_EQ(s.blend, plat::LIGHTBLEND);
  EXPECT_EQ(s.mask_green, 0);
  EXPECT_EQ(s.mask_red, 255);
  // The second call shows the scale is read from the globals anew on every reset, not kept from
  // the first call.
  GlobalXScale = GlobalYSCale = 1.25f;
  ResetAllGraphics();
  EXPECT_EQ(plat::CurrentDrawState().scale_x, 1.25f);
}

// With no key held and no close request, the call returns 0, leaves GetKey as it was and shows no
// dialog.
TEST_F(QuitTest, NothingPendingReturnsZero) {
  GetKey = 'q';
  EXPECT_EQ(ESCAPE_Control("Do you really want to close?"), 0);
  EXPECT_EQ(GetKey, 'q');
  EXPECT_TRUE(plat::test::Dialogs().empty());
}

// A close request wins over a held Escape: the program ends at once without the question, and the
// end hook runs once.
TEST_F(QuitTest, CloseRequestEndsWithoutAskingEvenWithEscapeHeld) {
  plat::test::KeyPress(plat::KEY_ESCAPE, 27);
  plat::test::RequestClose();
  EXPECT_THROW(ESCAPE_Control("Do you really want to close?"), plat::test::ProgramEnded);
  EXPECT_EQ(hooks_, 1);
  EXPECT_TRUE(plat::test::Dialogs().empty());
}

TEST_F(QuitTest, CloseRequestWhileTheQuestionIsOpenEnds) {
  plat::test::KeyPress(plat::KEY_ESCAPE, 27);
  // A close request that arrives while the confirm box is up also ends the program, after the one
  // question was shown.
  plat::test::CloseDuringDialog();
  EXPECT_THROW(ESCAPE_Control("Do you really want to close?"), plat::test::ProgramEnded);
  EXPECT_EQ(hooks_, 1);
  EXPECT_EQ(plat::test::Dialogs().size(), 1u);
}

// The caller's text is shown verbatim as a Confirm dialog, and a yes answer ends the program.
TEST_F(QuitTest, EscapeAnsweredOkEnds) {
  plat::test::ScriptConfirm({true});
  plat::test::KeyPress(plat::KEY_ESCAPE, 27);
  EXPECT_THROW(ESCAPE_Control("Do you really want to end the program?"), plat::test::ProgramEnded);
  EXPECT_EQ(hooks_, 1);
  ASSERT_EQ(plat::test::Dialogs().size(), 1u);
  EXPECT_EQ(plat::test::Dialogs()[0].kind, plat::test::Dialog::Confirm);
  EXPECT_EQ(plat::test::Dialogs()[0].text, "Do you really want to end the program?");
}

// A question whose box can't be shown (an X server at its client limit)
// takes the answer that loses nothing: the end, which saves the settings;
// the "Cancel" that it took before left Escape unable to quit.
TEST_F(QuitTest, EscapeEndsWhenTheQuestionCantBeShown) {
  // When boxes can't be shown, the scripted "no" is never taken and the call ends the program.
  plat::test::SetBoxesUnshown(true);
  plat::test::ScriptConfirm({false});  // what no one could answer
  plat::test::KeyPress(plat::KEY_ESCAPE, 27);
  EXPECT_THROW(ESCAPE_Control("Do you really want to close?"), plat::test::ProgramEnded);
  EXPECT_EQ(hooks_, 1);
  EXPECT_EQ(plat::test::Dialogs().size(), 1u);
}

// Escape pressed and released before the call is not seen as held, so no question is asked.
TEST_F(QuitTest, EscapeTappedBetweenCallsAsksNothing) {
  plat::test::KeyPress(plat::KEY_ESCAPE, 27);
  plat::test::KeyRelease(plat::KEY_ESCAPE);
  EXPECT_EQ(ESCAPE_Control("Do you really want to close?"), 0);
  EXPECT_TRUE(plat::test::Dialogs().empty());
}

// A "no" returns 1 and discards pending input: GetKey, the typed character, the mouse button and
// the wheel. The second call finds Escape counted as released, so the second scripted answer is
// never used.
TEST_F(QuitTest, CancelDiscardsInputAndAsksOnlyOnce) {
  plat::test::ScriptConfirm({false, false});
  plat::test::TypeChar('a');
  plat::test::KeyPress(plat::KEY_ESCAPE, 27);
  plat::test::MousePress(1);
  plat::test::Wheel(3);
  GetKey = 'a';
  EXPECT_EQ(ESCAPE_Control("Do you really want to close?"), 1);
  EXPECT_EQ(GetKey, 0);
  EXPECT_EQ(plat::GetChar(), 0);
  EXPECT_FALSE(plat::MouseDown(1));
  EXPECT_EQ(plat::MouseZ(), 0);
  // Escape is still physically down but counts as released after the discard.
  EXPECT_EQ(ESCAPE_Control("Do you really want to close?"), 0);
  EXPECT_EQ(plat::test::Dialogs().size(), 1u);
  EXPECT_EQ(hooks_, 0);
}

}  // namespace
