// Frames, the clock, dialogs and the end of the program on the test backend.
#include "backend.h"
#include "fixture.h"
#include "front/front.h"

namespace {

namespace t = plat::test;

class Loop : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    ASSERT_TRUE(plat::Graphics(64, 48));
  }
};

TEST_F(Loop, FlipAdvancesTheScriptedClock) {
  EXPECT_EQ(plat::Millisecs(), 0);
  plat::Flip();
  plat::Flip();
  EXPECT_EQ(plat::Millisecs(), 32);
  EXPECT_EQ(t::FlipCount(), 2);
  EXPECT_EQ(t::CallsOf(t::DrawCall::Flip).size(), 2u);
  t::SetFrameTime(0);
  plat::Flip();
  EXPECT_EQ(plat::Millisecs(), 32);
  plat::Delay(100);  // no sleep: the clock moves
  EXPECT_EQ(plat::Millisecs(), 132);
  t::SetTime(INT32_MAX);
  t::AdvanceTime(2);  // 32-bit wrap-around
  EXPECT_EQ(plat::Millisecs(), INT32_MIN + 1);
}

TEST_F(Loop, OnFlipScriptsThePlayerFrameByFrame) {
  std::vector<int> seen;
  t::OnFlip([&](int flip) {
    seen.push_back(flip);
    if (flip == 2) t::KeyPress(plat::KEY_ESCAPE, 27);
  });
  plat::Flip();
  EXPECT_FALSE(plat::KeyDown(plat::KEY_ESCAPE));
  plat::Flip();
  EXPECT_TRUE(plat::KeyDown(plat::KEY_ESCAPE));
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

TEST_F(Loop, StuckLoopsAreStopped) {
  t::SetFlipLimit(3);
  plat::Flip();
  plat::Flip();
  plat::Flip();
  EXPECT_THROW(plat::Flip(), t::StuckLoop);
}

TEST_F(Loop, EndRunsHooksLastFirstThenEnds) {
  std::vector<std::string> ran;
  plat::OnEnd([&] { ran.push_back("first"); });
  plat::OnEnd([&] { ran.push_back("second"); });
  EXPECT_THROW(plat::End(), t::ProgramEnded);
  EXPECT_EQ(ran, (std::vector<std::string>{"second", "first"}));
  EXPECT_THROW(plat::End(), t::ProgramEnded);
  EXPECT_EQ(ran.size(), 2u);  // each hook runs once
}

// The display went away under the game: the hooks still run, and nothing
// in them waits for the player or asks the lost system for events.
TEST_F(Loop, HooksRunWithoutDialogsWhenTheSystemIsGone) {
  bool confirmed = true;
  std::string requested = "x";
  plat::OnEnd([&] {
    plat::Notify("The ini-file couldn't be saved.");
    confirmed = plat::Confirm("Really?", plat::Unshown::Cancel);
    requested = plat::RequestFile("Open", "Image:png;", false);
  });
  testing::internal::CaptureStderr();
  plat::detail::EndWithoutSystem();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "vudivudover: The ini-file couldn't be saved.\n");
  EXPECT_TRUE(t::Dialogs().empty());
  EXPECT_FALSE(confirmed);
  EXPECT_EQ(requested, "");
}

TEST_F(Loop, DialogsCarryTheApplicationTitle) {
  plat::SetAppTitle("VudivUdover");
  t::ScriptConfirm({false});
  t::ScriptRequestFile({"/tmp/a.png"});
  plat::Notify("line one\nline two");
  EXPECT_FALSE(plat::Confirm("Do you really want to close?", plat::Unshown::Cancel));
  EXPECT_TRUE(plat::Confirm("again", plat::Unshown::Cancel));  // unscripted: "OK"
  EXPECT_EQ(plat::RequestFile("Open", "Image:png,jpg;", false), "/tmp/a.png");
  EXPECT_EQ(plat::RequestFile("Save", "Puzzle:png;", true), "");  // unscripted: cancelled
  const auto& d = t::Dialogs();
  ASSERT_EQ(d.size(), 5u);
  EXPECT_EQ(d[0].kind, t::Dialog::Notify);
  EXPECT_EQ(d[0].text, "line one\nline two");
  for (const auto& x : d) EXPECT_EQ(x.title, "VudivUdover");
  EXPECT_EQ(d[1].text, "Do you really want to close?");
  EXPECT_EQ(d[3].filter, "Image:png,jpg;");
  EXPECT_TRUE(d[4].save);
}

