// The fly-in: start points beyond the edges, the staggered flight, the end
// pose, and a typed character that opens the main menu from inside it.
#include <cmath>

#include "play_fixture.h"

namespace {

struct MenuCall {
  int flips;    // frames presented when the menu opened
  uint8_t key;  // GetKey then
};
std::vector<MenuCall>& MenuCalls() {
  static std::vector<MenuCall> calls;
  return calls;
}
std::function<void()>& MenuScript() {
  static std::function<void()> script;
  return script;
}

}  // namespace

// The main menu as these tests see it: it records its opening, discards the
// input as the real one does on entry and hands back at once.
int Menu() {
  MenuCalls().push_back({plat::test::FlipCount(), GetKey});
  plat::FlushKeys();
  plat::FlushMouse();
  if (MenuScript()) MenuScript()();
  return 0;
}

namespace {

using plat::test::DrawCall;

class FlyIn : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    MenuCalls().clear();
    MenuScript() = nullptr;
    MainMenuHook = Menu;
    Background = Picture(12, 9);
    BackgroundZoom = {100.0f, 100.0f};
    Board(2, 2);  // pieces 202 x 152 of a 400 x 300 picture: cells 200 x 150
    Place(0, 0, 300, 200, 30);
    Place(0, 1, 310, 600, 100);
    Place(1, 0, 900, 210, 250);
    Place(1, 1, 880, 620, -20);
    *P().Reihenfolge = {3, 0, 2, 1};
    plat::test::ClearCalls();
  }

  // The piece draws of each presented frame.
  static std::vector<std::vector<DrawCall>> PieceDrawsByFrame() {
    std::vector<std::vector<DrawCall>> frames(1);
    for (const DrawCall& c : plat::test::Calls()) {
      if (c.kind == DrawCall::Flip)
        frames.emplace_back();
      else if (c.kind == DrawCall::Image && c.image != Background)
        frames.back().push_back(c);
    }
    frames.pop_back();
    return frames;
  }
};

TEST_F(FlyIn, PiecesFlyFromBeyondTheEdgesIntoTheirPlaces) {
  // Per piece in column-then-row order: a side, then a coordinate.
  plat::test::ScriptRand({0, 111, 1, 222, 2, 333, 3, 444});
  plat::test::SetFrameTime(100);
  const int W = WindowWidth, H = WindowHeight;
  const float start[2][2][2] = {{{111, -150}, {222, float(H + 150)}},
                                {{-200, 333}, {float(W + 200), 444}}};
  P().FlyIn();

  const auto frames = PieceDrawsByFrame();
  ASSERT_EQ(frames.size(), 16u);            // clock readings 0, 100, ... 1500
  const int delay[4] = {0, 187, 375, 562};  // by place in the drawing order
  const int piece[4] = {3, 0, 2, 1};
  for (size_t f = 0; f < frames.size(); ++f) {
    ASSERT_EQ(frames[f].size(), 4u);
    const int t = static_cast<int>(f) * 100;
    for (int n = 0; n < 4; ++n) {
      const int i = piece[n] / 2, j = piece[n] % 2;
      const DrawCall& c = frames[f][n];
      ASSERT_EQ(c.image, P().Puzzleteil[i][j]);
      const double e = t - delay[n];
      const float g = e < 0      ? 0.0f
                      : e >= 750 ? 1.0f
                                 : static_cast<float>(std::sin(M_PI / 2 * e / 750));
      const float d = D(i, j), s = i % 2 == 0 ? 1.0f : -1.0f;
      EXPECT_NEAR(c.state.scale_x, 0.5f + 0.5f * g, 1e-5) << t << " " << n;
      EXPECT_EQ(c.state.scale_y, c.state.scale_x);
      EXPECT_NEAR(c.state.rotation, (1 - g) * s * (d - 360) + g * d, 1e-3) << t << " " << n;
      EXPECT_NEAR(c.x, (1 - g) * start[i][j][0] + g * X(i, j), 1e-3) << t << " " << n;
      EXPECT_NEAR(c.y, (1 - g) * start[i][j][1] + g * Y(i, j), 1e-3) << t << " " << n;
      EXPECT_EQ(c.state.alpha, 1.0f);
    }
  }
  // The last frame: every piece exactly in place, at full size.
  for (const DrawCall& c : frames.back()) EXPECT_EQ(c.state.scale_x, 1.0f);
  EXPECT_EQ(frames.back()[1].x, 300.0f);
  EXPECT_EQ(frames.back()[1].state.rotation, 30.0f);
  // Each frame begins with the background, stretched, at rotation 0.
  const auto bg = plat::test::CallsOf(DrawCall::Image);
  EXPECT_EQ(bg.front().image, Background);
  EXPECT_EQ(bg.front().state.scale_x, 100.0f);
  EXPECT_EQ(bg.front().state.rotation, 0.0f);
  EXPECT_EQ(TimesPlayed(P().FlyInSound), 1);
  EXPECT_TRUE(MenuCalls().empty());
}

