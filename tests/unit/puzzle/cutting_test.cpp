/*
 * Checks zerschneiden. It cuts the board's picture Bild along the node grid x, y into one image
 * per cell in Puzzleteil. Each image has a 2-pixel margin and an alpha fringe. The same call sets
 * up a new game: solved centres, shuffled start cells and angles, neighbour tables and reset play
 * state. It presents one progress frame per piece plus a final one, and the fixture records the
 * bar's reached value at each present. Pictures come from the fixture's Picture and PixelColour,
 * grids from RegularGrid, and random draws can be logged and scripted.
 */
#include <cmath>
#include <limits>
#include <set>

#include "fixture.h"
#include "widgets/progress_bar.h"

namespace {
// Locks the image, takes the top byte of one pixel's 32-bit value, and unlocks the image again.
uint8_t Alpha(const plat::ImageRef& img, int x, int y) {
  const uint8_t a = static_cast<uint8_t>(plat::LockImage(img)->ReadPixel(x, y) >> 24);
  plat::UnlockImage(img);
  return a;
}
// The low 24 bits only, so the value compares with PixelColour masked the same way.
uint32_t Rgb(const plat::ImageRef& img, int x, int y) {
  const uint32_t c = plat::LockImage(img)->ReadPixel(x, y) & 0xFFFFFFu;
  plat::UnlockImage(img);
  return c;
}
}  // namespace

class Cut : public PuzzleTest {
 protected:
  // The reached value of the bar in every presented frame.
  std::vector<int> reached;
  void SetUp() override {
    PuzzleTest::SetUp();
    plat::test::OnFlip([this](int) { reached.push_back(Puzzle->ProgressBar->ReachedFrame); });
  }
  TPuzzle& P() { return *Puzzle; }
};

// With no picture, zerschneiden takes only the original size from the preview. Joins, progress,
// selection and the key queue stay, no piece is made and no frame is presented.
TEST_F(Cut, WithoutAPictureOnlyTheOriginalSizeChanges) {
  ImagePreview->OriginalImageWidth = 640;
  ImagePreview->OriginalImageHeight = 480;
  P().Verbund = {",0/0,1/0,"};
  P().fertig = 2;
  P().Auswahl_i = 3;
  plat::test::TypeChar('x');
  P().zerschneiden();
  EXPECT_EQ(P().OriginalImageWidth, 640);
  EXPECT_EQ(P().OriginalImageHeight, 480);
  EXPECT_EQ(P().Verbund.size(), 1u);
  EXPECT_EQ(P().fertig, 2);
  EXPECT_EQ(P().Auswahl_i, 3);
  EXPECT_TRUE(P().Puzzleteil.empty());
  EXPECT_EQ(plat::test::FlipCount(), 0);
  EXPECT_EQ(plat::GetChar(), 'x');  // nothing flushed
}

TEST_F(Cut, BoxesOfATwoByTwoGridAndTheProgressFrames) {
  P().Bild = Picture(100, 80);
  RegularGrid(P(), 2, 2, 100, 80);
  P().x[1][0] = 48.7f;
  P().x[1][1] = 52.3f;
  P().x[1][2] = 50.5f;
  P().y[0][1] = 39.2f;
  P().y[1][1] = 41.6f;
  P().y[2][1] = 40.4f;
  P().zerschneiden();

  const auto& t = P().Puzzleteil;
  EXPECT_EQ(plat::ImageWidth(t[0][0]), 54);   // trunc(52.3) + 2
  EXPECT_EQ(plat::ImageHeight(t[0][0]), 43);  // trunc(41.6) + 2
  // The handle sits at the box's centre: 54 / 2 = 27 and 43 / 2 = 21.5.
  EXPECT_EQ(t[0][0]->handle_x, 27.0f);
  EXPECT_EQ(t[0][0]->handle_y, 21.5f);
  // (1, 1) starts at trunc(min) - 2 and ends at the picture's edges.
  EXPECT_EQ(plat::ImageWidth(t[1][1]), 100 - 48);
  EXPECT_EQ(plat::ImageHeight(t[1][1]), 80 - 38);
  // The picture, centred on 1200 by 900, starts at (1200 - 100) / 2 = 550. Add the box's left 48,
  // which is trunc(min(52.3, 50.5)) - 2, and half its width, 26.
  EXPECT_FLOAT_EQ(P().Ziel_X[1][1], (1200 - 100) * 0.5f + 48 + 26);
  // Likewise (900 - 80) / 2 = 410, plus the top 38 from trunc(min(41.6, 40.4)) - 2, plus half the
  // height, 21.
  EXPECT_FLOAT_EQ(P().Ziel_Y[1][1], (900 - 80) * 0.5f + 38 + 21);
  // Pixels keep the picture's colours at their place in the box.
  EXPECT_EQ(Rgb(t[1][1], 5, 7), PixelColour(48 + 5, 38 + 7) & 0xFFFFFFu);

  // With four pieces, the bar reaches 50 * p / 4 in whole numbers after piece p: 12, 25, 37, 50.
  // One more frame then shows it full.
  EXPECT_EQ(reached, (std::vector<int>{12, 25, 37, 50, 50}));
}

