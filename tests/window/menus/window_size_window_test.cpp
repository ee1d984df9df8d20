// The window-size menu in a real OpenGL window: OK re-creates the window, and
// the drawable really has the new size.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/globals.h"
#include "app/startup.h"
#include "menus/menu.h"
#include "platform/platform.h"
#include "test_home.h"

extern char** environ;

namespace {

bool HaveX() {
  const char* d = std::getenv("DISPLAY");
  return d && *d && std::system("command -v xdotool >/dev/null 2>&1") == 0;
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
  // separate frames.
  const std::string x = std::to_string(static_cast<int>(GlobalXScale * 630.0f));
  const std::string y = std::to_string(static_cast<int>(GlobalYSCale * 810.0f));
  // Other tests' windows of the same title may share the display.
  const std::string ich = std::to_string(getpid());
  std::vector<std::string> args = {"timeout", "20", "xdotool", "search", "--sync",
                                   "--onlyvisible", "--pid", ich, "--name", "^VudivUdover$",
                                   "mousemove",
                                   "--window", "%1", x, y, "sleep", "0.3", "mousedown", "1",
                                   "sleep", "0.3", "mouseup", "1"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  ASSERT_EQ(posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);

  EXPECT_EQ(WindowSizeMenu(), 1);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_EQ(WindowWidth, 800);
  EXPECT_EQ(WindowHeight, 600);
  EXPECT_EQ(GlobalYSCale, GlobalXScale);

  // A frame over the whole new window reaches its last pixel.
  plat::SetScale(1, 1);
  plat::SetColor(255, 255, 255);
  plat::DrawRect(0, 0, 800, 600);
  const plat::PixmapRef bild = plat::GrabPixmap(0, 0, 800, 600);
  ASSERT_NE(bild, nullptr);
  EXPECT_EQ(bild->ReadPixel(799, 599) & 0xFFFFFFu, 0xFFFFFFu);
  EXPECT_EQ(bild->ReadPixel(0, 0) & 0xFFFFFFu, 0xFFFFFFu);
}

}  // namespace
