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

#include "child_process.h"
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
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - child::Clock::now());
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

class PlayWindow : public testing::Test {
 protected:
  void SetUp() override {
    display_ = child::StartXvfb("1280x1024x24", xvfb_);
    ASSERT_FALSE(display_.empty()) << "Xvfb did not start";
    home_ = TestHome() + "/play-home";
    std::filesystem::create_directories(home_);
  }
  void TearDown() override {
    if (game_.pid > 0) child::WaitFor(game_.pid, 0);
    child::Stop(xvfb_);
  }
  std::vector<std::string> Env() const { return child::GameEnv(display_, home_); }
  bool Xdo(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    child::Child c = child::Spawn(args, Env(), false);
    return c.pid > 0 && child::WaitFor(c.pid, 20) == 0;
  }

  child::Child xvfb_, game_;
  std::string display_, home_;
};

TEST_F(PlayWindow, SixPiecesDraggedOntoTheirPlacesEndInOneCompound) {
  game_ = child::Spawn({VUD_PLAY_GAME}, Env(), true);
  ASSERT_GT(game_.pid, 0);
  LineReader out(game_.out);
  std::vector<Piece> pieces;
  std::string line;
  const auto start = child::Clock::now() + 30s;
  while (out.Next(line, start) && line != "ready") {
    std::istringstream in(line);
    std::string word;
    Piece t{};
    if (in >> word >> t.i >> t.j >> t.x >> t.y >> t.d >> t.tx >> t.ty && word == "piece")
      pieces.push_back(t);
  }
  ASSERT_EQ(line, "ready") << "the game did not get ready";
  ASSERT_EQ(pieces.size(), 6u);

  const std::string found = child::Output(
      {"timeout", "20", "xdotool", "search", "--sync", "--onlyvisible", "--name", "^VudivUdover$"},
      Env());
  ASSERT_FALSE(found.empty()) << "no game window";
  const std::string wid = found.substr(0, found.find('\n'));

  auto settle = [](auto d) { std::this_thread::sleep_for(d); };
  for (const Piece& t : pieces) {
    const std::string x = std::to_string(std::lround(t.x)), y = std::to_string(std::lround(t.y));
    ASSERT_TRUE(Xdo({"mousemove", "--window", wid, x, y}));
    settle(150ms);
    // Upright again: a step away from the player turns 5 degrees
    // counter-clockwise (button 4), a step towards it clockwise.
    const int d = static_cast<int>(std::lround(t.d));
    const int steps = d <= 180 ? d / 5 : (360 - d + 4) / 5;
    if (steps > 0) {
      ASSERT_TRUE(Xdo({"click", "--repeat", std::to_string(steps), "--delay", "15",
                       d <= 180 ? "4" : "5"}));
    }
    settle(150ms);
    ASSERT_TRUE(Xdo({"mousedown", "1"}));
    settle(100ms);
    ASSERT_TRUE(Xdo({"mousemove", "--window", wid, std::to_string(std::lround(t.tx)),
                     std::to_string(std::lround(t.ty))}));
    settle(150ms);
    ASSERT_TRUE(Xdo({"mouseup", "1"}));
    settle(150ms);
  }

  std::vector<std::string> compounds;
  int finished = -1;
  const auto end = child::Clock::now() + 20s;
  while (out.Next(line, end) && line != "done" && line != "not finished") {
    if (line.rfind("compound ", 0) == 0) compounds.push_back(line.substr(9));
    if (line.rfind("finished ", 0) == 0) finished = std::stoi(line.substr(9));
  }
  EXPECT_EQ(line, "done");
  EXPECT_EQ(child::WaitFor(game_.pid, 20), 0);
  game_.pid = -1;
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
