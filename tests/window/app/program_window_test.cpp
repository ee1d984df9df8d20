// Starts the game in an Xvfb of its own with a fresh HOME, watches its window
// show the background, ends it with a close request and reads the settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game_display.h"
#include "platform/platform.h"
#include "test_home.h"

namespace {

class ProgramWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x_.Ready()) << "Xvfb did not start";
    home_ = TestHome() + "/game-home";
    std::filesystem::create_directories(home_);
  }

  GameDisplay x_;
  std::string home_;
};

// The background picture stretched over a w x h window, sampled bilinearly
// as the drawing filters it.
struct Stretched {
  plat::PixmapRef pic;
  int w, h;
  int Channel(double sx, double sy, int shift) const {
    sx = std::clamp(sx, 0.0, pic->Width() - 1.0);
    sy = std::clamp(sy, 0.0, pic->Height() - 1.0);
    const int x0 = static_cast<int>(sx), y0 = static_cast<int>(sy);
    const int x1 = std::min(x0 + 1, pic->Width() - 1), y1 = std::min(y0 + 1, pic->Height() - 1);
    const double fx = sx - x0, fy = sy - y0;
    auto c = [&](int x, int y) { return (pic->ReadPixel(x, y) >> shift) & 0xFF; };
    return static_cast<int>((c(x0, y0) * (1 - fx) + c(x1, y0) * fx) * (1 - fy) +
                            (c(x0, y1) * (1 - fx) + c(x1, y1) * fx) * fy + 0.5);
  }
  bool Matches(int x, int y, const unsigned char* rgb) const {
    const double sx = (x + 0.5) * pic->Width() / w - 0.5;
    const double sy = (y + 0.5) * pic->Height() / h - 0.5;
    for (int k = 0; k < 3; ++k)
      if (std::abs(Channel(sx, sy, 16 - 8 * k) - rgb[k]) > 24) return false;
    return true;
  }
};

TEST_F(ProgramWindowTest, ShowsTheBackgroundAndSavesItsSizeOnClose) {
  ASSERT_TRUE(x_.Start({VUD_GAME}, home_));
  const std::string wid = x_.FindWindow();
  ASSERT_FALSE(wid.empty()) << "no game window";

  // The window's size as the X server has it.
  std::istringstream geo(x_.Output({"xwininfo", "-id", wid}));
  int width = 0, height = 0;
  for (std::string line; std::getline(geo, line);) {
    if (line.find("Width:") != std::string::npos) width = std::stoi(line.substr(line.find(':') + 1));
    if (line.find("Height:") != std::string::npos)
      height = std::stoi(line.substr(line.find(':') + 1));
  }
  EXPECT_EQ(width, 959);
  EXPECT_EQ(height, 719);

  const std::string background = std::string(VUD_SOURCE_DIR) + "/medien/etc/Background.jpg";
  if (std::filesystem::exists(background) && width > 0 && height > 0) {
    const Stretched expected{plat::LoadPixmap(background), width, height};
    ASSERT_NE(expected.pic, nullptr);
    // A frame at a time until the window shows the picture: most sample
    // points must match (the intro's letters may cover a few).
    double best = 0;
    const auto end = child::Clock::now() + std::chrono::seconds(60);
    while (best < 0.9 && child::Clock::now() < end && x_.NextFrames(1)) {
      const std::string rgb = x_.Shot();
      if (rgb.size() == static_cast<size_t>(width) * height * 3) {
        int good = 0, all = 0;
        for (int y = 5; y < height; y += height / 16)
          for (int x = 5; x < width; x += width / 20, ++all)
            good += expected.Matches(x, y, reinterpret_cast<const unsigned char*>(
                                               rgb.data() + (static_cast<size_t>(y) * width + x) * 3));
        best = std::max(best, static_cast<double>(good) / all);
      }
    }
    EXPECT_GE(best, 0.9) << "the window never showed the background";
  }

  // SDL turns SIGTERM into a quit event: a close request.
  EXPECT_EQ(x_.Terminate(), 0);
  std::ifstream settings(home_ + "/.VudivUdover.ini", std::ios::binary);
  std::string first, second;
  std::getline(settings, first);
  std::getline(settings, second);
  EXPECT_EQ(first, std::to_string(width) + "\r");
  EXPECT_EQ(second, std::to_string(height) + "\r");
}

}  // namespace
