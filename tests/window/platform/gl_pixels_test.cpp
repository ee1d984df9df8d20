// Pixels read back from a real OpenGL context: blending, transforms,
// polygons, lines, grabs, window re-creation, atlas,
// the still picture.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "front/front.h"
#include "outline.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "renderer.h"
#include "sdl_backend.h"
#include "sdl_window.h"

using plat::Argb;

// The frames that left the window as it was and presented nothing: the
// backend tells this function, which it finds by name in the program.
std::atomic<int> g_unchanged_frames{0};
extern "C" void vud_unchanged_frame() { ++g_unchanged_frames; }

namespace {

constexpr Argb kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u, kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u,
               kBlue = 0xFF0000FFu;

class GlPixels : public testing::Test {
 protected:
  void SetUp() override {
    InstallSdlOnce("VudivUdover pixels");
    ASSERT_TRUE(plat::Graphics(320, 240));
    // As on a driver without framebuffer objects, for the run that ctest
    // sets this for.
    if (plat::sdl::Renderer* r = plat::sdl::ActiveRenderer()) {
      plat::sdl::Renderer::Features allowed{true, true, true, true, true};
      if (std::getenv("VUD_TEST_WITHOUT_FBO"))
        allowed.fbo = allowed.blit = allowed.generate_mipmap = false;
      r->LimitFeatures(allowed);
    }
    plat::SetBlend(plat::ALPHABLEND);
    plat::SetClsColor(255, 255, 255);
    plat::Cls();
  }

  // An image of one colour, or of two halves (left, right).
  static plat::ImageRef Solid(int w, int h, Argb left, Argb right, int flags) {
    plat::PixmapRef pm = plat::TPixmap::Create(w, h, plat::PixFormat::RGBA8888);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) pm->WritePixel(x, y, x < w / 2 ? left : right);
    return plat::LoadImage(pm, flags);
  }
  static plat::ImageRef Solid(int w, int h, Argb c, int flags = 0) {
    return Solid(w, h, c, c, flags);
  }

  static Argb At(int x, int y) { return plat::GrabPixmap(x, y, 1, 1)->ReadPixel(0, 0); }
  // An event as the display would send it, taken in at once.
  static void Push(SDL_Event ev) {
    SDL_PushEvent(&ev);
    plat::PollSystem();
  }
  static void Expose() {
    SDL_Event ev{};
    ev.type = SDL_WINDOWEVENT;
    ev.window.event = SDL_WINDOWEVENT_EXPOSED;
    ev.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    Push(ev);
  }
  // Draws frames until one is left out, as `presented` tells; false when
  // none was. The X server's own events about the window (its map, focus,
  // exposes) may come late on a busy machine, and each rightly presents one.
  static bool Settled(const std::function<bool()>& presented) {
    for (int i = 0; i < 200; ++i) {
      if (!presented()) return true;
      SDL_Delay(10);
    }
    return false;
  }
  // The panel of the tests' second screen.
  static plat::ImageRef Panel() {
    return Solid(200, 150, 0xFF3060A0u, 0xFFA06030u, plat::FILTEREDIMAGE);
  }
  // How many of the window's 320 x 240 pixels two grabs of it disagree on.
  static int Differing(const plat::PixmapRef& a, const plat::PixmapRef& b) {
    int n = 0;
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x) n += a->ReadPixel(x, y) != b->ReadPixel(x, y);
    return n;
  }

  // An opaque picture of the whole window whose every pixel differs from its
  // neighbours: what a blend over it does shows everywhere.
  static plat::ImageRef Ground() {
    plat::PixmapRef pm = plat::TPixmap::Create(320, 240, plat::PixFormat::RGBA8888);
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x)
        pm->WritePixel(x, y,
                       0xFF000000u | ((x * 255 / 320) << 16) | ((y * 255 / 240) << 8) |
                           static_cast<unsigned>((x * 7 + y * 13) & 255));
    return plat::LoadImage(pm);
  }

  using Steps = std::vector<std::pair<const char*, std::function<void()>>>;
  // Each step changes the scene, then draws a frame through the still
  // picture and the same frame straight: the window must show the same
  // pixels, and a step named "nothing changed..." draws nothing but copies.
  static void ExpectStillAsStraight(const Steps& steps, const std::function<void()>& through_still,
                                    const std::function<void()>& straight) {
    plat::sdl::Renderer* r = plat::sdl::ActiveRenderer();
    ASSERT_NE(r, nullptr);
    for (const auto& [what, change] : steps) {
      change();
      plat::sdl::FlushDrawing();
      r->TakeStats();
      through_still();
      plat::sdl::FlushDrawing();
      const int calls = r->TakeStats().draw_calls;
      // Without what the still picture needs, everything is drawn straight.
      if (std::string(what).starts_with("nothing changed") && r->StillPossible()) {
        EXPECT_EQ(calls, 0) << what;
      }
      plat::PixmapRef still = plat::GrabPixmap(0, 0, 320, 240);
      straight();
      plat::PixmapRef drawn = plat::GrabPixmap(0, 0, 320, 240);
      const int differ = Differing(still, drawn);
      EXPECT_EQ(differ, 0) << what;
      plat::Flip();
    }
  }
  static int Chan(Argb c, int shift) { return static_cast<int>((c >> shift) & 255); }
  static void ExpectNear(Argb got, int r, int g, int b, int tol, const char* what) {
    EXPECT_NEAR(Chan(got, 16), r, tol) << what;
    EXPECT_NEAR(Chan(got, 8), g, tol) << what;
    EXPECT_NEAR(Chan(got, 0), b, tol) << what;
    EXPECT_EQ(Chan(got, 24), 255) << what;
  }
};

TEST_F(GlPixels, DarkGreyReadsBackExactly) {
  plat::ImageRef img = Solid(4, 4, 0xFF0A0A0Au, plat::FILTEREDIMAGE);
  plat::SetScale(5, 5);
  plat::DrawImage(img, 10.3f, 10.7f);  // filtered and stretched, still uniform
  plat::SetScale(1, 1);
  plat::SetColor(10, 10, 10);
  plat::DrawRect(50, 10, 10, 10);
  EXPECT_EQ(At(20, 20), 0xFF0A0A0Au);
  EXPECT_EQ(At(55, 15), 0xFF0A0A0Au);
}

TEST_F(GlPixels, AlphaAndAdditiveBlending) {
  plat::ImageRef red = Solid(10, 10, kRed);
  plat::SetClsColor(0, 0, 255);
  plat::Cls();
  plat::SetAlpha(0.5f);
  plat::DrawImage(red, 0, 0);
  ExpectNear(At(5, 5), 128, 0, 128, 1, "alpha: src*a + dst*(1-a)");

  // Additive: dst + src * a, with the colour tint multiplied in.
  plat::ImageRef white = Solid(10, 10, kWhite);
  plat::SetClsColor(100, 100, 100);
  plat::Cls();
  plat::SetBlend(plat::LIGHTBLEND);
  plat::SetColor(100, 50, 0);
  plat::DrawImage(white, 20, 0);
  ExpectNear(At(25, 5), 150, 125, 100, 1, "additive");

  // The texel's own alpha counts too (straight, not premultiplied).
  plat::SetBlend(plat::ALPHABLEND);
  plat::SetColor(255, 255, 255);
  plat::SetAlpha(1);
  plat::ImageRef half = Solid(10, 10, 0x80FFFFFFu);
  plat::SetClsColor(0, 0, 0);
  plat::Cls();
  plat::DrawImage(half, 40, 0);
  ExpectNear(At(45, 5), 128, 128, 128, 1, "texel alpha");
  plat::SetColor(255, 128, 0);
  plat::DrawImage(white, 60, 0);
  ExpectNear(At(65, 5), 255, 128, 0, 0, "tint");
}

