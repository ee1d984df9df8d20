// The piece-count slider: the knob from the value, the hit box, the drag and
// key rules with their end values, tints, the reflection, the index helper.
#include "widgets/horizontal_bar.h"

#include <cmath>
#include <limits>

#include "widget_fixture.h"

namespace {

// One slider at (750, 650), 400 wide, running over 0..23.999 and starting at 7.5. It has a 28 x 28
// knob, a 432 x 29 track and key control 2.
class SliderTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    HorizontalBar = {Build(0.0f, 7.5f, 23.999f, 400, 2)};
  }
  static std::shared_ptr<THorizontalBar> Build(float lo, float v, float hi, int width, int keys) {
    return THorizontalBar::build(750, 650, width, lo, v, hi, Sheet(1, 1, 28, 28),
                                 Sheet(1, 1, 432, 29), 0, keys);
  }
  THorizontalBar& S() { return *HorizontalBar[0]; }
  // Returns -1 in a frame where the knob did not move, and 0 (slider 0) in a frame where it did.
  float Frame(int x, int y, bool left) {
    MoveMouse(x, y);
    SetLeftButton(left);
    plat::test::ClearCalls();
    return ShowHorizontalBar();
  }
  // The knob as drawn in the last frame (not its mirror image).
  Call Knob() {
    // The reflection draws the knob image with a negative scale_y, so the first upright draw is
    // the knob itself.
    for (const Call& c : Images())
      if (c.image == S().ButtonImage && c.state.scale_y > 0) return c;
    ADD_FAILURE() << "no knob drawn";
    return {};
  }
  static std::tuple<int, int, int> Rgb(const Call& c) {
    return {c.state.red, c.state.green, c.state.blue};
  }
};

// The knob runs from 550 to 950. 550 + 400 × 7.5 / 23.999 ≈ 675.005. The handles centre both
// images: 432 / 2 = 216 and 29 / 2 = 14.5.
TEST_F(SliderTest, BuildPlacesTheKnobFromTheValue) {
  EXPECT_NEAR(S().ButtonCentralX, 675.005f, 1e-3);
  EXPECT_EQ(int(S().Value), 7);
  EXPECT_EQ(S().MaxiValue, 23.999f);
  EXPECT_EQ(std::pair(S().HalfButtonWidth, S().HalfButtonHeight), std::pair(14, 14));
  EXPECT_EQ(S().BarImage->handle_x, 216.0f);
  EXPECT_EQ(S().BarImage->handle_y, 14.5f);
  EXPECT_EQ(S().ButtonImage->handle_x, 14.0f);
  EXPECT_EQ(S().State, 0);
  EXPECT_EQ(S().KeyControl, 2);
}

// x runs 750 ± (200 + 14), that is 536..964, and y runs 650 ± 14, that is 636..664, with every
// bound inside.
TEST_F(SliderTest, HitBoxIncludesAllFourBounds) {
  for (auto [x, y, in] : {std::tuple{536, 650, true},
                          {964, 650, true},
                          {750, 636, true},
                          {750, 664, true},
                          {535, 650, false},
                          {965, 650, false},
                          {750, 635, false},
                          {750, 665, false}}) {
    S().State = 0;
    Frame(x, y, false);
    EXPECT_EQ(S().State, in ? 1 : 0) << x << "," << y;
  }
}

// Past either end the value is exactly the end value rather than a rounding near it, and the knob
// stops at 550 or 950.
TEST_F(SliderTest, DragToAndPastTheEndsGivesTheExactEndValues) {
  Frame(675, 650, false);
  Frame(675, 650, true);
  ASSERT_EQ(S().State, 2);
  for (int x : {950, 1400}) {
    Frame(x, 650, true);
    EXPECT_EQ(S().Value, 23.999f) << x;
    EXPECT_EQ(int(S().Value), 23);
    EXPECT_EQ(S().ButtonCentralX, 950.0f);
    EXPECT_EQ(Knob().x, 950.0f);
  }
  for (int x : {550, 3}) {
    Frame(x, 650, true);
    EXPECT_EQ(S().Value, 0.0f) << x;
    EXPECT_EQ(S().ButtonCentralX, 550.0f);
  }
  // x 650 lies a quarter of the way along: (650 - 550) / 400 = 0.25.
  Frame(650, 650, true);
  EXPECT_FLOAT_EQ(S().Value, 23.999f * 0.25f);
}

TEST_F(SliderTest, EndValuesAtScaleZeroPointSixFour) {
  OpenWindow(960, 720, 0.64f);
  // cx 479, w 255 (odd): the travel ends half a pixel off the grid.
  Frame(432, 416, false);
  Frame(432, 416, true);
  Frame(700, 416, true);
  EXPECT_EQ(S().Value, 23.999f);
  EXPECT_EQ(Knob().x, 479.0f + 127.5f);
  // The right end is 606.5, so pixel 607 is the first that reaches the maximum and 606 falls
  // short. On the left, 351 lies below 351.5 and gives 0.
  Frame(607, 416, true);
  EXPECT_EQ(S().Value, 23.999f);
  Frame(606, 416, true);
  EXPECT_LT(S().Value, 23.999f);
  Frame(351, 416, true);
  EXPECT_EQ(S().Value, 0.0f);
  EXPECT_EQ(Knob().x, 479.0f - 127.5f);
}

