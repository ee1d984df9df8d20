// The game resumed on a stored board, once as the driver is and once each
// with parts of its OpenGL hidden (Mesa's override variables, set before the
// context is made): the board after the fly-in must show the same pixels in
// every run, whether the renderer keeps a still picture, takes the
// framebuffer functions by their EXT names or draws straight. A board at
// rest presents nothing until something changes or uncovers it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game_display.h"
#include "platform/platform.h"
#include "puzzle/poses.h"
#include "storage/rescale.h"
#include "storage/state_text.h"
#include "stored_board.h"
#include "widgets/image_preview.h"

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
  const float across[6][3] = {{3, 400, 33}, {kWidth - 4, 300, -52},
                              {600, 2, 71}, {500, kHeight - 3, 118},
                              {-8, -6, 25}, {kWidth + 6, kHeight + 5, -9}};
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

// One run of the game in an Xvfb of its own, whose screen gives the game a
// width x height window.
struct GameRun {
  GameRun(const char* w, std::vector<std::string> h, const std::string& screen = "1280x1024x24",
          int width = kWidth, int height = kHeight)
      : what(w), hide(std::move(h)), x(screen), w(width), h(height) {}
  const char* what;
  std::vector<std::string> hide;  // NAME=value of the driver's overrides
  GameDisplay x;
  int w, h;
  std::string home, pixels;

  bool Start(const std::string& settings) {
    if (!x.Ready()) return false;
    home = x.Dir() + "/home";
    std::filesystem::create_directories(home);
    std::filesystem::copy_file(settings, home + "/.VudivUdover.ini",
                               std::filesystem::copy_options::overwrite_existing);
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
    return pixels.size() == size_t(w) * h * 3;
  }
  // The board the game stores at its end, after SIGTERM.
  bool End(TPuzzleState& board) {
    return x.Terminate() == 0 && ReadStoredState(home + "/.VudivUdover.ini", board);
  }
  // The window's pixel (x, y) as 0xRRGGBB.
  uint32_t At(int px, int py) const {
    const size_t k = (size_t(py) * w + px) * 3;
    return uint32_t(uint8_t(pixels[k])) << 16 | uint32_t(uint8_t(pixels[k + 1])) << 8 |
           uint8_t(pixels[k + 2]);
  }
};

int ChannelDistance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int s : {0, 8, 16}) d = std::max(d, std::abs(int((a >> s) & 255) - int((b >> s) & 255)));
  return d;
}

// The picture a board holds, as 0xRRGGBB by pixel.
struct Picture {
  int w = 0, h = 0;
  std::vector<uint32_t> rgb;
  explicit Picture(const plat::ImageRef& image) {
    plat::PixmapRef pm = plat::LockImage(image);
    if (!pm) return;
    w = pm->Width();
    h = pm->Height();
    for (int py = 0; py < h; ++py)
      for (int px = 0; px < w; ++px) rgb.push_back(pm->ReadPixel(px, py) & 0xFFFFFFu);
    plat::UnlockImage(image);
  }
  uint32_t At(int px, int py) const { return rgb[size_t(py) * w + px]; }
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
        << runs[k]->what << "\n"
        << ReadFile(runs[k]->home + "/game.log");
}

