// A still menu takes its frame from the one shown instead of laying it out:
// a change behind the player's back (as no input could make) shows only
// once input comes, while a bar still zooming from a hover is drawn anew.
#include <cmath>

#include "menu_fixture.h"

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

}  // namespace
