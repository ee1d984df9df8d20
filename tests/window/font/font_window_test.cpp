// Where text lands in a real window: with handle (0, 0) a text drawn at
// (x, y) lies wholly above y, its first visible column at x, the pen moving
// by each advance times the scale.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "font/fenwix_font.h"
#include "font_builders.h"
#include "platform/embedded.h"
#include "platform/platform.h"
#include "sdl_window.h"

using namespace fonttest;

namespace {

constexpr int kW = 640, kH = 240;
constexpr int kTw = 20, kTh = 16;

class FontWindow : public testing::Test {
 protected:
  void SetUp() override {
    if (InstallSdlOnce("VudivUdover fonts")) InitBmpFont();
    ASSERT_TRUE(plat::Graphics(kW, kH));
    plat::SetBlend(plat::ALPHABLEND);
    plat::SetClsColor(0, 0, 0);
    plat::Cls();
  }
  void TearDown() override {
    plat::SetScale(1, 1);
    plat::SetHandle(0, 0);
  }

  // Columns and rows of the window holding a pixel for which lit() holds.
  struct Extent {
    int left = kW, right = -1, top = kH, bottom = -1;
  };
  static Extent Lit(const std::function<bool(plat::Argb)>& lit) {
    auto grab = plat::GrabPixmap(0, 0, kW, kH);
    Extent e;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (lit(grab->ReadPixel(x, y))) {
          e.left = std::min(e.left, x), e.right = std::max(e.right, x);
          e.top = std::min(e.top, y), e.bottom = std::max(e.bottom, y);
        }
    return e;
  }
  static std::function<bool(plat::Argb)> Channel(int shift, int above) {
    return [=](plat::Argb p) { return int((p >> shift) & 255) > above; };
  }
  static bool Any(plat::Argb p) { return (p & 0xFFFFFF) != 0; }
};

// A red "A" in tile columns 3..8 (advance 5), a green "B" in columns 5..12,
// rows 2..15 down to the tile's bottom (advance 7).
std::string TwoGlyphStrip() {
  static const std::string path = SavePng(
      BuildStrip(kTw, kTh, {{Cols(3, 8, 4, 11, 0xFFFF0000)}, {Cols(5, 12, 2, 15, 0xFF00FF00)}}),
      "window.png");
  return path;
}

}  // namespace

TEST_F(FontWindow, AtScaleOneTheTextSitsOnItsBaselineFromItsFirstColumn) {
  auto font = LoadBitmapFont(TwoGlyphStrip(), kTw, kTh, 4, "AB", 0, 0);
  ASSERT_NE(font, nullptr);
  plat::SetImageFont(font);
  ASSERT_EQ(plat::TextWidth("AB"), 12);
  plat::DrawText("AB", 50, 100);

  Extent all = Lit(Any), red = Lit(Channel(16, 0)), green = Lit(Channel(8, 0));
  EXPECT_EQ(all.left, 50);
  EXPECT_EQ(all.right, 50 + 12);  // w + 1 columns
  EXPECT_EQ(all.bottom, 99);      // wholly above y
  EXPECT_EQ(all.top, 100 - kTh + 2);
  EXPECT_EQ(red.left, 50);
  EXPECT_EQ(green.left, 50 + 5);  // the pen moved by A's advance
  EXPECT_EQ(red.right, 54);       // B's first column covers A's last
  EXPECT_EQ(red.top, 100 - kTh + 4);
  EXPECT_EQ(red.bottom, 100 - kTh + 11);
}

TEST_F(FontWindow, TheScaleStretchesAdvancesAndTheHandleMovesThePen) {
  auto font = LoadBitmapFont(TwoGlyphStrip(), kTw, kTh, 4, "AB", 0, 0);
  ASSERT_NE(font, nullptr);
  plat::SetImageFont(font);
  struct Case {
    float sx, sy, hx, hy;
  };
  // Stretched glyphs are filtered and blur by half a pixel at their edges: a
  // pixel counts as lit above 80 of 255.
  for (const Case& c : {Case{2, 2, 0, 0}, Case{3, 2, 0, 0}, Case{2, 2, 10, -20}}) {
    plat::Cls();
    plat::SetScale(c.sx, c.sy);
    plat::SetHandle(c.hx, c.hy);
    const int x = 60, y = 120;
    plat::DrawText("AB", x, y);
    const int penX = x - int(c.hx * c.sx), penY = y - int(c.hy * c.sy);
    Extent red = Lit(Channel(16, 80)), green = Lit(Channel(8, 80)), any = Lit(Any);
    SCOPED_TRACE(testing::Message() << c.sx << "x" << c.sy << " handle " << c.hx << "," << c.hy);
    EXPECT_EQ(red.left, penX);
    EXPECT_EQ(green.left, penX + int(5 * c.sx));
    EXPECT_EQ(green.right, penX + int(12 * c.sx) + int(c.sx) - 1);
    EXPECT_EQ(any.bottom, penY - 1);             // nothing on or below the pen's line
    EXPECT_GE(any.top, penY - int(kTh * c.sy));  // nothing above the tile
  }
}

TEST_F(FontWindow, TheGamesStripPlacesPiecesAboveItsLine) {
  bool found = false;
  for (const auto& f : plat::EmbeddedFiles()) {
    if (!f.name) continue;
    plat::RegisterResource(f.name, f.data, f.size);
    found |= std::strcmp(f.name, "medien/etc/bitmapfont.png") == 0;
  }
  if (!found) GTEST_SKIP() << "medien/etc/bitmapfont.png is not embedded yet";
  auto font = LoadBitmapFont("incbin::medien/etc/bitmapfont.png", 92, 95, 48,
                             "HAVEFUNWITKROPZLBDGCSMY0123456789(,)Jx.", 0, 0);
  ASSERT_NE(font, nullptr);
  plat::SetImageFont(font);
  ASSERT_EQ(plat::TextWidth("PIECES"), 220);
  const int x = 100, y = 150;
  plat::DrawText("PIECES", x, y);
  Extent e = Lit(Any);
  EXPECT_EQ(e.left, x);
  EXPECT_EQ(e.right, x + 220);
  // Visible pixels of the strip lie in tile rows 12 to 84.
  EXPECT_GE(e.top, y - 95 + 12);
  EXPECT_LE(e.bottom, y - 95 + 84);
}
