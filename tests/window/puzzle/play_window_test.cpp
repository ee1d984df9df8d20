// A real game of six pieces played to the end in its own Xvfb by input sent
// from outside: each piece turned upright with the wheel and dragged onto
// its solved place, until one compound holds them all.
#include <gtest/gtest.h>

#include <poll.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "game_display.h"
#include "test_home.h"

namespace {

using namespace std::chrono_literals;

struct Piece {
  int i, j;
  double x, y, d, tx, ty;
};

// Lines of the child's stdout, each within the time left.
class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd) {}
  bool Next(std::string& line, child::Clock::time_point end) {
    for (;;) {
      const size_t nl = buf_.find('\n');
      if (nl != std::string::npos) {
        line = buf_.substr(0, nl);
        buf_.erase(0, nl + 1);
        return true;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(end - child::Clock::now());
      if (left.count() <= 0) return false;
      pollfd pfd{fd_, POLLIN, 0};
      if (poll(&pfd, 1, static_cast<int>(left.count())) <= 0) return false;
      char chunk[4096];
      const ssize_t n = read(fd_, chunk, sizeof chunk);
      if (n <= 0) return false;
      buf_.append(chunk, n);
    }
  }

 private:
  int fd_;
  std::string buf_;
};

// A "seen X Y BUTTON WHEEL" line of the game: what a frame saw of the mouse.
struct Seen {
  int x = -1, y = -1, down = 0, wheel = 0;
};

class PlayWindow : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x_.Ready()) << "Xvfb did not start";
    home_ = TestHome() + "/play-home";
    std::filesystem::create_directories(home_);
  }
  // Reads the game's lines until a frame has seen the mouse as `want` says;
  // the last such line. The game may have seen the input in any frame since
  // it was sent, and each step waits for it before the next.
  template <class F>
  bool WaitSeen(LineReader& out, F want, Seen& seen) {
    const auto end = child::Clock::now() + 60s;
    for (std::string line; out.Next(line, end);) {
      std::istringstream in(line);
      std::string word;
      Seen s;
      if (in >> word >> s.x >> s.y >> s.down >> s.wheel && word == "seen") {
        seen = s;
        if (want(s)) return true;
      }
    }
    return false;
  }

  GameDisplay x_{"1280x1024x24"};
  std::string home_;
};

TEST_F(PlayWindow, SixPiecesDraggedOntoTheirPlacesEndInOneCompound) {
  ASSERT_TRUE(x_.Start({VUD_PLAY_GAME}, home_, {}, true));
  LineReader out(x_.Game().out);
  std::vector<Piece> pieces;
  std::string line;
  const auto start = child::Clock::now() + 60s;
  while (out.Next(line, start) && line != "ready") {
    std::istringstream in(line);
    std::string word;
    Piece t{};
    if (in >> word >> t.i >> t.j >> t.x >> t.y >> t.d >> t.tx >> t.ty && word == "piece")
      pieces.push_back(t);
  }
  ASSERT_EQ(line, "ready") << "the game did not get ready";
  ASSERT_EQ(pieces.size(), 6u);
  const std::string wid = x_.FindWindow();
  ASSERT_FALSE(wid.empty()) << "no game window";

  Seen seen;
  for (const Piece& t : pieces) {
    SCOPED_TRACE(testing::Message() << "piece " << t.i << "/" << t.j);
    const int x = static_cast<int>(std::lround(t.x)), y = static_cast<int>(std::lround(t.y));
    ASSERT_TRUE(x_.Xdotool({"mousemove", "--window", wid, std::to_string(x), std::to_string(y)}));
    ASSERT_TRUE(WaitSeen(
        out, [&](const Seen& s) { return s.x == x && s.y == y; }, seen))
        << "the game never saw the pointer over the piece";
    // Upright again: a step away from the player turns 5 degrees
    // counter-clockwise (button 4), a step towards it clockwise.
    const int d = static_cast<int>(std::lround(t.d));
    const int steps = d <= 180 ? d / 5 : (360 - d + 4) / 5;
    if (steps > 0) {
      const int wheel = seen.wheel + (d <= 180 ? steps : -steps);
      ASSERT_TRUE(x_.Xdotool(
          {"click", "--repeat", std::to_string(steps), "--delay", "15", d <= 180 ? "4" : "5"}));
      ASSERT_TRUE(WaitSeen(
          out, [&](const Seen& s) { return s.wheel == wheel; }, seen))
          << "the game never saw the wheel at " << wheel;
    }
    ASSERT_TRUE(x_.Xdotool({"mousedown", "1"}));
    ASSERT_TRUE(WaitSeen(
        out, [](const Seen& s) { return s.down == 1; }, seen))
        << "the game never saw the button down";
    const int tx = static_cast<int>(std::lround(t.tx)), ty = static_cast<int>(std::lround(t.ty));
    ASSERT_TRUE(x_.Xdotool({"mousemove", "--window", wid, std::to_string(tx), std::to_string(ty)}));
    ASSERT_TRUE(WaitSeen(
        out, [&](const Seen& s) { return s.x == tx && s.y == ty; }, seen))
        << "the game never saw the piece dragged to its place";
    ASSERT_TRUE(x_.Xdotool({"mouseup", "1"}));
    ASSERT_TRUE(WaitSeen(
        out, [](const Seen& s) { return s.down == 0; }, seen))
        << "the game never saw the button up";
  }

  std::vector<std::string> compounds;
  int finished = -1;
  const auto end = child::Clock::now() + 60s;
  while (out.Next(line, end) && line != "done" && line != "not finished") {
    if (line.rfind("compound ", 0) == 0) compounds.push_back(line.substr(9));
    if (line.rfind("finished ", 0) == 0) finished = std::stoi(line.substr(9));
  }
  EXPECT_EQ(line, "done");
  EXPECT_EQ(x_.WaitForExit(30), 0);
  int full = 0;
  for (const std::string& v : compounds)
    if (!v.empty()) {
      ++full;
      EXPECT_EQ(v.size(), 25u) << v;  // six members
    }
  EXPECT_EQ(full, 1);
  EXPECT_EQ(finished, 2);
}

}  // namespace
