// The waits of a test that drives the real game from outside end at once,
// with the reason, when what they wait for can no longer come: the game has
// ended or its X server has. Their limits here are far beyond ctest's: a
// wait that does not end at once fails the test by running into ctest's.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <string>

#include "game_display.h"

namespace {

constexpr double kLong = 3600;

TEST(GameDisplayWaits, EndAtOnceWhenTheGameOrItsServerHasEnded) {
  GameDisplay x;
  ASSERT_TRUE(x.Ready()) << "Xvfb did not start";
  const std::string home = x.Dir() + "/home";
  std::filesystem::create_directories(home);
  ASSERT_TRUE(x.Start({VUD_GAME}, home));
  ASSERT_FALSE(x.FindWindow().empty()) << "no game window";
  ASSERT_TRUE(x.NextFrames(2));
  EXPECT_EQ(x.Gone(true), "");

  kill(x.Game().pid, SIGKILL);
  EXPECT_FALSE(x.NextFrames(2, kLong));
  EXPECT_EQ(x.Still(3, kLong), "");
  EXPECT_EQ(x.ChangedFrom("", kLong), "");
  EXPECT_EQ(x.FindWindow(kLong), "");
  EXPECT_EQ(x.Gone(), "the game has ended (exit status 137)");

  x.StopX();
  EXPECT_EQ(x.Gone(), "the X server has ended");
}

}  // namespace
