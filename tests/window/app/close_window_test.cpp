// A close request (SIGTERM, as at logout) while a message box of the real
// game stands or is due: the game ends at once through its normal end, with
// the settings saved, and a failed save reports on standard error. The game
// runs in an Xvfb of its own; its boxes are found as X windows of its title.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game_display.h"
#include "stored_board.h"
#include "test_home.h"

namespace {

constexpr int kPieceX = 480, kPieceY = 360;  // piece 0/0, on top
const char* const kNotSaved =
    "vudivudover: The ini-file with your personal configuration couldn't be saved.";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The settings of a 4-piece puzzle of the rose in the 959 x 719 window of a
// 1024 x 768 desktop, written as the game writes them: piece 0/0 unturned
// on top at (kPieceX, kPieceY), the others far from it and turned, so that
// nothing snaps when it turns.
std::string PuzzleSettings() {
  const bool written = WriteStoredBoard(TestHome(), 0, 0, 1024, 768, 0.5f, [](TPuzzle& p) {
    if (p.Spalten * p.Reihen != 4) return false;
    const float corners[4][3] = {
        {kPieceX, kPieceY, 0}, {150, 600, 90}, {800, 120, 180}, {820, 600, 270}};
    for (int k = 0; k < 4; ++k) {
      p.Puzzleteil_X[k / 2][k % 2] = corners[k][0];
      p.Puzzleteil_Y[k / 2][k % 2] = corners[k][1];
      p.Puzzleteil_Drehwinkel[k / 2][k % 2] = corners[k][2];
    }
    std::erase(*p.Reihenfolge, 0);
    p.Reihenfolge->push_back(0);
    return true;
  });
  return written ? ReadFile(TestHome() + "/.VudivUdover.ini") : "";
}

// The angle of piece 0/0 in a settings file: after the window size, the
// slider and the six counts come the two drawing orders, the board's nodes
// and the two picture paths, then x, y and angle of each piece.
float FirstPieceAngle(const std::string& settings) {
  std::vector<std::string> lines;
  std::istringstream in(settings);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  if (lines.size() < 9) return -1e9f;
  auto n = [&](int k) { return std::stoi(lines[k]); };
  const size_t at = 9 + n(5) * n(7) + n(6) * n(8) + 2 * (n(5) + 1) * (n(7) + 1) + 2 + 2;
  return at < lines.size() ? std::stof(lines[at]) : -1e9f;
}

class CloseWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x_.Ready()) << "Xvfb did not start";
    dir_ = x_.Dir();
  }

  std::string Output(const std::vector<std::string>& argv) const { return x_.Output(argv); }
  bool Xdotool(const std::vector<std::string>& args) const { return x_.Xdotool(args); }

  void StartGame(const std::string& home, const std::string& game = VUD_GAME) {
    ASSERT_TRUE(x_.Start({game}, home, {}, false, dir_ + "/stderr"));
    window_ = x_.FindWindow();
    ASSERT_FALSE(window_.empty()) << "no game window";
    ASSERT_TRUE(Xdotool({"windowfocus", "--sync", window_}));
  }

  std::set<std::string> Boxes() const { return x_.Boxes(); }
  std::string NewBoxNow(const std::set<std::string>& known) const { return x_.NewBoxNow(known); }
  std::string NewBox(const std::set<std::string>& known = {}) const { return x_.NewBox(known); }
  static std::string Id(const std::string& box) { return GameDisplay::BoxId(box); }
  // Escape held at one of the game's frames asks the question: held until
  // the box stands. The game presents no frames while its box stands;
  // frames that go on without a box mean that the press came while the
  // game still started and was flushed with the start's input: pressed
  // again then.
  std::string AskToQuit() {
    for (int k = 0; k < 10; ++k) {
      const long frame = x_.Frames();
      Xdotool({"keydown", "Escape"});
      std::string box;
      GameDisplay::Until(
          [&] { return !(box = NewBoxNow({})).empty() || x_.Frames() >= frame + 6; }, 60);
      Xdotool({"keyup", "Escape"});
      if (!box.empty()) return box;
    }
    return "";
  }
  // SIGTERM or another signal; the exit status, -1 when the game still ran
  // after 30 s.
  int Terminate(int signal = SIGTERM) {
    if (x_.Game().pid > 0) kill(x_.Game().pid, signal);
    return x_.WaitForExit(30);
  }

  // The game resumed in `home` on the stored 4-piece puzzle, with piece 0/0
  // turned by one wheel step away: 5 degrees counter-clockwise.
  void ResumeAndTurnAPiece(const std::string& home, const std::string& game = VUD_GAME) {
    const std::string stored = PuzzleSettings();
    ASSERT_EQ(FirstPieceAngle(stored), 0.0f);
    std::filesystem::create_directories(home);
    std::ofstream(home + "/.VudivUdover.ini", std::ios::binary) << stored;

    ASSERT_NO_FATAL_FAILURE(StartGame(home, game));
    // A typed character ends the intro, and the stored puzzle flies in
    // (1.5 s). The cut of the stored board drops what was typed before it;
    // its progress shows from the second frame on.
    ASSERT_TRUE(x_.UntilFrame(2)) << "the game did not begin its start";
    ASSERT_TRUE(Xdotool({"mousemove", "--window", window_, "10", "10", "type", "a"}));
    ASSERT_TRUE(x_.Act(
        {"mousemove", "--window", window_, std::to_string(kPieceX), std::to_string(kPieceY)}));
    // Stepped until the game shows the step taken. A step turns nothing
    // while the fly-in still runs, nor in the frame that first sees the
    // pointer over the piece; a still picture before the board's (the cut's
    // progress, the intro's end) differs from the next one all over the
    // window.
    for (int k = 0; k < 20; ++k) {
      const std::string before = x_.Still();
      ASSERT_FALSE(before.empty()) << "the game did not stand still";
      ASSERT_TRUE(x_.Act({"click", "4"}));
      const std::string after = x_.Still();
      ASSERT_FALSE(after.empty()) << "the game did not stand still";
      if (OnlyThePieceChanged(before, after)) return;
    }
    FAIL() << "the piece never turned";
  }

  // Whether two pictures of the window differ, and only within the reach
  // of piece 0/0 turned about its centre: about 440 x 185 pixels with its
  // tabs, so half its diagonal and room to spare.
  static bool OnlyThePieceChanged(const std::string& before, const std::string& after) {
    constexpr int kWidth = 959, kHeight = 719, kReach = 300;
    if (before.size() != size_t{kWidth} * kHeight * 3 || after.size() != before.size())
      return false;
    bool changed = false;
    for (size_t i = 0; i < before.size(); i += 3) {
      if (before.compare(i, 3, after, i, 3) == 0) continue;
      const int dx = static_cast<int>(i / 3 % kWidth) - kPieceX;
      const int dy = static_cast<int>(i / 3 / kWidth) - kPieceY;
      if (dx * dx + dy * dy > kReach * kReach) return false;
      changed = true;
    }
    return changed;
  }

  void LoseTheDisplay(bool asked) {
    const std::string home = dir_ + "/home";
    ASSERT_NO_FATAL_FAILURE(ResumeAndTurnAPiece(home));
    if (asked) {
      ASSERT_FALSE(AskToQuit().empty()) << "no quit question";
    }
    x_.StopX();
    EXPECT_GE(x_.WaitForExit(30), 0) << "the game did not end";
    EXPECT_EQ(FirstPieceAngle(ReadFile(home + "/.VudivUdover.ini")), -5.0f);
  }

  GameDisplay x_;
  std::string dir_, window_;
};

