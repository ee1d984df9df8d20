// Pixel-exact collision of placed images (solid at alpha 128 and above).
#include <cmath>
#include <functional>

#include "fixture.h"

namespace {

plat::ImageRef Picture(int w, int h, const std::function<plat::Argb(int, int)>& px) {
  auto p = plat::TPixmap::Create(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p->WritePixel(x, y, px(x, y));
  return plat::LoadImage(p);
}

plat::ImageRef Square(int size) {
  return Picture(size, size, [](int, int) { return 0xFFFFFFFFu; });
}

class Collision : public PlatformTest {
 protected:
  plat::ImageRef probe = Square(1);
  bool Probe(const plat::ImageRef& piece, int px, int py, int mx, int my, float rot, float sx = 1,
             float sy = 1) {
    return plat::ImagesCollide(probe, mx, my, 0, 0, 1, 1, piece, px, py, 0, rot, sx, sy);
  }
};

TEST_F(Collision, ProbeAgainstARotatedPiece) {
  // Left half solid; turned 90 degrees about its centre the left half lies above.
  auto piece = Picture(20, 10, [](int x, int) { return x < 10 ? 0xFFFFFFFFu : 0x00FFFFFFu; });
  plat::MidHandleImage(piece);
  const struct {
    int mx, my;
    bool hit;
  } cases[] = {
      {100, 95, true},  {100, 105, false},  // the transparent half
      {95, 90, true},   {94, 90, false},   {95, 89, false},  {104, 99, true},
      {105, 99, false}, {104, 100, false}, {110, 95, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Probe(piece, 100, 100, c.mx, c.my, 90), c.hit) << c.mx << "," << c.my;
  // Unturned, the solid half is on the left.
  EXPECT_TRUE(Probe(piece, 100, 100, 91, 100, 0));
  EXPECT_FALSE(Probe(piece, 100, 100, 101, 100, 0));
}

TEST_F(Collision, SolidFromAlpha128) {
  for (uint32_t alpha : {127u, 128u}) {
    auto px = Picture(1, 1, [&](int, int) { return alpha << 24 | 0xFFFFFF; });
    EXPECT_EQ(Probe(px, 5, 5, 5, 5, 0), alpha >= 128) << alpha;
  }
}

TEST_F(Collision, ScaleAndMirror) {
  auto piece = Square(4);
  EXPECT_TRUE(Probe(piece, 10, 10, 17, 17, 0, 2, 2));
  EXPECT_FALSE(Probe(piece, 10, 10, 18, 17, 0, 2, 2));
  EXPECT_TRUE(Probe(piece, 10, 10, 6, 10, 0, -1, 1));  // mirrored to the left
  EXPECT_FALSE(Probe(piece, 10, 10, 10, 10, 0, -1, 1));
  EXPECT_FALSE(Probe(piece, 10, 10, 10, 10, 0, 0, 1));  // scale 0 covers nothing
}

TEST_F(Collision, TwoLargeImages) {
  auto a = Square(10), b = Square(10);
  plat::MidHandleImage(a);
  plat::MidHandleImage(b);
  EXPECT_TRUE(plat::ImagesCollide(a, 50, 50, 0, 0, 1, 1, b, 59, 50, 0, 0, 1, 1));
  EXPECT_FALSE(plat::ImagesCollide(a, 50, 50, 0, 0, 1, 1, b, 60, 50, 0, 0, 1, 1));  // edges touch
  // Diamonds: tips meet at a distance of 10 * sqrt(2).
  EXPECT_TRUE(plat::ImagesCollide(a, 50, 50, 0, 45, 1, 1, b, 63, 50, 0, 45, 1, 1));
  EXPECT_FALSE(plat::ImagesCollide(a, 50, 50, 0, 45, 1, 1, b, 65, 50, 0, 45, 1, 1));
  // An enlarged picture is sampled finer than its pixels: the one solid pixel
  // of the other lies off the centre of the enlarged pixel.
  auto big = Picture(2, 1, [](int, int) { return 0xFFFFFFFFu; });
  auto dot = Picture(20, 20, [](int x, int y) { return x == 3 && y == 3 ? 0xFFFFFFFFu : 0u; });
  EXPECT_TRUE(plat::ImagesCollide(big, 0, 0, 0, 0, 10, 10, dot, 0, 0, 0, 0, 1, 1));
  EXPECT_TRUE(plat::ImagesCollide(dot, 0, 0, 0, 0, 1, 1, big, 0, 0, 0, 0, 10, 10));
}

TEST_F(Collision, LeavesTheDrawingStateAndRefusesBadArguments) {
  plat::SetRotation(12);
  plat::SetScale(3, 4);
  plat::SetHandle(5, 6);
  plat::SetOrigin(7, 8);
  auto piece = Square(4);
  Probe(piece, 0, 0, 1, 1, 30, 2, 2);
  float a, b;
  plat::GetScale(a, b);
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 4);
  EXPECT_EQ(plat::GetRotation(), 12);
  plat::GetHandle(a, b);
  EXPECT_EQ(a, 5);
  plat::GetOrigin(a, b);
  EXPECT_EQ(b, 8);
  EXPECT_FALSE(plat::ImagesCollide(nullptr, 0, 0, 0, 0, 1, 1, piece, 0, 0, 0, 0, 1, 1));
  EXPECT_FALSE(plat::ImagesCollide(probe, 0, 0, 1, 0, 1, 1, piece, 0, 0, 0, 0, 1, 1));
  EXPECT_FALSE(plat::ImagesCollide(probe, 0, 0, 0, 0, 1, 1, piece, 0, 0, 0, NAN, 1, 1));
}

}  // namespace
