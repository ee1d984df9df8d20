// Images and drawing: placement under the transform, masks, frames, locks,
// grabs, blending on the headless raster, and window re-creation.
#include <array>
#include <cmath>
#include <numbers>

#include "fixture.h"

namespace {

using plat::test::DrawCall;

// Fills a new pixmap of the default format with one colour and passes it through LoadImage, so the
// result is an ordinary loaded image whose frame 0 holds that colour.
plat::ImageRef Solid(int w, int h, plat::Argb c) {
  auto p = plat::TPixmap::Create(w, h);
  p->ClearPixels(c);
  return plat::LoadImage(p);
}

// Reads the headless back buffer the CPU raster draws into; untouched pixels read as opaque black,
// 0xFF000000.
plat::Argb At(int x, int y) { return plat::test::BackBuffer()->ReadPixel(x, y); }

// Opens a 200 x 150 window before every test and selects ALPHABLEND, so each test starts from a
// fresh window and that blend.
class Drawing : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    ASSERT_TRUE(plat::Graphics(200, 150));
    plat::SetBlend(plat::ALPHABLEND);
  }
  // Returns the corners recorded with the latest call of the given kind; when none was recorded it
  // adds a failure and returns zeros instead of reading an empty list.
  std::array<float, 8> LastCorners(DrawCall::Kind kind) {
    auto calls = plat::test::CallsOf(kind);
    EXPECT_FALSE(calls.empty());
    return calls.empty() ? std::array<float, 8>{} : calls.back().corners;
  }
};

// The eight values are the x, y pairs of the four corners, compared within 1e-4 so float rounding
// in the rotated cases passes.
void ExpectCorners(const std::array<float, 8>& got, const std::array<float, 8>& want) {
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(got[i], want[i], 1e-4) << "coordinate " << i;
}

// Second case traced: corner (0, 0) less the handle (5, 2) is (-5, -2), scaled by (2, 3) gives
// (-10, -6), and added to (100, 50) gives (90, 44); corner (10, 4) likewise gives (110, 56).
TEST_F(Drawing, ImageCornersUnderHandleScaleRotationAndOrigin) {
  const struct {
    // Image handle, scale, rotation in degrees, origin and draw position; the expected corners
    // follow the image's (0, 0), (10, 0), (10, 4), (0, 4).
    float hx, hy, sx, sy, rot, ox, oy, x, y;
    std::array<float, 8> corners;  // of a 10 x 4 image
  } cases[] = {
      {0, 0, 1, 1, 0, 0, 0, 5, 7, {5, 7, 15, 7, 15, 11, 5, 11}},
      {5, 2, 2, 3, 0, 0, 0, 100, 50, {90, 44, 110, 44, 110, 56, 90, 56}},
      // 90 degrees clockwise on screen: the image's x axis points down.
      {0, 0, 1, 1, 90, 0, 0, 0, 0, {0, 0, 0, 10, -4, 10, -4, 0}},
      {0, 0, 1, 1, 180, 3, 4, 20, 20, {23, 24, 13, 24, 13, 20, 23, 20}},
      // A negative scale mirrors about the handle.
      {2, 0, -1, 1, 0, 0, 0, 50, 0, {52, 0, 42, 0, 42, 4, 52, 4}},
      {0, 1, 1, -2, 0, 0, 0, 0, 10, {0, 12, 10, 12, 10, 4, 0, 4}},
  };
  auto img = Solid(10, 4, 0xFFFFFFFF);
  for (const auto& c : cases) {
    plat::SetImageHandle(img, c.hx, c.hy);
    plat::SetScale(c.sx, c.sy);
    plat::SetRotation(c.rot);
    // At 180 degrees corner (10, 0) turns to (-10, 0); with origin (3, 4) added to position (20,
    // 20) it lands at (13, 24).
    plat::SetOrigin(c.ox, c.oy);
    plat::SetHandle(77, 99);  // the drawing handle does not move images
    plat::DrawImage(img, c.x, c.y);
    ExpectCorners(LastCorners(DrawCall::Image), c.corners);
  }
  // The general case against the transform's formula.
  plat::SetImageHandle(img, 3.5f, 1.25f);
  plat::SetScale(1.5f, -0.75f);
  plat::SetRotation(33);
  plat::SetOrigin(-2, 6);
  plat::DrawImage(img, 40, 30);
  // A corner (u, v) relative to the handle lands at position + origin + (u * ix + v * iy, u * jx +
  // v * jy): ix and jx are the x scale times cos and sin, iy and jy the y scale times -sin and
  // cos.
  const double r = 33 * std::numbers::pi / 180;
  const double ix = std::cos(r) * 1.5, iy = -std::sin(r) * -0.75, jx = std::sin(r) * 1.5,
               jy = std::cos(r) * -0.75;
  std::array<float, 8> want;
  const float us[4] = {0, 10, 10, 0}, vs[4] = {0, 0, 4, 4};
  for (int i = 0; i < 4; ++i) {
    const double u = us[i] - 3.5, v = vs[i] - 1.25;
    want[2 * i] = float(40 - 2 + u * ix + v * iy);
    want[2 * i + 1] = float(30 + 6 + u * jx + v * jy);
  }
  ExpectCorners(LastCorners(DrawCall::Image), want);
  // The call also records the position as given, untransformed, and the draw state in force.
  const auto call = plat::test::CallsOf(DrawCall::Image).back();
  EXPECT_EQ(call.x, 40);
  EXPECT_EQ(call.y, 30);
  EXPECT_EQ(call.state.rotation, 33);
}

