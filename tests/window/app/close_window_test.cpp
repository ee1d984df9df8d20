// A close request (SIGTERM, as at logout) while a message box of the real
// game stands or is due: the game ends at once through its normal end, with
// the settings saved, and a failed save reports on standard error. The game
// runs in an Xvfb of its own; its boxes are found as X windows of its title.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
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
  // frames that go on without a box (or a sleep until input) mean that the
  // press came while the game still started and was flushed with the
  // start's input: pressed again then.
  std::string AskToQuit() {
    for (int k = 0; k < 10; ++k) {
      const long frame = x_.Frames(), sleeps = x_.Sleeps();
      Xdotool({"keydown", "Escape"});
      std::string box;
      GameDisplay::Until(
          [&] {
            return !(box = NewBoxNow({})).empty() || x_.Frames() >= frame + 6 ||
                   (x_.Asleep() && x_.Sleeps() > sleeps);
          },
          60);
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

// The test's own hands on an X display: the X library's XTEST extension, as
// xdotool presses keys, on a connection held for as long as the display is
// full (loaded here: the test links no X library).
class XHands {
 public:
  explicit XHands(const std::string& display) {
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!x11 || !xtst) return;
    open_ = reinterpret_cast<Open>(dlsym(x11, "XOpenDisplay"));
    keycode_ = reinterpret_cast<Keycode>(dlsym(x11, "XKeysymToKeycode"));
    sync_ = reinterpret_cast<Sync>(dlsym(x11, "XSync"));
    close_ = reinterpret_cast<Close>(dlsym(x11, "XCloseDisplay"));
    fake_ = reinterpret_cast<Fake>(dlsym(xtst, "XTestFakeKeyEvent"));
    if (open_ && keycode_ && sync_ && close_ && fake_) display_ = open_(display.c_str());
  }
  ~XHands() {
    if (display_) close_(display_);
  }
  XHands(const XHands&) = delete;
  XHands& operator=(const XHands&) = delete;
  bool Ready() const { return display_ != nullptr; }
  // Presses or releases the key of an X keysym; true once the server has it.
  bool Key(unsigned long keysym, bool down) {
    const unsigned code = keycode_(display_, keysym);
    return code != 0 && fake_(display_, code, down ? 1 : 0, 0) && sync_(display_, 0);
  }
  // A press and its release sent together: the game reads both in one
  // pump, between two of its frames, as remote desktops send a short press.
  bool Tap(unsigned long keysym) {
    const unsigned code = keycode_(display_, keysym);
    return code != 0 && fake_(display_, code, 1, 0) && fake_(display_, code, 0, 0) &&
           sync_(display_, 0);
  }

 private:
  using Open = void* (*)(const char*);
  using Keycode = unsigned char (*)(void*, unsigned long);
  using Sync = int (*)(void*, int);
  using Close = int (*)(void*);
  using Fake = int (*)(void*, unsigned, int, unsigned long);
  Open open_ = nullptr;
  Keycode keycode_ = nullptr;
  Sync sync_ = nullptr;
  Close close_ = nullptr;
  Fake fake_ = nullptr;
  void* display_ = nullptr;
};

// Clients of the X server at `display` (":N") that only take a place there,
// connected and set up, until the server refuses one: its client limit.
class IdleClients {
 public:
  explicit IdleClients(const std::string& display) {
    const std::string path = "/tmp/.X11-unix/X" + display.substr(display.find(':') + 1);
    while (why_.empty() && fds_.size() < 4096) {
      const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      std::memcpy(addr.sun_path, path.data(), std::min(path.size(), sizeof addr.sun_path - 1));
      if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        why_ = "no connection";
      } else {
        // The set-up request: little-endian, protocol 11.0, no authorisation.
        const char request[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        std::string head, rest;
        if (write(fd, request, sizeof request) != sizeof request || !Read(fd, 8, head) ||
            !Read(fd, 4 * (uint8_t(head[6]) | uint8_t(head[7]) << 8), rest))
          why_ = "no answer to the set-up";
        else if (head[0] != 1)
          why_ = rest.substr(0, uint8_t(head[1]));  // the server's reason
        else
          fds_.push_back(fd);
      }
      if (fds_.empty() || fds_.back() != fd) close(fd);
    }
  }
  ~IdleClients() {
    for (const int fd : fds_) close(fd);
  }
  IdleClients(const IdleClients&) = delete;
  IdleClients& operator=(const IdleClients&) = delete;
  bool Full() const { return why_.find("Maximum number of clients") != std::string::npos; }
  std::string Why() const { return why_ + " after " + std::to_string(fds_.size()) + " clients"; }

 private:
  static bool Read(int fd, size_t n, std::string& out) {
    const child::Clock::time_point end = child::Deadline(30);
    out.clear();
    char buf[4096];
    while (out.size() < n) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, child::MsLeft(end)) != 1) return false;
      const ssize_t got = read(fd, buf, std::min(sizeof buf, n - out.size()));
      if (got <= 0) return false;
      out.append(buf, static_cast<size_t>(got));
    }
    return true;
  }
  std::vector<int> fds_;
  std::string why_;
};

