// The main menu's widgets in a real OpenGL window at scale 0.64 (the window
// of a 1024 x 768 desktop): the motif bars, the command bar with its mirror
// images, the motif preview and the slider with its reflection, checked by
// pixels where their layout fixes them. The pictures are plain colours so
// that each pixel tells which widget covers it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/globals.h"
#include "platform/platform.h"
#include "test_home.h"
#include "widgets/horizontal_bar.h"
#include "widgets/image_preview.h"
#include "widgets/mac_dock.h"

namespace {

constexpr int kW = 960, kH = 720;
constexpr float kScale = 0.64f;

// Frame k of a sheet: a colour of its own, opaque.
plat::Argb FrameColour(int k) {
  return 0xFF000000u | (uint32_t(40 + 13 * k) << 16) | (uint32_t(200 - 11 * k) << 8) |
         uint32_t(60 + 7 * k);
}
constexpr plat::Argb kTrack = 0xFF2040A0u, kKnob = 0xFFFFFFFFu, kMotif = 0xFF30C060u;

std::string Sheet(const std::string& name, int cols, int rows, int fw, int fh,
                  plat::Argb single = 0) {
  auto pm = plat::TPixmap::Create(cols * fw, rows * fh, plat::PixFormat::RGBA8888);
  for (int y = 0; y < rows * fh; ++y)
    for (int x = 0; x < cols * fw; ++x)
      pm->WritePixel(x, y, single ? single : FrameColour((y / fh) * cols + x / fw));
  std::string path = TestHome() + "/" + name + ".png";
  EXPECT_TRUE(plat::SavePixmapPNG(pm, path, 1));
  return path;
}

int Diff(plat::Argb a, plat::Argb b) {
  int d = 0;
  for (int s : {0, 8, 16}) d = std::max(d, std::abs(int((a >> s) & 255) - int((b >> s) & 255)));
  return d;
}
// c scaled by f over black, as alpha blending leaves it.
plat::Argb Faded(plat::Argb c, float f) {
  auto ch = [&](int s) { return uint32_t(((c >> s) & 255) * f + 0.5f) << s; };
  return 0xFF000000u | ch(16) | ch(8) | ch(0);
}

// c at alpha a over base.
plat::Argb Over(plat::Argb c, plat::Argb base, float a) {
  auto ch = [&](int s) {
    return uint32_t(((c >> s) & 255) * a + ((base >> s) & 255) * (1 - a) + 0.5f) << s;
  };
  return 0xFF000000u | ch(16) | ch(8) | ch(0);
}

class MenuWidgetsWindow : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // No pointer in the offscreen driver: it reads (0, 0), away from every widget.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    plat::SetGraphicsDriver();
    plat::SetAppTitle("VudivUdover widgets");
    ResetProgramGlobals();
    ASSERT_TRUE(plat::Graphics(kW, kH));
    WindowWidth = plat::GraphicsWidth();
    WindowHeight = plat::GraphicsHeight();
    ASSERT_EQ(WindowWidth, kW);
    GlobalXScale = GlobalYSCale = kScale;
    plat::SetBlend(plat::ALPHABLEND);

    const std::string motifs = Sheet("motifs", 4, 4, 200, 150);
    MacDockImitat_Vertikal_Left = TMacDockImitat_Vertikal_Left::build(928, 16, motifs, 200, 150);
    MacDockImitat_Vertikal_Right = TMacDockImitat_Vertikal_Right::build(928, 16, motifs, 200, 150);
    const std::string icons = Sheet("symbols", 3, 3, 180, 184);
    MacDockImitat_Horizontal = TMacDockImitat_Horizontal::build(945, 9, icons, 180, 184, "");
    HorizontalBar = {THorizontalBar::build(750, 650, 400, 0.0f, 7.5f, 23.999f,
                                           Sheet("knob", 1, 1, 28, 28, kKnob),
                                           Sheet("track", 1, 1, 432, 29, kTrack), 0, 2)};
    ImagePreview = std::make_shared<TImagePreview>();
    ImagePreview->Loading(Sheet("motif", 1, 1, 600, 400, kMotif), 750, 410, 400, 400,
                          int32_t(0.8f * WindowWidth), int32_t(0.8f * WindowHeight), {});
  }
  void TearDown() override { ResetProgramGlobals(); }

  // One menu frame of the widgets, with the pointer far from all of them.
  void DrawMenu() {
    plat::SetClsColor(0, 0, 0);
    plat::Cls();
    plat::SetScale(kScale, kScale);
    plat::SetAlpha(1);
    plat::SetColor(255, 255, 255);
    MacDockImitat_Vertikal_Left->show(6, 563);
    MacDockImitat_Vertikal_Right->show(1494, 563);
    MacDockImitat_Horizontal->show(750, 900);
    ImagePreview->Show();
    // In the menu the grid overlay comes here; it leaves the window scale.
    plat::SetScale(kScale, kScale);
    ShowHorizontalBar();
    shot_ = plat::GrabPixmap(0, 0, kW, kH);
    ASSERT_NE(shot_, nullptr);
    if (const char* keep = std::getenv("VUD_KEEP_SHOT")) plat::SavePixmapPNG(shot_, keep);
  }
  void Expect(int x, int y, plat::Argb want, int tolerance = 6) {
    EXPECT_LE(Diff(shot_->ReadPixel(x, y), want), tolerance)
        << "at (" << x << ", " << y << "): " << std::hex << shot_->ReadPixel(x, y) << " not "
        << want;
  }
  plat::PixmapRef shot_;
};