TEST_F(GlPixels, RotationTurnsAboutTheHandleClockwise) {
  plat::ImageRef img = Solid(40, 20, kRed);
  plat::SetRotation(90);
  plat::DrawImage(img, 100, 100);  // handle top left: lands on x 80..100, y 100..140
  EXPECT_EQ(At(90, 120), kRed);
  EXPECT_EQ(At(85, 138), kRed);
  EXPECT_EQ(At(110, 120), kWhite);
  EXPECT_EQ(At(90, 95), kWhite);
  EXPECT_EQ(At(120, 105), kWhite);  // where it lies unturned

  plat::MidHandleImage(img);
  plat::DrawImage(img, 200, 120);  // centred: x 190..210, y 100..140
  EXPECT_EQ(At(200, 102), kRed);
  EXPECT_EQ(At(200, 138), kRed);
  EXPECT_EQ(At(185, 120), kWhite);
  EXPECT_EQ(At(215, 120), kWhite);
}

TEST_F(GlPixels, NegativeScaleMirrorsAboutTheHandle) {
  plat::ImageRef img = Solid(40, 20, kRed, kGreen, 0);
  plat::SetScale(-1, 1);
  plat::DrawImage(img, 100, 50);  // x 60..100, the left half (red) next to the handle
  EXPECT_EQ(At(95, 60), kRed);
  EXPECT_EQ(At(65, 60), kGreen);
  EXPECT_EQ(At(105, 60), kWhite);
  plat::SetScale(1, -1);
  plat::DrawImage(img, 200, 100);  // y 80..100
  EXPECT_EQ(At(205, 90), kRed);
  EXPECT_EQ(At(235, 90), kGreen);
  EXPECT_EQ(At(205, 105), kWhite);
}

TEST_F(GlPixels, ConcaveQuadrilateralFillsInBothWindingsFromEveryCorner) {
  // A dart whose corner (100, 60) points inwards; a triangle fan from the
  // wrong corner would fill the notch above it.
  const float pts[4][2] = {{20, 20}, {100, 60}, {180, 20}, {100, 180}};
  plat::SetColor(0, 0, 0);
  for (int dir : {1, -1}) {
    for (int start = 0; start < 4; ++start) {
      plat::Cls();
      std::vector<float> xy;
      for (int k = 0; k < 4; ++k) {
        const int i = ((start + dir * k) % 4 + 4) % 4;
        xy.push_back(pts[i][0]);
        xy.push_back(pts[i][1]);
      }
      plat::DrawPoly(xy);
      SCOPED_TRACE(testing::Message() << "winding " << dir << " start " << start);
      EXPECT_EQ(At(100, 40), kWhite);   // the notch
      EXPECT_EQ(At(100, 100), kBlack);  // the body
      EXPECT_EQ(At(40, 32), kBlack);    // the left wing
      EXPECT_EQ(At(160, 32), kBlack);   // the right wing
      EXPECT_EQ(At(100, 185), kWhite);
    }
  }
}

TEST_F(GlPixels, RectanglesAndOnePixelLines) {
  plat::SetColor(0, 0, 0);
  plat::DrawLine(10.5f, 20.5f, 50.5f, 20.5f);
  for (int x = 10; x <= 50; ++x) EXPECT_EQ(At(x, 20), kBlack) << x;
  EXPECT_EQ(At(9, 20), kWhite);
  EXPECT_EQ(At(51, 20), kWhite);
  EXPECT_EQ(At(30, 19), kWhite);
  EXPECT_EQ(At(30, 21), kWhite);
  plat::DrawLine(100.2f, 30.7f, 100.2f, 80.1f);  // fractional, vertical
  EXPECT_EQ(At(100, 50), kBlack);
  EXPECT_EQ(At(99, 50), kWhite);
  EXPECT_EQ(At(101, 50), kWhite);
  // A rectangle covers the pixels whose centres lie inside.
  plat::DrawRect(200, 100, 3, 2);
  EXPECT_EQ(At(200, 100), kBlack);
  EXPECT_EQ(At(202, 101), kBlack);
  EXPECT_EQ(At(203, 100), kWhite);
  EXPECT_EQ(At(200, 102), kWhite);
  EXPECT_EQ(At(199, 100), kWhite);
}

TEST_F(GlPixels, GrabGivesTheTopRowFirstWithAlpha255) {
  plat::SetColor(255, 0, 0);
  plat::DrawRect(0, 0, 10, 10);
  plat::SetColor(0, 255, 0);
  plat::DrawRect(0, 230, 10, 10);
  plat::PixmapRef pm = plat::GrabPixmap(0, 0, 320, 240);
  ASSERT_EQ(pm->Width(), 320);
  ASSERT_EQ(pm->Height(), 240);
  EXPECT_EQ(pm->ReadPixel(0, 0), kRed);
  EXPECT_EQ(pm->ReadPixel(9, 9), kRed);
  EXPECT_EQ(pm->ReadPixel(0, 239), kGreen);
  EXPECT_EQ(pm->ReadPixel(100, 100), kWhite);
  // Beyond the window reads black.
  plat::PixmapRef edge = plat::GrabPixmap(-5, -5, 10, 10);
  EXPECT_EQ(edge->ReadPixel(0, 0), kBlack);
  EXPECT_EQ(edge->ReadPixel(5, 5), kRed);
  // Grabbing into an image gives the pixels as drawn.
  plat::ImageRef img = plat::CreateImage(10, 10, 1, 0);
  plat::GrabImage(img, 0, 230);
  EXPECT_EQ(plat::LockImage(img)->ReadPixel(3, 3), kGreen);
  plat::UnlockImage(img);
}

TEST_F(GlPixels, RecreatedWindowKeepsEveryImage) {
  plat::ImageRef small = Solid(8, 8, kBlue);      // atlas
  plat::ImageRef large = Solid(600, 20, kGreen);  // a texture of its own
  plat::DrawImage(small, 0, 0);
  plat::DrawImage(large, 0, 20);
  ASSERT_TRUE(plat::Graphics(400, 300));
  EXPECT_EQ(plat::GraphicsWidth(), 400);
  EXPECT_EQ(plat::GraphicsHeight(), 300);
  plat::Cls();  // the clear colour is black after re-creation
  EXPECT_EQ(At(399, 299), kBlack);
  plat::SetBlend(plat::ALPHABLEND);
  plat::DrawImage(small, 390, 290);
  plat::DrawImage(large, -250, 270);
  EXPECT_EQ(At(394, 294), kBlue);
  EXPECT_EQ(At(340, 280), kGreen);
  EXPECT_EQ(At(380, 280), kBlack);
  plat::Flip();
  ASSERT_TRUE(plat::Graphics(320, 240));
  plat::Cls();
  plat::SetBlend(plat::ALPHABLEND);
  plat::DrawImage(small, 300, 220);
  EXPECT_EQ(At(304, 224), kBlue);
}

// A frame drawn as the last presented one presents nothing, unless what it
// would show may differ: the pixels of an image it draws changed, another
// image took the place (and maybe the address) of one, a colour changed, or
// the window was exposed. A grab after a frame left out reads what the
// window shows.
TEST_F(GlPixels, AFrameLikeTheLastPresentedOnePresentsNothingUnlessItMayShowOtherPixels) {
  plat::ImageRef img = Solid(20, 20, kRed);
  int red = 255;
  // Draws the frame and flips; true when it was presented.
  auto presented = [&] {
    plat::SetColor(255, 255, 255);
    plat::Cls();
    plat::DrawImage(img, 10, 10);
    plat::SetColor(red, 0, 0);
    plat::DrawRect(50, 10, 20, 20);
    const int before = g_unchanged_frames;
    plat::Flip();
    return g_unchanged_frames == before;
  };
  auto settled = [&] { return Settled(presented); };
  ASSERT_TRUE(settled());
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"another image of the same size and pixels",
       [&] {
         img.reset();
         img = Solid(20, 20, kRed);
       }},
      {"the image's pixels changed",
       [&] {
         plat::LockImage(img)->ClearPixels(kGreen);
         plat::UnlockImage(img);
       }},
      {"another colour", [&] { red = 0; }},
      {"the window exposed", Expose},
  };
  for (const auto& [what, change] : changes) {
    ASSERT_TRUE(settled()) << what << ": the frame before";
    change();
    EXPECT_TRUE(presented()) << what;
  }
  ASSERT_TRUE(settled());
  EXPECT_EQ(At(15, 15), kGreen);
  EXPECT_EQ(At(55, 15), kBlack);
}

