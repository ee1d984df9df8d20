// The motif preview: the fit table, the nearest-neighbour reduction that
// never enlarges, the mask rule, pictures that cannot be used, the click.
#include "widgets/image_preview.h"

#include <sys/stat.h>

#include <fstream>

#include "widget_fixture.h"

namespace {

// Each test gets a new TImagePreview after the base setup, so State, MaskColor and the loaded
// picture never carry over from an earlier test; the static helpers below all work on this shared
// ImagePreview.
class PreviewTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    ImagePreview = std::make_shared<TImagePreview>();
  }
  // A w x h picture file; opaque ones are written without alpha.
  static std::string Picture(int w, int h, bool opaque = false) {
    // The name carries size and opacity, and an existing file is returned unchanged, so each
    // picture is written once and a translucent and an opaque picture of one size never share a
    // file.
    std::string path = TestHome() + "/pic_" + std::to_string(w) + "x" + std::to_string(h) +
                       (opaque ? "_rgb" : "") + ".png";
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) return path;
    auto pm = plat::TPixmap::Create(w, h, plat::PixFormat::RGBA8888);
    pm->ClearPixels(opaque ? 0xFF3080C0u : 0xF03080C0u);
    EXPECT_TRUE(plat::SavePixmapPNG(pm, path, 1));
    return path;
  }
  // Centre (750, 410) in a 400 x 400 box, limits at 80 % of the window; at the default window the
  // reduced sizes in the table show limits of 1200 x 900. An empty mask colour leaves the current
  // one in force.
  static void Load(const std::string& path) {
    ImagePreview->Loading(path, 750, 410, 400, 400, int32_t(0.8f * WindowWidth),
                          int32_t(0.8f * WindowHeight), {});
  }
  // Clearing the recorded calls before Show leaves only this one frame's draws for Rects() and the
  // text checks.
  static uint8_t Frame(int x, int y, bool left) {
    MoveMouse(x, y);
    SetLeftButton(left);
    plat::test::ClearCalls();
    return ImagePreview->Show();
  }
  static std::vector<Call> Rects() { return plat::test::CallsOf(Call::Rect); }
};

struct Fit {
  int fw, fh;  // the file
  int iw, ih;  // the picture kept
  float zoom;
  int halfW, halfH, left, top, rectW, rectH;
};

// The handle must sit at the kept picture's centre, which is what centres the drawn picture on
// MidX, MidY.
void ExpectFit(const Fit& f, int midX, int midY) {
  const TImagePreview& p = *ImagePreview;
  SCOPED_TRACE(std::to_string(f.fw) + "x" + std::to_string(f.fh));
  EXPECT_EQ(plat::ImageWidth(p.Image), f.iw);
  EXPECT_EQ(plat::ImageHeight(p.Image), f.ih);
  EXPECT_EQ(p.OriginalImageWidth, f.fw);
  EXPECT_EQ(p.OriginalImageHeight, f.fh);
  EXPECT_FLOAT_EQ(p.Zoom, f.zoom);
  EXPECT_EQ(std::pair(p.MidX, p.MidY), std::pair(midX, midY));
  EXPECT_EQ(std::pair(p.HalfWidth, p.HalfHeight), std::pair(f.halfW, f.halfH));
  EXPECT_EQ(std::pair(p.LeftBorder, p.TopBorder), std::pair(f.left, f.top));
  EXPECT_EQ(std::pair(p.RectWidth, p.RectHeight), std::pair(f.rectW, f.rectH));
  EXPECT_EQ(p.Image->handle_x, 0.5f * f.iw);
  EXPECT_EQ(p.Image->handle_y, 0.5f * f.ih);
}

TEST_F(PreviewTest, FitTableAtScaleOne) {
  // From the rows: Zoom = min(1, 400 / kept width, 400 / kept height), halves are half the kept
  // size times Zoom, truncated, borders are Mid - half - 3, and the rectangle is 2·half + 8 by
  // 2·half + 7. For 3000 x 2000: 1200 x 800 kept, Zoom 1/3, halves 200 and 133, borders 547 and
  // 274, rectangle 408 x 273. The 2173 row keeps 1199, and its Zoom uses that width.
  const Fit table[] = {
      {3000, 2000, 1200, 800, 0.33333334f, 200, 133, 547, 274, 408, 273},
      {1200, 900, 1200, 900, 0.33333334f, 200, 150, 547, 257, 408, 307},
      {300, 200, 300, 200, 1.0f, 150, 100, 597, 307, 308, 207},
      {2173, 1000, 1199, 552, 400.0f / 1199, 200, 92, 547, 315, 408, 191},
      {800, 1200, 600, 900, 0.44444445f, 133, 200, 614, 207, 274, 407},
      {400, 400, 400, 400, 1.0f, 200, 200, 547, 207, 408, 407},
      {500, 500, 500, 500, 0.8f, 200, 200, 547, 207, 408, 407},
  };
  for (const Fit& f : table) {
    Load(Picture(f.fw, f.fh));
    ExpectFit(f, 750, 410);
  }
}