// Unlike the image handle, the drawing handle moves rectangles and is scaled with them: handle (1,
// 1) times 2 shifts (10, 10) to (8, 8), and 5 x 3 becomes 10 x 6, ending at (18, 14).
TEST_F(Drawing, RectanglesUseTheDrawingHandleAndScaledSize) {
  plat::SetHandle(1, 1);
  plat::SetScale(2, 2);
  plat::DrawRect(10, 10, 5, 3);
  ExpectCorners(LastCorners(DrawCall::Rect), {8, 8, 18, 8, 18, 14, 8, 14});
  const auto call = plat::test::CallsOf(DrawCall::Rect).back();
  EXPECT_EQ(call.w, 5);
  EXPECT_EQ(call.h, 3);
  // Pixel centres: columns 8..17 and rows 8..13 are filled.
  EXPECT_EQ(At(8, 8), 0xFFFFFFFFu);
  EXPECT_EQ(At(17, 13), 0xFFFFFFFFu);
  // Column 18's centre 18.5 and column 7's centre 7.5 fall outside 8..18; row 14's centre 14.5
  // falls outside 8..14.
  EXPECT_EQ(At(18, 13), 0xFF000000u);
  EXPECT_EQ(At(17, 14), 0xFF000000u);
  EXPECT_EQ(At(7, 8), 0xFF000000u);
}

// Scale -4 maps image x u to screen x 20 - 4u, so red (u 0..1) covers 16..20 and blue (u 1..2)
// covers 12..16.
TEST_F(Drawing, RotatedAndMirroredImagesOnTheRaster) {
  auto p = plat::TPixmap::Create(2, 1);
  p->WritePixel(0, 0, 0xFFFF0000);
  p->WritePixel(1, 0, 0xFF0000FF);
  auto img = plat::LoadImage(p);
  plat::SetScale(-4, 4);
  plat::DrawImage(img, 20, 10);  // mirrored: red right of blue, left of x = 20
  EXPECT_EQ(At(19, 11), 0xFFFF0000u);
  EXPECT_EQ(At(16, 11), 0xFFFF0000u);
  EXPECT_EQ(At(15, 11), 0xFF0000FFu);
  EXPECT_EQ(At(12, 11), 0xFF0000FFu);
  EXPECT_EQ(At(11, 11), 0xFF000000u);
  EXPECT_EQ(At(20, 11), 0xFF000000u);
  plat::SetScale(4, 4);
  // At 90 degrees image x runs down and image y to the left: red covers y 10..14, blue y 14..18,
  // both over x 56..60.
  plat::SetRotation(90);
  plat::DrawImage(img, 60, 10);  // down from (60, 10), 4 wide to the left
  EXPECT_EQ(At(58, 12), 0xFFFF0000u);
  EXPECT_EQ(At(58, 16), 0xFF0000FFu);
  EXPECT_EQ(At(60, 12), 0xFF000000u);
  EXPECT_EQ(At(55, 12), 0xFF000000u);
}