// A grid that reaches past the picture (a puzzle reopened in a smaller
// window) keeps the shapes of its cells; beyond the picture the pieces repeat
// its last column and row.
TEST_F(Cut, GridPastThePictureKeepsItsCells) {
  P().Bild = Picture(64, 48);
  RegularGrid(P(), 2, 2, 80, 60);  // nodes at 0, 40, 80 and 0, 30, 60
  P().zerschneiden();
  const auto& t = P().Puzzleteil[1][1];  // box 38, 28, 42 x 32
  // The left edge is 40 - 2 = 38 and the top 30 - 2 = 28. The box ends at the outer nodes 80 and
  // 60, past the 64 by 48 picture.
  ASSERT_EQ(plat::ImageWidth(t), 42);
  ASSERT_EQ(plat::ImageHeight(t), 32);
  EXPECT_FLOAT_EQ(P().Ziel_X[1][1], (1200 - 64) * 0.5f + 38 + 21);
  EXPECT_FLOAT_EQ(P().Ziel_Y[1][1], (900 - 48) * 0.5f + 28 + 16);
  EXPECT_EQ(Alpha(t, 41, 31), 255);
  // Box pixel 41, 31 lies at 79, 59 of the picture, which is beyond it, so it takes the last
  // pixel, 63, 47. The lines below clamp one axis at a time.
  EXPECT_EQ(Rgb(t, 41, 31), PixelColour(63, 47) & 0xFFFFFFu);
  EXPECT_EQ(Rgb(t, 30, 5), PixelColour(63, 33) & 0xFFFFFFu);
  EXPECT_EQ(Rgb(t, 5, 25), PixelColour(43, 47) & 0xFFFFFFu);
  EXPECT_EQ(Rgb(t, 5, 5), PixelColour(43, 33) & 0xFFFFFFu);
  EXPECT_EQ(plat::ImageHeight(P().Puzzleteil[0][1]), 32);
  EXPECT_EQ(plat::ImageWidth(P().Puzzleteil[1][0]), 42);
}

TEST_F(Cut, HundredPiecesPresentHundredAndOneFrames) {
  P().Bild = Picture(200, 150);
  RegularGrid(P(), 10, 10, 200, 150);
  P().zerschneiden();
  ASSERT_EQ(reached.size(), 101u);
  EXPECT_EQ(reached[0], 0);
  EXPECT_EQ(reached[1], 1);
  EXPECT_EQ(reached[99], 50);
  EXPECT_EQ(reached[100], 50);
  // After piece p + 1 the bar stands at 50 * (p + 1) / 100, so the first frame still shows 0.
  for (int p = 0; p < 100; ++p) EXPECT_EQ(reached[p], 50 * (p + 1) / 100);
}