TEST_F(PreviewTest, FitAtScaleOneHalf) {
  OpenWindow(750, 562);
  ASSERT_EQ(int32_t(0.8f * WindowWidth), 600);
  ASSERT_EQ(int32_t(0.8f * WindowHeight), 449);
  Load(Picture(3000, 2000));
  // The centre is halved to (375, 205) but the halves stay in the 400 box's units, so the borders
  // use half of them: 375 - 100 - 3 = 272, RectWidth 200 + 8 = 208, TopBorder 205 - 66.5 - 3
  // truncated to 135, RectHeight 133 + 7 = 140.
  ExpectFit({3000, 2000, 600, 400, 0.6666667f, 200, 133, 272, 135, 208, 140}, 375, 205);
}

TEST_F(PreviewTest, ReductionLimitOfZeroMeansTheWindow) {
  OpenWindow(1000, 750);
  // The zero width limit falls back to the window's 1000, giving the factor 1000/3000 and 1000 x
  // 666; the -1 height limit does not tighten that.
  ImagePreview->Loading(Picture(3000, 2000), 750, 410, 400, 400, 0, -1, {});
  EXPECT_EQ(plat::ImageWidth(ImagePreview->Image), 1000);
  EXPECT_EQ(plat::ImageHeight(ImagePreview->Image), 666);
}

TEST_F(PreviewTest, NearestNeighbourTakesThePixelAtOrBefore) {
  auto src = plat::TPixmap::Create(10, 7, plat::PixFormat::RGB888);
  // Each pixel stores its x in the second byte and its y in the low byte, so a pixel read back
  // names the source pixel it came from.
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 10; ++x) src->WritePixel(x, y, 0xFF000000u | (x << 8) | y);
  auto out = ResizePixmapFast(src, 4, 3, 5);
  ASSERT_NE(out, nullptr);
  // Whatever the source format, the result is BGRA with a pitch of whole 4-byte pixels.
  EXPECT_EQ(out->Format(), plat::PixFormat::BGRA8888);
  EXPECT_EQ(out->Pitch() % 4, 0);
  // xs = 2.5, ys = 7 / 3: columns 0, 2, 5, 7 and rows 0, 2, 4.
  const int cols[] = {0, 2, 5, 7}, rows[] = {0, 2, 4};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(out->ReadPixel(x, y), 0xFF000000u | (cols[x] << 8) | rows[y]) << x << "," << y;
  // Zero width and a null source give null, and so does 99 in place of the 5 used above.
  EXPECT_EQ(ResizePixmapFast(src, 0, 3, 5), nullptr);
  EXPECT_EQ(ResizePixmapFast(nullptr, 4, 3, 5), nullptr);
  EXPECT_EQ(ResizePixmapFast(src, 4, 3, 99), nullptr);
}

TEST_F(PreviewTest, TheReductionNeverEnlarges) {
  Load(Picture(300, 200, true));
  EXPECT_EQ(plat::ImageWidth(ImagePreview->Image), 300);
  // A picture exactly at the limit stays as it is too.
  EXPECT_EQ(plat::ImageWidth(LoadReducedImage(Picture(1200, 900), 1200, 900)), 1200);
}

TEST_F(PreviewTest, MagentaIsTransparentOnlyInAnUnreducedPictureWithoutAlpha) {
  auto pm = plat::TPixmap::Create(300, 200, plat::PixFormat::RGBA8888);
  // An opaque magenta picture with one other pixel, so a masked pixel can be told from a kept one.
  pm->ClearPixels(0xFFFF00FFu);
  pm->WritePixel(0, 0, 0xFF102030u);
  const std::string path = TestHome() + "/magenta.png";
  ASSERT_TRUE(plat::SavePixmapPNG(pm, path, 1));

  Load(path);
  int r, g, b;
  plat::GetMaskColor(r, g, b);
  EXPECT_EQ(std::tuple(r, g, b), std::tuple(255, 0, 255));
  auto frame = plat::LockImage(ImagePreview->Image);
  // Unreduced, the magenta pixel's alpha is 0 while the other pixel keeps 255.
  EXPECT_EQ(frame->ReadPixel(5, 5) >> 24, 0u);
  EXPECT_EQ(frame->ReadPixel(0, 0) >> 24, 255u);

  OpenWindow(300, 225);  // limits 240 x 180: now it is reduced and stays opaque
  Load(path);
  ASSERT_EQ(plat::ImageWidth(ImagePreview->Image), 240);
  EXPECT_EQ(plat::LockImage(ImagePreview->Image)->ReadPixel(5, 5), 0xFFFF00FFu);
}

