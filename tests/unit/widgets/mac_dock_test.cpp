// The icon bars: metrics at the game's scales, hit regions (strict along the
// bar, inclusive across it), slot and tent, layout, zoom timing, clicks.
#include "widgets/mac_dock.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "widget_fixture.h"

namespace {

// A 945-wide command bar of nine icons and two 928-tall motif bars of sixteen, so FrameCount, the
// last index, is 8 and 15.
class DockTest : public WidgetTest {
 protected:
  std::shared_ptr<TMacDockImitat_Horizontal> Horizontal() {
    const std::string sheet = Sheet(3, 3, 180, 184);
    return TMacDockImitat_Horizontal::build(945, 9, sheet, 180, 184, sheet);
  }
  std::shared_ptr<TMacDockImitat_Vertikal_Left> Left() {
    return TMacDockImitat_Vertikal_Left::build(928, 16, Sheet(4, 4, 200, 150), 200, 150);
  }
  std::shared_ptr<TMacDockImitat_Vertikal_Right> Right() {
    return TMacDockImitat_Vertikal_Right::build(928, 16, Sheet(4, 4, 200, 150), 200, 150);
  }

  // One call with the pointer at (x, y); the draw calls are kept.
  template <class Bar>
  int32_t ShowBar(Bar& bar, int x, int y, int bx, int by) {
    // Only the pointer moves here; buttons and time are set by the tests.
    MoveMouse(x, y);
    plat::test::ClearCalls();
    return bar.show(bx, by);
  }
  // The command bar is anchored at x 750 with its baseline at y 900.
  int32_t Cmd(TMacDockImitat_Horizontal& b, int x, int y) { return ShowBar(b, x, y, 750, 900); }