// A screen whose frames change only with input lays out none once they
// repeat the shown one: RepeatFrame takes that picture until something
// comes, and a frame it took is drawn whole when the window needs it.
TEST_F(GlPixels, RepeatFrameTakesTheShownPictureUntilSomethingComes) {
  plat::ImageRef img = Solid(20, 20, kRed);
  auto draw = [&] {
    plat::SetColor(255, 255, 255);
    plat::Cls();
    plat::DrawImage(img, 10, 10);
  };
  // Draws frames until RepeatFrame takes one, which is left unflipped; false
  // when none was taken. The X server's own late events about the window
  // rightly make a frame drawn.
  auto take = [&] {
    for (int i = 0; i < 200; ++i) {
      if (plat::RepeatFrame()) return true;
      draw();
      plat::Flip();
      SDL_Delay(10);
    }
    return false;
  };
  const std::pair<const char*, std::function<void()>> comings[] = {
      {"the image's pixels changed",
       [&] {
         plat::LockImage(img)->ClearPixels(kGreen);
         plat::UnlockImage(img);
       }},
      {"the mouse moved",
       [&] {
         SDL_Event ev{};
         ev.type = SDL_MOUSEMOTION;
         ev.motion.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
         ev.motion.x = ev.motion.y = 5;
         Push(ev);
       }},
      {"the window exposed", Expose},
  };
  for (const auto& [what, coming] : comings) {
    ASSERT_TRUE(take()) << what << ": the frames before";
    const int before = g_unchanged_frames;
    // An event that is nothing for the game: the taken frame's sleep until
    // input comes ends at once.
    SDL_Event nothing{};
    nothing.type = SDL_USEREVENT;
    SDL_PushEvent(&nothing);
    plat::Flip();
    EXPECT_EQ(g_unchanged_frames, before + 1) << what << ": a taken frame presents nothing";
    coming();
    EXPECT_FALSE(plat::RepeatFrame()) << what;
    draw();
    plat::Flip();
  }
  // Taken, and then the window loses its picture before the present.
  ASSERT_TRUE(take());
  Expose();
  const int before = g_unchanged_frames;
  plat::Flip();
  EXPECT_EQ(g_unchanged_frames, before);
  EXPECT_EQ(At(15, 15), kGreen);
  EXPECT_EQ(At(100, 100), kWhite);
}

// A frame that begins as the shown one and then differs draws its first
// part too, also the image that the game let go of once it was drawn.
TEST_F(GlPixels, AFrameThatDiffersAfterRepeatingTheShownOneDrawsAllOfIt) {
  plat::ImageRef img = Solid(20, 20, kRed);
  auto frame = [&](int blue, bool let_go) {
    plat::SetColor(255, 255, 255);
    plat::Cls();
    plat::DrawImage(img, 10, 10);
    if (let_go) img.reset();
    plat::SetColor(0, 0, blue);
    plat::DrawRect(50, 10, 20, 20);
    const int before = g_unchanged_frames;
    plat::Flip();
    return g_unchanged_frames == before;
  };
  ASSERT_TRUE(Settled([&] { return frame(0, false); }));
  EXPECT_TRUE(frame(255, true));
  EXPECT_EQ(At(15, 15), kRed);
  EXPECT_EQ(At(55, 15), kBlue);
}

TEST_F(GlPixels, AtlasNeighboursDoNotBleedAndShareOneDrawCall) {
  plat::SetClsColor(0, 0, 0);
  plat::Cls();
  std::vector<plat::ImageRef> imgs;
  for (int i = 0; i < 6; ++i)
    imgs.push_back(Solid(16, 16, i % 2 ? kGreen : kRed, plat::FILTEREDIMAGE));
  plat::sdl::Renderer* r = plat::sdl::ActiveRenderer();
  ASSERT_NE(r, nullptr);
  plat::sdl::FlushDrawing();
  r->TakeStats();
  // Stretched ten times and turned a little: bilinear filtering reaches the
  // texels around every edge.
  plat::SetScale(10, 10);
  plat::SetRotation(3);
  plat::DrawImage(imgs[2], 20, 20);
  plat::SetRotation(0);
  plat::SetScale(1, 1);
  for (int i = 0; i < 6; ++i) plat::DrawImage(imgs[i], 200 + 18 * (i % 3), 20 + 18 * (i / 3));
  plat::SetColor(0, 0, 255);
  plat::DrawRect(200, 100, 10, 10);
  plat::sdl::FlushDrawing();
  plat::sdl::Renderer::Stats st = r->TakeStats();
  EXPECT_EQ(st.draw_calls, 1) << "images of one atlas page and rectangles share a batch";
  plat::PixmapRef pm = plat::GrabPixmap(0, 0, 200, 200);
  int red = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) {
      const Argb c = pm->ReadPixel(x, y);
      ASSERT_EQ(Chan(c, 8), 0) << "green bled in at " << x << "," << y;
      ASSERT_EQ(Chan(c, 0), 0) << x << "," << y;
      red += c == kRed;
    }
  EXPECT_GT(red, 150 * 150);
  EXPECT_EQ(At(205, 25), kRed);
  EXPECT_EQ(At(223, 25), kGreen);
  EXPECT_EQ(At(205, 105), kBlue);
}

