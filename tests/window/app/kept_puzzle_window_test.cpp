// The real game on a smaller screen than the one its stored puzzle was
// played on, first while the puzzle's picture is away: it tells so in a box
// and keeps the puzzle as it was stored; then with the picture back: it
// resumes the puzzle in this screen's window. And on settings it refuses,
// which it keeps aside, also when two games share the home folder. The
// stored puzzles are written by the game's own code on the test backend.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game_display.h"
#include "resumed_board.h"
#include "test_home.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l.substr(0, l.find('\r')));
  return out;
}

// The puzzle's own part of two states is the same.
bool SamePuzzle(const TPuzzleState& a, const TPuzzleState& b) {
  return a.Summe == b.Summe && a.Spalten == b.Spalten && a.Reihen == b.Reihen &&
         a.Reihenfolge == b.Reihenfolge && a.x == b.x && a.y == b.y &&
         a.PuzzlePicture == b.PuzzlePicture && a.X == b.X && a.Y == b.Y && a.Angle == b.Angle &&
         a.Verbund == b.Verbund && a.fertig == b.fertig;
}

TEST(KeptPuzzleWindow, APuzzleFromALargerScreenWaitsForItsPictureThenResumes) {
  const std::string home = TestHome();
  const std::string settings = home + "/.VudivUdover.ini";
  fs::create_directories(home + "/pictures");
  const std::string picture = home + "/pictures/own.png";
  auto pixels = plat::TPixmap::Create(1200, 900);
  pixels->ClearPixels(0xFF4477AAu);
  ASSERT_TRUE(plat::SavePixmapPNG(pixels, picture));
  ASSERT_TRUE(bench::WriteStoredBoard(home, picture));
  const std::string stored = ReadFile(settings);
  const std::string copy = home + "/stored.ini";
  std::ofstream(copy, std::ios::binary) << stored;
  ASSERT_EQ(Lines(stored)[0], "1500");

  GameDisplay x("1024x768x24");
  ASSERT_TRUE(x.Ready()) << "Xvfb did not start";

  // The picture's folder away for one start.
  fs::rename(home + "/pictures", home + "/away");
  ASSERT_TRUE(x.Start({VUD_GAME}, home, {}, false, x.Dir() + "/away.log"));
  ASSERT_FALSE(x.FindWindow().empty()) << "no game window";
  const std::string box = x.NewBox();
  ASSERT_FALSE(box.empty()) << "the game did not tell that the picture is away";
  ASSERT_TRUE(x.Xdotool({"windowfocus", "--sync", GameDisplay::BoxId(box)}));
  ASSERT_TRUE(x.Xdotool({"key", "Return"}));
  ASSERT_TRUE(x.NextFrames(3)) << "the game did not go on after the box";
  EXPECT_EQ(x.Terminate(), 0);
  // Kept as it was stored, in the window it was stored for; the menu's
  // grid preview is made afresh for this window.
  TPuzzleState before, kept;
  ASSERT_TRUE(bench::ReadStoredState(copy, before));
  ASSERT_TRUE(bench::ReadStoredState(settings, kept));
  EXPECT_EQ(Lines(ReadFile(settings))[0], "1500");
  EXPECT_EQ(Lines(ReadFile(settings))[1], "1125");
  EXPECT_TRUE(SamePuzzle(before, kept)) << "the stored puzzle was not kept as it was";

  // With the picture back it resumes, scaled to the 959 x 719 window.
  fs::rename(home + "/away", home + "/pictures");
  ASSERT_TRUE(x.Start({VUD_GAME}, home, {}, false, x.Dir() + "/back.log"));
  ASSERT_FALSE(x.FindWindow().empty()) << "no game window";
  ASSERT_TRUE(x.NextFrames(3)) << "the game did not start its intro";
  EXPECT_EQ(x.Terminate(), 0);
  const std::vector<std::string> now = Lines(ReadFile(settings));
  ASSERT_EQ(now.size(), Lines(stored).size());
  EXPECT_EQ(now[0], "959");
  EXPECT_EQ(now[1], "719");
  TPuzzleState after;
  ASSERT_TRUE(bench::ReadStoredState(settings, after));
  EXPECT_EQ(after.PuzzlePicture, picture);
  EXPECT_EQ(after.Verbund, before.Verbund);
  EXPECT_EQ(after.Angle, before.Angle);
  // Every piece where it lay, scaled by the one factor of the smaller window.
  const float f = after.x[after.Spalten][0] / before.x[before.Spalten][0];
  EXPECT_NEAR(f, 959.0f / 1500.0f, 0.01f);
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j) EXPECT_NEAR(after.X[i][j], f * before.X[i][j], 1.0f);
}