TEST_F(Cut, ProgressFrameShowsBackgroundBarAndText) {
  Background = Picture(10, 10);
  BackgroundZoom = {120.0f, 90.0f};
  P().Bild = Picture(40, 30);
  RegularGrid(P(), 2, 2, 40, 30);
  plat::test::ClearCalls();
  P().zerschneiden();
  const auto texts = plat::test::CallsOf(plat::test::DrawCall::Text);
  // One text per presented frame: four pieces plus the final frame.
  ASSERT_EQ(texts.size(), 5u);
  EXPECT_EQ(texts[0].text, "CREATING");
  // The positions 565 and 516 are multiplied by 0.8, the scale the text is drawn with.
  EXPECT_FLOAT_EQ(texts[0].x, 565 * 0.8f);
  EXPECT_FLOAT_EQ(texts[0].y, 516 * 0.8f);
  EXPECT_FLOAT_EQ(texts[0].state.scale_x, 0.8f);
  int backgrounds = 0;
  for (const auto& c : plat::test::CallsOf(plat::test::DrawCall::Image))
    if (c.image == Background) {
      ++backgrounds;
      EXPECT_EQ(c.x, 0.0f);
      EXPECT_EQ(c.state.scale_x, 120.0f);
      EXPECT_EQ(c.state.scale_y, 90.0f);
    }
  EXPECT_EQ(backgrounds, 5);
}

TEST_F(Cut, SolvedCentreAndStartCells) {
  P().Bild = Picture(800, 600);
  RegularGrid(P(), 4, 6, 800, 600);
  P().x[1][0] = 200.0f;
  P().x[1][1] = 199.5f;
  P().y[0][1] = 100.0f;
  P().y[1][1] = 150.0f;  // box of (0, 0): 0, 0, 202, 152
  P().zerschneiden();
  // (1200 - 800) / 2 = 200 plus half of 202 gives 301. (900 - 600) / 2 = 150 plus half of 152
  // gives 226.
  EXPECT_FLOAT_EQ(P().Ziel_X[0][0], 301.0f);
  EXPECT_FLOAT_EQ(P().Ziel_Y[0][0], 226.0f);

  std::vector<int32_t> cells = P().Zufallsposition;
  ASSERT_EQ(cells.size(), 24u);
  // No two pieces share a start cell.
  std::set<int32_t> distinct(cells.begin(), cells.end());
  EXPECT_EQ(distinct.size(), 24u);
  bool seen = false;
  for (int p = 0; p < 24; ++p) {
    const int i = p / 6, j = p % 6, q = cells[p];
    // Cell q is column q / 6 and row q % 6 of a 4 by 6 grid over 1200 by 900. The cells are 300
    // wide and 150 high, and each piece starts at its cell's centre.
    EXPECT_FLOAT_EQ(P().Puzzleteil_X[i][j], (q / 6 + 0.5f) * 1200 / 4);
    EXPECT_FLOAT_EQ(P().Puzzleteil_Y[i][j], (q % 6 + 0.5f) * 900 / 6);
    if (q == 13) {  // column 2, row 1
      EXPECT_FLOAT_EQ(P().Puzzleteil_X[i][j], 750.0f);
      EXPECT_FLOAT_EQ(P().Puzzleteil_Y[i][j], 225.0f);
      seen = true;
    }
  }
  EXPECT_TRUE(seen);
}