TEST_F(GlPixels, MipmappedAtlasEntriesKeepTheirColourWhenShrunk) {
  plat::SetClsColor(0, 0, 0);
  plat::Cls();
  const int flags = plat::FILTEREDIMAGE | plat::MIPMAPPEDIMAGE;
  plat::ImageRef green1 = Solid(64, 64, kGreen, flags);
  plat::ImageRef red = Solid(64, 64, kRed, flags);
  plat::ImageRef green2 = Solid(64, 64, kGreen, flags);
  plat::DrawImage(red, 0, 0);  // uploads; drawn at full size first
  plat::Cls();
  plat::SetScale(0.25f, 0.25f);
  plat::DrawImage(red, 100, 100);  // 16 x 16 pixels from the third mip level
  plat::SetScale(1, 1);
  plat::PixmapRef pm = plat::GrabPixmap(100, 100, 16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(pm->ReadPixel(x, y), kRed) << x << "," << y;
}

TEST_F(GlPixels, ChangedPixelsAreUploadedAgain) {
  plat::ImageRef img = Solid(8, 8, kRed);
  plat::DrawImage(img, 0, 0);
  EXPECT_EQ(At(4, 4), kRed);
  plat::PixmapRef pm = plat::LockImage(img);
  pm->ClearPixels(kGreen);
  plat::UnlockImage(img);
  plat::DrawImage(img, 0, 0);
  EXPECT_EQ(At(4, 4), kGreen);
}

TEST_F(GlPixels, AtlasBordersRepeatTheEdgeTexels) {
  // Magnified and filtered, each corner of the quad samples only the border
  // around its corner texel, in both border widths.
  for (int flags : {plat::FILTEREDIMAGE, plat::FILTEREDIMAGE | plat::MIPMAPPEDIMAGE}) {
    plat::SetClsColor(0, 0, 0);
    plat::Cls();
    plat::PixmapRef pm = plat::TPixmap::Create(2, 2, plat::PixFormat::RGBA8888);
    pm->WritePixel(0, 0, kRed);
    pm->WritePixel(1, 0, kGreen);
    pm->WritePixel(0, 1, kBlue);
    pm->WritePixel(1, 1, kWhite);
    plat::ImageRef img = plat::LoadImage(pm, flags);
    plat::SetScale(20, 20);
    plat::DrawImage(img, 100, 100);
    plat::SetScale(1, 1);
    EXPECT_EQ(At(100, 100), kRed) << flags;
    EXPECT_EQ(At(139, 100), kGreen) << flags;
    EXPECT_EQ(At(100, 139), kBlue) << flags;
    EXPECT_EQ(At(139, 139), kWhite) << flags;
  }
}

TEST_F(GlPixels, AnImageChangedOnTheCpuIsSentBeforeTheFrameThatDrawsIt) {
  plat::sdl::Renderer* r = plat::sdl::ActiveRenderer();
  ASSERT_NE(r, nullptr);
  plat::ImageRef img = plat::CreateImage(8, 8, 1, 0);
  plat::LockImage(img)->ClearPixels(kRed);
  plat::UnlockImage(img);
  plat::sdl::FlushDrawing();
  r->TakeStats();
  plat::DrawImage(img, 0, 0);
  plat::sdl::FlushDrawing();
  EXPECT_EQ(r->TakeStats().uploads, 0) << "a fresh cut's pieces must not pile up in one frame";
  // Changed while its first quad waits in the batch: that quad keeps red.
  plat::DrawImage(img, 0, 20);
  plat::LockImage(img)->ClearPixels(kGreen);
  plat::UnlockImage(img);
  plat::DrawImage(img, 20, 20);
  EXPECT_EQ(At(4, 24), kRed);
  EXPECT_EQ(At(24, 24), kGreen);
}

TEST_F(GlPixels, AnImageDroppedAfterDrawingKeepsWhatItDrew) {
  // Its atlas slot may go to the next image at once; the first quad must
  // still show the first image.
  plat::ImageRef a = Solid(30, 30, kRed);
  plat::DrawImage(a, 0, 0);
  a.reset();
  plat::ImageRef b = Solid(30, 30, kGreen);
  plat::DrawImage(b, 50, 0);
  EXPECT_EQ(At(15, 15), kRed);
  EXPECT_EQ(At(65, 15), kGreen);
}

// A board as the game draws it: a stretched opaque background, turned
// half-transparent pieces and a probe pixel, changed from frame to frame.
// Through the still picture every frame must equal the same frame drawn
// straight, and a frame that changed nothing draws nothing but the copy.
// A rectangle over much of the window (a backdrop) takes its white from a
// page without mipmaps, small ones from the page drawn from last: after a
// mipmapped image both must blend to the same pixels, in each blend and at
// the alphas the overlays fade through.
TEST_F(GlPixels, ABackdropBlendsAsSmallRectanglesDo) {
  plat::ImageRef ground = Ground();
  plat::ImageRef mipmapped = Solid(4, 4, 0x01000000u, plat::FILTEREDIMAGE | plat::MIPMAPPEDIMAGE);
  struct Case {
    plat::Blend blend;
    int r, g, b;
    float alpha;
  };
  const Case cases[] = {
      {plat::ALPHABLEND, 0, 0, 0, 0.8f},        {plat::ALPHABLEND, 0, 0, 0, 0.37f},
      {plat::ALPHABLEND, 0, 0, 0, 0.013f},      {plat::ALPHABLEND, 200, 90, 30, 0.55f},
      {plat::Blend::Light, 60, 120, 250, 0.5f}, {plat::Blend::Shade, 180, 200, 90, 1},
      {plat::Blend::Solid, 20, 40, 60, 1}};
  // 300 x 220 whole, or as sixteen pieces of 75 x 55.
  static_assert(300 * 220 >= plat::sdl::Renderer::kLargeArea &&
                75 * 55 < plat::sdl::Renderer::kLargeArea);
  auto draw = [&](const Case& c, bool whole) {
    plat::SetBlend(plat::ALPHABLEND);
    plat::SetAlpha(1);
    plat::SetColor(255, 255, 255);
    plat::DrawImage(ground, 0, 0);
    plat::DrawImage(mipmapped, 0, 0);  // nearly transparent: the page in use
    plat::SetBlend(c.blend);
    plat::SetColor(c.r, c.g, c.b);
    plat::SetAlpha(c.alpha);
    if (whole) {
      plat::DrawRect(10, 10, 300, 220);
    } else {
      for (int k = 0; k < 16; ++k)
        plat::DrawRect(10.0f + 75.0f * (k % 4), 10.0f + 55.0f * (k / 4), 75, 55);
    }
    plat::SetBlend(plat::ALPHABLEND);
    plat::SetAlpha(1);
    plat::SetColor(255, 255, 255);
    return plat::GrabPixmap(0, 0, 320, 240);
  };
  for (const Case& c : cases) {
    const plat::PixmapRef whole = draw(c, true), pieces = draw(c, false);
    const int differ = Differing(whole, pieces);
    EXPECT_EQ(differ, 0) << "blend " << static_cast<int>(c.blend) << ", alpha " << c.alpha;
  }
}

// An image with much transparency is drawn as its outline: every pixel must
// come out as its whole rectangle draws it, in the blends that keep what
// lies beneath a transparent texel, turned, scaled, mirrored and between
// pixels, from the atlas and from a texture of its own.
TEST_F(GlPixels, AnImageDrawnAsItsOutlineShowsWhatItsRectangleShows) {
  plat::sdl::Renderer* r = plat::sdl::ActiveRenderer();
  ASSERT_NE(r, nullptr);
  plat::ImageRef ground = Ground();
  // A four-sided piece with corners off the box and a feathered edge, as
  // the cut makes them; the wide one is beyond the atlas.
  auto piece = [](int w, int h) {
    plat::PixmapRef pm = plat::TPixmap::Create(w, h, plat::PixFormat::RGBA8888);
    const float cx[4] = {0.18f * w, 0.9f * w, 0.8f * w, 0.05f * w};
    const float cy[4] = {0.1f * h, 0.22f * h, 0.93f * h, 0.75f * h};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        float inside = 1e9f;  // distance to the nearest edge, negative outside
        for (int k = 0; k < 4; ++k) {
          const float ex = cx[(k + 1) % 4] - cx[k], ey = cy[(k + 1) % 4] - cy[k];
          const float d =
              ((x + 0.5f - cx[k]) * ey - (y + 0.5f - cy[k]) * ex) / std::sqrt(ex * ex + ey * ey);
          inside = std::min(inside, -d);
        }
        const int a = std::clamp(static_cast<int>(inside * 85), 0, 255);
        pm->WritePixel(x, y,
                       static_cast<Argb>(a) << 24 | ((x * 9) & 255) << 16 | ((y * 7) & 255) << 8 |
                           0x40u);
      }
    return pm;
  };
  const plat::PixmapRef small = piece(90, 70), wide = piece(600, 50);
  for (const plat::PixmapRef& pm : {small, wide})
    ASSERT_FALSE(plat::sdl::CoverOutline(pm->Pixels(), pm->Width(), pm->Height(),
                                         static_cast<size_t>(pm->Pitch()))
                     .empty());
  const plat::ImageRef images[2] = {plat::LoadImage(small, plat::FILTEREDIMAGE),
                                    plat::LoadImage(wide, plat::FILTEREDIMAGE)};
  for (const plat::ImageRef& im : images) plat::MidHandleImage(im);
  struct Case {
    plat::Blend blend;
    float turn, scale_x, scale_y, alpha;
  };
  const Case cases[] = {{plat::ALPHABLEND, 0, 1, 1, 1},
                        {plat::ALPHABLEND, 33.3f, 1.4f, 1.4f, 1},
                        {plat::ALPHABLEND, -71, 0.55f, 0.8f, 0.6f},
                        {plat::ALPHABLEND, 180, -1, 1, 1},
                        {plat::Blend::Light, 12, 1.1f, 1.1f, 0.8f},
                        {plat::Blend::Light, -25, 0.9f, 1.3f, 1}};
  auto draw = [&](bool outlines) {
    r->SetOutlinesEnabled(outlines);
    plat::SetBlend(plat::Blend::Solid);
    plat::SetRotation(0);
    plat::SetScale(1, 1);
    plat::SetAlpha(1);
    plat::DrawImage(ground, 0, 0);
    int k = 0;
    for (const Case& c : cases) {
      plat::SetBlend(c.blend);
      plat::SetRotation(c.turn);
      plat::SetScale(c.scale_x, c.scale_y);
      plat::SetAlpha(c.alpha);
      plat::DrawImage(images[0], 50.3f + 105.0f * (k % 3), 55.7f + 120.0f * (k / 3));
      plat::DrawImage(images[1], 160.6f, 20.2f + 40.0f * k);
      ++k;
    }
    plat::SetBlend(plat::ALPHABLEND);
    plat::SetRotation(0);
    plat::SetScale(1, 1);
    plat::SetAlpha(1);
    plat::sdl::FlushDrawing();
    r->SetOutlinesEnabled(true);
    return plat::GrabPixmap(0, 0, 320, 240);
  };
  // Each triangle interpolates the texture coordinates from its own
  // corners: a few pixels come out a level apart, as they do across the
  // rectangle's own diagonal, and none further.
  const plat::PixmapRef quads = draw(false), outlines = draw(true);
  int differ = 0, most = 0;
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) {
      const Argb a = quads->ReadPixel(x, y), b = outlines->ReadPixel(x, y);
      for (int shift : {0, 8, 16}) most = std::max(most, std::abs(Chan(a, shift) - Chan(b, shift)));
      differ += a != b;
    }
  EXPECT_LE(most, 1);
  EXPECT_LE(differ, 320 * 240 / 1000);
}

