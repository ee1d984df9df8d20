// The window-size menu in a real OpenGL window: OK re-creates the window, and
// the drawable really has the new size.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/startup.h"
#include "child_process.h"
#include "core/globals.h"
#include "menus/menu.h"
#include "platform/platform.h"
#include "test_home.h"

namespace {

bool HaveX() {
  const char* d = std::getenv("DISPLAY");
  return d && *d && !child::FindProgram("xdotool").empty();
}

TEST(WindowSizeWindow, OkGivesTheWindowTheNewSize) {
  if (!HaveX()) GTEST_SKIP() << "needs an X display with xdotool";
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // 799 x 599 opens the menu at 800 x 600.
  std::ofstream(TestHome() + "/.VudivUdover.ini", std::ios::binary) << "799\r\n599\r\n";
  StartUp();
  ASSERT_EQ(WindowWidth, 799);
  ASSERT_EQ(WindowHeight, 599);

  // OK lies around canvas (630, 810); the button goes down and up in
  // separate frames. Other tests' windows may share the display and cover
  // this one, so the window is raised and the click repeated until the menu
  // has returned.
  const std::string x = std::to_string(static_cast<int>(GlobalXScale * 630.0f));
  const std::string y = std::to_string(static_cast<int>(GlobalYSCale * 810.0f));
  const std::vector<std::string> click = {
      "xdotool",  "search", "--onlyvisible", "--pid", std::to_string(getpid()), "--name",
      "^VudivUdover$", "windowraise", "%1", "mousemove", "--window", "%1", x, y, "sleep", "0.15",
      "mousedown", "1", "sleep", "0.15", "mouseup", "1"};
  std::atomic<bool> returned{false};
  std::thread clicker([&] {
    for (int k = 0; k < 60 && !returned; ++k) {
      const pid_t pid = child::Spawn(click, {}, false).pid;
      if (pid > 0) child::WaitFor(pid, 10);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  });

  EXPECT_EQ(WindowSizeMenu(), 1);
  returned = true;
  clicker.join();
  EXPECT_EQ(WindowWidth, 800);
  EXPECT_EQ(WindowHeight, 600);
  EXPECT_EQ(GlobalYSCale, GlobalXScale);

  // A frame over the whole new window reaches its last pixel.
  plat::SetScale(1, 1);
  plat::SetColor(255, 255, 255);
  plat::DrawRect(0, 0, 800, 600);
  const plat::PixmapRef screenshot = plat::GrabPixmap(0, 0, 800, 600);
  ASSERT_NE(screenshot, nullptr);
  EXPECT_EQ(screenshot->ReadPixel(799, 599) & 0xFFFFFFu, 0xFFFFFFu);
  EXPECT_EQ(screenshot->ReadPixel(0, 0) & 0xFFFFFFu, 0xFFFFFFu);
}

}  // namespace
