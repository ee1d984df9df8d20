// The game resumed on a stored board, once as the driver is and once each
// with parts of its OpenGL hidden (Mesa's override variables, set before the
// context is made): the board after the fly-in must show the same pixels in
// every run, whether the renderer keeps a still picture, takes the
// framebuffer functions by their EXT names or draws straight.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/globals.h"
#include "app/startup.h"
#include "child_process.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "puzzle/gitter_preview.h"
#include "puzzle/puzzle.h"
#include "storage/settings.h"
#include "test_home.h"
#include "widgets/horizontal_bar.h"
#include "widgets/image_preview.h"

// Only the settings are written here; no menu opens.
int Menu() { return 0; }

namespace {

constexpr int kWidth = 1024, kHeight = 768;

// A played board of the built-in motif, its pieces spread over the window in
// rows and turned a little, six of them turned across the window's edges and
// corners, stored as the game stores it.
bool WriteSettings(const std::string& home) {
  setenv("HOME", home.c_str(), 1);
  std::ofstream(home + "/.VudivUdover.ini") << kWidth << "\r\n" << kHeight << "\r\n";
  plat::test::Install();
  plat::test::SetDesktop(1280, 1024);
  StartUp();
  if (WindowWidth != kWidth || WindowHeight != kHeight) return false;
  SetHorizontalBarValue(0, 6.5f);
  GridForMotif();
  CutPreviewMotif();
  TPuzzle& p = *Puzzle;
  const int columns = p.Spalten, rows = p.Reihen;
  if (columns * rows < 12) return false;
  plat::SeedRnd(7);
  for (int i = 0; i < columns; ++i)
    for (int j = 0; j < rows; ++j) {
      p.Puzzleteil_X[i][j] = (static_cast<float>(i) + 0.5f) * kWidth / static_cast<float>(columns) +
                             static_cast<float>(plat::Rnd(-15, 15));
      p.Puzzleteil_Y[i][j] = (static_cast<float>(j) + 0.5f) * kHeight / static_cast<float>(rows) +
                             static_cast<float>(plat::Rnd(-15, 15));
      p.Puzzleteil_Drehwinkel[i][j] = static_cast<float>(plat::Rnd(-40, 40));
    }
  const float across[6][3] = {{3, 400, 33},  {kWidth - 4, 300, -52},    {600, 2, 71},
                              {500, kHeight - 3, 118}, {-8, -6, 25}, {kWidth + 6, kHeight + 5, -9}};
  for (int k = 0; k < 6; ++k) {
    const int i = k % columns, j = (k / columns + rows - 1) % rows;
    p.Puzzleteil_X[i][j] = across[k][0];
    p.Puzzleteil_Y[i][j] = across[k][1];
    p.Puzzleteil_Drehwinkel[i][j] = across[k][2];
  }
  SaveIniFile();
  return plat::FileSize(home + "/.VudivUdover.ini") > 100;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// One run of the game in an Xvfb of its own.
struct GameRun {
  GameRun(const char* w, std::vector<std::string> h) : what(w), hide(std::move(h)) {}
  const char* what;
  std::vector<std::string> hide;  // NAME=value of the driver's overrides
  child::Child xvfb, game;
  std::string display, home, wid, pixels;

  std::vector<std::string> Env() const {
    std::vector<std::string> env = child::GameEnv(display, home);
    env.insert(env.end(), hide.begin(), hide.end());
    return env;
  }
  bool Start(const std::string& settings) {
    display = child::StartXvfb("1280x1024x24", xvfb);
    if (display.empty()) return false;
    home = TestHome() + "/" + std::to_string(xvfb.pid);
    std::filesystem::create_directories(home);
    std::filesystem::copy_file(settings, home + "/.VudivUdover.ini");
    game = child::Spawn({VUD_GAME}, Env(), false, -1, home + "/game.log");
    return game.pid > 0;
  }
  bool Xdotool(std::vector<std::string> args) const {
    args.insert(args.begin(), "xdotool");
    const child::Child c = child::Spawn(args, Env(), false);
    return c.pid > 0 && child::WaitFor(c.pid, 20) == 0;
  }
  // A typed character ends the intro, but the cut of the stored board drops
  // what was typed before it. The first frame shows the background; the
  // next change on screen comes after that (the cut's progress or the intro).
  bool SkipIntro() {
    wid = child::Output({"timeout", "20", "xdotool", "search", "--sync", "--onlyvisible", "--name",
                         "^VudivUdover$"},
                        Env());
    wid = wid.substr(0, wid.find('\n'));
    if (wid.empty() || !Xdotool({"windowfocus", "--sync", wid}) ||
        !Xdotool({"mousemove", "--window", wid, "10", "10"}))
      return false;
    const auto end = child::Clock::now() + std::chrono::seconds(20);
    while (ReadFile(home + "/game.log").find("video driver") == std::string::npos) {
      if (child::Clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const std::string first = Shot();
    while (Shot() == first)
      if (child::Clock::now() > end) return false;
    return Xdotool({"type", "a"});
  }
  std::string Shot() const {
    return child::Output({"import", "-display", display, "-window", wid, "-depth", "8", "rgb:-"},
                         Env());
  }
  // The window once two shots in a row agree: the fly-in is over.
  bool Settle() {
    const auto end = child::Clock::now() + std::chrono::seconds(30);
    std::string last;
    while (child::Clock::now() < end) {
      pixels = Shot();
      if (pixels.size() == size_t{kWidth} * kHeight * 3 && pixels == last) return true;
      last = pixels;
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    return false;
  }
  void Stop() {
    child::Stop(game);
    child::Stop(xvfb);
  }
};

int DifferingPixels(const std::string& a, const std::string& b) {
  int n = 0;
  for (size_t k = 0; k + 2 < a.size() && k + 2 < b.size(); k += 3)
    n += a[k] != b[k] || a[k + 1] != b[k + 1] || a[k + 2] != b[k + 2];
  return n;
}

TEST(ResumedBoardWindow, SamePixelsWithAndWithoutTheDriversFramebufferFeatures) {
  const std::string settings_home = TestHome() + "/settings";
  std::filesystem::create_directories(settings_home);
  ASSERT_TRUE(WriteSettings(settings_home));
  const std::string settings = settings_home + "/.VudivUdover.ini";

  std::vector<GameRun> runs = {
      {"as the driver is", {}},
      {"without clip control", {"MESA_EXTENSION_OVERRIDE=-GL_ARB_clip_control"}},
      {"framebuffer objects only by their EXT names",
       {"MESA_EXTENSION_OVERRIDE=-GL_ARB_framebuffer_object", "MESA_GL_VERSION_OVERRIDE=2.1"}},
  };
  struct StopAll {
    std::vector<GameRun>& runs;
    ~StopAll() {
      for (GameRun& r : runs) r.Stop();
    }
  } stop_all{runs};
  // All at once: each waits mostly for its fly-in.
  for (GameRun& r : runs) ASSERT_TRUE(r.Start(settings)) << r.what;
  for (GameRun& r : runs) EXPECT_TRUE(r.SkipIntro()) << r.what << ": no game window";
  for (GameRun& r : runs) EXPECT_TRUE(r.Settle()) << r.what << ": the board never came to rest";

  const std::string log = ReadFile(runs[0].home + "/game.log");
  if (log.find("Mesa") == std::string::npos) GTEST_SKIP() << "the driver is not Mesa: " << log;
  for (size_t k = 1; k < runs.size(); ++k)
    EXPECT_EQ(DifferingPixels(runs[0].pixels, runs[k].pixels), 0)
        << runs[k].what << "\n" << ReadFile(runs[k].home + "/game.log");
}

}  // namespace
