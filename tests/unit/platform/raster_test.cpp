// Pixmap formats and views, and the CPU raster's pixel-centre rule.
#include <cmath>
#include <functional>

#include "fixture.h"
#include "front/front.h"

namespace {

// Each case writes alpha 0x80 with red 0x40, green 0x20, blue 0x10 and checks the stored bytes and
// readback; formats without alpha read opaque, A8 keeps only alpha and reads white.
TEST(Pixmap, FormatsReadAndWriteArgb) {
  const struct {
    plat::PixFormat format;
    int bpp;
    plat::Argb read_back;        // of 0x80402010 written
    std::vector<uint8_t> bytes;  // as stored
  } cases[] = {
      {plat::PixFormat::I8, 1, 0xFF282828, {0x28}},  // luma
      {plat::PixFormat::A8, 1, 0x80FFFFFF, {0x80}},
      {plat::PixFormat::BGR888, 3, 0xFF402010, {0x10, 0x20, 0x40}},
      {plat::PixFormat::RGB888, 3, 0xFF402010, {0x40, 0x20, 0x10}},
      {plat::PixFormat::BGRA8888, 4, 0x80402010, {0x10, 0x20, 0x40, 0x80}},
      {plat::PixFormat::RGBA8888, 4, 0x80402010, {0x40, 0x20, 0x10, 0x80}},
  };
  for (const auto& c : cases) {
    auto p = plat::TPixmap::Create(3, 2, c.format);
    ASSERT_TRUE(p);
    EXPECT_EQ(plat::BytesPerPixel(c.format), c.bpp);
    // Rows pad to a multiple of 4 bytes: RGB888 at width 3 needs 9 bytes and gets 12, I8 gets 4.
    EXPECT_EQ(p->Pitch(), (3 * c.bpp + 3) / 4 * 4);
    p->WritePixel(1, 1, 0x80402010);
    EXPECT_EQ(p->ReadPixel(1, 1), c.read_back) << int(c.format);
    // Pixel (1, 1) starts one pitch plus one pixel's bytes into the buffer.
    const uint8_t* at = p->Pixels() + p->Pitch() + c.bpp;
    EXPECT_EQ(std::vector<uint8_t>(at, at + c.bpp), c.bytes) << int(c.format);
    EXPECT_EQ(p->ReadPixel(3, 0), 0u);  // outside reads 0
    p->WritePixel(-1, 0, 0xFFFFFFFF);   // and writes nothing
    EXPECT_EQ(p->Convert(plat::PixFormat::RGBA8888)->ReadPixel(1, 1), c.read_back);
  }
  EXPECT_EQ(static_cast<int>(plat::PixFormat::BGRA8888), 5);
}

// Window shares its parent's pixels; (2, 1, 5, 2) on a 4 x 4 pixmap is clipped to the 2 columns
// left.
TEST(Pixmap, WindowSharesCopyDoesNot) {
  auto p = plat::TPixmap::Create(4, 4, plat::PixFormat::RGB888);
  auto view = p->Window(2, 1, 5, 2);  // clipped to 2 x 2
  EXPECT_EQ(view->Width(), 2);
  EXPECT_EQ(view->Height(), 2);
  auto copy = p->Copy();
  view->WritePixel(0, 0, 0xFF112233);
  EXPECT_EQ(p->ReadPixel(2, 1), 0xFF112233u);
  EXPECT_EQ(copy->ReadPixel(2, 1), 0xFF000000u);
  // View x 2 is parent (4, 1), one past the row; with pitch 12 that offset is where (0, 2) starts,
  // so the check shows the write was dropped, not spilled into the next row.
  view->WritePixel(2, 0, 0xFFFFFFFF);  // outside the view, though inside its parent
  EXPECT_EQ(p->ReadPixel(0, 2), 0xFF000000u);
  EXPECT_EQ(p->Window(-5, -5, 2, 2)->Width(), 0);
  // Placed relative to the view: view (1, 1) is parent (3, 2), clipped to width 1.
  auto sub = view->Window(1, 1, 9, 9);
  EXPECT_EQ(sub->Width(), 1);
  sub->WritePixel(0, 0, 0xFF0000FF);
  EXPECT_EQ(p->ReadPixel(3, 2), 0xFF0000FFu);
  EXPECT_FALSE(plat::TPixmap::Create(-1, 1));
  EXPECT_FALSE(plat::TPixmap::Create(40000, 40000));
}

// Even-odd crossing test of one point, for outlines that cross no pixel centre.
bool Inside(const std::vector<float>& xy, double px, double py) {
  bool in = false;
  const size_t n = xy.size() / 2;
  // j trails i, so the first pass takes the closing edge from the last vertex to the first; an
  // edge toggles the result when it straddles py, a shared vertex counted once by the strict
  // comparison, and crosses right of px.
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const double xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
    if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

// Every start vertex and both windings are filled and each pixel centre compared with the even-odd
// test; the fractional coordinates keep edges off centres, so both must agree exactly.
TEST(Raster, ConcaveQuadrilateralsInEitherWinding) {
  // A dart: its reflex vertex D makes a fan from any other corner wrong.
  const std::vector<float> dart = {0.3f, 0.2f, 11.2f, 5.1f, 0.3f, 10.7f, 4.1f, 5.3f};
  for (int start = 0; start < 4; ++start) {
    for (bool reverse : {false, true}) {
      std::vector<float> xy;
      for (int k = 0; k < 4; ++k) {
        // Start 2 reversed visits vertices 2, 1, 0, 3.
        const int i = reverse ? (start - k + 4) % 4 : (start + k) % 4;
        xy.push_back(dart[2 * i]);
        xy.push_back(dart[2 * i + 1]);
      }
      auto p = plat::TPixmap::Create(13, 13);
      plat::RasterFillPoly(*p, xy, 0xFFFFFFFF);
      for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 13; ++x)
          ASSERT_EQ(p->ReadPixel(x, y) == 0xFFFFFFFFu, Inside(dart, x + 0.5, y + 0.5))
              << "start " << start << " reverse " << reverse << " at " << x << "," << y;
    }
  }
}

TEST(Raster, SharedEdgesNeitherGapNorOverlap) {
  // A 5 x 5 grid of jittered quads over [0, 40]^2, some nodes on pixel
  // centres, windings alternating: every pixel is covered exactly once.
  float nx[6][6], ny[6][6];
  for (int i = 0; i <= 5; ++i)
    for (int j = 0; j <= 5; ++j) {
      const bool edge_x = i == 0 || i == 5, edge_y = j == 0 || j == 5;
      // Border nodes stay on multiples of 8 so the quads tile [0, 40]^2; node (1, 1), for example,
      // gets x 8 + (10 % 5 - 2) * 0.75 + 0.5 = 7 and y 8 - 0.9 = 7.1.
      nx[i][j] = i * 8 + (edge_x ? 0 : ((i * 7 + j * 3) % 5 - 2) * 0.75f + 0.5f);
      ny[i][j] = j * 8 + (edge_y ? 0 : ((i * 5 + j * 11) % 5 - 2) * 0.9f + ((i + j) % 2) * 0.5f);
    }
  std::vector<int> count(40 * 40, 0);
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) {
      std::vector<float> q = {nx[i][j],         ny[i][j],         nx[i + 1][j], ny[i + 1][j],
                              nx[i + 1][j + 1], ny[i + 1][j + 1], nx[i][j + 1], ny[i][j + 1]};
      // Odd cells take vertices 0, 3, 2, 1, the opposite winding.
      if ((i + j) % 2) q = {q[0], q[1], q[6], q[7], q[4], q[5], q[2], q[3]};
      // Spans are half-open, [x0, x1), so counting them shows each shared edge goes to exactly one
      // side.
      plat::detail::RasterSpans(q, 40, 40, [&](int y, int x0, int x1) {
        for (int x = x0; x < x1; ++x) ++count[y * 40 + x];
      });
    }
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(count[y * 40 + x], 1) << x << "," << y;
}