TEST_F(CloseWindowTest, SigtermWithTheQuitQuestionOpenEndsAndKeepsTheTurnedPiece) {
  const std::string home = dir_ + "/home";
  ASSERT_NO_FATAL_FAILURE(ResumeAndTurnAPiece(home));
  ASSERT_FALSE(AskToQuit().empty()) << "no quit question";
  EXPECT_EQ(Terminate(), 0);
  EXPECT_EQ(FirstPieceAngle(ReadFile(home + "/.VudivUdover.ini")), -5.0f);
}

// A hang-up (a logout that ends the session, the game's terminal closed) is
// a close request as SIGTERM is, in play and with the quit question open.
TEST_F(CloseWindowTest, SighupEndsAsSigtermDoesAndKeepsTheTurnedPiece) {
  const std::string home = dir_ + "/home";
  for (bool asked : {false, true}) {
    SCOPED_TRACE(asked ? "with the quit question open" : "in play");
    ASSERT_NO_FATAL_FAILURE(ResumeAndTurnAPiece(home));
    if (asked) {
      ASSERT_FALSE(AskToQuit().empty()) << "no quit question";
    }
    EXPECT_EQ(Terminate(SIGHUP), 0);
    EXPECT_EQ(FirstPieceAngle(ReadFile(home + "/.VudivUdover.ini")), -5.0f);
  }
}

