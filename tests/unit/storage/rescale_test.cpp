#include <gtest/gtest.h>

#include <cmath>

#include "storage/rescale.h"

namespace {

TEST(PuzzleRescaleFactor, WorkedExamples) {
  const struct {
    int32_t W, H, W0, H0, GW, GH, IW, IH;
    float f;
  } rows[] = {
      // Correction 3 replaces 1.171875 by 960 / 818.
      {1200, 900, 1024, 768, 818, 614, 960, 720, 960.0f / 818.0f},
      // All four corrections leave 2/3.
      {800, 600, 1200, 900, 960, 720, 640, 480, static_cast<float>(600.0 / 900.0)},
      // Equal heights: nothing is scaled, even with a narrower picture.
      {1000, 750, 1004, 750, 803, 602, 700, 525, 1.0f},
      // Reference sides of 0 or below still give the picture's ratio.
      {1200, 900, 0, 768, 818, 614, 960, 720, 960.0f / 818.0f},
      {1200, 900, 0, 0, 818, 614, 960, 720, 960.0f / 818.0f},
      {1200, 900, -1024, 768, 818, 614, 960, 720, 960.0f / 818.0f},
  };
  for (const auto& r : rows)
    EXPECT_EQ(PuzzleRescaleFactor(r.W, r.H, r.W0, r.H0, r.GW, r.GH, r.IW, r.IH), r.f)
        << r.W0 << " x " << r.H0;
  EXPECT_EQ(960.0f / 818.0f, 1.1735941f);
}

// Correction 4 does not run again after 2 and 3: the grid may end taller
// than the picture.
TEST(PuzzleRescaleFactor, EachCorrectionOnce) {
  // 2 / 1 gives 1000 x 1000 on 500 x 400: correction 1 takes 0.5 (500 x
  // 500), 2 takes 0.4 (400 x 400), 3 takes 0.5 again, 4 has nothing to do.
  EXPECT_EQ(PuzzleRescaleFactor(1000, 800, 500, 400, 1000, 1000, 500, 400), 0.5f);
}

TEST(RescaleField, ScalesEveryValue) {
  std::vector<std::vector<float>> f = {{100.5f, 40.0f}, {0.0f, -3.0f}};
  RescaleField(f, 2.0f);
  EXPECT_EQ(f, (std::vector<std::vector<float>>{{201.0f, 80.0f}, {0.0f, -6.0f}}));
}

}  // namespace
