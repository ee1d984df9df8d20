// Image buttons: the screen rectangle, the hit shapes, the state table with
// its sounds and tints, the click rules by type, hot-key mode, reflections.
#include "widgets/button.h"

#include "widget_fixture.h"

namespace {

// Gives each test two button slots and three sound slots. ShowButton skips an empty slot, so a
// test fills entry 0 and, only where it needs an overlap, entry 1.
class ButtonTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    Button.assign(2, nullptr);
    ButtonSound.assign(3, nullptr);
  }
  // The window-size menu's OK button: an ellipse of 160 x 120 at (550, 750).
  static std::shared_ptr<TButton> Ok(uint8_t shape = 1, uint8_t typ = 0, uint8_t hotKey = 0) {
    // The sheet holds 1 + (typ + 1) / 2 frames, the number build keeps for that type: typ 0 gives
    // 1 frame, typ 1 and 2 give 2, typ 3 gives 3.
    return TButton::build(550, 750, 160, 120, Sheet(1 + (typ + 1) / 2, 1, 160, 120), shape, typ, 0,
                          hotKey);
  }
  // One frame: ShowButton(0, 1) with the pointer and the left button given.
  static int32_t Frame(int x, int y, bool left) {
    // Clearing the recorded calls first leaves only this frame's draws for Images(). The result is
    // ShowButton's: -1 when nothing was clicked, else the index of the clicked button.
    MoveMouse(x, y);
    SetLeftButton(left);
    plat::test::ClearCalls();
    return ShowButton(0, 1);
  }
  // All three slots load the same file. Played tells them apart only by handle, so each slot needs
  // its own load.
  void LoadSounds() {
    const std::string tone = std::string(VUD_SOURCE_DIR) + "/tests/unit/platform/data/tone.ogg";
    for (auto& s : ButtonSound) {
      s = plat::LoadSound(tone);
      ASSERT_NE(s, nullptr);
    }
  }
  // Which ButtonSound entries played since the last look, in order.
  std::vector<int> Played() {
    std::vector<int> out;
    const auto& all = plat::test::PlayedSounds();
    // seen_ outlives the call, so each call reports only sounds played since the last one. Calling
    // Played() and ignoring the result throws away earlier plays.
    for (; seen_ < all.size(); ++seen_)
      for (int k = 0; k < 3; ++k)
        if (all[seen_].sound == ButtonSound[k]) out.push_back(k);
    return out;
  }
  size_t seen_ = 0;
};

// RightX is x + width (10 + 30 = 40) and DownY is y + height (20 + 40 = 60). Type 4 keeps 3
// frames, Selected and HotKey come from the last two arguments, and the handle sits at the top
// left.
TEST_F(ButtonTest, BuildKeepsRectangleAndCutsFramesByType) {
  auto b = TButton::build(10, 20, 30, 40, Sheet(3, 1, 30, 40), 0, 4, 2, 27);
  EXPECT_EQ(b->RightX, 40);
  EXPECT_EQ(b->DownY, 60);
  EXPECT_EQ(b->State, 0);
  EXPECT_EQ(b->Selected, 2);
  EXPECT_EQ(b->HotKey, 27);
  EXPECT_EQ(plat::ImageFrames(b->Image), 3);  // (4 + 3) / 2
  EXPECT_EQ(plat::ImageFrames(Ok()->Image), 1);
  EXPECT_EQ(b->Image->handle_x, 0.0f);
}

// The ellipse has centre (630, 810) and half axes 80 and 60. The four end points of the axes count
// as hits. The corner (550, 750) misses, and so does (700, 850), since (70/80)² + (40/60)² is
// about 1.21, above 1.
TEST_F(ButtonTest, EllipseBoundaryCountsAsHit) {
  struct Case {
    int x, y;
    bool hit;
  } cases[] = {{710, 810, true},  {630, 870, true},  {550, 810, true},  {630, 750, true},
               {550, 750, false}, {711, 810, false}, {630, 871, false}, {700, 850, false}};
  for (const Case& c : cases) {
    Button[0] = Ok();
    Frame(c.x, c.y, false);
    EXPECT_EQ(Button[0]->State, c.hit ? 1 : 0) << c.x << "," << c.y;
  }
}