TEST_F(FlyIn, DelaysFollowThePlaceInTheDrawingOrderFor100Pieces) {
  Board(10, 10, 400, 300);
  plat::test::SetFrameTime(1);
  // Frame k shows the clock reading k - 1; a piece leaves half size in the
  // first frame after its delay.
  std::vector<int> departure(100, -1);
  const int f0 = plat::test::FlipCount();
  plat::test::OnFlip([&](int flip) {
    const int t = flip - f0 - 1;
    int n = 0;
    for (const DrawCall& c : plat::test::Calls()) {
      if (c.kind != DrawCall::Image || c.image == Background) continue;
      if (departure[n] < 0 && c.state.scale_x > 0.5f) departure[n] = t - 1;
      ++n;
    }
    plat::test::ClearCalls();
  });
  P().FlyIn();
  plat::test::OnFlip(nullptr);
  for (int n = 0; n < 100; ++n) EXPECT_EQ(departure[n], n * 750 / 100) << n;
  EXPECT_EQ(departure[1], 7);
  EXPECT_EQ(departure[99], 742);
  EXPECT_EQ(plat::test::FlipCount() - f0, 1501);  // readings 0 to 1500
}

TEST_F(FlyIn, ACharacterOpensTheMainMenuAfterThePresentedFrameAndEndsTheFlight) {
  plat::test::TypeChar('m');  // waiting before the fly-in starts
  const auto before = P().Puzzleteil_X;
  int f0 = plat::test::FlipCount();
  P().FlyIn();
  ASSERT_EQ(MenuCalls().size(), 1u);
  EXPECT_EQ(MenuCalls()[0].flips, f0 + 1);  // after the first frame
  EXPECT_EQ(MenuCalls()[0].key, 'm');
  EXPECT_EQ(plat::test::FlipCount(), f0 + 1);  // no frame after the menu
  EXPECT_EQ(GetKey, 0);

  // Typed during the flight: acted on once the frame it arrived in is shown.
  MenuCalls().clear();
  f0 = plat::test::FlipCount();
  plat::test::OnFlip([f0](int flip) {
    if (flip == f0 + 4) plat::test::TypeChar('k');
  });
  P().FlyIn();
  ASSERT_EQ(MenuCalls().size(), 1u);
  EXPECT_EQ(MenuCalls()[0].flips, f0 + 4);
  EXPECT_EQ(plat::test::FlipCount(), f0 + 4);
  EXPECT_EQ(P().Puzzleteil_X, before);
}

// Escape's own character is no typed one: a press too short to be seen held
// would otherwise open the main menu.
TEST_F(FlyIn, AnEscapeDoesNotOpenTheMainMenu) {
  plat::test::SetFrameTime(100);
  const int f0 = plat::test::FlipCount();
  plat::test::OnFlip([f0](int flip) {
    if (flip == f0 + 4) {
      plat::test::KeyPress(plat::KEY_ESCAPE, 27);
      plat::test::KeyRelease(plat::KEY_ESCAPE);
    }
  });
  P().FlyIn();
  plat::test::OnFlip(nullptr);
  EXPECT_TRUE(MenuCalls().empty());
  EXPECT_EQ(plat::test::FlipCount() - f0, 16);  // the whole flight, 0 to 1500 ms
}

TEST_F(FlyIn, LeavesTheBoardAsItWasAndTheInputDiscarded) {
  P().Verbund = {",0/0,1/0,"};
  P().fertig = 0;
  const auto x = P().Puzzleteil_X, y = P().Puzzleteil_Y, d = P().Puzzleteil_Drehwinkel;
  const auto order = Order();
  // Held input and wheel steps during the flight are gone afterwards, and
  // the board's wheel position follows the emptied wheel.
  P().Aktiv_Sensor = 1;
  P().Auswahl_i = 0;
  P().Auswahl_j = 0;
  P().Mausradwert = 4;  // hovered while the wheel stood at 4
  const int f0 = plat::test::FlipCount();
  plat::test::OnFlip([f0](int flip) {
    if (flip == f0 + 2) {
      plat::test::Wheel(6);
      plat::test::MousePress(1);
      plat::test::KeyPress(plat::KEY_LCONTROL);
    }
  });
  P().FlyIn();
  EXPECT_EQ(P().Puzzleteil_X, x);
  EXPECT_EQ(P().Puzzleteil_Y, y);
  EXPECT_EQ(P().Puzzleteil_Drehwinkel, d);
  EXPECT_EQ(Order(), order);
  EXPECT_EQ(P().Verbund, std::vector<std::string>{",0/0,1/0,"});
  EXPECT_EQ(P().fertig, 0);
  EXPECT_EQ(GetKey, 0);
  EXPECT_FALSE(plat::MouseDown(1));
  EXPECT_FALSE(plat::KeyDown(plat::KEY_LCONTROL));
  EXPECT_EQ(plat::MouseZ(), 0);
  EXPECT_EQ(P().Mausradwert, 0);
  plat::test::OnFlip(nullptr);
  MoveMouse(static_cast<int>(X(0, 0)), static_cast<int>(Y(0, 0)));
  Frame();
  EXPECT_EQ(D(0, 0), d[0][0]);  // no turn by the steps the flush dropped
}

TEST_F(FlyIn, AnUncutBoardDoesNotFly) {
  P().Bild = nullptr;
  plat::test::MousePress(1);
  const int f0 = plat::test::FlipCount();
  P().FlyIn();
  EXPECT_EQ(plat::test::FlipCount(), f0);
  EXPECT_EQ(TimesPlayed(P().FlyInSound), 0);
  EXPECT_TRUE(plat::MouseDown(1));  // nothing flushed
}

}  // namespace