TEST_F(MenuWidgetsWindow, WidgetsLandWhereTheirLayoutPutsThem) {
  ASSERT_EQ(plat::MouseX(), 0);
  DrawMenu();
  const auto& left = *MacDockImitat_Vertikal_Left;
  const auto& cmd = *MacDockImitat_Horizontal;
  ASSERT_EQ(left.WholeHeight, 593);
  ASSERT_EQ(cmd.WholeWidth, 604);
  ASSERT_EQ(cmd.TopY, 67);

  // Motif bars: the column from row 64 (= 360 - 296) to 657, icons standing
  // on the outer edges x 3 and 956 and about 50 pixels wide at rest.
  Expect(10, 70, FrameColour(0));
  Expect(10, 650, FrameColour(15));
  Expect(40, 64 + int(7.5f * left.Interval), FrameColour(7));
  Expect(10, 60, 0xFF000000u);
  Expect(10, 661, 0xFF000000u);
  Expect(1, 342, 0xFF000000u);
  Expect(56, 342, 0xFF000000u);
  Expect(950, 70, FrameColour(0));
  Expect(910, 650, FrameColour(15));
  Expect(958, 342, 0xFF000000u);
  Expect(903, 342, 0xFF000000u);

  // Command bar: the row from x 177 to 781 standing on the baseline 576,
  // about 69 pixels high; its slots of 67.1 pixels hold icons 0 to 8.
  for (int k = 0; k < 9; ++k) Expect(177 + int((k + 0.5f) * cmd.Interval), 560, FrameColour(k));
  Expect(180, 520, FrameColour(0));
  Expect(175, 560, 0xFF000000u);
  Expect(784, 560, 0xFF000000u);
  Expect(400, 503, 0xFF000000u);
  // Its mirror images hang below the baseline at a tenth of the opacity,
  // 0.7 of the icons' height.
  const int slot3 = 177 + int(3.5f * cmd.Interval);
  Expect(slot3, 590, Faded(FrameColour(3), 0.1f), 3);
  Expect(slot3, 616, Faded(FrameColour(3), 0.1f), 3);
  Expect(slot3, 628, 0xFF000000u, 2);

  // Motif preview: 600 x 400 shown at zoom 2/3, so 256 x 170.7 pixels
  // around (479, 262).
  EXPECT_EQ(ImagePreview->MidX, 479);
  EXPECT_EQ(ImagePreview->MidY, 262);
  Expect(479, 262, kMotif);
  Expect(353, 179, kMotif);
  Expect(605, 345, kMotif);
  Expect(348, 262, 0xFF000000u);
  Expect(610, 262, 0xFF000000u);
  Expect(479, 174, 0xFF000000u);
  Expect(479, 350, 0xFF000000u);

  // Slider: the track centred on (479, 415), 276.5 x 18.6 pixels; the knob
  // tinted idle (255, 160, 160) at x 432 (canvas 675.005); the reflections
  // centred on row 431 at 0.15.
  Expect(360, 415, kTrack);
  Expect(600, 410, kTrack);
  Expect(337, 415, 0xFF000000u);
  Expect(479, 402, 0xFF000000u);
  Expect(432, 415, 0xFFFFA0A0u);
  Expect(440, 415, 0xFFFFA0A0u);
  Expect(445, 415, kTrack);
  Expect(360, 431, Faded(kTrack, 0.15f), 3);
  Expect(432, 431, Over(0xFFFFA0A0u, Faded(kTrack, 0.15f), 0.15f), 3);
  Expect(360, 439, 0xFF000000u, 2);
}

}  // namespace
