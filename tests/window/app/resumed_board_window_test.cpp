// The game resumed on a stored board, once as the driver is and once each
// with parts of its OpenGL hidden (Mesa's override variables, set before the
// context is made): the board after the fly-in must show the same pixels in
// every run, whether the renderer keeps a still picture, takes the
// framebuffer functions by their EXT names or draws straight.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game_display.h"
#include "platform/platform.h"
#include "stored_board.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;

// A played board of the built-in motif, its pieces spread over the window in
// rows and turned a little, six of them turned across the window's edges and
// corners.
bool LayOut(TPuzzle& p) {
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
  return true;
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
  GameDisplay x{"1280x1024x24"};
  std::string home, pixels;

  bool Start(const std::string& settings) {
    if (!x.Ready()) return false;
    home = x.Dir() + "/home";
    std::filesystem::create_directories(home);
    std::filesystem::copy_file(settings, home + "/.VudivUdover.ini");
    return x.Start({VUD_GAME}, home, hide, false, home + "/game.log");
  }
  // A typed character ends the intro, but the cut of the stored board drops
  // what was typed before it. The first frame shows the background; the
  // cut's progress shows from the second on.
  bool SkipIntro() {
    const std::string wid = x.FindWindow();
    return !wid.empty() && x.Xdotool({"windowfocus", "--sync", wid}) &&
           x.Xdotool({"mousemove", "--window", wid, "10", "10"}) && x.UntilFrame(2) &&
           x.Xdotool({"type", "a"});
  }
  // The window once it stays the same over a second's frames (at the most
  // the game shows): the fly-in is over. The cut repeats a frame of its
  // progress now and then, and the intro ends on the background alone, but
  // far shorter.
  bool Settle() {
    pixels = x.Still(60);
    return pixels.size() == size_t{kWidth} * kHeight * 3;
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
  ASSERT_TRUE(WriteStoredBoard(settings_home, kWidth, kHeight, 1280, 1024, 6.5f, LayOut));
  const std::string settings = settings_home + "/.VudivUdover.ini";

  std::vector<std::unique_ptr<GameRun>> runs;
  runs.push_back(std::make_unique<GameRun>("as the driver is", std::vector<std::string>{}));
  runs.push_back(std::make_unique<GameRun>(
      "without clip control",
      std::vector<std::string>{"MESA_EXTENSION_OVERRIDE=-GL_ARB_clip_control"}));
  runs.push_back(std::make_unique<GameRun>(
      "framebuffer objects only by their EXT names",
      std::vector<std::string>{"MESA_EXTENSION_OVERRIDE=-GL_ARB_framebuffer_object",
                               "MESA_GL_VERSION_OVERRIDE=2.1"}));
  // All at once: each waits mostly for its fly-in.
  for (auto& r : runs) ASSERT_TRUE(r->Start(settings)) << r->what;
  for (auto& r : runs) EXPECT_TRUE(r->SkipIntro()) << r->what << ": no game window";
  for (auto& r : runs) EXPECT_TRUE(r->Settle()) << r->what << ": the board never came to rest";

  const std::string log = ReadFile(runs[0]->home + "/game.log");
  if (log.find("Mesa") == std::string::npos) GTEST_SKIP() << "the driver is not Mesa: " << log;
  for (size_t k = 1; k < runs.size(); ++k)
    EXPECT_EQ(DifferingPixels(runs[0]->pixels, runs[k]->pixels), 0)
        << runs[k]->what << "\n" << ReadFile(runs[k]->home + "/game.log");
}

}  // namespace