TEST_F(PreviewTest, OnlyAThreeEntryMaskColourReplacesTheOwn) {
  // A two-entry colour is ignored and MaskColor stays at {255, 0, 255}.
  ImagePreview->Loading(Picture(300, 200), 750, 410, 400, 400, 1200, 900, {1, 2});
  EXPECT_EQ(ImagePreview->MaskColor, (std::vector<int32_t>{255, 0, 255}));
  ImagePreview->Loading(Picture(300, 200), 750, 410, 400, 400, 1200, 900, {1, 2, 3});
  EXPECT_EQ(ImagePreview->MaskColor, (std::vector<int32_t>{1, 2, 3}));
  Load(Picture(300, 200));
  int r, g, b;
  plat::GetMaskColor(r, g, b);
  EXPECT_EQ(std::tuple(r, g, b), std::tuple(1, 2, 3));  // kept for later loads
}

TEST_F(PreviewTest, UnusablePicturesGiveNoPicture) {
  // Every path below must fail: a PNG signature with no picture behind it, an oversized TGA, a
  // named pipe, a directory, a missing file, an empty path and the name incbin::nothing.
  const std::string dir = TestHome() + "/bad";
  ::mkdir(dir.c_str(), 0700);
  std::ofstream(dir + "/garbage.png") << "\x89PNG\r\n\x1a\nthis is no picture";
  {
    // A TGA header that claims 65535 x 65535 pixels, far above any limit.
    const unsigned char tga[18] = {0, 0, 2, 0,    0,    0,    0,    0,  0,
                                   0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 32, 8};
    std::ofstream(dir + "/huge.tga", std::ios::binary)
        .write(reinterpret_cast<const char*>(tga), 18);
  }
  const std::string fifo = dir + "/fifo.png";
  ::mkfifo(fifo.c_str(), 0600);
  for (const std::string& path :
       {dir + "/garbage.png", dir + "/huge.tga", fifo, dir, dir + "/missing.jpg", std::string(),
        std::string("incbin::nothing")}) {
    // A good picture is loaded first, so the checks prove that a failed load clears it.
    Load(Picture(300, 200));
    ASSERT_NE(ImagePreview->Image, nullptr);
    Load(path);
    const TImagePreview& p = *ImagePreview;
    SCOPED_TRACE(path);
    EXPECT_EQ(p.Image, nullptr);
    EXPECT_EQ(std::pair(p.OriginalImageWidth, p.OriginalImageHeight), std::pair(0, 0));
    EXPECT_EQ(p.Zoom, 1.0f);
    EXPECT_EQ(std::pair(p.HalfWidth, p.HalfHeight), std::pair(0, 0));
    // With zero halves only the offsets remain: 750 - 3, 410 - 3 and a rectangle of 8 x 7.
    EXPECT_EQ(std::pair(p.LeftBorder, p.TopBorder), std::pair(747, 407));
    EXPECT_EQ(std::pair(p.RectWidth, p.RectHeight), std::pair(8, 7));
    EXPECT_EQ(Frame(750, 410, false), 0);
    EXPECT_TRUE(plat::test::Calls().empty());
    EXPECT_EQ(p.State, 0);
  }
}

TEST_F(PreviewTest, ASideThatWouldVanishKeepsOnePixel) {
  // Reducing by 1200/5000 = 0.24 makes the height 0.48, which would truncate to 0; it is kept at
  // 1.
  Load(Picture(5000, 2));
  EXPECT_EQ(plat::ImageWidth(ImagePreview->Image), 1200);
  EXPECT_EQ(plat::ImageHeight(ImagePreview->Image), 1);
  EXPECT_EQ(ImagePreview->OriginalImageHeight, 2);
}