// The start angles are one draw from 0 to 360 per piece, in piece order,
// after every draw of the start cells; a script gives them exactly.
TEST_F(Cut, StartAnglesFromScriptedDraws) {
  P().Bild = Picture(60, 40);
  RegularGrid(P(), 3, 2, 60, 40);
  P().zerschneiden();
  // The first cut's draws, in order, shape the script. Each integer draw from 0 to 360 is an angle
  // and is replaced by the wanted one. Other integer draws keep their logged results, and float
  // draws are left out of the script.
  const auto first_log = plat::test::RandLog();
  const auto cells = P().Zufallsposition;
  std::vector<int> script;
  const std::vector<int> angles = {0, 360, 17, 181, 359, 90};
  size_t w = 0, first_angle_draw = first_log.size();
  for (size_t k = 0; k < first_log.size(); ++k) {
    if (first_log[k].is_float) continue;
    if (first_log[k].lo == 0 && first_log[k].hi == 360) {
      first_angle_draw = std::min(first_angle_draw, k);
      script.push_back(angles[w++]);
    } else {
      EXPECT_EQ(first_angle_draw, first_log.size()) << "a start cell drawn after an angle";
      script.push_back(first_log[k].result);
    }
  }
  ASSERT_EQ(w, 6u);

  // The cell draws replay unchanged, so the cells come out the same and each piece gets its
  // scripted angle, 360 included.
  plat::test::ScriptRand(script);
  P().zerschneiden();
  EXPECT_EQ(P().Zufallsposition, cells);
  for (int p = 0; p < 6; ++p)
    EXPECT_EQ(P().Puzzleteil_Drehwinkel[p / 2][p % 2], static_cast<float>(angles[p])) << p;
}

TEST_F(Cut, MaskLevelsGiveTheFourAlphas) {
  P().Bild = Picture(100, 80);
  RegularGrid(P(), 2, 2, 100, 80);  // nodes at 50 and 40
  P().zerschneiden();
  const auto& t = P().Puzzleteil[1][1];  // box 48, 38, 52 x 42
  // From the left edge inwards: grown by 2, grown by 1, exact outline.
  EXPECT_EQ(Alpha(t, 0, 20), 85);
  EXPECT_EQ(Alpha(t, 1, 20), 170);
  EXPECT_EQ(Alpha(t, 2, 20), 255);
  EXPECT_EQ(Alpha(t, 40, 20), 255);
  EXPECT_EQ(Alpha(t, 20, 0), 85);
  EXPECT_EQ(Alpha(t, 20, 1), 170);
  // Every pixel of every piece holds one of the four levels.
  for (const auto& col : P().Puzzleteil)
    for (const auto& img : col) {
      auto pm = plat::LockImage(img);
      for (int px = 0; px < pm->Width(); ++px)
        for (int py = 0; py < pm->Height(); ++py) {
          const uint32_t a = pm->ReadPixel(px, py) >> 24;
          EXPECT_TRUE(a == 0 || a == 85 || a == 170 || a == 255) << a;
        }
      plat::UnlockImage(img);
    }
}

TEST_F(Cut, ConcaveCellIsCutAlongItsOutline) {
  P().Bild = Picture(100, 100);
  RegularGrid(P(), 2, 2, 100, 100);
  // Node (1, 1) pushed into cell (1, 0): that cell's bottom-left corner is
  // reflex, so its notch lies inside the cell's convex hull.
  P().x[1][1] = 78.0f;
  P().y[1][1] = 22.0f;
  P().zerschneiden();
  const auto& t = P().Puzzleteil[1][0];  // box 48, 0, 52 x 52
  // The box's left edge is trunc(min(50, 78)) - 2 = 48 and it runs to the right nodes at 100. Its
  // bottom is 50 + 2 = 52.
  ASSERT_EQ(plat::ImageWidth(t), 52);
  EXPECT_EQ(Alpha(t, 70 - 48, 19), 0);    // in the notch, beyond the fringe
  EXPECT_EQ(Alpha(t, 85 - 48, 20), 255);  // inside the cell
  EXPECT_EQ(Rgb(t, 70 - 48, 19), PixelColour(70, 19) & 0xFFFFFFu);  // colour kept under alpha 0
}

TEST_F(Cut, TransparentPicturePixelsShowOpaqueWithTheirColour) {
  auto pm = plat::TPixmap::Create(40, 30, plat::PixFormat::RGBA8888);
  pm->ClearPixels(0x00336699u);
  P().Bild = plat::LoadImage(pm);
  RegularGrid(P(), 2, 2, 40, 30);
  P().zerschneiden();
  auto piece = plat::LockImage(P().Puzzleteil[0][0])->ReadPixel(5, 5);
  // The picture's alpha 0 is not carried over: the piece keeps the colour and takes the mask's
  // alpha, 255 inside the cell.
  EXPECT_EQ(piece, 0xFF336699u);
}