TEST(Raster, PixelCentreRuleForRectangles) {
  auto p = plat::TPixmap::Create(6, 6);
  // The span 0.5 to 2.5 leaves out centre 2.5 on its far edge, so only pixels 0 and 1 fill each
  // way.
  plat::RasterFillRect(*p, 0.5f, 0.5f, 2, 2, 0xFFFFFFFF);  // centres 0.5 and 1.5 only
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(p->ReadPixel(x, y) != 0, x < 2 && y < 2) << x << "," << y;
  auto q = plat::TPixmap::Create(6, 6);
  // x runs 2.6 to 4.6, holding centres 3.5 and 4.5 but not 2.5; y runs 1 to 2.4, holding only 1.5.
  plat::RasterFillRect(*q, 4.6f, 1, -2, 1.4f, 0xFFFFFFFF);  // negative width: x 2.6 to 4.6
  EXPECT_EQ(q->ReadPixel(2, 1), 0u);
  EXPECT_NE(q->ReadPixel(3, 1), 0u);
  EXPECT_NE(q->ReadPixel(4, 1), 0u);
  EXPECT_EQ(q->ReadPixel(3, 2), 0u);  // 2.5 is not below 2.4
  const float nan[8] = {0, 0, NAN, 0, 5, 5, 0, 5};
  plat::RasterFillPoly(*q, nan, 0xFF0000FF);  // nothing, no crash
  // A quad with corners at 1e30 covers the whole pixmap, as pixel (5, 5) shows.
  const float huge[8] = {-1e30f, -1e30f, 1e30f, -1e30f, 1e30f, 1e30f, -1e30f, 1e30f};
  plat::RasterFillPoly(*q, huge, 0xFF0000FF);
  EXPECT_EQ(q->ReadPixel(5, 5), 0xFF0000FFu);
}

class PolyDrawing : public PlatformTest {};

// The points are recorded as given but filled shifted by origin minus handle, (8, 0): the triangle
// (8, 0), (12, 0), (8, 4) holds pixel 8's centre, not 7's or 12's.
TEST_F(PolyDrawing, DrawPolyIsPlacedByHandleAndOrigin) {
  ASSERT_TRUE(plat::Graphics(20, 20));
  plat::SetOrigin(10, 0);
  plat::SetHandle(2, 0);
  const float tri[6] = {0, 0, 4, 0, 0, 4};
  plat::DrawPoly(tri);
  const auto calls = plat::test::CallsOf(plat::test::DrawCall::Poly);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].xy, std::vector<float>(tri, tri + 6));  // as given
  auto back = plat::test::BackBuffer();
  EXPECT_NE(back->ReadPixel(8, 0), 0xFF000000u);  // moved by origin - handle
  EXPECT_EQ(back->ReadPixel(7, 0), 0xFF000000u);
  EXPECT_EQ(back->ReadPixel(12, 0), 0xFF000000u);
}

}  // namespace
