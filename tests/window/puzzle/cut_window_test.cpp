// The cut pieces in a real OpenGL window: drawn at their solved centres at
// angle 0 they give the picture back, the concave cell's notch included.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

#include "core/globals.h"
#include "core/shared.h"
#include "platform/platform.h"
#include "puzzle/puzzle.h"
#include "renderer.h"
#include "screens/congratulations.h"
#include "screens/text_line.h"
#include "sdl_backend.h"
#include "sdl_window.h"
#include "widgets/image_preview.h"
#include "widgets/progress_bar.h"

namespace {

constexpr int kW = 640, kH = 480;    // window
constexpr int kPw = 300, kPh = 200;  // picture
constexpr int kOx = (kW - kPw) / 2, kOy = (kH - kPh) / 2;
constexpr plat::Argb kClear = 0xFFFF00FFu;  // clear colour, never in the picture

plat::Argb PixelColour(int x, int y) {
  // Smooth enough that a shift by one pixel shows, never magenta.
  return 0xFF000000u | (uint32_t(40 + x * 200 / kPw) << 16) | (uint32_t(30 + y * 200 / kPh) << 8) |
         uint32_t((x * 3 + y * 5) % 120);
}

plat::ImageRef Solid(int w, int h, int frames, plat::Argb colour) {
  plat::ImageRef image = plat::CreateImage(w, h, frames);
  for (int f = 0; f < frames; ++f) {
    plat::LockImage(image, f)->ClearPixels(colour);
    plat::UnlockImage(image, f);
  }
  return image;
}

class CutWindow : public testing::Test {
 protected:
  void SetUp() override {
    InstallSdlOnce("VudivUdover");
    ResetProgramGlobals();
    ASSERT_TRUE(plat::Graphics(kW, kH));
    WindowWidth = plat::GraphicsWidth();
    WindowHeight = plat::GraphicsHeight();
    ASSERT_EQ(WindowWidth, kW);
    GlobalXScale = GlobalYSCale = kW / 1500.0f;
    plat::SetBlend(plat::ALPHABLEND);
    ImagePreview = std::make_shared<TImagePreview>();
    Puzzle = TPuzzle::erschaffen("", 12, 1);

    auto pm = plat::TPixmap::Create(kPw, kPh, plat::PixFormat::RGBA8888);
    for (int x = 0; x < kPw; ++x)
      for (int y = 0; y < kPh; ++y) pm->WritePixel(x, y, PixelColour(x, y));
    TPuzzle& p = *Puzzle;
    p.Bild = plat::LoadImage(pm);
    // 3 x 2 cells with slanted edges; node (1, 1) reaches into cell (1, 0),
    // whose bottom-left corner is then reflex.
    p.Spalten = 3;
    p.Reihen = 2;
    p.Summe = 6;
    p.x = {{0, 0, 0}, {95.3f, 150.0f, 104.6f}, {205.2f, 196.1f, 201.7f}, {300, 300, 300}};
    p.y = {{0, 97.4f, 200}, {0, 40.0f, 200}, {0, 108.8f, 200}, {0, 101.2f, 200}};
    p.zerschneiden();
  }
  void TearDown() override { ResetProgramGlobals(); }