// Shape 0 is the plain rectangle: 550..710 by 750..870 with all four edges inside, one pixel
// beyond them outside.
TEST_F(ButtonTest, RectangleEdgesAreInside) {
  for (auto [x, y, hit] : {std::tuple{550, 750, true},
                           {710, 870, true},
                           {550, 870, true},
                           {710, 750, true},
                           {549, 800, false},
                           {711, 800, false},
                           {600, 749, false},
                           {600, 871, false}}) {
    Button[0] = Ok(0);
    Frame(x, y, false);
    EXPECT_EQ(Button[0]->State, hit ? 1 : 0) << x << "," << y;
  }
}

// Each screen edge is the float product truncated. For the left edge, 550 × 0.6827 ≈ 375.5 gives
// 375. For the right edge, (550 + 160) × 0.6827 ≈ 484.7 gives 484.
TEST_F(ButtonTest, ScreenRectangleTruncatesTheExactProduct) {
  OpenWindow(1024, 768);
  ASSERT_FLOAT_EQ(GlobalXScale, 0.68266666f);
  Button[0] = Ok();
  Frame(0, 0, false);
  auto img = Images();
  ASSERT_EQ(img.size(), 1u);
  EXPECT_EQ(img[0].x, 375.0f);
  EXPECT_EQ(img[0].y, 511.0f);  // 750 x the float scale is just below 512
  // R 484, D 593: the ellipse has cx 429, hx 54, cy 552, hy 41.
  for (auto [x, y, hit] : {std::tuple{483, 552, true},
                           {484, 552, false},
                           {375, 552, true},
                           {374, 552, false},
                           {429, 593, true},
                           {429, 594, false},
                           {429, 511, true},
                           {429, 510, false}}) {
    // The probes sit just inside and just outside the integer half axes. 483 is 54 right of cx and
    // hits, while 484 is 55 right and misses, so the truncated edge R itself lies outside.
    Button[0] = Ok();
    Frame(x, y, false);
    EXPECT_EQ(Button[0]->State, hit ? 1 : 0) << x << "," << y;
  }
}

// Hover plays sound 0 and draws with light blending and red 200. A press plays sound 1, draws with
// the warm alpha tint and sets State 2. A release on the button returns 0, plays sound 2 and goes
// back to hover.
TEST_F(ButtonTest, PressAndReleaseSoundsAndTints) {
  LoadSounds();
  Button[0] = Ok();
  EXPECT_EQ(Frame(630, 810, false), -1);
  EXPECT_EQ(Played(), std::vector<int>{0});
  auto hovered = Images()[0].state;
  EXPECT_EQ(hovered.blend, plat::LIGHTBLEND);
  EXPECT_EQ(hovered.red, 200);

  EXPECT_EQ(Frame(630, 810, true), -1);
  EXPECT_EQ(Played(), std::vector<int>{1});
  auto pressed = Images()[0].state;
  EXPECT_EQ(pressed.blend, plat::ALPHABLEND);
  EXPECT_EQ(std::tuple(pressed.red, pressed.green, pressed.blue), std::tuple(240, 230, 210));
  EXPECT_EQ(Button[0]->State, 2);

  EXPECT_EQ(Frame(630, 810, false), 0);
  EXPECT_EQ(Played(), std::vector<int>{2});
  EXPECT_EQ(Images()[0].state.blend, plat::LIGHTBLEND);
  EXPECT_EQ(Button[0]->State, 1);
  // Afterwards white and alpha blending.
  int r, g, b;
  // ShowButton leaves the colour white and the blend mode at alpha, whatever the last button's
  // state was.
  plat::GetColor(r, g, b);
  EXPECT_EQ(std::tuple(r, g, b), std::tuple(255, 255, 255));
  EXPECT_EQ(plat::GetBlend(), plat::ALPHABLEND);
}

