// A still menu takes its frame from the one shown instead of laying it out:
// a change behind the player's back (as no input could make) shows only
// once input comes, while a bar still zooming from a hover is drawn anew.
#include <cmath>

#include "menu_fixture.h"
#include "screens/intro.h"
#include "storage/menu_scene.h"

namespace {

using StillMenuTest = MenuTest;

// The horizontal scale of the last frame's background.
float LastBackgroundScale() {
  const plat::test::DrawCall* c = plat::test::LastDrawOf(Background);
  return c ? c->state.scale_x : NAN;
}

TEST_F(StillMenuTest, AStillMenuRepeatsItsFrameUntilInputComes) {
  const struct {
    const char* where;
    int still_frames;  // before the change
    bool repeats;
  } cases[] = {
      {"away from every widget", 10, true},
      // The left bar's zoom takes 200 ms, about 12 frames.
      {"over the left bar", 3, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    NewProgram(959, 719);
    const bool away = c.repeats;
    const int x = away ? 480 : static_cast<int>(GlobalXScale * 6.0) + 3;
    const int y = away ? 30 : static_cast<int>(GlobalYSCale * 563.0);
    const float zoom = BackgroundZoom.at(0);
    float still = 0, after = 0;
    Do([=] { plat::test::MouseMove(x, y); });
    Wait(c.still_frames);
    Do([] { BackgroundZoom[0] *= 1.5f; });
    Wait(1);
    Do([&] {
      still = LastBackgroundScale();
      plat::test::MouseMove(x, y + 1);
    });
    Wait(1);
    Do([&] { after = LastBackgroundScale(); });
    EXPECT_FALSE(RunMenu());
    EXPECT_EQ(still, c.repeats ? zoom : 1.5f * zoom);
    EXPECT_EQ(after, 1.5f * zoom);
  }
}

// What the menu's picture drawn ahead draws, against what the scene draws
// with the same widgets: alike where nothing would step them (the pointer
// away, over the zoomed command bar, the preview or the slider's knob), so
// that the menu's first frame redraws only what really differs.
TEST_F(StillMenuTest, TheMenuPictureDrawsWhatTheSceneDrawsWithItsWidgetsAsTheyStand) {
  plat::test::SetRaster(false);
  const THorizontalBar& knob = *HorizontalBar.at(0);
  const struct {
    const char* where;
    int x, y;
  } cases[] = {
      {"away from every widget", 480, 30},
      {"over the command bar", static_cast<int>(GlobalXScale * 700.0),
       static_cast<int>(GlobalYSCale * 900.0) - 3},
      {"over the preview", ImagePreview->MidX, ImagePreview->MidY},
      {"over the slider's knob", static_cast<int>(GlobalXScale * knob.ButtonCentralX),
       static_cast<int>(GlobalYSCale * static_cast<float>(knob.CentralY))},
  };
  auto same = [](const plat::test::DrawCall& a, const plat::test::DrawCall& b) {
    return a.kind == b.kind && a.image == b.image && a.frame == b.frame && a.corners == b.corners &&
           a.xy == b.xy && a.text == b.text && a.state.alpha == b.state.alpha &&
           a.state.red == b.state.red && a.state.green == b.state.green &&
           a.state.blue == b.state.blue && a.state.blend == b.state.blend;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    plat::test::MouseMove(c.x, c.y);
    for (int k = 0; k < 20; ++k) {  // past the bars' 200 ms
      plat::test::AdvanceTime(16);
      DrawMenuScene(kMenuLayout);
    }
    plat::test::ClearCalls();
    DrawMenuPicture(kMenuLayout);
    const std::vector<plat::test::DrawCall> picture = plat::test::Calls();
    plat::test::ClearCalls();
    DrawMenuScene(kMenuLayout);
    const std::vector<plat::test::DrawCall>& scene = plat::test::Calls();
    EXPECT_GT(picture.size(), 40u);
    EXPECT_TRUE(std::equal(picture.begin(), picture.end(), scene.begin(), scene.end(), same));
  }
}

// The intro's frames draw the menu's picture unseen; its widgets are drawn
// there, not run. With the pointer on the command bar from the start and an
// arrow key held through the intro, the slider stays and the menu's first
// frame begins the bar's zoom at 0, rising from there (50 ms of 200 a frame).
TEST_F(StillMenuTest, TheMenuDrawnAheadInTheIntroRunsNoWidget) {
  plat::test::KeepPicturesAhead(true);
  plat::test::SetFrameTime(50);
  const TMacDockImitat_Horizontal& bar = *MacDockImitat_Horizontal;
  const float value = HorizontalBar.at(0)->Value;
  plat::test::MouseMove(static_cast<int>(GlobalXScale * 750.0),
                        static_cast<int>(GlobalYSCale * 900.0) - 3);
  plat::test::KeyPress(plat::KEY_RIGHT);
  float slider = NAN;
  int animation = -1;
  std::vector<float> zooms;
  Wait(40);  // past every step of the preparation, and the bar's 200 ms
  Do([&] {
    slider = HorizontalBar[0]->Value;
    animation = bar.Animation;
    plat::test::KeyRelease(plat::KEY_RIGHT);
    plat::test::TypeChar('a');
  });
  Wait(1);  // the frame that takes it ends the intro
  for (int k = 0; k < 3; ++k) Do([&] { zooms.push_back(bar.AnimationZoom); });
  EXPECT_THROW(RunIntro(TIntro::start({"HAVE FUN"})), plat::test::ProgramEnded);
  EXPECT_EQ(slider, value);
  EXPECT_EQ(animation, 0);
  EXPECT_EQ(zooms, (std::vector<float>{0.0f, 0.25f, 0.5f}));
}

}  // namespace