  struct Icon {
    int frame;
    float cx, cy, left, right, top, bottom, alpha;
    plat::Blend blend;
    int red;
  };
  // The upright icons drawn from the bar's icon sheet, in drawing order.
  template <class Bar>
  static std::vector<Icon> Icons(const Bar& bar, bool highlights = false) {
    std::vector<Icon> out;
    for (const Call& c : Images()) {
      // Mirror images are drawn with a negative y scale and are skipped; LIGHTBLEND highlight
      // copies are skipped unless asked for.
      if (c.image != bar.Image || c.state.scale_y < 0) continue;
      if (!highlights && c.state.blend == plat::LIGHTBLEND) continue;
      const auto& q = c.corners;
      // Corners 0/1 and 4/5 are opposite, so their mean is the centre; 2 gives the right edge and
      // 5 the bottom.
      out.push_back({c.frame, (q[0] + q[4]) / 2, (q[1] + q[5]) / 2, q[0], q[2], q[1], q[5],
                     c.state.alpha, c.state.blend, c.state.red});
    }
    return out;
  }
  static float Span(const std::vector<Icon>& icons, bool alongX, bool low) {
    // Starts beyond any screen coordinate so the first icon replaces it; with no icons the
    // sentinel itself comes back.
    float v = low ? 1e9f : -1e9f;
    for (const Icon& i : icons) {
      const float a = alongX ? (low ? i.left : i.right) : (low ? i.top : i.bottom);
      v = low ? std::min(v, a) : std::max(v, a);
    }
    return v;
  }
};

TEST_F(DockTest, CommandBarMetricsAtTheGamesScales) {
  struct Case {
    float scale;
    int whole, half, frame, halfFrame, topY;
    float interval, zoom;
  } cases[] = {{1.0f, 945, 472, 180, 92, 107, 105.0f, 0.5833333f},
               {0.64f, 604, 302, 115, 58, 67, 67.111115f, 0.5835749f},
               {0.8f, 756, 378, 144, 73, 85, 84.0f, 0.5833333f}};
  // At scale 1: FrameWidth 180, HalfFrameHeight 92, Interval 945/9 = 105, GeneralZoom 105/180,
  // TopY 184 · GeneralZoom = 107.3 → 107. At 0.64: 604, 115, 58, Interval 604/9 = 67.11,
  // GeneralZoom 67.11/115, TopY 116 · 0.5836 → 67.
  for (const Case& c : cases) {
    OpenWindow(int(1500 * c.scale), int(1125 * c.scale), c.scale);
    auto b = Horizontal();
    EXPECT_EQ(b->WholeWidth, c.whole) << c.scale;
    EXPECT_EQ(b->HalfWidth, c.half) << c.scale;
    EXPECT_EQ(b->FrameCount, 8);
    EXPECT_EQ(b->FrameWidth, c.frame) << c.scale;
    EXPECT_EQ(b->HalfFrameHeight, c.halfFrame) << c.scale;
    EXPECT_EQ(b->TopY, c.topY) << c.scale;
    EXPECT_FLOAT_EQ(b->Interval, c.interval) << c.scale;
    EXPECT_FLOAT_EQ(b->GeneralZoom, c.zoom) << c.scale;
    EXPECT_EQ(b->MemoSelectedFrame, -1);
    EXPECT_FLOAT_EQ(b->ShadowFactor, 0.1f);
    EXPECT_EQ(b->AddZoom, std::vector<float>(9, 0.0f));
    // The handles stay at the frame centre in sheet pixels at every scale.
    EXPECT_EQ(b->Image->handle_x, 90.0f);
    EXPECT_EQ(b->Titels->handle_y, 92.0f);
  }
}

TEST_F(DockTest, MotifBarMetrics) {
  // Interval 928/16 = 58, GeneralZoom 58/150, Depth_X 200 · 58/150 = 77.3 → 77; motif bars start
  // on slot 0 where the command bar starts at -1.
  auto b = Left();
  EXPECT_EQ(b->WholeHeight, 928);
  EXPECT_EQ(b->HalfHeight, 464);
  EXPECT_EQ(b->FrameCount, 15);
  EXPECT_EQ(b->FrameHeight, 150);
  EXPECT_EQ(b->HalfFrameWidth, 100);
  EXPECT_FLOAT_EQ(b->Interval, 58.0f);
  EXPECT_EQ(b->GeneralZoom, 58.0f / 150.0f);
  EXPECT_EQ(b->Depth_X, 77);
  EXPECT_EQ(b->MemoSelectedFrame, 0);
  EXPECT_EQ(Right()->Depth_X, 77);
}

TEST_F(DockTest, CommandBarHitRegionAtRest) {
  // The bar runs from 750 - 472 = 278 to 278 + 945 = 1223 with both ends outside, while across it
  // the baseline 900 and 900 - 107 = 793 are both inside.
  for (auto [x, y, in] : {std::tuple{279, 850, true},
                          {1222, 850, true},
                          {278, 850, false},
                          {1223, 850, false},
                          {600, 793, true},
                          {600, 900, true},
                          {600, 792, false},
                          {600, 901, false}}) {
    auto b = Horizontal();
    Cmd(*b, x, y);
    EXPECT_EQ(b->Animation, in ? 1 : 0) << x << "," << y;
  }
}

TEST_F(DockTest, MotifBarHitRegionAtRest) {
  // Along the bar 563 ± 464 gives 99..1027 with both ends outside; across it x 6 and 6 + 77 = 83
  // are both inside.
  for (auto [x, y, in] : {std::tuple{6, 100, true},
                          {83, 1026, true},
                          {84, 500, false},
                          {50, 99, false},
                          {50, 1027, false},
                          {5, 500, false}}) {
    auto b = Left();
    ShowBar(*b, x, y, 6, 563);
    EXPECT_EQ(b->Animation, in ? 1 : 0) << x << "," << y;
  }
  // The right bar reaches leftwards from 1494 to 1494 - 77 = 1417, both inside.
  for (auto [x, in] : {std::pair{1417, true}, {1494, true}, {1416, false}, {1495, false}}) {
    auto b = Right();
    ShowBar(*b, x, 500, 1494, 563);
    EXPECT_EQ(b->Animation, in ? 1 : 0) << x;
  }
}

TEST_F(DockTest, SlotsAndTentAtASlotBoundary) {
  auto b = Horizontal();
  // 315 is exactly 3 · 105, so the cursor is on the boundary and takes slot 3; the tent is split
  // over slots 2 and 3, the cursor is 52.5 left of slot 3's centre, and TopY grows at once to 184
  // · (GeneralZoom + 0.75 · (1 - GeneralZoom)) = 164.8 → 164 although no time has passed.
  Cmd(*b, 278 + 315, 850);
  EXPECT_EQ(b->MemoSelectedFrame, 3);
  EXPECT_EQ(b->AddZoom, (std::vector<float>{0, 0.25f, 0.75f, 0.75f, 0.25f, 0, 0, 0, 0}));
  EXPECT_EQ(b->TopY, 164);
  EXPECT_FLOAT_EQ(b->MemoDifference, -52.5f);
  // 279 is the first inside point, slot 0; 944 / 105 = 8.99 gives slot 8.
  Cmd(*b, 279, 850);
  EXPECT_EQ(b->MemoSelectedFrame, 0);
  Cmd(*b, 278 + 944, 850);
  EXPECT_EQ(b->MemoSelectedFrame, 8);
  // The grown hit depth lets the cursor rise over the enlarged icon.
  Cmd(*b, 278 + 315, 900 - 164);
  EXPECT_EQ(b->Animation, 1);
}

TEST_F(DockTest, FullZoomRowOverhangsBothEnds) {
  auto b = Horizontal();
  Cmd(*b, 278 + 315, 850);
  // 200 ms completes the zoom-in begun on the previous call.
  plat::test::AdvanceTime(200);
  Cmd(*b, 278 + 315, 850);
  ASSERT_EQ(b->AnimationZoom, 1.0f);
  auto icons = Icons(*b);
  ASSERT_EQ(icons.size(), 9u);
  EXPECT_EQ(icons.front().frame, 8);  // laid out from the right end
  // At zoom 1 the row sticks out past both rest ends, 278 and 1223.
  EXPECT_NEAR(Span(icons, true, true), 203.0f, 1e-3);
  EXPECT_NEAR(Span(icons, true, false), 1298.0f, 1e-3);
  // Every icon stands on the baseline.
  for (const Icon& i : icons) EXPECT_NEAR(i.bottom, 900.0f, 1e-3);
}

TEST_F(DockTest, DirectionFollowsTheSelectedIcon) {
  // For slots up to the middle one, 4, drawing starts at the right end (frame 8); for 5 and above,
  // at the left (frame 0).
  for (auto [slot, fromLeft] : {std::pair{4, false}, {5, true}, {0, false}, {8, true}}) {
    auto b = Horizontal();
    Cmd(*b, 278 + 105 * slot + 50, 850);
    ASSERT_EQ(b->MemoSelectedFrame, slot);
    EXPECT_EQ(Icons(*b).front().frame, fromLeft ? 0 : 8) << slot;
  }
}

TEST_F(DockTest, TentAtScaleZeroPointEight) {
  OpenWindow(1200, 900, 0.8f);
  auto b = Horizontal();
  const int L = 600 - 378;  // x0 = 600
  // 378 / 84 = 4.5 puts the cursor on slot 4's centre, where the tent is 0.5, 1, 0.5.
  Cmd(*b, L + 378, 700);
  EXPECT_EQ(b->MemoSelectedFrame, 4);
  EXPECT_EQ(b->AddZoom, (std::vector<float>{0, 0, 0, 0.5f, 1, 0.5f, 0, 0, 0}));
  EXPECT_FLOAT_EQ(std::accumulate(b->AddZoom.begin(), b->AddZoom.end(), 0.0f), 2.0f);

  // On the first slot's centre the tent is cut and the row overhangs the
  // near end half as far as the far end.
  Cmd(*b, L + 42, 700);
  plat::test::AdvanceTime(250);
  Cmd(*b, L + 42, 700);
  EXPECT_FLOAT_EQ(std::accumulate(b->AddZoom.begin(), b->AddZoom.end(), 0.0f), 1.5f);
  // At zoom 1 this is (1 - 84/144) · 144 = 60, what a fully grown icon adds over its 84-pixel
  // interval.
  const float far = b->AnimationZoom * (1 - b->GeneralZoom) * b->FrameWidth;
  auto icons = Icons(*b);
  EXPECT_NEAR(Span(icons, true, false), L + 756 + far, 1e-3);
  EXPECT_NEAR(Span(icons, true, true), L - 0.5f * far, 1e-3);
  // The selected icon is centred on the cursor at zoom 1.
  auto sel = std::find_if(icons.begin(), icons.end(), [](const Icon& i) { return i.frame == 0; });
  EXPECT_NEAR(sel->cx, L + 42, 1e-3);
  EXPECT_NEAR(sel->right - sel->left, 144.0f, 1e-3);
}

TEST_F(DockTest, ClickIsReportedForTheIconUnderTheRelease) {
  auto b = Horizontal();
  // 260 / 105 = 2.5 is slot 2; entering first lets the press below begin inside.
  Cmd(*b, 278 + 2 * 105 + 50, 850);
  SetLeftButton(true);
  EXPECT_EQ(Cmd(*b, 278 + 2 * 105 + 50, 850), -1);
  EXPECT_EQ(b->State, 1);
  EXPECT_EQ(Cmd(*b, 278 + 6 * 105 + 50, 850), -1);
  SetLeftButton(false);
  // The click names the slot under the release, not the press, and is reported on that call only.
  EXPECT_EQ(Cmd(*b, 278 + 6 * 105 + 50, 850), 6);
  EXPECT_EQ(Cmd(*b, 278 + 6 * 105 + 50, 850), -1);
}

TEST_F(DockTest, RightButtonClicksAndBothMustBeUp) {
  auto b = Horizontal();
  // 500 - 278 = 222 is slot 2.
  Cmd(*b, 500, 850);
  SetRightButton(true);
  EXPECT_EQ(Cmd(*b, 500, 850), -1);
  SetRightButton(false);
  EXPECT_EQ(Cmd(*b, 500, 850), 2);
  SetLeftButton(true);
  SetRightButton(true);
  // With both down, releasing the left alone reports nothing; the click comes once the right is up
  // too.
  EXPECT_EQ(Cmd(*b, 500, 850), -1);
  SetLeftButton(false);
  EXPECT_EQ(Cmd(*b, 500, 850), -1);
  SetRightButton(false);
  EXPECT_EQ(Cmd(*b, 500, 850), 2);
}

TEST_F(DockTest, LeavingWhilePressedCancels) {
  auto b = Horizontal();
  Cmd(*b, 500, 850);
  SetLeftButton(true);
  std::vector<int> results;
  // Leaving across the top (700 is above 793) while held cancels, so returning and releasing gives
  // no click; a new press and release works again.
  for (int y : {850, 700, 850}) results.push_back(Cmd(*b, 500, y));
  SetLeftButton(false);
  results.push_back(Cmd(*b, 500, 850));
  EXPECT_EQ(results, std::vector<int>(4, -1));
  SetLeftButton(true);
  Cmd(*b, 500, 850);
  SetLeftButton(false);
  EXPECT_EQ(Cmd(*b, 500, 850), 2);
}

TEST_F(DockTest, PressBegunOutsideFreezesTheBar) {
  auto b = Horizontal();
  Cmd(*b, 500, 850);  // a zoom-in has begun from rest
  // Leaving before time passes; after 300 ms the zoom is back to 0 while the tent and slot 2 stay.
  Cmd(*b, 500, 500);
  plat::test::AdvanceTime(300);
  Cmd(*b, 500, 500);
  ASSERT_EQ(b->AnimationZoom, 0.0f);
  const auto tent = b->AddZoom;
  SetLeftButton(true);
  // A press begun outside sets State to -1.
  Cmd(*b, 100, 500);
  EXPECT_EQ(b->State, -1);
  // While State is -1 the pointer is ignored even inside: no animation, no new slot, tent and TopY
  // unchanged, every call -1.
  for (int x : {500, 800, 1000}) {
    plat::test::AdvanceTime(100);
    EXPECT_EQ(Cmd(*b, x, 850), -1);
    EXPECT_EQ(b->Animation, 0);
    EXPECT_EQ(b->AnimationZoom, 0.0f);
    EXPECT_EQ(b->AddZoom, tent);
    EXPECT_EQ(b->MemoSelectedFrame, 2);
    EXPECT_EQ(b->TopY, 107);
  }
  SetLeftButton(false);
  EXPECT_EQ(Cmd(*b, 1000, 850), -1);  // only State becomes 0
  EXPECT_EQ(b->State, 0);
  EXPECT_EQ(b->Animation, 0);
  EXPECT_EQ(b->MemoSelectedFrame, 2);
  // Only now is 1000 taken up: 722 / 105 → slot 6, and the animation starts.
  Cmd(*b, 1000, 850);
  EXPECT_EQ(b->Animation, 1);
  EXPECT_EQ(b->MemoSelectedFrame, 6);
}

TEST_F(DockTest, ZoomRunsTwoHundredMillisecondsFromWhereItIs) {
  auto b = Horizontal();
  // Each run goes from the current level to its target in 200 ms, so its rate follows the distance
  // left: 120/200 = 0.6, 0.6 - 0.6 · 100/200 = 0.3, 0.3 + 0.7 · 100/200 = 0.65.
  auto at = [&](int dt, int y) {
    plat::test::AdvanceTime(dt);
    Cmd(*b, 500, y);
    return b->AnimationZoom;
  };
  EXPECT_EQ(at(0, 850), 0.0f);  // the entering call keeps the level
  EXPECT_FLOAT_EQ(at(100, 850), 0.5f);
  EXPECT_FLOAT_EQ(at(20, 850), 0.6f);
  EXPECT_FLOAT_EQ(at(0, 500), 0.6f);  // leaving at 0.6
  EXPECT_FLOAT_EQ(at(100, 500), 0.3f);
  EXPECT_FLOAT_EQ(at(0, 850), 0.3f);  // re-entering at 0.3
  EXPECT_FLOAT_EQ(at(100, 850), 0.65f);
  EXPECT_FLOAT_EQ(at(100, 850), 1.0f);
  EXPECT_FLOAT_EQ(at(500, 850), 1.0f);
  EXPECT_FLOAT_EQ(at(0, 500), 1.0f);
  EXPECT_FLOAT_EQ(at(200, 500), 0.0f);
  EXPECT_FLOAT_EQ(at(1000, 500), 0.0f);
  EXPECT_EQ(b->MemoAnimationZoom, b->AnimationZoom);
}

TEST_F(DockTest, StopAnimationDropsTheZoomAtTheNextCallOutside) {
  // StopAnimation itself leaves the zoom; the next call outside drops it to 0 at once rather than
  // over 200 ms, and a call inside keeps 1.
  for (bool outside : {true, false}) {
    auto b = Horizontal();
    Cmd(*b, 500, 850);
    plat::test::AdvanceTime(200);
    Cmd(*b, 500, 850);
    ASSERT_EQ(b->AnimationZoom, 1.0f);
    EXPECT_EQ(b->StopAnimation(), 0);
    EXPECT_EQ(b->AnimationZoom, 1.0f);
    Cmd(*b, 500, outside ? 500 : 850);
    EXPECT_EQ(b->AnimationZoom, outside ? 0.0f : 1.0f);
    plat::test::AdvanceTime(100);
    Cmd(*b, 500, outside ? 500 : 850);
    EXPECT_EQ(b->AnimationZoom, outside ? 0.0f : 1.0f);
  }
}

TEST_F(DockTest, TitlesFadeWithTheZoomAndFollowGlobalAlpha) {
  // With GlobalAlpha 0.5 the layers differ: titles GlobalAlpha · AnimationZoom, icons GlobalAlpha,
  // mirrors GlobalAlpha · ShadowFactor = 0.05.
  GlobalAlpha = 0.5f;
  auto b = Horizontal();
  auto titles = [&] {
    std::vector<Call> out;
    for (const Call& c : Images())
      if (c.image == b->Titels) out.push_back(c);
    return out;
  };
  Cmd(*b, 500, 500);
  EXPECT_TRUE(titles().empty());  // before the cursor first came in
  Cmd(*b, 500, 850);
  plat::test::AdvanceTime(100);
  Cmd(*b, 500, 850);
  ASSERT_EQ(titles().size(), 1u);
  // The title is that of the selected slot 2.
  EXPECT_EQ(titles()[0].frame, 2);
  EXPECT_FLOAT_EQ(titles()[0].state.alpha, 0.25f);  // GlobalAlpha x 0.5
  for (const Icon& i : Icons(*b)) EXPECT_EQ(i.alpha, 0.5f);
  int mirrors = 0;
  for (const Call& c : Images())
    if (c.image == b->Image && c.state.scale_y < 0) {
      EXPECT_FLOAT_EQ(c.state.alpha, 0.05f);
      ++mirrors;
    }
  EXPECT_EQ(mirrors, 9);
  Cmd(*b, 500, 500);
  plat::test::AdvanceTime(300);
  Cmd(*b, 500, 500);
  ASSERT_EQ(titles().size(), 1u);  // the last icon's title, faded out
  EXPECT_EQ(titles()[0].state.alpha, 0.0f);
  // The global alpha is left as it was before the bar was drawn.
  EXPECT_EQ(plat::GetAlpha(), 0.5f);
}

TEST_F(DockTest, MirrorImagesHangFromTheBaseline) {
  auto b = Horizontal();
  // Far outside, so the bar is at rest and its nine mirror images use GeneralZoom.
  Cmd(*b, 100, 100);
  int n = 0;
  for (const Call& c : Images()) {
    if (c.image != b->Image || c.state.scale_y > 0) continue;
    ++n;
    const float z = b->GeneralZoom;
    // Each mirror is flipped at 0.7 of the icon height and hangs from 900 down by 0.7 ·
    // GeneralZoom · 184.
    EXPECT_FLOAT_EQ(c.state.scale_y, -0.7f * z);
    EXPECT_NEAR(std::min(c.corners[1], c.corners[5]), 900.0f, 1e-3);
    EXPECT_NEAR(std::max(c.corners[1], c.corners[5]), 900.0f + 0.7f * z * 184, 1e-3);
  }
  EXPECT_EQ(n, 9);
  // The scale left behind is that of the last mirror image.
  float sx, sy;
  plat::GetScale(sx, sy);
  EXPECT_FLOAT_EQ(sy, -0.7f * b->GeneralZoom);
}

TEST_F(DockTest, PressedIconIsHighlightedAdditively) {
  auto b = Horizontal();
  // Enter over slot 2 first so the press starts inside.
  Cmd(*b, 500, 850);
  SetLeftButton(true);
  Cmd(*b, 500, 850);
  int lit = 0;
  for (const Call& c : Images())
    if (c.state.blend == plat::LIGHTBLEND) {
      EXPECT_EQ(c.frame, 2);
      EXPECT_EQ(c.state.red, 64);
      ++lit;
    }
  EXPECT_EQ(lit, 2);  // the icon and its mirror image
  // After the highlight the blend returns to ALPHABLEND and the red to 255.
  EXPECT_EQ(plat::GetBlend(), plat::ALPHABLEND);
  int r, g, bl;
  plat::GetColor(r, g, bl);
  EXPECT_EQ(r, 255);
}

TEST_F(DockTest, NewGlobalScaleKeepsTheZoomAndTent) {
  auto b = Horizontal();
  Cmd(*b, 500, 850);
  plat::test::AdvanceTime(200);
  Cmd(*b, 500, 850);
  const auto tent = b->AddZoom;
  ASSERT_GT(b->TopY, 107);
  GlobalXScale = GlobalYSCale = 0.64f;
  // Rest metrics are recomputed for 0.64, TopY back to the rest depth 67, while AnimationZoom,
  // tent, slot and Animation carry over.
  EXPECT_EQ(b->NewGlobalScale(945, 180, 184), 0);
  EXPECT_EQ(b->WholeWidth, 604);
  EXPECT_EQ(b->TopY, 67);
  EXPECT_EQ(b->AnimationZoom, 1.0f);
  EXPECT_EQ(b->AddZoom, tent);
  EXPECT_EQ(b->MemoSelectedFrame, 2);
  EXPECT_EQ(b->Animation, 1);
}

TEST_F(DockTest, MotifBarSlotsAndHitDepthGrowth) {
  auto b = Left();
  // Slots count from 99 in steps of 58: 157 is slot 1's first pixel, 156 slot 0's last, and 1026
  // gives 927 / 58 → 15.
  for (auto [row, slot] : {std::pair{157, 1}, {156, 0}, {1026, 15}, {100, 0}}) {
    ShowBar(*b, 30, row, 6, 563);
    EXPECT_EQ(b->MemoSelectedFrame, slot) << row;
  }
  // At a slot centre the tent peak 1 gives the full 200; at a boundary 0.75 gives 200 · (0.3867 +
  // 0.75 · 0.6133) = 169.3 → 169, with no time advanced.
  ShowBar(*b, 30, 99 + 58 * 5 + 29, 6, 563);  // a slot centre
  EXPECT_EQ(b->Depth_X, 200);
  ShowBar(*b, 30, 99 + 58 * 5, 6, 563);  // a slot boundary
  EXPECT_EQ(b->Depth_X, 169);
  ShowBar(*b, 6 + 169, 99 + 58 * 5, 6, 563);
  EXPECT_EQ(b->Animation, 1);  // still inside at the grown depth

  auto fresh = Left();
  // A new bar has the rest depth 77, so x 106 is outside.
  ShowBar(*fresh, 6 + 100, 418, 6, 563);  // beyond the rest depth of 77
  EXPECT_EQ(fresh->Animation, 0);
}

TEST_F(DockTest, MotifColumnAtFullZoom) {
  struct Case {
    int row, slot;
    float top;
  } cases[] = {{418, 5, 7.0f}, {128, 0, 53.0f}};
  // Row 418 is slot 5's centre, (418 - 99) / 58 = 5.5; row 128 is slot 0's centre.
  for (const Case& c : cases) {
    auto b = Left();
    ShowBar(*b, 30, c.row, 6, 563);
    plat::test::AdvanceTime(200);
    ShowBar(*b, 30, c.row, 6, 563);
    auto icons = Icons(*b);
    ASSERT_EQ(icons.size(), 16u);
    EXPECT_EQ(icons.front().frame, 15);  // upward from the fixed bottom end
    EXPECT_NEAR(Span(icons, false, true), c.top, 1e-3) << c.row;
    // Both columns end at 1119: 150 + 2 · 104 + 13 · 58 = 1112 from top 7, and with one neighbour
    // 150 + 104 + 14 · 58 = 1066 from top 53.
    EXPECT_NEAR(Span(icons, false, false), 1119.0f, 1e-3);
    for (const Icon& i : icons) {
      EXPECT_NEAR(i.left, 6.0f, 1e-3);  // every icon touches the anchor edge
      if (i.frame == c.slot) {
        EXPECT_NEAR(i.cx, 106.0f, 1e-3);
        EXPECT_NEAR(i.cy, float(c.row), 1e-3);
        EXPECT_NEAR(i.right - i.left, 200.0f, 1e-3);
        EXPECT_NEAR(i.bottom - i.top, 150.0f, 1e-3);
      } else if (std::abs(i.frame - c.slot) == 1) {
        // A neighbour's tent 0.5 gives 58/150 + 0.5 · (1 - 58/150) = 0.69333, 104 pixels.
        EXPECT_NEAR((i.bottom - i.top) / 150.0f, 0.69333f, 1e-4);
      } else {
        EXPECT_NEAR(i.bottom - i.top, 58.0f, 1e-3);
      }
    }
  }
}

TEST_F(DockTest, RightBarGrowsLeftwards) {
  auto b = Right();
  ShowBar(*b, 1480, 418, 1494, 563);
  plat::test::AdvanceTime(200);
  ShowBar(*b, 1480, 418, 1494, 563);
  // The right edge stays on the anchor, so slot 5 is centred half a frame, 100, left of 1494.
  for (const Icon& i : Icons(*b)) {
    EXPECT_NEAR(i.right, 1494.0f, 1e-3);
    if (i.frame == 5) {
      EXPECT_NEAR(i.cx, 1394.0f, 1e-3);
    }
  }
  const auto all = Images();
  // This bar draws no mirror images at all.
  EXPECT_TRUE(
      std::none_of(all.begin(), all.end(), [](const Call& c) { return c.state.scale_y < 0; }));
}

TEST_F(DockTest, MotifBarAtRestAndItsClicks) {
  auto b = Left();
  // At rest the column fills 99 to 1027, drawn from slot 15 first.
  ShowBar(*b, 500, 500, 6, 563);
  auto icons = Icons(*b);
  ASSERT_EQ(icons.size(), 16u);
  EXPECT_EQ(icons.front().frame, 15);
  EXPECT_NEAR(Span(icons, false, true), 99.0f, 1e-3);
  EXPECT_NEAR(Span(icons, false, false), 1027.0f, 1e-3);

  // Row 293 is slot 3, (293 - 99) / 58 = 3.3; the release row 525 is slot 7.
  ShowBar(*b, 30, 99 + 58 * 3 + 20, 6, 563);
  SetLeftButton(true);
  EXPECT_EQ(ShowBar(*b, 30, 99 + 58 * 3 + 20, 6, 563), -1);
  EXPECT_EQ(Icons(*b, true).size(), 17u);  // the pressed icon drawn twice
  EXPECT_EQ(ShowBar(*b, 30, 99 + 58 * 7 + 20, 6, 563), -1);
  SetLeftButton(false);
  EXPECT_EQ(ShowBar(*b, 30, 99 + 58 * 7 + 20, 6, 563), 7);
  // The right button alone clicks the same slot.
  SetRightButton(true);
  ShowBar(*b, 30, 99 + 58 * 7 + 20, 6, 563);
  SetRightButton(false);
  EXPECT_EQ(ShowBar(*b, 30, 99 + 58 * 7 + 20, 6, 563), 7);
}

TEST_F(DockTest, DegenerateSizesStayDefined) {
  OpenWindow(6, 4, 0.004f);  // frames under one pixel on screen
  auto b = Horizontal();
  // 180 · 0.004 truncates to 0, and GeneralZoom is then 0; the tent must stay finite on the
  // following calls.
  EXPECT_EQ(b->FrameWidth, 0);
  EXPECT_EQ(b->GeneralZoom, 0.0f);
  Cmd(*b, 2, 3);
  for (int i = 0; i < 3; ++i) Cmd(*b, 1, 3);
  for (float z : b->AddZoom) EXPECT_TRUE(std::isfinite(z));

  OpenWindow(1500, 1125);
  // With zero icons FrameCount is 0, one tent entry remains, and a show selects slot 0.
  auto none = TMacDockImitat_Vertikal_Left::build(928, 0, Sheet(4, 4, 200, 150), 200, 150);
  EXPECT_EQ(none->FrameCount, 0);
  EXPECT_EQ(none->AddZoom.size(), 1u);
  ShowBar(*none, 30, 500, 6, 563);
  EXPECT_EQ(none->MemoSelectedFrame, 0);
}

}  // namespace
