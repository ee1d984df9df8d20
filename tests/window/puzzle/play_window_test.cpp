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

struct Teil {
  int i, j;
  double x, y, d, zx, zy;
};

// Lines of the child's stdout, each within the time left.
class Zeilen {
 public:
  explicit Zeilen(int fd) : fd_(fd) {}
  bool Naechste(std::string& line, child::Clock::time_point end) {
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
  Zeilen out(game_.out);
  std::vector<Teil> teile;
  std::string line;
  const auto start = child::Clock::now() + 30s;
  while (out.Naechste(line, start) && line != "ready") {
    std::istringstream in(line);
    std::string word;
    Teil t{};
    if (in >> word >> t.i >> t.j >> t.x >> t.y >> t.d >> t.zx >> t.zy && word == "piece")
      teile.push_back(t);
  }
  ASSERT_EQ(line, "ready") << "the game did not get ready";
  ASSERT_EQ(teile.size(), 6u);

  const std::string found = child::Output(
      {"timeout", "20", "xdotool", "search", "--sync", "--onlyvisible", "--name", "^VudivUdover$"},
      Env());
  ASSERT_FALSE(found.empty()) << "no game window";
  const std::string wid = found.substr(0, found.find('\n'));

  auto warte = [](auto d) { std::this_thread::sleep_for(d); };
  for (const Teil& t : teile) {
    const std::string x = std::to_string(std::lround(t.x)), y = std::to_string(std::lround(t.y));
    ASSERT_TRUE(Xdo({"mousemove", "--window", wid, x, y}));
    warte(150ms);
    // Upright again: a step away from the player turns 5 degrees
    // counter-clockwise (button 4), a step towards it clockwise.
    const int d = static_cast<int>(std::lround(t.d));
    const int steps = d <= 180 ? d / 5 : (360 - d + 4) / 5;
    if (steps > 0) {
      ASSERT_TRUE(Xdo({"click", "--repeat", std::to_string(steps), "--delay", "15",
                       d <= 180 ? "4" : "5"}));
    }
    warte(150ms);
    ASSERT_TRUE(Xdo({"mousedown", "1"}));
    warte(100ms);
    ASSERT_TRUE(Xdo({"mousemove", "--window", wid, std::to_string(std::lround(t.zx)),
                     std::to_string(std::lround(t.zy))}));
    warte(150ms);
    ASSERT_TRUE(Xdo({"mouseup", "1"}));
    warte(150ms);
  }

  std::vector<std::string> verbund;
  int fertig = -1;
  const auto end = child::Clock::now() + 20s;
  while (out.Naechste(line, end) && line != "done" && line != "not finished") {
    if (line.rfind("compound ", 0) == 0) verbund.push_back(line.substr(9));
    if (line.rfind("fertig ", 0) == 0) fertig = std::stoi(line.substr(7));
  }
  EXPECT_EQ(line, "done");
  EXPECT_EQ(child::WaitFor(game_.pid, 20), 0);
  game_.pid = -1;
  int voll = 0;
  for (const std::string& v : verbund)
    if (!v.empty()) {
      ++voll;
      EXPECT_EQ(v.size(), 25u) << v;  // six members
    }
  EXPECT_EQ(voll, 1);
  EXPECT_EQ(fertig, 2);
}

}  // namespace
