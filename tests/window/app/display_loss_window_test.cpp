// The X server ends under the real game at several moments of its resume of
// a stored 100-piece puzzle, most of them while the stored board is being
// cut: whenever it ends, the settings keep all 100 stored poses.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "child_process.h"
#include "resumed_board.h"
#include "test_home.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(DisplayLossWindow, TheStoredPosesSurviveTheDisplayLostDuringTheResume) {
  const std::string root = TestHome();
  const std::string stored = root + "/stored.ini";
  ASSERT_TRUE(bench::WriteStoredBoard(root));
  std::filesystem::rename(root + "/.VudivUdover.ini", stored);

  // Seconds after the first presented frame: start-up then reads the
  // settings and cuts the 100 pieces, a progress frame each.
  for (double after : {0.0, 0.3, 0.8, 1.5}) {
    SCOPED_TRACE(after);
    const std::string home = root + "/run" + std::to_string(static_cast<int>(after * 10));
    std::filesystem::create_directories(home);
    std::filesystem::copy_file(stored, home + "/.VudivUdover.ini");
    child::Child xvfb;
    const std::string display = child::StartXvfb("1920x1200x24", xvfb);
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    child::Child game =
        child::Spawn({VUD_GAME}, child::GameEnv(display, home), false, -1, home + "/game.log");
    ASSERT_GT(game.pid, 0);
    const auto end = child::Clock::now() + std::chrono::seconds(30);
    while (ReadFile(home + "/game.log").find("video driver") == std::string::npos &&
           child::Clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::duration<double>(after));
    child::Stop(xvfb);
    EXPECT_GE(child::WaitFor(game.pid, 20), 0) << "the game did not end";
    EXPECT_EQ(bench::PosesKept(stored, home + "/.VudivUdover.ini"), 100)
        << ReadFile(home + "/game.log");
  }
}

}  // namespace
