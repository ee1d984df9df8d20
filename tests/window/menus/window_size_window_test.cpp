// The window-size menu in a real OpenGL window: OK re-creates the window, and
// the drawable really has the new size.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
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
#include "screens/congratulations.h"
#include "test_home.h"

namespace {

// The frames this process runs: those swapped whole, counted on their way
// to the driver, and those presented in parts or leaving the window as it
// is, as the backend tells them. The menu runs here, so each input waits for
// the frames that saw it.
std::atomic<long> g_frames{0};
// Set once the menu has returned: no frames come then.
std::atomic<bool> g_returned{false};

}  // namespace

extern "C" void SDL_GL_SwapWindow(void* window) {
  static const auto real = reinterpret_cast<void (*)(void*)>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
  real(window);
  ++g_frames;
}

extern "C" void vud_frame_presented() { ++g_frames; }
extern "C" void vud_unchanged_frame() { ++g_frames; }

namespace {

bool HaveX() {
  const char* d = std::getenv("DISPLAY");
  return d && *d && !child::FindProgram("xdotool").empty();
}

// Waits for n more frames; false when they did not come in time or the
// menu has returned.
bool NextFrames(int n) {
  const long frame = g_frames + n;
  const auto end = child::Clock::now() + std::chrono::seconds(30);
  while (g_frames < frame) {
    if (g_returned || child::Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// An xdotool command, then two frames: the one after the next takes the
// input in, the second shows what came of it. False when the
// command failed (the window not found, covered or gone meanwhile) or the
// frames did not come.
bool Act(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  const pid_t pid = child::Spawn(argv, {}, false).pid;
  return pid > 0 && child::WaitFor(pid, 30) == 0 && NextFrames(2);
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
  const std::vector<std::string> point = {"search",
                                          "--onlyvisible",
                                          "--pid",
                                          std::to_string(getpid()),
                                          "--name",
                                          "^VudivUdover$",
                                          "windowraise",
                                          "%1",
                                          "mousemove",
                                          "--window",
                                          "%1",
                                          x,
                                          y};
  std::thread clicker([&] {
    const auto end = child::Clock::now() + std::chrono::seconds(90);
    while (!g_returned && child::Clock::now() < end)
      if (!(Act(point) && Act({"mousedown", "1"}) && Act({"mouseup", "1"}))) NextFrames(1);
  });

  EXPECT_EQ(WindowSizeMenu(), 1);
  g_returned = true;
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

  // What start-up and the re-creation prepared shows in the new window as it
  // does drawn afresh: the plate sent to the driver before the intro, beside
  // one loaded now, and the still picture (its targets made for the new
  // size) against the same draws made straight, up to the last pixel.
  const plat::ImageRef prepared = TCongratulations::Plate();
  const plat::ImageRef fresh = plat::LoadImage("incbin::medien/etc/Congratulationsbackground.png");
  ASSERT_NE(prepared, nullptr);
  ASSERT_NE(fresh, nullptr);
  plat::MidHandleImage(fresh);
  auto draw = [&] {
    plat::SetScale(1, 1);
    plat::SetColor(40, 90, 160);
    plat::DrawRect(0, 0, 800, 600);
    plat::SetColor(255, 255, 255);
    plat::DrawImage(prepared, 220, 70);
    plat::DrawImage(fresh, 220, 370);
    // Scaled, beside the two.
    plat::SetScale(0.8f, 1.2f);
    plat::DrawImage(prepared, 620, 210);
  };
  draw();
  const plat::PixmapRef straight = plat::GrabPixmap(0, 0, 800, 600);
  plat::Flip();
  plat::StillPart part;
  draw();
  part.End();
  const plat::PixmapRef still = plat::GrabPixmap(0, 0, 800, 600);
  ASSERT_NE(straight, nullptr);
  ASSERT_NE(still, nullptr);
  int plates = 0, stills = 0;
  for (int y = 0; y < 140; ++y)
    for (int x = 0; x < 440; ++x)
      plates += straight->ReadPixel(x, y) != straight->ReadPixel(x, y + 300);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) stills += straight->ReadPixel(x, y) != still->ReadPixel(x, y);
  EXPECT_EQ(plates, 0) << "the prepared plate against a fresh one";
  EXPECT_EQ(stills, 0) << "the still picture against the straight draws";
  EXPECT_NE(straight->ReadPixel(220, 70), straight->ReadPixel(799, 599)) << "the plate shows";
}

}  // namespace
