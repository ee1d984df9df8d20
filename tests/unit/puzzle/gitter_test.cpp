/*
 * Tests for the grid preview, which picks column and row counts from a table index and picture
 * size, jitters its inner nodes by random floats, and draws the grid as a checkerboard over the
 * image preview. Each test starts from the fixture's fresh headless platform and globals; the
 * Overlay tests first fix the preview's centre, half size and zoom, then compute a grid.
 */
#include "fixture.h"

using Grid = PuzzleTest;

TEST_F(Grid, ShorterSideGetsTheFactor) {
  // The cases show the longer side taking the larger count and a square picture counted as wide;
  // index 0 gives 2 x 2.
  struct Case {
    int index, w, h, columns, rows;
  } cases[] = {
      {7, 400, 300, 6, 4},  {7, 400, 400, 6, 4},    {7, 300, 400, 4, 6},
      {15, 400, 300, 9, 6}, {23, 400, 300, 10, 10}, {0, 300, 400, 2, 2},
  };
  for (const auto& f : cases) {
    GitterPreview->Gitter_berechnen(f.index, f.w, f.h);
    EXPECT_EQ(GitterPreview->Spalten, f.columns) << f.index << " " << f.w << "x" << f.h;
    EXPECT_EQ(GitterPreview->Reihen, f.rows) << f.index << " " << f.w << "x" << f.h;
    EXPECT_EQ(GitterPreview->Summe, f.columns * f.rows);
  }
}

// Scripted floats give exactly the nodes: x before y, columns outer, no
// draw for a coordinate on the border.
TEST_F(Grid, NodesFromScriptedDraws) {
  std::vector<float> r(46);
  for (size_t k = 0; k < r.size(); ++k) r[k] = static_cast<float>(k) / 64.0f;
  plat::test::ScriptRndFloat(r);
  // Cell width is 400 / 6, truncated to 66.
  GitterPreview->Gitter_berechnen(7, 400, 300);  // 6 x 4, cw 66, ch 75
  const auto& g = *GitterPreview;

  size_t k = 0;
  // k advances in the order the draws are consumed: columns outer, rows inner, x before y at each
  // node, with no draw for a coordinate on the border.
  for (int i = 0; i <= 6; ++i)
    for (int j = 0; j <= 4; ++j) {
      if (i == 0)
        EXPECT_EQ(g.x[i][j], 0.0f);
      else if (i == 6)
        EXPECT_EQ(g.x[i][j], 400.0f);
      else
        EXPECT_EQ(g.x[i][j], ((float(i) - 0.4f) + 0.8f * r[k++]) * 66.0f) << i << "," << j;
      if (j == 0)
        EXPECT_EQ(g.y[i][j], 0.0f);
      else if (j == 4)
        EXPECT_EQ(g.y[i][j], 300.0f);
      else
        EXPECT_EQ(g.y[i][j], ((float(j) - 0.4f) + 0.8f * r[k++]) * 75.0f) << i << "," << j;
    }
  // 25 x draws for inner columns 1 to 5 over all 5 rows, plus 21 y draws for inner rows 1 to 3
  // over all 7 columns.
  EXPECT_EQ(k, 46u);
  int floats = 0;
  for (const auto& c : plat::test::RandLog()) floats += c.is_float;
  EXPECT_EQ(floats, 46);  // 5 x 5 + 7 x 3

  // The drawing order must be a permutation of the 24 piece numbers.
  std::vector<int32_t> order = *g.Reihenfolge;
  std::sort(order.begin(), order.end());
  for (int p = 0; p < 24; ++p) EXPECT_EQ(order[p], p);
}

TEST_F(Grid, InnerNodesStayWithinTheirJitter) {
  GitterPreview->Gitter_berechnen(23, 500, 450);  // 10 x 10, cw 50, ch 45
  const auto& g = *GitterPreview;
  // Each inner coordinate lies within 0.4 of a cell of its regular position, with a small
  // tolerance for float rounding.
  for (int i = 1; i < 10; ++i)
    for (int j = 1; j < 10; ++j) {
      EXPECT_GE(g.x[i][j], (i - 0.4f) * 50 - 1e-3f);
      EXPECT_LT(g.x[i][j], (i + 0.4f) * 50 + 1e-3f);
      EXPECT_GE(g.y[i][j], (j - 0.4f) * 45 - 1e-3f);
      EXPECT_LT(g.y[i][j], (j + 0.4f) * 45 + 1e-3f);
    }
  EXPECT_EQ(g.x[10][3], 500.0f);
  EXPECT_EQ(g.y[3][10], 450.0f);
  EXPECT_EQ(g.y[3][0], 0.0f);
  EXPECT_NE(g.x[3][0], 150.0f);  // top-border nodes move sideways
}