TEST_F(Cut, NeighbourTables) {
  P().Bild = Picture(100, 80);
  RegularGrid(P(), 2, 2, 100, 80);
  P().zerschneiden();
  const auto& w = P().Nachbar_Winkel;
  const auto& d = P().Nachbar_Abstand;
  // The directions are 0 right (360), 1 up (270), 2 left (180) and 3 down (90).
  EXPECT_EQ(w[0][0][0], 360.0f);  // straight right
  EXPECT_EQ(w[1][0][2], 180.0f);
  EXPECT_EQ(w[0][0][3], 90.0f);  // straight down
  EXPECT_EQ(w[0][1][1], 270.0f);
  // The distances are between solved centres. The boxes 0..52 and 48..100 have centres 26 and 74,
  // which are 48 apart; vertically the centres are 21 and 59, 38 apart.
  EXPECT_EQ(d[0][0][0], 48.0f);
  EXPECT_EQ(d[1][0][2], 48.0f);
  EXPECT_EQ(d[0][0][3], 38.0f);
  // Piece (0, 0) has no neighbour up or left, and (1, 1) has none right or down.
  for (int k : {1, 2}) EXPECT_EQ(w[0][0][k] + d[0][0][k], 0.0f);
  for (int k : {0, 3}) EXPECT_EQ(w[1][1][k] + d[1][1][k], 0.0f);
}

TEST_F(Cut, StartsANewGameAndLeavesWhiteAtTheCanvasScale) {
  P().Bild = Picture(40, 30);
  RegularGrid(P(), 2, 2, 40, 30);
  auto order = std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{3, 1, 0, 2});
  P().Reihenfolge = order;
  P().Verbund = {",0/0,1/0,", ""};
  P().Abgehandelter_Verbund = ",0/0,";
  P().fertig = 2;
  P().Aktiv_Sensor = 2;
  P().Mausradwert = 7;
  P().Control_Key = 1;
  plat::SetColor(10, 20, 30);
  plat::test::TypeChar('a');
  // This key is typed during the first present, after the flush at the start, so it must still be
  // queued when the cut ends.
  plat::test::OnFlip([](int flip) {
    if (flip == 1) plat::test::TypeChar('b');
  });
  P().zerschneiden();

  // A cut starts a new game: joins, progress, the active sensor and the selection reset.
  // Mausradwert, Control_Key and the shared order are kept.
  EXPECT_TRUE(P().Verbund.empty());
  EXPECT_EQ(P().Abgehandelter_Verbund, "");
  EXPECT_EQ(P().fertig, 0);
  EXPECT_EQ(P().Aktiv_Sensor, 0);
  EXPECT_EQ(P().Auswahl_i, -1);
  EXPECT_EQ(P().Auswahl_j, -1);
  EXPECT_EQ(P().Mausradwert, 7);
  EXPECT_EQ(P().Control_Key, 1);
  EXPECT_EQ(P().Reihenfolge, order);
  EXPECT_EQ(*P().Reihenfolge, (std::vector<int32_t>{3, 1, 0, 2}));
  // Flushed at the start only: what was typed during the cut stays queued.
  EXPECT_EQ(plat::GetChar(), 'b');
  int r, g, b;
  plat::GetColor(r, g, b);
  EXPECT_EQ(std::tie(r, g, b), std::make_tuple(255, 255, 255));
  float sx, sy;
  plat::GetScale(sx, sy);
  EXPECT_EQ(sx, GlobalXScale);
  EXPECT_EQ(sy, GlobalYSCale);
}

TEST_F(Cut, PictureWithoutAGridPresentsOnlyTheFullBar) {
  P().Bild = Picture(40, 30);
  P().zerschneiden();
  // With no grid there is one start cell, 0, no piece and no neighbour table, and only the full
  // bar is presented.
  EXPECT_EQ(P().Zufallsposition, std::vector<int32_t>{0});
  EXPECT_TRUE(P().Nachbar_Winkel.empty());
  EXPECT_TRUE(P().Puzzleteil.empty());
  EXPECT_EQ(reached, std::vector<int>{50});
}

