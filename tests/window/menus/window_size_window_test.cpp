// The window-size menu in a real OpenGL window: OK re-creates the window, and
// the drawable really has the new size.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/globals.h"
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
  // separate frames. Other tests' windows may share the display and cover
  // this one, so the window is raised and the click repeated until the menu
  // has returned.
  const std::string x = std::to_string(static_cast<int>(GlobalXScale * 630.0f));
  const std::string y = std::to_string(static_cast<int>(GlobalYSCale * 810.0f));
  const std::string own_pid = std::to_string(getpid());
  const char* click_script =
      "for i in $(seq 60); do xdotool search --onlyvisible --pid \"$1\" --name '^VudivUdover$' "
      "windowraise %1 mousemove --window %1 \"$2\" \"$3\" sleep 0.15 mousedown 1 sleep 0.15 "
      "mouseup 1 >/dev/null 2>&1; sleep 0.2; done";
  std::vector<std::string> args = {"sh", "-c", click_script, "sh", own_pid, x, y};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  pid_t pid;
  const int spawn_error = posix_spawnp(&pid, argv[0], nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  ASSERT_EQ(spawn_error, 0);

  EXPECT_EQ(WindowSizeMenu(), 1);
  kill(-pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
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