TEST_F(Drawing, BlendModesTintAndAlpha) {
  plat::SetClsColor(100, 100, 100);
  plat::Cls();
  plat::SetColor(10, 10, 10);
  plat::DrawRect(0, 0, 1, 1);
  EXPECT_EQ(At(0, 0), 0xFF0A0A0Au);  // exact at alpha 1
  plat::SetColor(255, 255, 255);
  plat::SetAlpha(0.5f);
  plat::DrawRect(1, 0, 1, 1);
  // 177.5 reads back as 0xB2 = 178: the half rounds up.
  EXPECT_EQ(At(1, 0), 0xFFB2B2B2u);  // 255 * 0.5 + 100 * 0.5 = 177.5
  // LIGHTBLEND adds colour times alpha, and the alpha 0.5 set above still applies: 100 + 50 =
  // 0x96, 100 + 0 = 0x64, 100 + 100 = 0xC8.
  plat::SetBlend(plat::LIGHTBLEND);
  plat::SetColor(100, 0, 200);
  plat::DrawRect(2, 0, 1, 1);
  EXPECT_EQ(At(2, 0), 0xFF9664C8u);  // 100 + (100, 0, 200) * 0.5
  // An image's colour is multiplied by the tint, its alpha by the alpha.
  plat::SetBlend(plat::ALPHABLEND);
  plat::SetAlpha(1);
  plat::SetColor(255, 128, 0);
  // The pixel is white with alpha 128: red 255 * 128/255 + 49.8 = 177.8 reads 0xB2, green 64.25 +
  // 49.8 reads 0x72, blue 0 + 49.8 reads 0x32.
  plat::DrawImage(Solid(1, 1, 0x80FFFFFF), 3, 0);
  EXPECT_EQ(At(3, 0), 0xFFB27232u);  // (255, 128, 0) * 128/255 + 100 * 127/255
}

// RGB888 has no alpha, so loading applies the mask: pixel 0 matches magenta exactly, pixel 1
// differs by one in blue and stays opaque.
TEST_F(Drawing, LoadingMasksOnlyPicturesWithoutAlpha) {
  auto rgb = plat::TPixmap::Create(2, 1, plat::PixFormat::RGB888);
  rgb->WritePixel(0, 0, 0xFFFF00FF);
  rgb->WritePixel(1, 0, 0xFFFF00FE);
  plat::SetMaskColor(255, 0, 255);
  auto masked = plat::LoadImage(rgb);
  EXPECT_EQ(masked->flags, plat::MASKEDIMAGE | plat::FILTEREDIMAGE);
  EXPECT_EQ(masked->frames[0]->ReadPixel(0, 0), 0x00FF00FFu);  // colour kept under alpha 0
  EXPECT_EQ(masked->frames[0]->ReadPixel(1, 0), 0xFFFF00FEu);
  // With flags 0 no masking happens, though the colour matches.
  EXPECT_EQ(plat::LoadImage(rgb, 0)->frames[0]->ReadPixel(0, 0), 0xFFFF00FFu);
  // A format with alpha is not masked, even with the same magenta pixel.
  auto rgba = rgb->Convert(plat::PixFormat::RGBA8888);
  EXPECT_EQ(plat::LoadImage(rgba)->frames[0]->ReadPixel(0, 0), 0xFFFF00FFu);
  // The mask in force at load time counts, not a later one.
  plat::SetMaskColor(0, 0, 0);
  EXPECT_EQ(masked->frames[0]->ReadPixel(0, 0), 0x00FF00FFu);
  EXPECT_EQ(plat::LoadImage(rgb)->frames[0]->ReadPixel(0, 0), 0xFFFF00FFu);
  // The image owns a copy.
  rgb->WritePixel(1, 0, 0);
  EXPECT_EQ(masked->frames[0]->ReadPixel(1, 0), 0xFFFF00FEu);
}