TEST_F(GlPixels, StillPictureShowsWhatDrawingStraightShows) {
  plat::PixmapRef bg = plat::TPixmap::Create(640, 480, plat::PixFormat::RGBA8888);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      bg->WritePixel(x, y,
                     0xFF000000u | ((x * 255 / 640) << 16) | ((y * 255 / 480) << 8) |
                         static_cast<unsigned>((x ^ y) & 255));
  plat::ImageRef background = plat::LoadImage(bg);
  std::vector<plat::ImageRef> pieces;
  for (int i = 0; i < 4; ++i) {
    pieces.push_back(Solid(40, 30, 0xC0FF4000u + 0x30u * i, 0xFF2080FFu, plat::FILTEREDIMAGE));
    plat::MidHandleImage(pieces.back());
  }
  struct Board {
    float x[4] = {60, 120, 180, 240}, y[4] = {60, 90, 120, 150}, turn[4] = {0, 15, -30, 45};
    int order[4] = {0, 1, 2, 3};
    int count = 4, gone = -1, mx = 10, my = 10, cls = 0;
  } board;
  plat::ImageRef probe = Solid(1, 1, 0x80400800u);
  auto draw = [&] {
    plat::SetClsColor(board.cls, 0, 0);
    plat::Cls();
    plat::SetScale(0.5f, 0.5f);
    plat::DrawImage(background, 0, 0);
    plat::SetScale(1, 1);
    plat::DrawImage(probe, static_cast<float>(board.mx), static_cast<float>(board.my));
    for (int k = 0; k < board.count; ++k) {
      if (k == board.gone) continue;
      const int i = board.order[k];
      plat::SetRotation(board.turn[i]);
      plat::DrawImage(pieces[i], board.x[i], board.y[i]);
    }
    plat::SetRotation(0);
  };
  const Steps steps = {
      {"first frame", [] {}},
      {"nothing changed", [] {}},
      {"the probe moved", [&] { board.mx = 62, board.my = 61; }},
      {"a piece moved onto another", [&] { board.x[3] = 130, board.y[3] = 95; }},
      {"a piece turned", [&] { board.turn[1] = 100; }},
      {"pixels of a piece changed",
       [&] {
         plat::LockImage(pieces[2])->ClearPixels(0x9000FF00u);
         plat::UnlockImage(pieces[2]);
       }},
      {"the order changed", [&] { std::swap(board.order[1], board.order[3]); }},
      {"the bottom one lifted to the top",
       [&] { std::rotate(board.order, board.order + 1, board.order + 4); }},
      {"one lifted to the top and moved",
       [&] {
         std::rotate(board.order + 1, board.order + 2, board.order + 4);
         board.x[board.order[3]] += 7;
       }},
      {"the top one sunk to the bottom",
       [&] { std::rotate(board.order, board.order + 3, board.order + 4); }},
      {"a piece went", [&] { board.count = 3; }},
      {"it came back", [&] { board.count = 4; }},
      // Draws that come or go between others, with a change beside them.
      {"one in the middle went, the probe moved", [&] { board.gone = 1, board.mx = 200; }},
      {"it came back, another turned", [&] { board.gone = -1, board.turn[0] = 70; }},
      {"two went and one moved", [&] { board.gone = 2, board.count = 3, board.x[0] = 250; }},
      {"nothing changed with fewer draws", [] {}},
      {"the clear colour changed", [&] { board.cls = 200; }},
  };
  ExpectStillAsStraight(
      steps,
      [&] {
        plat::StillPart part;
        draw();
        part.End();
      },
      draw);

  // A grab inside the still part sees what was drawn so far.
  plat::StillPart part;
  plat::SetClsColor(0, 0, 255);
  plat::Cls();
  EXPECT_EQ(At(5, 5), kBlue);
  part.End();
}

// A piece lifted to the top of a board whose pieces lie all over the window
// (and over the overlay's picture beneath): the draws it passed keep their
// order among themselves, so only where it lay and lies is drawn anew. Two
// pieces moved far apart in one frame are drawn anew each where it is, not
// with all that lies between them.
TEST_F(GlPixels, StillPictureRedrawsALiftedPieceOnlyWhereItLies) {
  plat::sdl::Renderer* r = plat::sdl::ActiveRenderer();
  ASSERT_NE(r, nullptr);
  if (!r->StillPossible()) GTEST_SKIP() << "drawn straight without the still picture";
  plat::ImageRef ground = Solid(8, 6, 0xFF406080u, 0xFF806040u, plat::FILTEREDIMAGE);
  plat::ImageRef letter = Solid(12, 16, 0xFFFFFFFFu, 0x80FFFF00u, plat::FILTEREDIMAGE);
  std::vector<plat::ImageRef> pieces;
  for (int i = 0; i < 12; ++i)
    pieces.push_back(Solid(40, 30, 0xC0FF4000u + 0x10u * i, 0xFF2080FFu,
                           plat::MASKEDIMAGE | plat::FILTEREDIMAGE | plat::SOFTEDGEIMAGE));
  std::vector<int> order(12);
  for (int i = 0; i < 12; ++i) order[i] = i;
  float x0 = 20;  // of the piece at the bottom of the order
  float x11 = 230;
  auto frame = [&] {
    plat::StillPart part;
    plat::SetScale(40, 40);
    plat::DrawImage(ground, 0, 0);
    plat::SetScale(1, 1);
    for (int i : order)
      plat::DrawImage(pieces[i],
                      i == 0    ? x0
                      : i == 11 ? x11
                                : 20.0f + 70.0f * (i % 4),
                      20.0f + 80.0f * (i / 4));
    part.End();
    part = plat::StillPart::Overlay();
    plat::DrawImage(letter, 150, 110);
    part.End();
    plat::sdl::FlushDrawing();
    const int64_t drawn = r->TakeStats().still_pixels;
    plat::Flip();
    return drawn;
  };
  frame();
  frame();  // the overlay's own picture is made now
  EXPECT_EQ(frame(), 0) << "nothing changed";
  std::rotate(order.begin(), order.begin() + 1, order.end());
  // Its 44 x 34 texels with the soft edge and a pixel around for the
  // rounding, the overlay's a pixel more around that; of 2 x 320 x 240.
  EXPECT_LE(frame(), 46 * 36 + 48 * 38) << "lifted";
  std::rotate(order.begin(), order.begin() + 11, order.end());
  x0 = 30;
  EXPECT_LE(frame(), 56 * 36 + 58 * 38) << "sunk to the bottom and moved";
  x0 = 20;
  x11 = 240;
  EXPECT_LE(frame(), 2 * (56 * 36 + 58 * 38)) << "two moved, far apart";
}