// Settings the game refuses in `home`: a stored board with a finished flag
// that no game writes. Their bytes.
std::string WriteRefusedSettings(const std::string& home) {
  const std::string settings = home + "/.VudivUdover.ini";
  if (!bench::WriteStoredBoard(home)) return "";
  std::vector<std::string> lines = Lines(ReadFile(settings));
  if (lines.back() != "0") return "";
  lines.back() = "7";
  std::string refused;
  for (const std::string& l : lines) refused += l + "\r\n";
  std::ofstream(settings, std::ios::binary | std::ios::trunc) << refused;
  return refused;
}

// The game on `x` with HOME at `home`, its standard error to `log`, once
// its intro runs.
bool StartGame(GameDisplay& x, const std::string& home, const std::string& log) {
  return x.Start({VUD_GAME}, home, {}, false, log) && !x.FindWindow().empty() && x.NextFrames(3);
}

// The line on standard error that says where a refused file is kept.
std::string KeptLine(const std::string& settings) {
  return "vudivudover: the settings file \"" + settings + "\" could not be used and is kept as \"" +
         settings + ".refused\"\n";
}

// The real game on settings it refuses: one start, SIGTERM, and the refused
// file is kept beside the new one, byte for byte, and standard error names
// both paths.
TEST(KeptPuzzleWindow, ARefusedSettingsFileIsKeptAside) {
  const std::string home = TestHome();
  const std::string settings = home + "/.VudivUdover.ini";
  const std::string refused = WriteRefusedSettings(home);
  ASSERT_FALSE(refused.empty());

  GameDisplay x("1024x768x24");
  ASSERT_TRUE(x.Ready()) << "Xvfb did not start";
  const std::string log = x.Dir() + "/refused.log";
  ASSERT_TRUE(StartGame(x, home, log)) << "the game did not start its intro";
  EXPECT_EQ(x.Terminate(), 0);

  EXPECT_EQ(ReadFile(settings + ".refused"), refused);
  EXPECT_NE(ReadFile(log).find(KeptLine(settings)), std::string::npos) << ReadFile(log);
  // In its place, the first run's settings in this screen's window.
  const std::vector<std::string> now = Lines(ReadFile(settings));
  ASSERT_EQ(now.size(), 107u);
  EXPECT_EQ(now[0], "959");
  TPuzzleState first;
  EXPECT_TRUE(bench::ReadStoredState(settings, first));
}

// Two real games on one home folder, both started on the same refused
// settings: the first to end keeps the file aside and writes its own; the
// second then leaves the file aside as it is, and claims nothing of it.
TEST(KeptPuzzleWindow, TwoGamesOnOneHomeKeepTheRefusedFile) {
  const std::string home = TestHome();
  const std::string settings = home + "/.VudivUdover.ini";
  const std::string refused = WriteRefusedSettings(home);
  ASSERT_FALSE(refused.empty());

  GameDisplay a("1024x768x24"), b("1024x768x24");
  ASSERT_TRUE(a.Ready() && b.Ready()) << "Xvfb did not start";
  const std::string logA = a.Dir() + "/a.log", logB = b.Dir() + "/b.log";
  ASSERT_TRUE(StartGame(a, home, logA)) << "game A did not start its intro";
  ASSERT_TRUE(StartGame(b, home, logB)) << "game B did not start its intro";

  EXPECT_EQ(a.Terminate(), 0);
  EXPECT_EQ(ReadFile(settings + ".refused"), refused);
  EXPECT_NE(ReadFile(logA).find(KeptLine(settings)), std::string::npos) << ReadFile(logA);
  EXPECT_EQ(b.Terminate(), 0);
  EXPECT_EQ(ReadFile(settings + ".refused"), refused);
  EXPECT_EQ(ReadFile(logB).find("refused"), std::string::npos) << ReadFile(logB);
  EXPECT_EQ(Lines(ReadFile(settings)).size(), 107u);  // B's own
}

}  // namespace