// A board at rest presents no frame and runs none: the game sleeps until
// input comes, and its thread does not wake meanwhile. A window that covered
// it and went away (an expose) makes it present at once, showing the board
// as before, and so does a key that changes the picture (F1, the help).
TEST(ResumedBoardWindow, AStillBoardPresentsNothingUntilExposedOrGivenInput) {
  if (child::FindProgram("xmessage").empty()) GTEST_SKIP() << "needs xmessage";
  const std::string settings_home = TestHome() + "/still";
  std::filesystem::create_directories(settings_home);
  ASSERT_TRUE(WriteStoredBoard(settings_home, kWidth, kHeight, 1280, 1024, 6.5f, LayOut));
  GameRun run("left alone", {});
  ASSERT_TRUE(run.Start(settings_home + "/.VudivUdover.ini"));
  ASSERT_TRUE(run.SkipIntro()) << "no game window";
  ASSERT_TRUE(run.Settle()) << "the board never came to rest";
  GameDisplay& x = run.x;
  long presents = x.Presents();
  ASSERT_TRUE(GameDisplay::Until([&] { return x.Asleep(); }, 30))
      << "the still board kept running its frames";
  const long frames = x.Frames();
  EXPECT_TRUE(x.SleepsSoundly()) << "the game kept waking on a still board";
  EXPECT_EQ(x.Frames(), frames) << "frames run on a still board";
  EXPECT_EQ(x.Presents(), presents) << "frames presented on a still board";

  // Covered at its lower right, away from the pointer (which would take the
  // focus along, and a focus change presents a frame as well).
  std::istringstream geometry(x.Output({"xdotool", "getwindowgeometry", "--shell", x.Window()}));
  int wx = -1, wy = -1;
  for (std::string line; std::getline(geometry, line);) {
    if (line.rfind("X=", 0) == 0) wx = std::stoi(line.substr(2));
    if (line.rfind("Y=", 0) == 0) wy = std::stoi(line.substr(2));
  }
  ASSERT_GE(wx, 0);
  ASSERT_GE(wy, 0);
  const std::string at =
      "300x200+" + std::to_string(wx + kWidth - 400) + "+" + std::to_string(wy + kHeight - 300);
  child::Child cover = child::Spawn({"xmessage", "-geometry", at, "covering the board"},
                                    child::GameEnv(x.Display(), x.Dir()), false);
  ASSERT_GT(cover.pid, 0);
  const bool covered = !x.ChangedFrom(run.pixels, 30).empty();
  presents = x.Presents();
  child::Stop(cover);
  EXPECT_TRUE(covered) << "the window over the board never showed";
  EXPECT_TRUE(GameDisplay::Until([&] { return x.Presents() > presents; }, 30))
      << "no frame presented after the expose";
  EXPECT_TRUE(GameDisplay::Until([&] { return x.Shot() == run.pixels; }, 30))
      << "the uncovered board was not drawn again";

  presents = x.Presents();
  ASSERT_TRUE(GameDisplay::Until([&] { return x.Asleep(); }, 30))
      << "the board did not sleep again";
  EXPECT_EQ(x.Presents(), presents) << "the board at rest again presented frames";
  ASSERT_TRUE(x.Xdotool({"key", "F1"}));
  EXPECT_TRUE(GameDisplay::Until([&] { return x.Presents() > presents; }, 30))
      << "F1 presented no frame";
  EXPECT_FALSE(x.ChangedFrom(run.pixels, 30).empty()) << "F1 did not show the help";
}

// A puzzle of a picture of the player's own whose every pixel differs from
// its neighbours, its pieces at rest where they belong: in the 959 x 719
// window they lie half a pixel off whole pixels, and they show the picture
// as the game reduced it, pixel for pixel.
TEST(ResumedBoardWindow, PiecesAtRestShowThePictureUnblendedInAnOddWindow) {
  const std::string settings_home = TestHome() + "/pattern";
  std::filesystem::create_directories(settings_home);
  const std::string file = settings_home + "/pattern.png";
  auto pattern = plat::TPixmap::Create(600, 700, plat::PixFormat::RGBA8888);
  for (int py = 0; py < 700; ++py)
    for (int px = 0; px < 600; ++px)
      pattern->WritePixel(px, py,
                          0xFF000000u | (((px ^ py) & 1) ? 220u : 30u) << 16 |
                              uint32_t((px * 7 + py * 3) & 255) << 8 |
                              uint32_t((px * 3 + py * 11) & 255));
  ASSERT_TRUE(plat::SavePixmapPNG(pattern, file));
  std::unique_ptr<Picture> reduced;
  float tx = 0, ty = 0;  // the top left corner of piece (0, 0) at rest
  auto atRest = [&](TPuzzle& p) {
    reduced = std::make_unique<Picture>(p.Bild);
    // At a whole number of turns, one, none or two back.
    const float turns[3] = {0, 360, -720};
    for (int i = 0; i < p.Spalten; ++i)
      for (int j = 0; j < p.Reihen; ++j) {
        p.Puzzleteil_X[i][j] = p.Ziel_X[i][j];
        p.Puzzleteil_Y[i][j] = p.Ziel_Y[i][j];
        p.Puzzleteil_Drehwinkel[i][j] = turns[(i + j) % 3];
      }
    tx = p.Ziel_X[0][0] - p.Puzzleteil[0][0]->handle_x;
    ty = p.Ziel_Y[0][0] - p.Puzzleteil[0][0]->handle_y;
    return true;
  };
  ASSERT_TRUE(WriteStoredBoard(settings_home, 959, 719, 1024, 768, 7.5f, atRest, file));
  ASSERT_TRUE(reduced && reduced->w > 0);
  ASSERT_EQ(tx - std::floor(tx), 0.5f) << "the pieces at rest lie on whole pixels";

  GameRun run("a picture of the player's own", {}, "1024x768x24", 959, 719);
  ASSERT_TRUE(run.Start(settings_home + "/.VudivUdover.ini"));
  ASSERT_TRUE(run.SkipIntro()) << "no game window";
  ASSERT_TRUE(run.Settle()) << "the board never came to rest";
  // Each piece on the nearest whole pixel, half a pixel on: the picture one
  // pixel further.
  const int ox = static_cast<int>(std::floor(tx + 0.5f));
  const int oy = static_cast<int>(std::floor(ty + 0.5f));
  int differing = 0, largest = 0;
  for (int py = 0; py < reduced->h; ++py)
    for (int px = 0; px < reduced->w; ++px) {
      const int d = ChannelDistance(run.At(ox + px, oy + py), reduced->At(px, py));
      largest = std::max(largest, d);
      differing += d != 0;
    }
  EXPECT_EQ(differing, 0) << "of " << reduced->w * reduced->h << " pixels, by up to " << largest;
}

