// A close request (SIGTERM, as at logout) while a message box of the real
// game stands or is due: the game ends at once through its normal end, with
// the settings saved, and a failed save reports on standard error. The game
// runs in an Xvfb of its own; its boxes are found as X windows of its title.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/startup.h"
#include "child_process.h"
#include "core/globals.h"
#include "menus/menu.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "puzzle/gitter_preview.h"
#include "puzzle/puzzle.h"
#include "storage/settings.h"
#include "test_home.h"
#include "widgets/horizontal_bar.h"
#include "widgets/image_preview.h"

// The settings are written by the game's own code, without any menu.
int Menu() { return 0; }

namespace {

using child::Child;

constexpr int kPieceX = 480, kPieceY = 360;  // piece 0/0, on top
const char* const kNotSaved =
    "vudivudover: The ini-file with your personal configuration couldn't be saved.";

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The settings of a 4-piece puzzle of the rose in the 959 x 719 window of a
// 1024 x 768 desktop, written as the game writes them: piece 0/0 unturned
// on top at (kPieceX, kPieceY), the others far from it and turned, so that
// nothing snaps when it turns.
std::string PuzzleSettings() {
  plat::test::Install();
  plat::test::SetDesktop(1024, 768);
  std::filesystem::remove(TestHome() + "/.VudivUdover.ini");
  StartUp();
  SetHorizontalBarValue(0, 0.5f);
  GridForMotif();
  CutPreviewMotif();
  TPuzzle& p = *Puzzle;
  EXPECT_EQ(p.Spalten * p.Reihen, 4);
  const float corners[4][3] = {
      {kPieceX, kPieceY, 0}, {150, 600, 90}, {800, 120, 180}, {820, 600, 270}};
  for (int k = 0; k < 4; ++k) {
    p.Puzzleteil_X[k / 2][k % 2] = corners[k][0];
    p.Puzzleteil_Y[k / 2][k % 2] = corners[k][1];
    p.Puzzleteil_Drehwinkel[k / 2][k % 2] = corners[k][2];
  }
  std::erase(*p.Reihenfolge, 0);
  p.Reihenfolge->push_back(0);
  SaveIniFile();
  return ReadFile(TestHome() + "/.VudivUdover.ini");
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
    display_ = child::StartXvfb("1024x768x24", xvfb_);
    ASSERT_FALSE(display_.empty()) << "Xvfb did not start";
    dir_ = TestHome() + "/game";
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    if (game_.pid > 0) child::WaitFor(game_.pid, 0);  // kills it
    child::Stop(xvfb_);
  }