// Leaving the button while pressed cancels to State 0. Coming back still held does not press
// again, and the later release only hovers: State 1 and sound 0, with no click.
TEST_F(ButtonTest, DragOffCancelsAndDragBackStaysIdleUntilRelease) {
  LoadSounds();
  Button[0] = Ok();
  Frame(630, 810, false);
  Frame(630, 810, true);
  Played();
  EXPECT_EQ(Frame(900, 810, true), -1);
  EXPECT_EQ(Button[0]->State, 0);
  EXPECT_EQ(Frame(630, 810, true), -1);  // back on it, still held
  EXPECT_EQ(Button[0]->State, 0);
  EXPECT_EQ(Frame(632, 810, true), -1);
  EXPECT_EQ(Button[0]->State, 0);
  EXPECT_TRUE(Played().empty());
  EXPECT_EQ(Frame(630, 810, false), -1);
  EXPECT_EQ(Button[0]->State, 1);
  EXPECT_EQ(Played(), std::vector<int>{0});
}

// A press has to begin on the button. Holding the left button from elsewhere and moving onto it
// leaves the button idle.
TEST_F(ButtonTest, PressBegunElsewhereNeverArms) {
  Button[0] = Ok();
  Frame(100, 100, true);
  EXPECT_EQ(Frame(630, 810, true), -1);
  EXPECT_EQ(Button[0]->State, 0);
}

// Overlapping buttons are hit-tested on their own, so both hover and press. The release reports
// the higher index, 1, and both are drawn in index order.
TEST_F(ButtonTest, OverlappingButtonsActTogetherHigherIndexWins) {
  Button[0] = Ok(0);
  Button[1] = TButton::build(600, 780, 160, 120, Sheet(1, 1, 160, 120), 0, 0, 0, 0);
  Frame(650, 800, false);
  EXPECT_EQ(Button[0]->State, 1);
  EXPECT_EQ(Button[1]->State, 1);
  Frame(650, 800, true);
  EXPECT_EQ(Button[0]->State, 2);
  EXPECT_EQ(Button[1]->State, 2);
  EXPECT_EQ(Frame(650, 800, false), 1);
  auto img = Images();
  ASSERT_EQ(img.size(), 2u);
  EXPECT_EQ(img[0].image, Button[0]->Image);  // the higher index is drawn last, on top
  EXPECT_EQ(img[1].image, Button[1]->Image);
}

// Three clicks per type. Typ 0 never changes Selected. Typ 1 toggles it, giving 1, 0, 1. Typ 2 and
// typ 3 set it to 1 and keep it there.
TEST_F(ButtonTest, SelectedChangesByType) {
  struct Case {
    uint8_t typ;
    std::vector<int> after;
  } cases[] = {{0, {0, 0, 0}}, {1, {1, 0, 1}}, {2, {1, 1, 1}}, {3, {1, 1, 1}}};
  for (const Case& c : cases) {
    Button[0] = Ok(0, c.typ);
    std::vector<int> seen;
    for (int i = 0; i < 3; ++i) {
      Frame(630, 810, false);
      Frame(630, 810, true);
      EXPECT_EQ(Frame(630, 810, false), 0);
      seen.push_back(Button[0]->Selected);
    }
    EXPECT_EQ(seen, c.after) << "Typ " << int(c.typ);
  }
}

// After one toggle click Selected is 1, and the button draws that frame of its two-frame sheet.
TEST_F(ButtonTest, ToggleDrawsTheSelectedFrame) {
  Button[0] = Ok(0, 1);
  Frame(630, 810, false);
  Frame(630, 810, true);
  Frame(630, 810, false);
  EXPECT_EQ(Images()[0].frame, 1);
}