// Once a close request has come, read or not, nothing waits for the player:
// a message goes to standard error on one line.
TEST_F(Loop, AfterACloseRequestNoDialogOpens) {
  t::ScriptConfirm({true});
  t::ScriptRequestFile({"/tmp/a.png"});
  t::RequestClose();
  EXPECT_TRUE(plat::AppTerminate());
  testing::internal::CaptureStderr();
  plat::Notify("The ini-file with your personal\nconfiguration couldn't be saved.");
  EXPECT_FALSE(plat::Confirm("Do you really want to close?", plat::Unshown::Cancel));
  EXPECT_EQ(plat::RequestFile("Open", "Image:png;", false), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "vudivudover: The ini-file with your personal configuration couldn't be saved.\n");
  EXPECT_TRUE(t::Dialogs().empty());
}

// A close request while a dialog is open closes it as though dismissed and
// stays pending; a message it closed goes to standard error too.
TEST_F(Loop, CloseRequestClosesAnOpenDialog) {
  for (t::Dialog::Kind kind : {t::Dialog::Notify, t::Dialog::Confirm, t::Dialog::RequestFile}) {
    SCOPED_TRACE(kind);
    t::Install();
    t::ScriptConfirm({true});
    t::ScriptRequestFile({"/tmp/a.png"});
    t::CloseDuringDialog();
    testing::internal::CaptureStderr();
    switch (kind) {
      case t::Dialog::Notify: plat::Notify("There is no puzzle yet!"); break;
      case t::Dialog::Confirm:
        EXPECT_FALSE(plat::Confirm("Do you really want to close?", plat::Unshown::Cancel));
        break;
      case t::Dialog::RequestFile:
        EXPECT_EQ(plat::RequestFile("Open", "Image:png;", false), "");
        break;
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              kind == t::Dialog::Notify ? "vudivudover: There is no puzzle yet!\n" : "");
    ASSERT_EQ(t::Dialogs().size(), 1u);
    EXPECT_EQ(t::Dialogs()[0].kind, kind);
    EXPECT_TRUE(plat::AppTerminate());
    EXPECT_FALSE(plat::Confirm("Do you really want to close?", plat::Unshown::Cancel));
    EXPECT_EQ(t::Dialogs().size(), 1u);
  }
}

TEST_F(Loop, InstallStartsAfresh) {
  plat::SetAppTitle("x");
  plat::SetRotation(9);
  plat::OnEnd([] { ADD_FAILURE() << "hook survived Install"; });
  t::SetDesktop(1024, 768);
  EXPECT_EQ(plat::DesktopWidth(), 1024);
  EXPECT_EQ(plat::DesktopHeight(), 768);
  plat::Flip();
  plat::Notify("n");
  plat::SetGraphicsDriver();  // already selected: keeps everything
  EXPECT_EQ(plat::AppTitle(), "x");
  t::Install();
  EXPECT_EQ(plat::AppTitle(), "");
  EXPECT_EQ(plat::GetRotation(), 0);
  EXPECT_EQ(plat::Millisecs(), 0);
  EXPECT_EQ(t::FlipCount(), 0);
  EXPECT_TRUE(t::Calls().empty());
  EXPECT_TRUE(t::Dialogs().empty());
  EXPECT_EQ(plat::GraphicsWidth(), 0);
  EXPECT_EQ(plat::DesktopWidth(), 1280);
  EXPECT_THROW(plat::End(), t::ProgramEnded);
}

TEST(FrameLimiter, HoldsTheRateWithoutDebt) {
  plat::detail::FrameLimiter limiter;
  int64_t now = 1'000'000'007;          // microseconds
  EXPECT_EQ(limiter.Wait(now, 60), 0);  // the first frame has nothing to hold
  const int64_t start = now;
  for (int frame = 0; frame < 60; ++frame) {
    now += 5000;  // the frame's work
    const int64_t wait = limiter.Wait(now, 60);
    EXPECT_GE(wait, 11666);
    EXPECT_LE(wait, 11667);
    now += wait;
  }
  EXPECT_NEAR(static_cast<double>(now - start), 1e6, 1);
  // A wait that ended late, or a frame that took longer than the period,
  // is made up by the next frame: the frames stay on the beat.
  now += 700 + 5000;
  EXPECT_NEAR(static_cast<double>(limiter.Wait(now, 60)), 11666.67 - 700, 1);
  now += 11666 - 700 + 20000;
  EXPECT_EQ(limiter.Wait(now, 60), 0);
  now += 5000;
  EXPECT_NEAR(static_cast<double>(limiter.Wait(now, 60)), 16666.67 * 2 - 20000 - 5000, 2);
  // A long stall is not made up by hurrying the frames after it.
  now += 300'000;
  EXPECT_EQ(limiter.Wait(now, 60), 0);
  now += 5000;
  EXPECT_NEAR(static_cast<double>(limiter.Wait(now, 60)), 11666.67, 1);
  EXPECT_EQ(limiter.Wait(now, 0), 0);  // no rate, no holding
}

}  // namespace