TEST_F(Grid, IndexOutsideTheTablesIsIgnored) {
  GitterPreview->Gitter_berechnen(7, 400, 300);
  auto before = GitterPreview->x;
  // Indexes 24 and -1 fall outside the tables, so the 6 x 4 grid from index 7 must survive both
  // calls.
  GitterPreview->Gitter_berechnen(24, 400, 300);
  GitterPreview->Gitter_berechnen(-1, 400, 300);
  EXPECT_EQ(GitterPreview->Spalten, 6);
  EXPECT_EQ(GitterPreview->x, before);
}

class Overlay : public PuzzleTest {
 protected:
  void SetUp() override {
    PuzzleTest::SetUp();
    ImagePreview->MidX = 600;
    ImagePreview->MidY = 328;
    ImagePreview->HalfWidth = 200;
    ImagePreview->HalfHeight = 150;
    ImagePreview->Zoom = 0.5f;
    GitterPreview->Gitter_berechnen(7, 800, 600);
    plat::test::ClearCalls();
  }
};

TEST_F(Overlay, DrawsTheEvenCellsAsACheckerboard) {
  GitterPreview->Show();
  const auto polys = plat::test::CallsOf(plat::test::DrawCall::Poly);
  const auto lines = plat::test::CallsOf(plat::test::DrawCall::Line);
  ASSERT_EQ(polys.size(), 12u);
  ASSERT_EQ(lines.size(), 48u);

  // The overlay spans 0.8 of the preview, so its left edge is 600 - 160 = 440 and its top is 328 -
  // 120 = 208.
  const int L = static_cast<int>(600 - 0.8f * 200), T = static_cast<int>(328 - 0.8f * 150);
  const auto& g = *GitterPreview;
  // A grid node maps at 0.8 times zoom 0.5, so 0.4 screen pixels per picture pixel; x = 800 lands
  // at 440 + 320 = 760.
  auto P = [&](int i, int j) {
    return std::pair{L + 0.8f * 0.5f * g.x[i][j], T + 0.8f * 0.5f * g.y[i][j]};
  };
  // The cells whose column plus row is even, row by row: 12 of the 24.
  const std::pair<int, int> cells[12] = {{0, 0}, {2, 0}, {4, 0}, {1, 1}, {3, 1}, {5, 1},
                                         {0, 2}, {2, 2}, {4, 2}, {1, 3}, {3, 3}, {5, 3}};
  for (int c = 0; c < 12; ++c) {
    auto [i, j] = cells[c];
    const auto& poly = polys[c];
    ASSERT_EQ(poly.xy.size(), 8u);
    const std::pair<int, int> corners[4] = {{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j + 1}};
    for (int e = 0; e < 4; ++e) {
      auto [ex, ey] = P(corners[e].first, corners[e].second);
      EXPECT_FLOAT_EQ(poly.xy[2 * e], ex) << c;
      EXPECT_FLOAT_EQ(poly.xy[2 * e + 1], ey) << c;
    }
    EXPECT_EQ(poly.state.scale_x, 1.0f);
    EXPECT_EQ(std::tie(poly.state.red, poly.state.green, poly.state.blue),
              std::make_tuple(200, 255, 255));
    EXPECT_FLOAT_EQ(poly.state.alpha, 0.2f);
    // Each filled cell is followed by four outline lines, the first its top edge, which gives 48
    // lines.
    const auto& top = lines[4 * c];
    EXPECT_EQ(std::tie(top.state.red, top.state.green, top.state.blue), std::make_tuple(40, 10, 5));
    EXPECT_FLOAT_EQ(top.state.alpha, 1.0f);
    EXPECT_FLOAT_EQ(top.xy[0], P(i, j).first);
    EXPECT_FLOAT_EQ(top.xy[2], P(i + 1, j).first);
  }
  // Left behind: canvas scale, white, GlobalAlpha.
  float sx, sy;
  plat::GetScale(sx, sy);
  EXPECT_EQ(sx, GlobalXScale);
  EXPECT_EQ(sy, GlobalYSCale);
  int r, gr, b;
  plat::GetColor(r, gr, b);
  EXPECT_EQ(r + gr + b, 3 * 255);
}

TEST_F(Overlay, FollowsTheFadeIn) {
  GlobalAlpha = 0.5f;
  GitterPreview->Show();
  const auto polys = plat::test::CallsOf(plat::test::DrawCall::Poly);
  const auto lines = plat::test::CallsOf(plat::test::DrawCall::Line);
  ASSERT_FALSE(polys.empty());
  // The fill's alpha of 0.2 and the lines' full alpha are both multiplied by GlobalAlpha 0.5.
  EXPECT_FLOAT_EQ(polys[0].state.alpha, 0.1f);
  EXPECT_FLOAT_EQ(lines[0].state.alpha, 0.5f);
  EXPECT_FLOAT_EQ(plat::GetAlpha(), 0.5f);
}

TEST_F(Overlay, DrawsNothingWithoutAGrid) {
  *GitterPreview = TGitterPreview();
  GitterPreview->Show();
  EXPECT_TRUE(plat::test::CallsOf(plat::test::DrawCall::Poly).empty());
  EXPECT_TRUE(plat::test::CallsOf(plat::test::DrawCall::Line).empty());
}