// Each pixel's low byte holds its 3 x 2 cell's index in reading order, (y / 2) * 3 + x / 3, so
// cells 0 to 5 fill the 9 x 4 sheet.
TEST_F(Drawing, FramesCutInReadingOrder) {
  auto sheet = plat::TPixmap::Create(9, 4);  // 3 x 2 cells of 3 x 2, one spare column none
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 9; ++x)
      sheet->WritePixel(x, y, 0xFF000000u | uint32_t((y / 2) * 3 + x / 3));
  // First frame 1, five frames: frame f comes from cell f + 1, as the low byte at (2, 1) confirms.
  auto img = plat::LoadAnimImage(sheet, 3, 2, 1, 5);
  ASSERT_TRUE(img);
  EXPECT_EQ(plat::ImageFrames(img), 5);
  EXPECT_EQ(plat::ImageWidth(img), 3);
  EXPECT_EQ(plat::ImageHeight(img), 2);
  for (int f = 0; f < 5; ++f)
    EXPECT_EQ(plat::LockImage(img, f)->ReadPixel(2, 1) & 255, uint32_t(f + 1));
  // Six frames from cell 1 would need cells 1 to 6, but only 0 to 5 exist; a frame wider than the
  // sheet or of zero width fails too.
  EXPECT_FALSE(plat::LoadAnimImage(sheet, 3, 2, 1, 6));  // too few cells
  EXPECT_FALSE(plat::LoadAnimImage(sheet, 10, 2, 0, 1));
  EXPECT_FALSE(plat::LoadAnimImage(sheet, 0, 2, 0, 1));
  auto none = plat::LoadAnimImage(sheet, 3, 2, 0, 0);
  ASSERT_TRUE(none);
  EXPECT_EQ(plat::ImageFrames(none), 0);
  plat::DrawImage(none, 0, 0);  // draws nothing, fails nothing
  EXPECT_TRUE(plat::test::CallsOf(DrawCall::Image).empty());
  EXPECT_EQ(plat::ImageWidth(nullptr), 0);
  EXPECT_EQ(plat::ImageHeight(nullptr), 0);
}

TEST_F(Drawing, HandlesLocksAndCreatedImages) {
  auto img = plat::CreateImage(7, 5, 2);
  ASSERT_TRUE(img);
  EXPECT_EQ(plat::ImageFrames(img), 2);
  plat::MidHandleImage(img);
  EXPECT_EQ(img->handle_x, 3.5f);
  EXPECT_EQ(img->handle_y, 2.5f);
  // Read before locking, so the test can see that unlocking raised it.
  const uint64_t v = img->version;
  auto p = plat::LockImage(img, 1);
  ASSERT_TRUE(p);
  p->WritePixel(0, 0, 0xFF123456);
  plat::UnlockImage(img, 1);
  EXPECT_GT(img->version, v);
  EXPECT_EQ(img->frames[1]->ReadPixel(0, 0), 0xFF123456u);
  // Frames count from 0, so index 2 of two frames is refused; a zero width and an unallocatable
  // size fail as well.
  EXPECT_FALSE(plat::LockImage(img, 2));
  EXPECT_FALSE(plat::CreateImage(0, 5));
  EXPECT_FALSE(plat::CreateImage(100000, 100000));
}