// An X server at its client limit: the quit question's box finds no place
// there and can't be shown. It says so on standard error with its text, and
// Escape quits with the settings saved, as "OK" does (the end saves them);
// the "Cancel" it took before, unseen, kept Escape from ever quitting.
TEST(ClientLimitWindowTest, EscapeQuitsWhenTheQuestionCantBeShown) {
  GameDisplay x("1024x768x24", {"-maxclients", "64"});
  ASSERT_TRUE(x.Ready()) << "Xvfb did not start";
  const std::string home = x.Dir() + "/home", err = x.Dir() + "/stderr";
  std::filesystem::create_directories(home);
  ASSERT_TRUE(x.Start({VUD_GAME}, home, {}, false, err));
  const std::string window = x.FindWindow();
  ASSERT_FALSE(window.empty()) << "no game window";
  ASSERT_TRUE(x.Xdotool({"windowfocus", "--sync", window}));
  ASSERT_TRUE(x.NextFrames(2));
  XHands hands(x.Display());
  ASSERT_TRUE(hands.Ready()) << "no X library with XTEST to press keys with";
  IdleClients idle(x.Display());
  ASSERT_TRUE(idle.Full()) << idle.Why();
  // Escape held at one of the game's frames asks; frames that go on with
  // nothing said about a box mean that the press came while the game still
  // started and was flushed: pressed again then.
  constexpr unsigned long kEscape = 0xFF1B;
  const std::string said = "vudivudover: no message box";
  for (int k = 0; k < 10 && x.Gone().empty() && ReadFile(err).find(said) == std::string::npos;
       ++k) {
    const long frame = x.Frames(), sleeps = x.Sleeps();
    ASSERT_TRUE(hands.Key(kEscape, true));
    GameDisplay::Until(
        [&] {
          return !x.Gone().empty() || x.Frames() >= frame + 6 ||
                 (x.Asleep() && x.Sleeps() > sleeps);
        },
        60);
    hands.Key(kEscape, false);
  }
  const std::string text = ReadFile(err);
  EXPECT_NE(text.find(said + " (no display takes it): Do you really want to"), std::string::npos)
      << text;
  ASSERT_FALSE(x.Gone().empty()) << "Escape did not end the game";
  EXPECT_EQ(x.WaitForExit(30), 0);
  EXPECT_EQ(ReadFile(home + "/.VudivUdover.ini").rfind("959\r\n719\r\n", 0), 0u);
}

// An Escape pressed and released between two frames was never held at a
// frame: it asks nothing, and its character must not open the main menu.
TEST_F(CloseWindowTest, AnEscapeTappedBetweenTwoFramesLeavesTheBoardAsItIs) {
  const std::string home = dir_ + "/home";
  ASSERT_NO_FATAL_FAILURE(ResumeAndTurnAPiece(home));
  XHands hands(x_.Display());
  ASSERT_TRUE(hands.Ready()) << "no X library with XTEST to press keys with";
  const std::string before = x_.Still();
  ASSERT_FALSE(before.empty()) << "the game did not stand still";
  for (int k = 0; k < 3; ++k) {
    // The still board sleeps: the tap wakes it for a few frames, after which
    // it sleeps again.
    const long frame = x_.Frames(), sleeps = x_.Sleeps();
    ASSERT_TRUE(hands.Tap(0xFF1B));
    ASSERT_TRUE(GameDisplay::Until(
        [&] { return x_.Frames() >= frame + 6 || (x_.Asleep() && x_.Sleeps() > sleeps); }, 10))
        << "the game stopped presenting: a box?";
  }
  EXPECT_TRUE(Boxes().empty()) << "a tap asked the quit question";
  EXPECT_EQ(x_.Still(), before) << "the board no longer shows: the menu opened";
  EXPECT_EQ(Terminate(), 0);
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
