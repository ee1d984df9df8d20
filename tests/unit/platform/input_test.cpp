// Polled input: press counts, held states, the typed-character queue, the
// mouse, flushes and the close request.
#include "fixture.h"

namespace {

namespace t = plat::test;

class Input : public PlatformTest {};

TEST_F(Input, KeyHitCountsPressesNotRepeats) {
  t::KeyPress(plat::KEY_LCONTROL);
  t::KeyRepeat(plat::KEY_LCONTROL);
  t::KeyRepeat(plat::KEY_LCONTROL);
  EXPECT_TRUE(plat::KeyDown(plat::KEY_LCONTROL));
  EXPECT_EQ(plat::KeyHit(plat::KEY_LCONTROL), 1);
  EXPECT_EQ(plat::KeyHit(plat::KEY_LCONTROL), 0);  // counted since the last query
  t::KeyRelease(plat::KEY_LCONTROL);
  t::KeyPress(plat::KEY_LCONTROL);
  t::KeyRelease(plat::KEY_LCONTROL);
  EXPECT_FALSE(plat::KeyDown(plat::KEY_LCONTROL));
  EXPECT_EQ(plat::KeyHit(plat::KEY_LCONTROL), 1);
  EXPECT_FALSE(plat::KeyDown(-1));
  EXPECT_EQ(plat::KeyHit(100000), 0);
}

TEST_F(Input, TypedCharactersQueueInOrder) {
  t::KeyPress(plat::KEY_ESCAPE, 27);
  t::KeyPress(65, 'a');
  t::KeyRepeat(65, 'a');      // a repeat types again
  t::KeyPress(plat::KEY_F1);  // types nothing
  t::TypeChar(0xE4);
  EXPECT_EQ(plat::GetChar(), 27);
  EXPECT_EQ(plat::GetChar(), 'a');
  EXPECT_EQ(plat::GetChar(), 'a');
  EXPECT_EQ(plat::GetChar(), 0xE4);
  EXPECT_EQ(plat::GetChar(), 0);
}

TEST_F(Input, FlushKeysAndTheHeldKey) {
  t::KeyPress(plat::KEY_ESCAPE, 27);
  EXPECT_TRUE(plat::KeyDown(plat::KEY_ESCAPE));
  t::KeyPress(plat::KEY_SPACE, ' ');  // pending, not yet taken in: dropped too
  plat::FlushKeys();
  EXPECT_EQ(plat::GetChar(), 0);
  EXPECT_EQ(plat::KeyHit(plat::KEY_ESCAPE), 0);
  EXPECT_EQ(plat::KeyHit(plat::KEY_SPACE), 0);
  // Still held on the keyboard, it reads released until pressed anew.
  EXPECT_FALSE(plat::KeyDown(plat::KEY_ESCAPE));
  t::KeyRepeat(plat::KEY_ESCAPE, 27);
  EXPECT_FALSE(plat::KeyDown(plat::KEY_ESCAPE));
  EXPECT_EQ(plat::GetChar(), 27);
  t::KeyRelease(plat::KEY_ESCAPE);
  t::KeyPress(plat::KEY_ESCAPE);
  EXPECT_TRUE(plat::KeyDown(plat::KEY_ESCAPE));
}

TEST_F(Input, MouseButtonsPositionAndWheel) {
  t::MouseMove(120, 45);
  t::MousePress(1);
  t::MousePress(2);
  t::MouseRelease(2);
  t::Wheel(3);
  t::Wheel(-1);
  EXPECT_EQ(plat::MouseX(), 120);
  EXPECT_EQ(plat::MouseY(), 45);
  EXPECT_TRUE(plat::MouseDown(1));
  EXPECT_FALSE(plat::MouseDown(2));
  EXPECT_EQ(plat::MouseHit(2), 1);
  EXPECT_EQ(plat::MouseHit(2), 0);
  EXPECT_EQ(plat::MouseZ(), 2);
  plat::FlushMouse();
  EXPECT_FALSE(plat::MouseDown(1));  // held, but released until pressed again
  EXPECT_EQ(plat::MouseHit(1), 0);
  EXPECT_EQ(plat::MouseZ(), 0);
  EXPECT_EQ(plat::MouseX(), 120);  // the pointer stays where it is
  t::MousePress(1);
  EXPECT_TRUE(plat::MouseDown(1));
  EXPECT_FALSE(plat::MouseDown(9));
}

// The sum stops at the ends of the int range instead of wrapping round.
TEST_F(Input, WheelSumSaturates) {
  t::Wheel(INT32_MAX);
  t::Wheel(1);
  EXPECT_EQ(plat::MouseZ(), INT32_MAX);
  t::Wheel(-5);
  EXPECT_EQ(plat::MouseZ(), INT32_MAX - 5);
  plat::FlushMouse();
  t::Wheel(INT32_MIN);
  t::Wheel(-1);
  EXPECT_EQ(plat::MouseZ(), INT32_MIN);
}

TEST_F(Input, CloseRequestClearedWhenRead) {
  EXPECT_FALSE(plat::AppTerminate());
  t::RequestClose();
  EXPECT_TRUE(plat::AppTerminate());
  EXPECT_FALSE(plat::AppTerminate());
}

TEST_F(Input, InstallForgetsInput) {
  t::KeyPress(plat::KEY_UP, 'x');
  EXPECT_TRUE(plat::KeyDown(plat::KEY_UP));
  t::MousePress(1);
  t::RequestClose();
  t::Install();
  EXPECT_FALSE(plat::KeyDown(plat::KEY_UP));
  EXPECT_FALSE(plat::MouseDown(1));
  EXPECT_EQ(plat::GetChar(), 0);
  EXPECT_FALSE(plat::AppTerminate());
}

}  // namespace