// A screen opened from another one's frame begins its still part right after
// that one's ended: it is the frame's picture then, not an overlay over the
// screen it left, so its own next frame redraws nothing; an overlay begun
// the same way lies over the picture and keeps it.
TEST_F(GlPixels, AScreenOpenedFromAnotherIsTheFramesPictureNotAnOverlay) {
  plat::sdl::Renderer* r = plat::sdl::ActiveRenderer();
  ASSERT_NE(r, nullptr);
  if (!r->StillPossible()) GTEST_SKIP() << "drawn straight without the still picture";
  plat::ImageRef ground = Ground();
  plat::ImageRef panel = Panel();
  plat::ImageRef letter = Solid(12, 16, 0xFFFFFFFFu, 0x80FFFF00u, plat::FILTEREDIMAGE);
  auto menu = [&] {
    plat::DrawImage(ground, 0, 0);
    plat::DrawImage(letter, 20, 20);
  };
  auto other = [&] {
    plat::DrawImage(ground, 0, 0);
    plat::DrawImage(panel, 60, 45);
  };
  auto frame = [&](const std::function<void()>& draws) {
    draws();
    plat::sdl::FlushDrawing();
    const int64_t drawn = r->TakeStats().still_pixels;
    plat::Flip();
    return drawn;
  };
  auto still = [](const std::function<void()>& draw, bool overlay = false) {
    return [draw, overlay] {
      plat::StillPart part = overlay ? plat::StillPart::Overlay() : plat::StillPart();
      draw();
      part.End();
    };
  };
  frame(still(menu));
  frame(still(menu));
  // The menu's frame in which the other screen opens, then its own frames.
  const std::function<void()> opened = [&] {
    still(menu)();
    still(other)();
  };
  frame(opened);
  EXPECT_EQ(frame(still(other)), 0) << "the opened screen's next frame";
  const plat::PixmapRef shown = plat::GrabPixmap(0, 0, 320, 240);
  other();
  const plat::PixmapRef straight = plat::GrabPixmap(0, 0, 320, 240);
  const int differ = Differing(shown, straight);
  EXPECT_EQ(differ, 0) << "it shows what drawing straight shows";
  plat::Flip();

  // An overlay over the screen: the picture beneath stays as it is.
  const std::function<void()> with_overlay = [&] {
    still(other)();
    still([&] { plat::DrawImage(letter, 150, 110); }, true)();
  };
  frame(with_overlay);
  frame(with_overlay);
  EXPECT_EQ(frame(with_overlay), 0) << "the overlay over it, unchanged";
}

// A screen's picture drawn ahead, also over two frames that each add a
// part, is not shown: the window keeps the frame's own picture. The
// screen's first frame then draws nothing new, and shows what drawing
// straight shows.
TEST_F(GlPixels, StillPictureDrawnAheadIsNotShownAndBeginsItsScreen) {
  plat::sdl::Renderer* r = plat::sdl::ActiveRenderer();
  ASSERT_NE(r, nullptr);
  if (!r->StillPossible()) {
    EXPECT_FALSE(plat::StillPart::Ahead(1)) << "nothing is kept unseen";
    GTEST_SKIP() << "drawn straight without the still picture";
  }
  plat::ImageRef ground = Ground();
  plat::ImageRef piece = Solid(40, 30, 0xC0FF4000u, 0xFF2080FFu, plat::FILTEREDIMAGE);
  plat::ImageRef panel = Panel();
  auto board = [&] {
    plat::DrawImage(ground, 0, 0);
    plat::DrawImage(piece, 30, 40);
  };
  // Drawn ahead in two frames, the second adding a part.
  int parts = 2;
  auto menu = [&] {
    plat::DrawImage(ground, 0, 0);
    plat::DrawImage(panel, 60, 45);
    if (parts == 2) plat::DrawImage(piece, 150, 20);
  };
  auto straight = [&](const std::function<void()>& draw) {
    draw();
    return plat::GrabPixmap(0, 0, 320, 240);
  };
  auto on_top = [&] { plat::DrawImage(piece, 250, 180); };
  const plat::PixmapRef board_pixels = straight([&] {
    board();
    on_top();
  });
  const plat::PixmapRef menu_pixels = straight(menu);
  plat::Flip();
  for (int k = 0; k < 3; ++k) {
    plat::StillPart part(0);
    board();
    part.End();
    if (k > 0) {
      parts = k;
      plat::StillPart ahead = plat::StillPart::Ahead(3);
      ASSERT_TRUE(ahead);
      menu();
      ahead.End();
    }
    on_top();  // into the window, over the frame's picture
    EXPECT_EQ(Differing(plat::GrabPixmap(0, 0, 320, 240), board_pixels), 0) << "frame " << k;
    plat::Flip();
  }
  r->TakeStats();
  plat::StillPart part(3);
  menu();
  part.End();
  plat::sdl::FlushDrawing();
  EXPECT_EQ(r->TakeStats().still_pixels, 0) << "the menu's first frame";
  EXPECT_EQ(Differing(plat::GrabPixmap(0, 0, 320, 240), menu_pixels), 0);
  plat::Flip();
}