  // The game's environment with HOME at home (a folder or not).
  std::vector<std::string> Env(const std::string& home) const {
    std::vector<std::string> env = child::GameEnv(display_, dir_);
    for (std::string& e : env)
      if (e.rfind("HOME=", 0) == 0) e = "HOME=" + home;
    return env;
  }
  std::string Output(const std::vector<std::string>& argv) const {
    return child::Output(argv, Env(dir_));
  }
  bool Xdotool(const std::vector<std::string>& args) const {
    std::vector<std::string> argv = {"timeout", "10", "xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    const pid_t pid = child::Spawn(argv, Env(dir_), false).pid;
    return pid > 0 && child::WaitFor(pid, 15) == 0;
  }

  void StartGame(const std::string& home) {
    game_ = child::Spawn({VUD_GAME}, Env(home), false, -1, dir_ + "/stderr");
    ASSERT_GT(game_.pid, 0);
    const std::string found = Output({"timeout", "20", "xdotool", "search", "--sync",
                                      "--onlyvisible", "--name", "^VudivUdover$"});
    window_ = found.substr(0, found.find('\n'));
    ASSERT_FALSE(window_.empty()) << "no game window";
    ASSERT_TRUE(Xdotool({"windowfocus", "--sync", window_}));
  }

  // The viewable X windows with the game's title besides its own: its boxes,
  // each as its id and size (a box that follows a closed one may get the
  // same id).
  std::set<std::string> Boxes() const {
    std::set<std::string> boxes;
    std::istringstream in(Output({"xwininfo", "-root", "-tree"}));
    for (std::string line; std::getline(in, line);) {
      const size_t id = line.find("0x"), end = line.find(' ', id);
      if (id == std::string::npos || line.compare(end, 14, " \"VudivUdover\"") != 0) continue;
      const std::string w = line.substr(id, end - id);
      std::istringstream rest(line.substr(line.find(')', end) + 1));
      std::string size;
      rest >> size;
      if (std::stoul(w, nullptr, 16) != std::stoul(window_) &&
          Output({"xwininfo", "-id", w}).find("IsViewable") != std::string::npos)
        boxes.insert(w + " " + size.substr(0, size.find('+')));
    }
    return boxes;
  }
  // A box that is not among `known`, waited for (long: beside other tests a
  // start can be slow); "" when none came.
  std::string NewBox(const std::set<std::string>& known = {}, int seconds = 30) const {
    const auto end = child::Clock::now() + std::chrono::seconds(seconds);
    while (child::Clock::now() < end) {
      for (const std::string& b : Boxes())
        if (!known.count(b)) return b;
      Pause(100);
    }
    return "";
  }
  static std::string Id(const std::string& box) { return box.substr(0, box.find(' ')); }
  // The window's picture, "" when it could not be read.
  std::string Shot() const {
    return Output({"import", "-display", display_, "-window", window_, "-depth", "8", "rgb:-"});
  }
  // Waits until the picture stands still for a few frames, after it has
  // changed from `from` when one is given; the still picture, "" when none.
  std::string StillPicture(const std::string* from = nullptr) const {
    std::string last = Shot();
    bool moved = !from || last != *from;
    for (int k = 0, still = 0; k < 150; ++k) {
      Pause(150);
      std::string now = Shot();
      if (now.empty() || now != last) {
        moved = true;
        still = 0;
      } else if (moved && ++still == 2) {
        return now;
      }
      last = std::move(now);
    }
    return "";
  }
  // Escape held at one of the game's frames asks the question: held until
  // the box stands. A press that comes while the game still starts is
  // flushed with the start's input: pressed again then.
  std::string AskToQuit() {
    for (int k = 0; k < 10; ++k) {
      Xdotool({"keydown", "Escape"});
      const std::string box = NewBox({}, 3);
      Xdotool({"keyup", "Escape"});
      if (!box.empty()) return box;
    }
    return "";
  }
  // SIGTERM or another signal; the exit status, -1 when the game still ran
  // after 10 s.
  int Terminate(int signal = SIGTERM) {
    kill(game_.pid, signal);
    const int status = child::WaitFor(game_.pid, 10);
    game_.pid = -1;
    return status;
  }


  // The game resumed in `home` on the stored 4-piece puzzle, with piece 0/0
  // turned by one wheel step away: 5 degrees counter-clockwise.
  void ResumeAndTurnAPiece(const std::string& home) {
    const std::string stored = PuzzleSettings();
    ASSERT_EQ(FirstPieceAngle(stored), 0.0f);
    std::filesystem::create_directories(home);
    std::ofstream(home + "/.VudivUdover.ini", std::ios::binary) << stored;

    StartGame(home);
    // A typed character ends the intro; the stored puzzle flies in (1.5 s).
    const std::string first = Shot();
    Xdotool({"mousemove", "--window", window_, "10", "10", "type", "a"});
    ASSERT_FALSE(StillPicture(&first).empty()) << "the puzzle did not fly in";
    Xdotool({"mousemove", "--window", window_, std::to_string(kPieceX), std::to_string(kPieceY)});
    const std::string hovered = StillPicture();
    // A step that comes in the frame that first sees the pointer over the
    // piece turns nothing.
    for (int k = 0; k < 3; ++k) {
      Xdotool({"click", "4"});
      const std::string now = StillPicture();
      if (!now.empty() && now != hovered) break;
    }
  }

  void LoseTheDisplay(bool asked) {
    const std::string home = dir_ + "/home";
    ResumeAndTurnAPiece(home);
    if (asked) {
      ASSERT_FALSE(AskToQuit().empty()) << "no quit question";
    }
    child::Stop(xvfb_);
    EXPECT_GE(child::WaitFor(game_.pid, 10), 0) << "the game did not end";
    game_.pid = -1;
    EXPECT_EQ(FirstPieceAngle(ReadFile(home + "/.VudivUdover.ini")), -5.0f);
  }

  Child xvfb_, game_;
  std::string display_, dir_, window_;
};

TEST_F(CloseWindowTest, SigtermWithTheQuitQuestionOpenEndsAndKeepsTheTurnedPiece) {
  const std::string home = dir_ + "/home";
  ResumeAndTurnAPiece(home);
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
    ResumeAndTurnAPiece(home);
    if (asked) {
      ASSERT_FALSE(AskToQuit().empty()) << "no quit question";
    }
    EXPECT_EQ(Terminate(SIGHUP), 0);
    EXPECT_EQ(FirstPieceAngle(ReadFile(home + "/.VudivUdover.ini")), -5.0f);
  }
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
    StartGame(home);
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
  StartGame(home);
  ASSERT_FALSE(AskToQuit().empty()) << "no quit question";
  kill(game_.pid, SIGKILL);
  child::WaitFor(game_.pid, 10);
  game_.pid = -1;
  const auto end = child::Clock::now() + std::chrono::seconds(10);
  while (!Boxes().empty() && child::Clock::now() < end) Pause(100);
  EXPECT_TRUE(Boxes().empty());
}

}  // namespace