  void DrawPieces(bool only_concave) {
    plat::SetClsColor(255, 0, 255);
    plat::Cls();
    plat::SetScale(1, 1);
    plat::SetRotation(0);
    plat::SetAlpha(1);
    plat::SetColor(255, 255, 255);
    const TPuzzle& p = *Puzzle;
    for (int i = 0; i < p.Spalten; ++i)
      for (int j = 0; j < p.Reihen; ++j)
        if (!only_concave || (i == 1 && j == 0))
          plat::DrawImage(p.Puzzleteil[i][j], p.Ziel_X[i][j], p.Ziel_Y[i][j]);
  }
  static int ChannelDistance(plat::Argb a, plat::Argb b) {
    int d = 0;
    for (int s : {0, 8, 16}) d = std::max(d, std::abs(int((a >> s) & 255) - int((b >> s) & 255)));
    return d;
  }
};

// A progress frame differs from the one before only where the bar grew: the
// rest is kept as a still picture and not drawn again (here a second cut, so
// its first frame too starts from the last one's picture).
TEST_F(CutWindow, ProgressFramesRedrawOnlyWhereTheBarGrew) {
  plat::sdl::Renderer* r = plat::sdl::ActiveRenderer();
  ASSERT_NE(r, nullptr);
  if (!r->StillPossible()) GTEST_SKIP() << "drawn straight without the still picture";
  // The game's pictures are not embedded here: pictures of the same sizes.
  Background = Solid(160, 120, 1, 0xFF306090u);
  FitBackground();
  TProgressBar& bar = *Puzzle->ProgressBar;
  bar.BarImage = Solid(320, 24, 1, 0xFF202020u);
  plat::MidHandleImage(bar.BarImage);
  bar.StripeImage = Solid(6, 12, 50, 0xFFF0C030u);
  Puzzle->zerschneiden();
  const float bw = GlobalXScale * plat::ImageWidth(bar.BarImage) + 4;
  const float bh = GlobalYSCale * plat::ImageHeight(bar.BarImage) + 4;
  r->TakeStats();
  Puzzle->zerschneiden();  // 6 pieces: 7 progress frames
  plat::sdl::FlushDrawing();
  const int64_t drawn = r->TakeStats().still_pixels;
  EXPECT_GT(drawn, 0);
  EXPECT_LE(drawn, static_cast<int64_t>(7 * bw * bh)) << "of " << kW * kH << " a frame";
}

// While the congratulations play over the finished board, their plate and
// word change whole every frame: drawn over the board's still picture, not
// in it, so the picture (every piece under the plate) is not drawn again.
TEST_F(CutWindow, TheCongratulationsLeaveTheBoardsStillPictureAsItIs) {
  plat::sdl::Renderer* r = plat::sdl::ActiveRenderer();
  ASSERT_NE(r, nullptr);
  if (!r->StillPossible()) GTEST_SKIP() << "drawn straight without the still picture";
  TPuzzle& p = *Puzzle;
  for (int i = 0; i < p.Spalten; ++i)
    for (int j = 0; j < p.Reihen; ++j) {
      p.Puzzleteil_X[i][j] = p.Ziel_X[i][j];
      p.Puzzleteil_Y[i][j] = p.Ziel_Y[i][j];
      p.Puzzleteil_Drehwinkel[i][j] = 0;
    }
  auto c = std::make_shared<TCongratulations>();
  c->C_Background = Solid(440, 140, 1, 0xFF8040C0u);
  plat::MidHandleImage(c->C_Background);
  c->TextLine = TTextLine::build("CONGRATULATIONS", {255, 215, 55});
  c->SpeedControl = std::make_shared<TSpeedControl>();
  c->SpeedControl->Start();
  c->SpeedControl->StartTime -= 6000;  // the plate shrinking and fading
  p.Congratulations = c;
  int64_t drawn = 0;
  for (int frame = 0; frame < 6; ++frame) {
    plat::StillPart part(0);
    p.verwenden();
    part.End();
    plat::sdl::FlushDrawing();
    if (frame == 1) r->TakeStats();  // the board's picture made, then
    plat::Flip();
  }
  plat::sdl::FlushDrawing();
  drawn = r->TakeStats().still_pixels;
  // A few pixels at most (the pointer's probe), far from one plate's.
  EXPECT_LT(drawn, 1000);
  EXPECT_FALSE(c->Over());
}

TEST_F(CutWindow, PiecesAtTheirSolvedCentresGiveThePictureBack) {
  DrawPieces(false);
  auto grab = plat::GrabPixmap(kOx, kOy, kPw, kPh);
  int bad = 0, largest = 0;
  for (int x = 0; x < kPw; ++x)
    for (int y = 0; y < kPh; ++y) {
      const plat::Argb g = grab->ReadPixel(x, y);
      ASSERT_NE(g & 0xFFFFFFu, kClear & 0xFFFFFFu) << "gap at " << x << "," << y;
      const int d = ChannelDistance(g, PixelColour(x, y));
      largest = std::max(largest, d);
      // The seams blend two pieces carrying the same colour: only rounding.
      if (d > 2) ++bad;
    }
  EXPECT_EQ(bad, 0) << "largest difference " << largest;
  // Outside the picture nothing was drawn.
  EXPECT_EQ(plat::GrabPixmap(kOx - 3, kOy + 50, 1, 1)->ReadPixel(0, 0), kClear);
  EXPECT_EQ(plat::GrabPixmap(kOx + kPw + 2, kOy + 50, 1, 1)->ReadPixel(0, 0), kClear);
}

TEST_F(CutWindow, ConcaveCellLeavesItsNotchClear) {
  DrawPieces(true);
  // Cell (1, 0): corners (95.3, 0), (150, 40), (196.1, 108.8), (205.2, 0).
  // (130, 35) lies in the notch under the edge from (95.3, 0) to (150, 40),
  // more than two pixels from it; (180, 30) lies inside the cell.
  const plat::Argb notch = plat::GrabPixmap(kOx + 130, kOy + 35, 1, 1)->ReadPixel(0, 0);
  const plat::Argb inside = plat::GrabPixmap(kOx + 180, kOy + 30, 1, 1)->ReadPixel(0, 0);
  EXPECT_EQ(notch, kClear);
  EXPECT_LE(ChannelDistance(inside, PixelColour(180, 30)), 1);
}

// A turned piece fades into what lies beneath along all its sides: along
// the inner ones through its rings, along those on the picture's border,
// where its box ends at opaque pixels, through the filtered edge. Pixels
// whose centres lie within half a pixel of a side show a blend of the two.
TEST_F(CutWindow, ATurnedBorderPieceHasSoftEdgesOnEverySide) {
  constexpr int kGreen = 200;  // the picture: one colour, green 200 over magenta's 0
  auto pm = plat::TPixmap::Create(kPw, kPh, plat::PixFormat::RGBA8888);
  pm->ClearPixels(0xFF28C85Au);
  TPuzzle& p = *Puzzle;
  p.Bild = plat::LoadImage(pm);
  p.zerschneiden();
  const plat::ImageRef piece = p.Puzzleteil[0][0];  // its left and top sides lie on the border
  const int w = plat::ImageWidth(piece), h = plat::ImageHeight(piece);
  ASSERT_EQ(w, 152);
  ASSERT_EQ(h, 99);
  constexpr float kX = 320, kY = 240, kTurn = 30;
  plat::SetClsColor(255, 0, 255);
  plat::Cls();
  plat::SetScale(1, 1);
  plat::SetAlpha(1);
  plat::SetColor(255, 255, 255);
  plat::SetRotation(kTurn);
  plat::DrawImage(piece, kX, kY);
  plat::SetRotation(0);
  auto grab = plat::GrabPixmap(0, 0, kW, kH);

  // Piece pixel (u, v) lies at the window point turned about the centre.
  const double r = kTurn * 3.14159265358979323846 / 180.0, c = std::cos(r), sn = std::sin(r);
  auto toPiece = [&](double wx, double wy, double& u, double& v) {
    const double dx = wx - kX, dy = wy - kY;
    u = dx * c + dy * sn + w / 2.0;
    v = -dx * sn + dy * c + h / 2.0;
  };
  struct Side {
    const char* name;
    // Whether (u, v) lies along the side's middle, and its distance inside.
    std::function<bool(double, double, double&)> at;
  };
  const Side sides[] = {
      // The top side is the cell's as far as node (1, 0) at x 95.3, the left
      // one as far as node (0, 1) at y 97.4.
      {"top",
       [&](double u, double v, double& d) {
         d = v;
         return u > 10 && u < 85;
       }},
      {"left",
       [&](double u, double v, double& d) {
         d = u;
         return v > 10 && v < 85;
       }},
      // The right side's cell edge runs from (95.3, 0) to (150, 40), its
      // rings within the box: around the middle of the inner ring, which
      // reaches 1.4 pixels beyond the edge.
      {"right",
       [&](double u, double v, double& d) {
         const double ex = 150.0 - 95.3, ey = 40.0, len = std::hypot(ex, ey);
         d = ((u - 95.3) * ey - v * ex) / -len + 0.7;
         return v > 5 && v < 35;
       }},
  };
  for (const Side& side : sides) {
    int near = 0, blended = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        double u, v, d;
        toPiece(x + 0.5, y + 0.5, u, v);
        if (!side.at(u, v, d) || std::fabs(d) >= 0.5) continue;
        const plat::Argb g = grab->ReadPixel(x, y);
        const double a = static_cast<double>((g >> 8) & 255) / kGreen;
        ++near;
        blended += a > 0.1 && a < 0.9;
      }
    SCOPED_TRACE(side.name);
    ASSERT_GT(near, 30);
    EXPECT_GE(blended * 2, near) << blended << " of " << near << " blended";
  }
}

}  // namespace