// A screen keeps its picture while another one shows: back on it, only what
// changed meanwhile is drawn anew, and the window shows what drawing
// straight shows, also under an overlay that ran on over the other screen.
// Shown for the first time, it starts from the picture of the screen it
// opened from, and only where the two differ is drawn.
TEST_F(GlPixels, EachScreenKeepsItsPictureForItsReturn) {
  plat::sdl::Renderer* r = plat::sdl::ActiveRenderer();
  ASSERT_NE(r, nullptr);
  if (!r->StillPossible()) GTEST_SKIP() << "drawn straight without the still picture";
  plat::ImageRef ground = Ground();
  plat::ImageRef piece = Solid(40, 30, 0xC0FF4000u, 0xFF2080FFu, plat::FILTEREDIMAGE);
  plat::ImageRef panel = Panel();
  plat::ImageRef letter = Solid(12, 16, 0xFFFFFFFFu, 0x80FFFF00u, plat::FILTEREDIMAGE);
  float px = 30;
  bool overlay = false;
  auto board = [&] {
    plat::DrawImage(ground, 0, 0);
    plat::DrawImage(piece, px, 40);
    plat::DrawImage(piece, 200, 150);
  };
  auto menu = [&] {
    plat::DrawImage(ground, 0, 0);
    plat::DrawImage(panel, 60, 45);
  };
  auto show = [&] { plat::DrawImage(letter, 150, 110); };
  // A frame of the screen through its picture; the pixels it redrew, and
  // whether the window shows what drawing straight shows.
  auto frame = [&](int picture, const std::function<void()>& draw, bool& same) {
    plat::StillPart part(picture);
    draw();
    part.End();
    if (overlay) {
      part = plat::StillPart::Overlay();
      show();
      part.End();
    }
    plat::sdl::FlushDrawing();
    const int64_t drawn = r->TakeStats().still_pixels;
    const plat::PixmapRef still = plat::GrabPixmap(0, 0, 320, 240);
    draw();
    if (overlay) show();
    const plat::PixmapRef straight = plat::GrabPixmap(0, 0, 320, 240);
    const int differ = Differing(still, straight);
    same = differ == 0;
    plat::Flip();
    return drawn;
  };
  bool same = false;
  frame(0, board, same);
  // The pieces and the panel, with a pixel around: 232 x 157.
  EXPECT_LE(frame(1, menu, same), 232 * 157) << "the menu's first frame, from the board's";
  EXPECT_TRUE(same) << "the menu's first frame";
  EXPECT_EQ(frame(1, menu, same), 0) << "the menu, unchanged";
  EXPECT_EQ(frame(0, board, same), 0) << "back on the unchanged board";
  EXPECT_TRUE(same) << "the board";
  EXPECT_EQ(frame(1, menu, same), 0) << "back on the unchanged menu";
  EXPECT_TRUE(same) << "the menu";
  px = 100;  // a piece moved while the menu showed
  // Its 40 x 30 where it lay and where it lies, with a pixel around for the
  // rounding: one box of 112 x 32.
  EXPECT_LE(frame(0, board, same), 112 * 32) << "back on the board, a piece moved";
  EXPECT_TRUE(same) << "the board, the piece moved";
  overlay = true;
  frame(1, menu, same);
  EXPECT_TRUE(same) << "an overlay over the menu";
  frame(0, board, same);
  EXPECT_TRUE(same) << "the overlay run on over the board";
  // Made whole over the new picture at once, not drawn straight first.
  EXPECT_EQ(frame(0, board, same), 0) << "the next frame of the overlay over the board";
  EXPECT_TRUE(same) << "the next frame";
  frame(1, menu, same);
  EXPECT_TRUE(same) << "and over the menu again";
}

// The fly-in: the background and the pieces that have landed form the still
// part, the pieces still flying are drawn straight after it. As pieces land
// one by one the part grows at its end; the window must show what drawing
// everything straight shows.
TEST_F(GlPixels, StillPictureWithStraightDrawsAfterItShowsWhatDrawingStraightShows) {
  plat::ImageRef ground = Solid(8, 6, 0xFF406080u, 0xFF806040u, plat::FILTEREDIMAGE);
  std::vector<plat::ImageRef> pieces;
  for (int i = 0; i < 5; ++i) {
    pieces.push_back(Solid(60, 50, 0xC0FF4000u + 0x2000u * i, 0xFF2080FFu, plat::FILTEREDIMAGE));
    plat::MidHandleImage(pieces.back());
  }
  int landed = 0;
  float flight = 0;  // how far the flying ones are
  auto piece = [&](int i) {
    const bool down = i < landed;
    const float f = down ? 1.0f : flight;
    plat::SetScale(0.5f + 0.5f * f, 0.5f + 0.5f * f);
    plat::SetRotation((1 - f) * 200.0f + 15.0f * i);
    plat::DrawImage(pieces[i], 40.0f + 50.0f * i + (1 - f) * 90.0f, 120.0f - (1 - f) * 70.0f);
  };
  auto reset = [] {
    plat::SetScale(1, 1);
    plat::SetRotation(0);
  };
  const Steps steps = {
      {"first frame", [] {}},
      {"they fly", [&] { flight = 0.3f; }},
      {"the first landed", [&] { landed = 1, flight = 0.6f; }},
      {"two more landed", [&] { landed = 3, flight = 0.8f; }},
      {"the rest landed", [&] { landed = 5; }},
      {"nothing changed", [] {}},
  };
  ExpectStillAsStraight(
      steps,
      [&] {
        plat::StillPart part;
        plat::SetScale(40, 40);
        plat::DrawImage(ground, 0, 0);
        for (int i = 0; i < landed; ++i) piece(i);
        part.End();
        for (int i = landed; i < 5; ++i) piece(i);
        reset();
      },
      [&] {
        plat::SetScale(40, 40);
        plat::DrawImage(ground, 0, 0);
        for (int i = 0; i < 5; ++i) piece(i);
        reset();
      });
}

// An overlay as its own still part over the board's: whatever changes, in
// the board, in the overlay, in its backdrop over the whole window, or a
// frame without the overlay, both parts together must show what drawing
// straight shows, and a frame that changed nothing draws nothing.
// Start-up sends the menu's pictures ahead and has the drawing's first-use
// work done before the intro: none of it shows, the frame that draws them
// uploads nothing, and the still picture shows what drawing straight shows,
// also where that work drew.
TEST_F(GlPixels, PreparedPicturesAndDrawingChangeNothingThatShows) {
  plat::sdl::Renderer* r = plat::sdl::ActiveRenderer();
  ASSERT_NE(r, nullptr);
  plat::ImageRef ground = Ground();
  plat::ImageRef piece = Solid(40, 30, 0xC0FF4000u, 0xFF2080FFu, plat::FILTEREDIMAGE);
  plat::ImageRef wide =
      Solid(600, 20, 0xFF10C040u, 0x8040FF00u, plat::FILTEREDIMAGE);  // own texture
  plat::SetScale(1, 1);
  plat::DrawRect(0, 0, 320, 240);
  r->Flush();
  r->TakeStats();
  for (const plat::ImageRef& image : {ground, piece, wide, plat::ImageRef()})
    plat::PrepareImage(image);
  EXPECT_EQ(r->TakeStats().uploads, 3);
  const plat::PixmapRef before = plat::GrabPixmap(0, 0, 320, 240);
  plat::PrepareDrawing();
  const plat::PixmapRef after = plat::GrabPixmap(0, 0, 320, 240);
  const int differ = Differing(before, after);
  EXPECT_EQ(differ, 0) << "the window";

  float px = 0;
  auto draw = [&] {
    plat::DrawImage(ground, 0, 0);
    plat::SetScale(0.5f, 2);
    plat::DrawImage(wide, 0, 200);
    plat::SetScale(1.5f, 1.5f);
    plat::SetBlend(plat::LIGHTBLEND);
    plat::DrawImage(piece, px, 0);
    plat::SetBlend(plat::ALPHABLEND);
    plat::SetScale(1, 1);
    plat::DrawImage(piece, 100, 100);
  };
  draw();
  r->Flush();
  EXPECT_EQ(r->TakeStats().uploads, 0) << "the first frame that draws them";
  ExpectStillAsStraight(
      {{"first frame", [] {}},
       {"the piece over the corner moved", [&] { px = 30; }},
       {"nothing changed", [] {}}},
      [&] {
        plat::StillPart part;
        draw();
        part.End();
      },
      draw);
}