// A compound that the game laid out in a 1500 x 1125 window, resumed on a
// 1024 x 768 screen in its 959 x 719 window, lies as play lays it there: a
// click (pressed over frames, let go without a move) moves its members only
// as any grab moves a piece, the held one onto whole pixels and the others
// with it, none by more than 0.05 pixels against it; and no background
// shows between its pieces. Loose pieces keep the one factor of the rescale.
TEST(ResumedBoardWindow, ACompoundResumedOnASmallerScreenStaysAsItLiesWhenClicked) {
  const std::string settings_home = TestHome() + "/compound";
  std::filesystem::create_directories(settings_home);
  constexpr int kHeldI = 2, kHeldJ = 2;
  constexpr float kHeldX = 620, kHeldY = 540;
  auto joined = [](TPuzzle& p) {
    if (p.Spalten != 6 || p.Reihen != 5) return false;
    // Columns 0 to 4 joined, as a snake of neighbours; column 5 loose,
    // turned and far from its neighbours.
    std::string text = ",";
    for (int i = 0; i < 5; ++i)
      for (int k = 0; k < 5; ++k) {
        const int j = i % 2 == 0 ? k : 4 - k;
        text += std::to_string(i) + "/" + std::to_string(j) + ",";
        p.Puzzleteil_Drehwinkel[i][j] = 0;
      }
    for (int j = 0; j < 5; ++j) {
      p.Puzzleteil_X[5][j] = 1350;
      p.Puzzleteil_Y[5][j] = 130.0f + 210.0f * static_cast<float>(j);
      p.Puzzleteil_Drehwinkel[5][j] = 25.0f + 10.0f * static_cast<float>(j);
    }
    p.Verbund = {text};
    p.Puzzleteil_X[kHeldI][kHeldJ] = kHeldX;
    p.Puzzleteil_Y[kHeldI][kHeldJ] = kHeldY;
    p.Abgehandelter_Verbund = TPuzzle::PieceKey(kHeldI, kHeldJ);
    p.Verbund_positionieren(kHeldI, kHeldJ, 0);
    return true;
  };
  ASSERT_TRUE(WriteStoredBoard(settings_home, 1500, 1125, 1600, 1200, 9.5f, joined));
  const std::string settings = settings_home + "/.VudivUdover.ini";
  TPuzzleState stored;
  ASSERT_TRUE(ReadStoredState(settings, stored));
  // The motif as the game reduces it for the smaller window.
  WindowWidth = 959;
  WindowHeight = 719;
  LoadMotif(kDefaultMotif);
  const Picture reduced(ImagePreview->Image);
  ASSERT_EQ(reduced.w, 766);
  const float f = PuzzleRescaleFactor(959, 719, 1500, 1125, static_cast<int>(stored.x[6][0]),
                                      static_cast<int>(stored.y[0][5]), reduced.w, reduced.h);

  // Two games on the same settings: one left alone, one clicked.
  GameRun still("left alone", {}, "1024x768x24", 959, 719);
  GameRun clicked("clicked", {}, "1024x768x24", 959, 719);
  for (GameRun* r : {&still, &clicked}) ASSERT_TRUE(r->Start(settings)) << r->what;
  for (GameRun* r : {&still, &clicked}) ASSERT_TRUE(r->SkipIntro()) << r->what << ": no window";
  for (GameRun* r : {&still, &clicked}) ASSERT_TRUE(r->Settle()) << r->what << ": no rest";
  const std::string wid = clicked.x.Window();
  const std::string hx = std::to_string(std::lround(f * kHeldX));
  const std::string hy = std::to_string(std::lround(f * kHeldY));
  ASSERT_TRUE(clicked.x.Act({"mousemove", "--window", wid, hx, hy}));
  ASSERT_TRUE(clicked.x.NextFrames(2));  // hovered
  ASSERT_TRUE(clicked.x.Act({"mousedown", "1"}));
  ASSERT_TRUE(clicked.x.NextFrames(2));  // held
  ASSERT_TRUE(clicked.x.Act({"mouseup", "1"}));
  ASSERT_TRUE(clicked.x.NextFrames(2));  // let go: the snap test and the layout
  TPuzzleState before, after;
  ASSERT_TRUE(still.End(before));
  ASSERT_TRUE(clicked.End(after));
  ASSERT_EQ(before.Spalten, 6);

  const float dx = after.X[kHeldI][kHeldJ] - before.X[kHeldI][kHeldJ];
  const float dy = after.Y[kHeldI][kHeldJ] - before.Y[kHeldI][kHeldJ];
  EXPECT_LT(std::fabs(dx), 1.0f);
  EXPECT_LT(std::fabs(dy), 1.0f);
  EXPECT_EQ(after.X[kHeldI][kHeldJ], std::round(after.X[kHeldI][kHeldJ])) << "no grab was taken";
  float largest = 0;
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 5; ++j) {
      if (i == 5) {
        EXPECT_EQ(before.X[i][j], f * stored.X[i][j]) << j;
        EXPECT_EQ(before.Y[i][j], f * stored.Y[i][j]) << j;
        EXPECT_EQ(after.X[i][j], before.X[i][j]) << j;
        EXPECT_EQ(after.Y[i][j], before.Y[i][j]) << j;
        continue;
      }
      EXPECT_NEAR(before.X[i][j], f * stored.X[i][j], 2.0f) << i << "/" << j;
      EXPECT_NEAR(before.Y[i][j], f * stored.Y[i][j], 2.0f) << i << "/" << j;
      largest = std::max({largest, std::fabs(after.X[i][j] - before.X[i][j] - dx),
                          std::fabs(after.Y[i][j] - before.Y[i][j] - dy)});
    }
  EXPECT_LE(largest, 0.05f) << "a member moved against the one held";

  // The compound at rest shows the picture as reduced, its joins too: its
  // first member's top left corner drawn on the nearest whole pixel, the
  // others by the same shift. Only its outer fringe meets the background.
  const TPieceBox first =
      PieceBox(before.x[0][0], before.x[0][1], before.x[1][0], before.x[1][1], before.y[0][0],
               before.y[0][1], before.y[1][0], before.y[1][1], 0, 0, 6, 5);
  const int ox = static_cast<int>(std::floor(before.X[0][0] - first.width * 0.5f + 0.5f));
  const int oy = static_cast<int>(std::floor(before.Y[0][0] - first.height * 0.5f + 0.5f));
  float right = reduced.w;
  for (int j = 0; j <= 5; ++j) right = std::min(right, before.x[5][j]);
  int differing = 0, worst = 0;
  for (int py = 3; py < reduced.h - 3; ++py)
    for (int px = 3; px < static_cast<int>(right) - 3; ++px) {
      const int d = ChannelDistance(still.At(ox + px, oy + py), reduced.At(px, py));
      worst = std::max(worst, d);
      differing += d != 0;
    }
  EXPECT_EQ(differing, 0) << "by up to " << worst;
}

}  // namespace