// Half red over black, 127.5, stores as 0x80. The grab starts one column left of the window, so
// its column 0 reads opaque black, its column 1 is screen column 0, and its row 1 the untouched
// second row.
TEST_F(Drawing, GrabsReadTopRowFirstOpaqueAndBlackOutside) {
  plat::SetColor(255, 0, 0);
  plat::SetAlpha(0.5f);
  plat::DrawRect(0, 0, 200, 1);  // the top row, half red
  auto grab = plat::GrabPixmap(-1, 0, 3, 2);
  ASSERT_TRUE(grab);
  EXPECT_EQ(grab->ReadPixel(0, 0), 0xFF000000u);  // outside the window
  EXPECT_EQ(grab->ReadPixel(1, 0), 0xFF800000u);
  EXPECT_EQ(grab->ReadPixel(1, 1), 0xFF000000u);
  auto img = plat::CreateImage(2, 2);
  // GrabImage copies a block of the image's size, 2 x 2 from (0, 0), into its frame and records a
  // Grab call with that width and image.
  plat::GrabImage(img, 0, 0);
  EXPECT_EQ(img->frames[0]->ReadPixel(1, 0), 0xFF800000u);
  EXPECT_EQ(img->frames[0]->ReadPixel(1, 1), 0xFF000000u);
  const auto call = plat::test::CallsOf(DrawCall::Grab).back();
  EXPECT_EQ(call.w, 2);
  EXPECT_EQ(call.image, img);
}

// With the raster off, calls are still recorded but the buffer stays black; Install turns it back
// on and drops the window, so Graphics must run again.
TEST_F(Drawing, RasterCanBeSwitchedOff) {
  plat::test::SetRaster(false);
  plat::DrawRect(0, 0, 10, 10);
  plat::DrawImage(Solid(4, 4, 0xFFFFFFFF), 0, 0);
  EXPECT_EQ(At(1, 1), 0xFF000000u);
  EXPECT_EQ(plat::test::Calls().size(), 2u);
  plat::test::Install();
  ASSERT_TRUE(plat::Graphics(10, 10));
  plat::DrawRect(0, 0, 10, 10);
  EXPECT_EQ(At(1, 1), 0xFFFFFFFFu);  // on again after Install
}

// A new window resets scale, rotation, alpha, colour to white and clear colour to black, but keeps
// the mask colour; loaded images stay drawable.
TEST_F(Drawing, RecreatingTheWindowResetsTheStateButTheMask) {
  auto img = Solid(3, 3, 0xFF00FF00);
  plat::SetScale(2, 3);
  plat::SetRotation(45);
  plat::SetAlpha(0.25f);
  plat::SetColor(1, 2, 3);
  plat::SetMaskColor(255, 0, 255);
  plat::SetClsColor(255, 255, 255);
  plat::SetBlend(plat::LIGHTBLEND);
  ASSERT_TRUE(plat::Graphics(320, 240));
  EXPECT_EQ(plat::GraphicsWidth(), 320);
  EXPECT_EQ(plat::GraphicsHeight(), 240);
  EXPECT_EQ(plat::test::BackBuffer()->Width(), 320);
  const auto& s = plat::CurrentDrawState();
  EXPECT_EQ(s.scale_x, 1);
  EXPECT_EQ(s.rotation, 0);
  EXPECT_EQ(s.alpha, 1);
  EXPECT_EQ(s.red + s.green + s.blue, 3 * 255);
  EXPECT_EQ(s.cls_red + s.cls_green + s.cls_blue, 0);
  EXPECT_EQ(s.mask_red, 255);
  EXPECT_EQ(s.mask_blue, 255);
  plat::DrawImage(img, 0, 0);  // images survive
  EXPECT_EQ(At(1, 1), 0xFF00FF00u);
  EXPECT_FALSE(plat::Graphics(0, 240));
}

}  // namespace