// Stored grids can bring what the generator never makes. The cut then still
// makes one piece image of at least one pixel per cell, reads the picture
// only inside it, keeps every box within the window plus its margins and
// never divides by zero.
TEST_F(Cut, DamagedGridsCutSafely) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    // s by r is the grid that RegularGrid builds; sum is the Summe set before the damage is
    // applied.
    int s, r, sum;
    std::function<void(TPuzzle&)> damage;
  } cases[] = {
      {"collapsed cells", 2, 2, 4,
       [](TPuzzle& p) {
         for (auto& c : p.x)
           for (auto& v : c) v = 0;
       }},
      {"one cell without width", 1, 1, 1, [](TPuzzle& p) { p.x[1][0] = p.x[1][1] = 0; }},
      {"nodes left of and beyond the picture", 2, 2, 4,
       [](TPuzzle& p) {
         p.x[1][0] = -500;
         p.x[1][1] = 5000;
         p.y[1][1] = -3;
         p.y[2][1] = 1e30f;
       }},
      {"NaN and infinite nodes", 2, 2, 4,
       [nan](TPuzzle& p) {
         p.x[1][1] = nan;
         p.y[1][1] = std::numeric_limits<float>::infinity();
       }},
      {"Summe 0", 2, 2, 0, [](TPuzzle&) {}},
      {"node arrays missing", 2, 2, 4,
       [](TPuzzle& p) {
         p.x.clear();
         p.y.clear();
       }},
  };
  for (const auto& f : cases) {
    SCOPED_TRACE(f.what);
    reached.clear();
    P().Bild = Picture(40, 30);
    RegularGrid(P(), f.s, f.r, 40, 30);
    P().Summe = f.sum;
    f.damage(P());
    P().zerschneiden();
    ASSERT_EQ(P().Puzzleteil.size(), size_t(f.s));
    for (const auto& col : P().Puzzleteil)
      for (const auto& img : col) {
        ASSERT_TRUE(img);
        EXPECT_GE(plat::ImageWidth(img), 1);
        EXPECT_GE(plat::ImageHeight(img), 1);
        EXPECT_LE(plat::ImageWidth(img), 1200 + 8);
        EXPECT_LE(plat::ImageHeight(img), 900 + 8);
      }
    // The frame count follows the grid's cells, not Summe: even with Summe 0, a 2 by 2 grid
    // presents 5 frames.
    ASSERT_EQ(reached.size(), size_t(f.s * f.r + 1));
    EXPECT_EQ(reached.back(), 50);
  }
}

// A picture frame in another pixel format takes the general path and gives
// the same pieces.
TEST_F(Cut, PictureInAnotherFormatGivesTheSamePieces) {
  P().Bild = Picture(60, 40);
  RegularGrid(P(), 3, 2, 60, 40);
  P().x[1][1] = 23.5f;
  P().y[1][1] = 17.25f;
  P().zerschneiden();
  // Copies are taken so the comparison does not depend on what the second cut does to these
  // images.
  std::vector<plat::PixmapRef> before;
  for (const auto& col : P().Puzzleteil)
    for (const auto& img : col) before.push_back(plat::LockImage(img)->Copy());

  // Only the pixel format of the picture's frame 0 changes between the two cuts.
  P().Bild->frames[0] = P().Bild->frames[0]->Convert(plat::PixFormat::BGRA8888);
  P().zerschneiden();
  size_t k = 0;
  for (const auto& col : P().Puzzleteil)
    for (const auto& img : col) {
      auto pm = plat::LockImage(img);
      const auto& old = before[k++];
      ASSERT_EQ(pm->Width(), old->Width());
      for (int x = 0; x < pm->Width(); ++x)
        for (int y = 0; y < pm->Height(); ++y)
          ASSERT_EQ(pm->ReadPixel(x, y), old->ReadPixel(x, y)) << k << ": " << x << "," << y;
    }
}