// The first pressed frame on the track only grabs, showing the red tint while the knob stays put.
// The next frame jumps the knob to the pointer and returns 0, and holding still returns -1 again.
TEST_F(SliderTest, PressOnTheTrackJumpsInTheNextFrame) {
  EXPECT_EQ(Frame(850, 650, false), -1.0f);
  EXPECT_EQ(Frame(850, 650, true), -1.0f);  // grabbed, the knob stays
  EXPECT_NEAR(Knob().x, 675.005f, 1e-3);
  EXPECT_EQ(Rgb(Knob()), std::tuple(255, 40, 40));
  EXPECT_EQ(Frame(850, 650, true), 0.0f);
  EXPECT_EQ(Knob().x, 850.0f);
  EXPECT_EQ(Frame(850, 650, true), -1.0f);  // held still
  EXPECT_EQ(Frame(870, 650, true), 0.0f);
}

// Passing over the slider with a press begun elsewhere shows the idle tint. After the release the
// hover tint shows.
TEST_F(SliderTest, PressBegunOutsideDoesNotGrab) {
  Frame(200, 200, true);
  Frame(675, 650, true);
  Frame(900, 650, true);
  EXPECT_EQ(S().State, 0);
  EXPECT_NEAR(S().ButtonCentralX, 675.005f, 1e-3);
  EXPECT_EQ(Rgb(Knob()), std::tuple(255, 160, 160));
  Frame(900, 650, false);
  EXPECT_EQ(S().State, 1);
  EXPECT_EQ(Rgb(Knob()), std::tuple(240, 120, 120));
}

// Once grabbed, the knob follows the pointer's x even far off the track. The release frame shows
// hover, and only the next frame goes idle.
TEST_F(SliderTest, DragGoesOnAwayFromTheTrackUntilRelease) {
  Frame(675, 650, false);
  Frame(675, 650, true);
  Frame(800, 100, true);
  EXPECT_EQ(S().State, 2);
  EXPECT_EQ(S().ButtonCentralX, 800.0f);
  Frame(800, 100, false);
  EXPECT_EQ(S().State, 1);
  EXPECT_EQ(Rgb(Knob()), std::tuple(240, 120, 120));
  Frame(800, 100, false);
  EXPECT_EQ(S().State, 0);
  EXPECT_EQ(Rgb(Knob()), std::tuple(255, 160, 160));
}

// Each frame with Right held adds 2 pixels: 60 frames × 2 = 120, so 675.005 becomes 795.005. Up
// also raises the value, and -1 comes back once the knob stands at the end.
TEST_F(SliderTest, ArrowKeysMoveTwoPixelsPerFrame) {
  SetKey(plat::KEY_RIGHT, true);
  for (int i = 0; i < 60; ++i) EXPECT_EQ(Frame(100, 100, false), 0.0f);
  EXPECT_NEAR(S().ButtonCentralX, 795.005f, 1e-2);
  SetKey(plat::KEY_RIGHT, false);
  SetKey(plat::KEY_UP, true);
  float r = 0;
  for (int i = 0; i < 200; ++i) r = Frame(100, 100, false);
  EXPECT_EQ(S().Value, 23.999f);
  EXPECT_EQ(r, -1.0f);
  SetKey(plat::KEY_LEFT, true);  // Left wins over Up and Right
  Frame(100, 100, false);
  EXPECT_EQ(S().ButtonCentralX, 948.0f);
  SetKey(plat::KEY_UP, false);
  SetKey(plat::KEY_LEFT, false);
  SetKey(plat::KEY_DOWN, true);
  for (int i = 0; i < 300; ++i) Frame(100, 100, false);
  EXPECT_EQ(S().Value, 0.0f);
  EXPECT_EQ(S().ButtonCentralX, 550.0f);
}

// The key step is added to the dragged position: pointer 700 plus 2 gives 702.
TEST_F(SliderTest, ArrowKeysAddToTheDrag) {
  Frame(700, 650, false);
  Frame(700, 650, true);
  SetKey(plat::KEY_RIGHT, true);
  Frame(700, 650, true);
  EXPECT_EQ(S().ButtonCentralX, 702.0f);
}

// With key control 0 the arrows neither move the knob nor report a change.
TEST_F(SliderTest, KeyControlZeroIgnoresTheKeys) {
  HorizontalBar[0] = Build(0.0f, 7.5f, 23.999f, 400, 0);
  SetKey(plat::KEY_RIGHT, true);
  EXPECT_EQ(Frame(100, 100, false), -1.0f);
  EXPECT_NEAR(S().ButtonCentralX, 675.005f, 1e-3);
}

