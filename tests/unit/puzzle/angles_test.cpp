/*
 * Checks the angle helpers and colour packing: Steigungswinkel gives the direction between two
 * points in degrees within (0, 360], Winkeldifferenz the gap between two angles, and the ARGB
 * functions split and build colours with alpha in the top byte.
 */
#include <gtest/gtest.h>

#include "puzzle/angles.h"

TEST(Angles, SteigungswinkelInEveryDirection) {
  struct Case {
    float x2, y2, angle;
  } cases[] = {
      {10, 0, 360}, {0, 10, 90},    {-10, 0, 180},   {0, -10, 270},
      {10, 10, 45}, {10, -10, 315}, {-10, -10, 225}, {-10, 10, 135},
  };
  for (const auto& f : cases)
    EXPECT_FLOAT_EQ(Steigungswinkel(0, 0, f.x2, f.y2), f.angle) << f.x2 << "," << f.y2;
  // Two equal points have no direction, and the result is then 270.
  EXPECT_EQ(Steigungswinkel(5, 5, 5, 5), 270.0f);
  EXPECT_EQ(Steigungswinkel(0, 0, 10, 0), 360.0f);  // never 0
}

TEST(Angles, WinkeldifferenzIgnoresWholeTurns) {
  struct Case {
    float a, b, d;
  } cases[] = {
      {10, 350, 20}, {350, 10, 20}, {0, 720, 0},    {-30, 30, 60},
      {0, 180, 180}, {0, 540, 180}, {370, -10, 20},
  };
  for (const auto& f : cases) EXPECT_FLOAT_EQ(Winkeldifferenz(f.a, f.b), f.d) << f.a << "," << f.b;
}

TEST(Angles, ChannelsAndPacking) {
  const int32_t c = static_cast<int32_t>(0xC8010203u);  // 200, 1, 2, 3: negative
  EXPECT_LT(c, 0);
  EXPECT_EQ(ARGB_Alpha(c), 200);
  EXPECT_EQ(ARGB_Red(c), 1);
  EXPECT_EQ(ARGB_Green(c), 2);
  EXPECT_EQ(ARGB_Blue(c), 3);
  EXPECT_EQ(ARGB_Color(255, 1, 2, 3), static_cast<int32_t>(0xFF010203u));
  // Channels are not masked before packing, so a red of 256 carries into the alpha byte and equals
  // alpha 1.
  EXPECT_EQ(ARGB_Color(0, 256, 0, 0), ARGB_Color(1, 0, 0, 0));
  EXPECT_EQ(ARGB_Color(0, 0, 0, 256), ARGB_Color(0, 0, 1, 0));
}