TEST_F(GlPixels, StillPictureInLayersShowsWhatDrawingStraightShows) {
  plat::ImageRef ground = Solid(8, 6, 0xFF406080u, 0xFF806040u, plat::FILTEREDIMAGE);
  plat::ImageRef piece = Solid(50, 40, 0xC0FF4000u, 0xFF2080FFu, plat::FILTEREDIMAGE);
  plat::ImageRef letter = Solid(12, 16, 0xFFFFFFFFu, 0x80FFFF00u, plat::FILTEREDIMAGE);
  plat::MidHandleImage(piece);
  plat::MidHandleImage(letter);
  struct Scene {
    float px = 100, py = 80, turn = 10;   // a piece of the board
    float lx = 150, ly = 120, swing = 0;  // a letter of the overlay
    float backdrop = 0.8f;                // the overlay's black over all
    bool overlay = true;
  } sc;
  auto board = [&] {
    plat::SetScale(40, 40);
    plat::DrawImage(ground, 0, 0);
    plat::SetScale(1, 1);
    plat::SetRotation(sc.turn);
    plat::DrawImage(piece, sc.px, sc.py);
    plat::SetRotation(0);
  };
  auto overlay = [&] {
    plat::SetColor(0, 0, 0);
    plat::SetAlpha(sc.backdrop);
    plat::DrawRect(0, 0, 320, 240);
    plat::SetColor(255, 255, 255);
    plat::SetAlpha(1);
    for (int k = 0; k < 5; ++k) {
      plat::SetRotation(sc.swing * (k % 2 ? 1.0f : -1.0f));
      plat::DrawImage(letter, sc.lx + 16.0f * k, sc.ly);
    }
    plat::SetRotation(0);
  };
  const Steps steps = {
      {"first frame", [] {}},
      // The overlay's first frame went straight into the window; its own
      // picture is made now.
      {"the same again", [] {}},
      {"nothing changed", [] {}},
      {"a letter swung", [&] { sc.swing = 20; }},
      {"the piece moved under the letters", [&] { sc.px = 160, sc.py = 118; }},
      {"nothing changed again", [] {}},
      {"the backdrop faded", [&] { sc.backdrop = 0.6f; }},
      {"the backdrop faded on", [&] { sc.backdrop = 0.5f; }},
      {"the backdrop stands", [] {}},
      {"nothing changed after the fade", [] {}},
      {"no overlay", [&] { sc.overlay = false; }},
      {"the piece moved without it", [&] { sc.px = 60; }},
      {"the overlay back", [&] { sc.overlay = true; }},
      {"the letters moved", [&] { sc.lx = 40, sc.ly = 200; }},
  };
  ExpectStillAsStraight(
      steps,
      [&] {
        plat::StillPart part;
        board();
        if (sc.overlay) {
          part.End();
          part = plat::StillPart::Overlay();
          overlay();
        }
        part.End();
      },
      [&] {
        board();
        if (sc.overlay) overlay();
      });
}

// Turned and scaled pieces that reach past each edge and corner of the
// window: through the still picture every pixel, along the edges too, must
// come out as drawn straight, when all of them move and when one alone does
// (then only its area is redrawn).
TEST_F(GlPixels, StillPictureMatchesStraightDrawingAcrossTheWindowEdges) {
  // A piece as the cut makes it: picture texels with a soft alpha fringe.
  plat::PixmapRef pm = plat::TPixmap::Create(60, 44, plat::PixFormat::RGBA8888);
  for (int y = 0; y < 44; ++y)
    for (int x = 0; x < 60; ++x) {
      const int edge = std::min(std::min(x, 59 - x), std::min(y, 43 - y));
      const unsigned a = edge == 0 ? 10 : edge == 1 ? 75 : edge == 2 ? 160 : 255;
      pm->WritePixel(x, y,
                     a << 24 | static_cast<unsigned>(x * 4) << 16 |
                         static_cast<unsigned>(y * 5) << 8 | ((x * 7 + y * 3) & 255));
    }
  plat::ImageRef piece = plat::LoadImage(pm, plat::FILTEREDIMAGE);
  plat::MidHandleImage(piece);
  plat::ImageRef ground = Solid(8, 6, 0xFF406080u, 0xFF806040u, plat::FILTEREDIMAGE);
  struct Place {
    float x, y, turn, scale;
  };
  // Centres on and beyond the edges and corners of the 320 x 240 window.
  std::vector<Place> places = {{0, 120, 17, 1},      {320, 100, -33, 1.3f}, {160, 0, 71, 0.8f},
                               {140, 240, -8, 1.6f}, {-5, -3, 45, 1},       {322, 243, 130, 0.7f},
                               {318, 2, -61, 1.1f},  {3, 238, 99, 1.4f},    {-20, 60, 5, 2.2f},
                               {180, 250, 200, 1.9f}};
  auto draw = [&] {
    plat::SetClsColor(0, 0, 0);
    plat::Cls();
    plat::SetScale(40, 40);
    plat::DrawImage(ground, 0, 0);
    for (const Place& p : places) {
      plat::SetScale(p.scale, p.scale);
      plat::SetRotation(p.turn);
      plat::DrawImage(piece, p.x, p.y);
    }
    plat::SetRotation(0);
    plat::SetScale(1, 1);
  };
  auto move = [&](Place& p) {
    p.x += 0.37f;
    p.y -= 0.29f;
    p.turn += 3;
  };
  plat::sdl::Renderer* r = plat::sdl::ActiveRenderer();
  ASSERT_NE(r, nullptr);
  for (int frame = 0; frame < 2 + static_cast<int>(places.size()); ++frame) {
    if (frame == 1) {
      for (Place& p : places) move(p);
    } else if (frame > 1) {
      move(places[frame - 2]);
    }
    plat::StillPart part;
    draw();
    part.End();
    plat::sdl::FlushDrawing();
    plat::PixmapRef still = plat::GrabPixmap(0, 0, 320, 240);
    draw();
    plat::PixmapRef straight = plat::GrabPixmap(0, 0, 320, 240);
    int differ = 0, most = 0;
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x) {
        const Argb a = still->ReadPixel(x, y), b = straight->ReadPixel(x, y);
        differ += a != b;
        for (int shift : {0, 8, 16})
          most = std::max(most, std::abs(Chan(a, shift) - Chan(b, shift)));
      }
    EXPECT_EQ(differ, 0) << "frame " << frame << ", by up to " << most << " levels";
    plat::Flip();
  }
}

// What the renderer takes from the driver: everything llvmpipe has, and
// nothing that a run with parts of the driver hidden (CMakeLists.txt) left
// out, or those runs would test nothing.
TEST_F(GlPixels, TheRendererUsesWhatTheDriverOffersAndNoMore) {
  plat::sdl::Renderer* r = plat::sdl::ActiveRenderer();
  ASSERT_NE(r, nullptr);
  const plat::sdl::Renderer::Features& f = r->features();
  const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const char* hidden = std::getenv("MESA_EXTENSION_OVERRIDE");
  const std::string hide = hidden ? hidden : "";
  const bool limited = std::getenv("VUD_TEST_WITHOUT_FBO") != nullptr;
  if (version.find("Mesa") == std::string::npos) GTEST_SKIP() << version;
  if (hide.empty() && !limited && renderer.find("llvmpipe") != std::string::npos) {
    EXPECT_TRUE(f.fbo && f.blit && f.clip_control && f.generate_mipmap) << version;
  }
  if (hide.find("-GL_ARB_clip_control") != std::string::npos) {
    EXPECT_FALSE(f.clip_control) << version;
  }
  // Mesa keeps the EXT forms; the renderer takes their entry points then.
  if (hide.find("-GL_ARB_framebuffer_object") != std::string::npos) {
    EXPECT_TRUE(f.fbo && f.blit && f.generate_mipmap) << version;
  }
  if (limited) {
    EXPECT_FALSE(f.fbo || f.blit || f.generate_mipmap);
  }
  EXPECT_EQ(r->StillPossible(), f.fbo && f.blit);
  // Its GLX copies parts of a frame into the window.
  const bool x11 = std::string(SDL_GetCurrentVideoDriver()) == "x11";
  if (x11 && hide.find("GLX_") == std::string::npos &&
      renderer.find("llvmpipe") != std::string::npos) {
    EXPECT_TRUE(plat::sdl::PresentsInParts());
  }
  if (hide.find("-GLX_MESA_copy_sub_buffer") != std::string::npos) {
    EXPECT_FALSE(plat::sdl::PresentsInParts());
  }
}

TEST_F(GlPixels, DesktopSizeIsTheScreen) {
  EXPECT_GT(plat::DesktopWidth(), 0);
  EXPECT_GT(plat::DesktopHeight(), 0);
}

}  // namespace