// With Left Alt held, a button with a hot key hovers wherever the pointer is. The key presses it,
// and releasing the key clicks it even with the pointer off the button.
TEST_F(ButtonTest, HotKeyMode) {
  constexpr int kKey = 'O';
  Button[0] = Ok(1, 0, kKey);
  SetKey(plat::KEY_LALT, true);
  Frame(100, 100, false);
  EXPECT_EQ(Button[0]->State, 1);  // hovered wherever the pointer is
  SetKey(kKey, true);
  EXPECT_EQ(Frame(100, 100, false), -1);
  EXPECT_EQ(Button[0]->State, 2);
  SetKey(kKey, false);
  EXPECT_EQ(Frame(100, 100, false), 0);  // off the button: the key's release clicks

  // On the button the click also waits for the left button.
  SetKey(kKey, true);
  // Over the button, a release of the key while the left button is down gives no click yet. The
  // click comes with the left release.
  Frame(630, 810, false);
  ASSERT_EQ(Button[0]->State, 2);
  SetKey(kKey, false);
  EXPECT_EQ(Frame(630, 810, true), -1);
  EXPECT_EQ(Frame(630, 810, false), 0);

  // Releasing Option while pressed off the button cancels.
  SetKey(kKey, true);
  // Letting go of Alt while the key holds the button pressed off its area cancels it back to State
  // 0.
  Frame(100, 100, false);
  ASSERT_EQ(Button[0]->State, 2);
  SetKey(plat::KEY_LALT, false);
  EXPECT_EQ(Frame(100, 100, false), -1);
  EXPECT_EQ(Button[0]->State, 0);
  // Lets the key go so that no key stays down.
  SetKey(kKey, false);
}

// Alt plus a left press anywhere presses only buttons that have a hot key. Button[1] has none and
// stays idle.
TEST_F(ButtonTest, OptionAndLeftPressAnywherePressesHotKeyButtons) {
  Button[0] = Ok(1, 0, 'O');
  Button[1] = TButton::build(790, 750, 160, 120, Sheet(1, 1, 160, 120), 1, 0, 0, 0);
  SetKey(plat::KEY_LALT, true);
  Frame(100, 100, false);
  Frame(100, 100, true);
  EXPECT_EQ(Button[0]->State, 2);
  EXPECT_EQ(Button[1]->State, 0);       // no hot key: not reached
  EXPECT_EQ(Frame(100, 100, true), 0);  // key up, pointer off it: clicked
}

// Shape 2 ignores the pointer entirely. Shape 7 with a hot key still hovers in Alt mode.
TEST_F(ButtonTest, OtherShapesOnlyReactToTheHotKey) {
  Button[0] = Ok(2);
  Frame(630, 810, false);
  EXPECT_EQ(Button[0]->State, 0);
  Button[0] = Ok(7, 0, 'O');
  SetKey(plat::KEY_LALT, true);
  Frame(630, 810, false);
  EXPECT_EQ(Button[0]->State, 1);
}

// Button.resize(1) leaves only entry 0. The reflection lies flipped (scale_y -0.5) at y 930, which
// is DownY 870 plus half of the 120 height. Afterwards scale and alpha are both back at 1.
TEST_F(ButtonTest, ReflectionHangsBelowTheButton) {
  Button[0] = Ok();
  Button.resize(1);
  plat::test::ClearCalls();
  EXPECT_EQ(ShowButtonReflection(0, 0, 0.5f, 0.15f), 0);
  auto img = Images();
  ASSERT_EQ(img.size(), 1u);
  EXPECT_EQ(img[0].x, 550.0f);
  EXPECT_EQ(img[0].y, 930.0f);
  EXPECT_FLOAT_EQ(img[0].state.alpha, 0.15f);
  EXPECT_EQ(img[0].state.scale_y, -0.5f);
  // The picture's top row at 930, its bottom row on the button's edge 870.
  EXPECT_FLOAT_EQ(img[0].corners[1], 930.0f);
  EXPECT_FLOAT_EQ(img[0].corners[5], 870.0f);
  float sx, sy;
  plat::GetScale(sx, sy);
  EXPECT_EQ(std::pair(sx, sy), std::pair(1.0f, 1.0f));
  EXPECT_EQ(plat::GetAlpha(), 1.0f);
}