TEST_F(PreviewTest, ClickAreaIsStrictOnEverySide) {
  // The frame spans x 547..955 and y 274..547; both edges count as outside, so hover needs
  // 548..954 and 275..546.
  Load(Picture(3000, 2000));
  for (auto [x, y, in] : {std::tuple{547, 410, false},
                          {548, 410, true},
                          {954, 410, true},
                          {955, 410, false},
                          {750, 274, false},
                          {750, 275, true},
                          {750, 546, true},
                          {750, 547, false}}) {
    // Reset before each probe so a hover from the previous point does not count.
    ImagePreview->State = 0;
    Frame(x, y, false);
    EXPECT_EQ(ImagePreview->State, in ? 1 : 0) << x << "," << y;
  }
}

TEST_F(PreviewTest, HighlightFramesThePictureAndLabelsIt) {
  Load(Picture(3000, 2000));
  plat::SetColor(7, 7, 7);
  Frame(100, 100, false);
  EXPECT_TRUE(Rects().empty());
  EXPECT_EQ(Images()[0].state.red, 7);   // no highlight: the caller's colour
  // The entering frame draws the highlight itself yet returns 0, as nothing was clicked.
  EXPECT_EQ(Frame(750, 410, false), 0);  // the first frame inside already shows it
  auto rect = Rects();
  ASSERT_EQ(rect.size(), 1u);
  // The rectangle is the first table row's borders and size, drawn at scale 1 in (0, 160, 255).
  EXPECT_EQ(std::tuple(rect[0].x, rect[0].y, rect[0].w, rect[0].h),
            std::tuple(547.0f, 274.0f, 408.0f, 273.0f));
  EXPECT_EQ(rect[0].state.scale_x, 1.0f);
  EXPECT_EQ(std::tuple(rect[0].state.red, rect[0].state.green, rect[0].state.blue),
            std::tuple(0, 160, 255));
  auto text = plat::test::CallsOf(Call::Text);
  ASSERT_EQ(text.size(), 2u);
  EXPECT_EQ(std::tuple(text[0].text, text[0].x, text[0].y), std::tuple("CREATE", 220.0f, 440.0f));
  EXPECT_EQ(std::tuple(text[1].text, text[1].x, text[1].y), std::tuple("PUZZLE", 990.0f, 440.0f));
  // One draw at the centre with Zoom as scale and red 255; that scale stays set afterwards.
  auto img = Images();
  ASSERT_EQ(img.size(), 1u);
  EXPECT_EQ(std::pair(img[0].x, img[0].y), std::pair(750.0f, 410.0f));
  EXPECT_FLOAT_EQ(img[0].state.scale_x, 0.33333334f);
  EXPECT_EQ(img[0].state.red, 255);
  float sx, sy;
  plat::GetScale(sx, sy);
  EXPECT_FLOAT_EQ(sx, 0.33333334f);
}

TEST_F(PreviewTest, ClickNeedsAPressAndReleaseInside) {
  Load(Picture(300, 200));
  EXPECT_EQ(Frame(750, 410, false), 0);
  EXPECT_EQ(Frame(750, 410, true), 0);
  EXPECT_EQ(Rects()[0].state.green, 160);  // the press frame still shows hover
  EXPECT_EQ(Frame(760, 410, true), 0);
  EXPECT_EQ(Rects()[0].state.green, 222);
  // Release still inside reports the click once and returns State to 0.
  EXPECT_EQ(Frame(760, 410, false), 1);
  EXPECT_EQ(Rects()[0].state.green, 222);
  EXPECT_EQ(ImagePreview->State, 0);

  // A press begun outside never arms it.
  Frame(100, 100, true);
  // Pressed outside then held inside: no highlight, and the release only enters hover.
  EXPECT_EQ(Frame(750, 410, true), 0);
  EXPECT_TRUE(Rects().empty());
  EXPECT_EQ(Frame(750, 410, false), 0);
  EXPECT_EQ(ImagePreview->State, 1);

  // Out and back in while held cancels.
  Frame(750, 410, true);
  // Leaving with the button held drops State to 0, so coming back held and releasing gives no
  // click.
  Frame(100, 100, true);
  EXPECT_EQ(ImagePreview->State, 0);
  Frame(750, 410, true);
  EXPECT_EQ(Frame(750, 410, false), 0);
}

TEST_F(PreviewTest, StateSurvivesALoad) {
  // A reload between press and release keeps State 2, so the release still reports the click.
  Load(Picture(300, 200));
  Frame(750, 410, false);
  Frame(750, 410, true);
  ASSERT_EQ(ImagePreview->State, 2);
  Load(Picture(400, 400));
  EXPECT_EQ(ImagePreview->State, 2);
  EXPECT_EQ(Frame(750, 410, false), 1);
}

}  // namespace