// The stored 24 lies beyond the maximum, so the knob is placed at 550 + 400 × 24 / 23.999 ≈
// 950.017. A frame without movement keeps 24, and the first key step clamps it to 23.999.
TEST_F(SliderTest, SetValueIsNotClampedUntilTheKnobMoves) {
  EXPECT_EQ(SetHorizontalBarValue(0, 24.0f), 0);
  EXPECT_NEAR(S().ButtonCentralX, 950.017f, 1e-3);
  EXPECT_EQ(Frame(100, 100, false), -1.0f);
  EXPECT_EQ(S().Value, 24.0f);
  SetKey(plat::KEY_RIGHT, true);
  EXPECT_EQ(Frame(100, 100, false), 0.0f);
  EXPECT_EQ(S().Value, 23.999f);
  EXPECT_EQ(SetHorizontalBarValue(5, 3.0f), 0);  // no such slider: nothing happens
  EXPECT_EQ(SetHorizontalBarValue(-1, 3.0f), 0);
}

// Each frame draws four images: the track, its mirror, the knob and the knob's mirror. The mirror
// sits at 674 with half height 0.6 × 14.5 = 8.7, which gives the corners 665.3 and 682.7. Its
// alpha is 0.15 × 0.8. Afterwards colour is white, alpha is GlobalAlpha and scale is 1.
TEST_F(SliderTest, ReflectionAndTheStateLeftBehind) {
  GlobalAlpha = 0.8f;
  for (uint8_t state : {0, 1, 2}) {
    S().State = state;
    plat::SetColor(1, 2, 3);
    Frame(100, 100, state == 2);
    auto img = Images();
    ASSERT_EQ(img.size(), 4u);
    EXPECT_EQ(std::pair(img[0].x, img[0].y), std::pair(750.0f, 650.0f));
    EXPECT_EQ(img[0].state.red, 1);  // the track in the caller's colour
    EXPECT_EQ(img[1].y, 674.0f);
    EXPECT_FLOAT_EQ(img[1].state.scale_y, -0.6f);
    EXPECT_FLOAT_EQ(img[1].state.alpha, 0.15f * 0.8f);
    EXPECT_NEAR(img[1].corners[5], 665.3f, 1e-3);
    EXPECT_NEAR(img[1].corners[1], 682.7f, 1e-3);
    EXPECT_EQ(img[3].y, 674.0f);  // the knob's mirror on the same line
    EXPECT_EQ(img[3].state.red, img[2].state.red);
    int r, g, b;
    plat::GetColor(r, g, b);
    EXPECT_EQ(std::tuple(r, g, b), std::tuple(255, 255, 255));
    EXPECT_EQ(plat::GetAlpha(), 0.8f);
    float sx, sy;
    plat::GetScale(sx, sy);
    EXPECT_EQ(std::pair(sx, sy), std::pair(1.0f, 1.0f));
  }
}

// Equal ends, zero width and reversed ends must still give a finite knob and a dragged value
// inside the range.
TEST_F(SliderTest, DegenerateRangesGiveTheMinimum) {
  for (auto [lo, hi, width] :
       {std::tuple{5.0f, 5.0f, 400}, {0.0f, 23.999f, 0}, {10.0f, 2.0f, 400}}) {
    HorizontalBar[0] = Build(lo, lo, hi, width, 2);
    EXPECT_TRUE(std::isfinite(S().ButtonCentralX));
    S().State = 2;
    SetLeftButton(true);
    Frame(760, 650, true);
    EXPECT_TRUE(std::isfinite(S().Value));
    EXPECT_GE(S().Value, std::min(lo, hi));
    EXPECT_LE(S().Value, std::max(lo, hi));
    SetLeftButton(false);
  }
  // Without any slider ShowHorizontalBar returns -1.
  HorizontalBar.clear();
  EXPECT_EQ(ShowHorizontalBar(), -1.0f);
}

// Values are truncated and then held to 0..23. Both NaN and -inf give 0, and +inf gives 23.
TEST_F(SliderTest, PieceCountIndexIsAlwaysATableIndex) {
  const float inf = std::numeric_limits<float>::infinity();
  for (auto [v, i] : {std::pair{-5.0f, 0},
                      {0.0f, 0},
                      {0.00001f, 0},
                      {7.5f, 7},
                      {22.99f, 22},
                      {23.999f, 23},
                      {24.0f, 23},
                      {1e30f, 23},
                      {inf, 23},
                      {-inf, 0},
                      {std::nanf(""), 0}})
    EXPECT_EQ(PieceCountIndex(v), i) << v;
  // Without an argument the index comes from slider 0's value: 50 gives 23. With no slider at all
  // it is 0.
  SetHorizontalBarValue(0, 50.0f);
  EXPECT_EQ(PieceCountIndex(), 23);
  HorizontalBar.clear();
  EXPECT_EQ(PieceCountIndex(), 0);
}

}  // namespace