// The reflection takes the hover state's light blending. Its alpha is 0.15 × GlobalAlpha 0.5 =
// 0.075, and afterwards alpha is left at GlobalAlpha, not at 1.
TEST_F(ButtonTest, ReflectionTintsByStateAndFollowsGlobalAlpha) {
  GlobalAlpha = 0.5f;
  Button[0] = Ok();
  Button.resize(1);
  Frame(630, 810, false);
  plat::test::ClearCalls();
  ShowButtonReflection(0, 0, 0.5f, 0.15f);
  auto img = Images();
  ASSERT_EQ(img.size(), 1u);
  EXPECT_EQ(img[0].state.blend, plat::LIGHTBLEND);
  EXPECT_FLOAT_EQ(img[0].state.alpha, 0.075f);
  EXPECT_EQ(plat::GetAlpha(), 0.5f);
}

// A reversed range, a negative start and an end far past the vector's size all draw nothing and
// return -1.
TEST_F(ButtonTest, EmptyRangesAndEntriesAreSafe) {
  plat::SetScale(3, 3);
  plat::SetAlpha(0.3f);
  Button[0] = Ok();
  EXPECT_EQ(Frame(630, 810, false), -1);  // entry 1 is empty: skipped
  EXPECT_EQ(Button[0]->State, 1);
  plat::test::ClearCalls();
  EXPECT_EQ(ShowButton(1, 0), -1);
  EXPECT_EQ(ShowButton(-5, -1), -1);
  EXPECT_EQ(ShowButton(2, 1000000), -1);
  EXPECT_TRUE(Images().empty());
  EXPECT_EQ(plat::GetAlpha(), 0.3f);  // ShowButton sets no alpha
  // A reflection of an empty entry draws nothing but still resets scale and alpha to 1.
  ShowButtonReflection(1, 0, 0.5f, 0.15f);
  float sx, sy;
  plat::GetScale(sx, sy);
  EXPECT_EQ(std::pair(sx, sy), std::pair(1.0f, 1.0f));
  EXPECT_EQ(plat::GetAlpha(), 1.0f);
}

// Selected 3 names a frame that a one-frame sheet lacks, so nothing is drawn, yet the hit test
// still runs.
TEST_F(ButtonTest, SelectedBeyondTheFramesDrawsNothing) {
  Button[0] = Ok();
  Button[0]->Selected = 3;
  Frame(630, 810, false);
  EXPECT_TRUE(Images().empty());
  EXPECT_EQ(Button[0]->State, 1);  // still hit-tested and clickable
}

TEST_F(ButtonTest, ZeroHalfAxisIsALine) {
  // One canvas unit wide at scale 1: L 600, R 601, so hx = 0 and cx = 600.
  Button[0] = TButton::build(600, 700, 1, 100, Sheet(1, 1, 1, 100), 1, 0, 0, 0);
  // With hx 0 only x == cx hits. Both 599 and 601 miss.
  for (auto [x, hit] : {std::pair{600, true}, {601, false}, {599, false}}) {
    Button[0]->State = 0;
    Frame(x, 750, false);
    EXPECT_EQ(Button[0]->State, hit ? 1 : 0) << x;
  }
  // With cy 750 and hy 50, y 801 lies one pixel below the ellipse.
  Button[0]->State = 0;
  Frame(600, 801, false);
  EXPECT_EQ(Button[0]->State, 0);
}

}  // namespace