// The game copied alone into a folder, where nothing of its build lies
// beside it: its boxes still stand in processes of their own. Escape and
// Return answer the quit question, and SIGTERM under it ends the game at
// once with the settings saved.
TEST_F(CloseWindowTest, TheGameAloneInAFolderAnswersItsBoxesAndEndsUnderThemOnSigterm) {
  const std::string game = dir_ + "/alone/vudivudover", home = dir_ + "/home";
  std::filesystem::create_directories(dir_ + "/alone");
  ASSERT_TRUE(std::filesystem::copy_file(VUD_GAME, game));
  ASSERT_NO_FATAL_FAILURE(ResumeAndTurnAPiece(home, game));
  const std::string question = AskToQuit();
  ASSERT_FALSE(question.empty()) << "no quit question";
  Xdotool({"windowfocus", "--sync", Id(question)});
  Xdotool({"key", "Escape"});
  EXPECT_TRUE(GameDisplay::Until([&] { return Boxes().empty(); }, 30)) << "Escape left the box";
  EXPECT_TRUE(x_.NextFrames()) << "the game did not go on after Cancel";
  ASSERT_FALSE(AskToQuit().empty()) << "no quit question the second time";
  EXPECT_EQ(Terminate(), 0);
  EXPECT_EQ(FirstPieceAngle(ReadFile(home + "/.VudivUdover.ini")), -5.0f);

  std::filesystem::remove(home + "/.VudivUdover.ini");
  ASSERT_NO_FATAL_FAILURE(StartGame(home, game));
  const std::string again = AskToQuit();
  ASSERT_FALSE(again.empty()) << "no quit question after the restart";
  Xdotool({"windowfocus", "--sync", Id(again)});
  Xdotool({"key", "Return"});
  EXPECT_EQ(x_.WaitForExit(30), 0) << "OK did not end the game";
  EXPECT_TRUE(std::filesystem::exists(home + "/.VudivUdover.ini"));
}

// The X server ends before the game (a session that ends it first, a crash
// of the server): the X library ends the game, and the settings are saved
// all the same, with and without the quit question open.
TEST_F(CloseWindowTest, TheDisplayGoingAwayEndsTheGameAndKeepsTheTurnedPiece) {
  LoseTheDisplay(false);
}

TEST_F(CloseWindowTest, TheDisplayGoingAwayUnderTheQuitQuestionKeepsTheTurnedPiece) {
  LoseTheDisplay(true);
}

TEST_F(CloseWindowTest, SigtermWhenTheSettingsCannotBeSavedEndsAndReportsOnStderr) {
  const std::string home = dir_ + "/home-is-a-file";
  std::ofstream(home) << "x";
  for (bool escape_ok : {false, true}) {
    SCOPED_TRACE(escape_ok ? "Escape, OK, then SIGTERM with the message open" : "SIGTERM");
    ASSERT_NO_FATAL_FAILURE(StartGame(home));
    if (escape_ok) {
      const std::string question = AskToQuit();
      ASSERT_FALSE(question.empty()) << "no quit question";
      Xdotool({"windowfocus", "--sync", Id(question)});
      Xdotool({"key", "Return"});
      ASSERT_FALSE(NewBox({question}).empty()) << "no message of the failed save";
    }
    EXPECT_EQ(Terminate(), 0);
    const std::string err = ReadFile(dir_ + "/stderr");
    EXPECT_NE(err.find(kNotSaved), std::string::npos) << err;
  }
}

// The box lives in processes of its own: a game that is killed outright
// (the desktop's last resort) takes them along.
TEST_F(CloseWindowTest, AGameKilledWhileItsBoxStandsLeavesNoBox) {
  const std::string home = dir_ + "/home";
  std::filesystem::create_directories(home);
  ASSERT_NO_FATAL_FAILURE(StartGame(home));
  ASSERT_FALSE(AskToQuit().empty()) << "no quit question";
  x_.KillGame();
  GameDisplay::Until([&] { return Boxes().empty(); }, 30);
  EXPECT_TRUE(Boxes().empty());
}

}  // namespace
