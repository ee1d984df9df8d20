// The seeded generator and its scripting in the test backend.
#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>

#include "fixture.h"

namespace {

class Random : public PlatformTest {};

// Rand takes its bounds in either order and returns a value between them, both included, even
// across the whole int range.
TEST_F(Random, RandIncludesBothBoundsInEitherOrder) {
  plat::SeedRnd(1);
  const std::pair<int, int> ranges[] = {{1, 6},
                                        {6, 1},
                                        {-3, 3},
                                        {5, 5},
                                        {INT_MIN, INT_MAX},
                                        {INT_MAX, INT_MIN},
                                        {INT_MAX - 1, INT_MAX},
                                        {INT_MIN, INT_MIN + 1}};
  for (const auto& [a, b] : ranges) {
    const int lo = std::min(a, b), hi = std::max(a, b);
    bool saw_lo = false, saw_hi = false;
    for (int i = 0; i < 2000; ++i) {
      const int v = plat::Rand(a, b);
      ASSERT_GE(v, lo);
      ASSERT_LE(v, hi);
      saw_lo |= v == lo;
      saw_hi |= v == hi;
    }
    // Taken in 64 bits because hi - lo overflows int for the full range; only ranges narrower than
    // 10 must show both ends within 2000 draws.
    if (int64_t{hi} - lo < 10) {
      EXPECT_TRUE(saw_lo && saw_hi) << a << ".." << b;
    }
  }
  // Each face expects 10000 with a standard deviation near 91, so 600 is about six and a half of
  // them.
  int counts[6] = {};
  for (int i = 0; i < 60000; ++i) ++counts[plat::Rand(1, 6) - 1];
  for (int c : counts) EXPECT_NEAR(c, 10000, 600);
}

TEST_F(Random, SameSeedSameSequence) {
  auto draw = [] {
    std::vector<int> v;
    for (int i = 0; i < 20; ++i) v.push_back(plat::Rand(0, 1000000));
    // The float scaled by 2^24 joins the compared sequence.
    v.push_back(static_cast<int>(plat::RndFloat() * 16777216.0f));
    return v;
  };
  plat::SeedRnd(-123456);
  const auto first = draw();
  EXPECT_EQ(plat::RndSeed(), -123456);
  plat::SeedRnd(-123456);
  EXPECT_EQ(draw(), first);
  plat::SeedRnd(-123455);
  EXPECT_NE(draw(), first);
}

TEST_F(Random, FloatsBelowOne) {
  plat::SeedRnd(99);
  for (int i = 0; i < 100000; ++i) {
    const float f = plat::RndFloat();
    ASSERT_GE(f, 0.0f);
    ASSERT_LT(f, 1.0f);
    // A whole number after multiplying by 2^24 means at most 24 bits below the point; Rnd takes
    // its bounds in either order, lower included, upper excluded.
    ASSERT_EQ(f * 16777216.0f, std::floor(f * 16777216.0f));  // 24 bits
    const double r = plat::Rnd(3, -2);
    ASSERT_GE(r, -2);
    ASSERT_LT(r, 3);
    const double u = plat::Rnd();
    ASSERT_GE(u, 0);
    ASSERT_LT(u, 1);
  }
}

// Scripted values come before the generator and survive a later seed; the log keeps every draw,
// scripted or not.
TEST_F(Random, ScriptsAndLogs) {
  namespace t = plat::test;
  t::ScriptRand({3, 5});
  t::ScriptRndFloat({0.25f});
  plat::SeedRnd(7);
  EXPECT_EQ(plat::Rand(1, 6), 3);
  EXPECT_EQ(plat::Rand(6, 1), 5);
  EXPECT_EQ(plat::RndFloat(), 0.25f);
  const int fallback = plat::Rand(10, 20);  // the script is used up
  EXPECT_GE(fallback, 10);
  const auto& log = t::RandLog();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[1].lo, 6);  // the bounds as given
  EXPECT_EQ(log[1].hi, 1);
  EXPECT_EQ(log[1].result, 5);
  EXPECT_TRUE(log[2].is_float);
  EXPECT_EQ(log[2].fresult, 0.25f);
  EXPECT_EQ(log[3].result, fallback);
  EXPECT_EQ(t::SeedLog(), std::vector<int32_t>{7});
  // A scripted value outside the requested range, or a float not below 1, throws logic_error.
  t::ScriptRand({9});
  EXPECT_THROW(plat::Rand(1, 6), std::logic_error);
  t::ScriptRndFloat({1.0f});
  EXPECT_THROW(plat::RndFloat(), std::logic_error);
  t::Install();
  EXPECT_TRUE(t::RandLog().empty());
  EXPECT_TRUE(t::SeedLog().empty());
}

}  // namespace
