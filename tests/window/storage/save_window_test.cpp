// Saves a puzzle from a real OpenGL window: the PNG holds the window's
// pixels (background and pieces, nothing else), the lines behind it the
// puzzle's state.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/startup.h"
#include "child_process.h"
#include "core/globals.h"
#include "offscreen.h"
#include "platform/platform.h"
#include "puzzle/gitter_preview.h"
#include "puzzle/puzzle.h"
#include "storage/puzzle_file.h"
#include "storage/state_text.h"
#include "test_home.h"
#include "widgets/horizontal_bar.h"
#include "widgets/image_preview.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// True when every channel of the pixel lies within the range that the 3 x 3
// neighbourhood of (x, y) in the source spans (filtering may mix them).
bool Fits(plat::Argb actual, const plat::PixmapRef& source, int x, int y) {
  for (int s : {0, 8, 16}) {
    int lo = 255, hi = 0;
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy) {
        const int sx = std::clamp(x + dx, 0, source->Width() - 1);
        const int sy = std::clamp(y + dy, 0, source->Height() - 1);
        const int v = (source->ReadPixel(sx, sy) >> s) & 255;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
    const int v = (actual >> s) & 255;
    if (v < lo - 4 || v > hi + 4) return false;
  }
  return true;
}

TEST(SaveWindow, PictureAndLinesOfARealWindow) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  OffscreenWithoutDisplay();
  // The save requester answers with this path (a stand-in zenity).
  const std::string target = TestHome() + "/saved";
  const std::string bin = TestHome() + "/bin";
  mkdir(bin.c_str(), 0755);
  std::ofstream(bin + "/zenity") << "#!/bin/sh\nprintf '%s' \"" << target << "\"\n";
  chmod((bin + "/zenity").c_str(), 0755);
  setenv("PATH", (bin + ":" + std::getenv("PATH")).c_str(), 1);
  std::ofstream(TestHome() + "/.VudivUdover.ini", std::ios::binary) << "800\r\n600\r\n";

  StartUp();
  ASSERT_EQ(WindowWidth, 800);
  ASSERT_EQ(WindowHeight, 600);
  // Six pieces of the rose on a straight grid, solved in place but for the
  // top left one, laid at (60, 60).
  SetHorizontalBarValue(0, 1.5f);
  GridForMotif();
  ASSERT_EQ(plat::ImageWidth(ImagePreview->Image), 640);
  for (int i = 0; i <= 3; ++i)
    for (int j = 0; j <= 2; ++j) {
      GitterPreview->x[i][j] = i == 3 ? 640.0f : 213.0f * i;
      GitterPreview->y[i][j] = 240.0f * j;
    }
  CutPreviewMotif();
  TPuzzle& p = *Puzzle;
  ASSERT_EQ(p.Spalten, 3);
  ASSERT_EQ(p.Reihen, 2);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 2; ++j) {
      p.Puzzleteil_X[i][j] = p.Ziel_X[i][j];
      p.Puzzleteil_Y[i][j] = p.Ziel_Y[i][j];
      p.Puzzleteil_Drehwinkel[i][j] = 0.0f;
    }
  p.Puzzleteil_X[0][0] = 60.0f;
  p.Puzzleteil_Y[0][0] = 60.0f;
  p.Verbund = {",1/0,2/0,"};

  SavePuzzle();
  const std::string path = target + ".png";
  const std::string bytes = ReadFile(path);
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes[25], 6);  // red, green, blue and alpha

  const plat::PixmapRef png = plat::LoadPixmap(path);
  ASSERT_NE(png, nullptr);
  ASSERT_EQ(png->Width(), 800);
  ASSERT_EQ(png->Height(), 600);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) ASSERT_EQ(png->ReadPixel(x, y) >> 24, 255u) << x << "," << y;
  // An outside reader, untroubled by the lines after the end chunk, sees the
  // same pixels as ours.
  const std::string outside = child::Output({"convert", "png:" + path, "rgba:-"}, {});
  ASSERT_EQ(outside.size(), size_t{800} * 600 * 4);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const auto* q = reinterpret_cast<const uint8_t*>(outside.data()) + (size_t{800} * y + x) * 4;
      ASSERT_EQ(png->ReadPixel(x, y),
                plat::Argb{q[3]} << 24 | plat::Argb{q[0]} << 16 | plat::Argb{q[1]} << 8 | q[2])
          << x << "," << y;
    }

  const plat::PixmapRef picture = plat::LockImage(p.Bild);
  const int ox = (800 - picture->Width()) / 2, oy = (600 - picture->Height()) / 2;
  auto cell_centre = [&](int i, int j, float& cx, float& cy) {
    cx = (p.x[i][j] + p.x[i + 1][j] + p.x[i][j + 1] + p.x[i + 1][j + 1]) / 4;
    cy = (p.y[i][j] + p.y[i + 1][j] + p.y[i][j + 1] + p.y[i + 1][j + 1]) / 4;
  };
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 2; ++j) {
      if (i == 0 && j == 0) continue;
      float cx, cy;
      cell_centre(i, j, cx, cy);
      const int x = static_cast<int>(cx), y = static_cast<int>(cy);
      EXPECT_TRUE(Fits(png->ReadPixel(ox + x, oy + y), picture, x, y)) << i << "," << j;
    }
  // The piece laid aside shows its own centre there.
  const int bx = static_cast<int>(p.Ziel_X[0][0]) - ox, by = static_cast<int>(p.Ziel_Y[0][0]) - oy;
  EXPECT_TRUE(Fits(png->ReadPixel(60, 60), picture, bx, by));
  // Where it belongs the background shows, and so in a corner: no menu.
  const plat::PixmapRef background = plat::LoadPixmap("incbin::medien/etc/Background.jpg");
  for (auto [x, y] : {std::pair{ox + 200, oy + 200}, std::pair{790, 590}, std::pair{400, 20}})
    EXPECT_TRUE(Fits(png->ReadPixel(x, y), background, static_cast<int>(x / BackgroundZoom[0]),
                     static_cast<int>(y / BackgroundZoom[1])))
        << x << "," << y;

  // Behind the picture: the empty line, the tag, the header and the state.
  const size_t png_end = bytes.find("IEND") + 8;
  std::string expected = "\r\nAdded VudivUdover-Datas:\r\nincbin::medien/Reihe1/Rose.jpg\r\n"
                         "800\r\n600\r\n1200\r\n900\r\n" +
                         plat::FloatToText(p.x[3][0]) + "\r\n" + plat::FloatToText(p.y[0][2]) +
                         "\r\n";
  WriteState(expected, TStateKind::PuzzleFile);
  EXPECT_EQ(bytes.substr(png_end), expected);
}

}  // namespace
