/*
 * Tests TSpeedControl, a millisecond timer whose calls build on one another in a fixed order.
 * Start stamps the start, UpdateTime reads the clock into Now and Duration, and
 * UpdateStates(period, delay) derives Repetitions, GeneralState and the per-mode AbsState and Sign
 * from that stored Now. GetValue(mode, curve) then shapes a mode's state through one of the
 * curves. The file also covers the user-control key lists and CreateWaitingSequence, whose
 * shuffled and random kinds draw from the platform generator.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "core/speed_control.h"
#include "platform/testing.h"

namespace {

class SpeedControlTest : public testing::Test {
 protected:
  void SetUp() override { plat::test::Install(); }

  // A timer started at `start`, stamped `t` ms after its delay point.
  TSpeedControl At(int32_t t, int32_t period = 100, int32_t delay = 0, int32_t start = 1000) {
    TSpeedControl sc;
    plat::test::SetTime(start);
    sc.Start();
    plat::test::SetTime(static_cast<int32_t>(static_cast<uint32_t>(start) + delay + t));
    sc.UpdateTime();
    sc.UpdateStates(period, delay);
    return sc;
  }
};

// Samples curve 0 of each of the seven modes.
std::vector<float> Modes(const TSpeedControl& sc) {
  std::vector<float> v;
  for (uint8_t m = 0; m < 7; ++m) v.push_back(sc.GetValue(m, 0));
  return v;
}

// With period 100, Repetitions is t/100 truncated toward zero and GeneralState is (t%100)/100 with
// C's remainder sign. For example, t=-250 gives -2 and -0.5, and t=250 gives 2 and 0.5.
TEST_F(SpeedControlTest, SevenModesAroundTheDelayPoint) {
  struct Row {
    int32_t t, reps;
    float general;
    std::vector<float> modes;
  };
  const Row rows[] = {
      {-250, -2, -0.5f, {0, 0, 0, 0, 0.5f, 0.5f, 0.5f}},
      {-200, -2, 0.0f, {0, 0, 0, 0, 1, 0, 0}},
      {-150, -1, -0.5f, {0, 0, 0, 0, 0.5f, 0.5f, -0.5f}},
      {-100, -1, 0.0f, {0, 0, 0, 0, 1, 1, -1}},
      {-50, 0, -0.5f, {0, 0, 0, 0, 0.5f, 0.5f, -0.5f}},
      {0, 0, 0.0f, {0, 0, 0, 0, 0, 0, 0}},
      {50, 0, 0.5f, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}},
      {100, 1, 0.0f, {1, 0, 1, 1, 0, 1, 1}},
      {150, 1, 0.5f, {1, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}},
      {250, 2, 0.5f, {1, 0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f}},
      {300, 3, 0.0f, {1, 0, 1, -1, 0, 1, -1}},
      {350, 3, 0.5f, {1, 0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f}},
      {400, 4, 0.0f, {1, 0, 0, 0, 0, 0, 0}},
  };
  for (const Row& r : rows) {
    // The same instant with and without a delay gives the same states.
    for (int32_t delay : {0, 700}) {
      const TSpeedControl sc = At(r.t, 100, delay);
      EXPECT_EQ(sc.Repetitions, r.reps) << "t=" << r.t;
      EXPECT_FLOAT_EQ(sc.GeneralState, r.general) << "t=" << r.t;
      EXPECT_EQ(sc.RealStartPoint, 1000 + delay);
      EXPECT_EQ(Modes(sc), r.modes) << "t=" << r.t << " delay=" << delay;
    }
  }
}

// Start sets StartTime but not Duration, which changes only in UpdateTime. UpdateStates uses the
// stale Now of 500: (500-2000)/100 gives -15 repetitions.
TEST_F(SpeedControlTest, DurationOnlyMovesWithUpdateTime) {
  TSpeedControl sc;
  plat::test::SetTime(500);
  sc.UpdateTime();
  plat::test::SetTime(2000);
  sc.Start();
  EXPECT_EQ(sc.StartTime, 2000);
  plat::test::SetTime(2600);
  EXPECT_EQ(sc.Duration, 0);
  // The states still come from the Now of the last UpdateTime.
  sc.UpdateStates(100, 0);
  EXPECT_EQ(sc.Now, 500);
  EXPECT_EQ(sc.Repetitions, -15);
  sc.UpdateTime();
  EXPECT_EQ(sc.Duration, 600);
}

// UpdateStates never rereads the clock. Both calls use Now=250: 250%100 gives 0.5, and with delay
// 30, (250-30)%100 gives 0.2.
TEST_F(SpeedControlTest, TwoDelaysInOneFrameSeeOneInstant) {
  TSpeedControl sc;
  plat::test::SetTime(0);
  sc.Start();
  plat::test::SetTime(250);
  sc.UpdateTime();
  sc.UpdateStates(100, 0);
  const float early = sc.GetValue(1, 0);
  plat::test::SetTime(9999);  // not read again by UpdateStates
  sc.UpdateStates(100, 30);
  EXPECT_FLOAT_EQ(early, 0.5f);
  EXPECT_FLOAT_EQ(sc.GetValue(1, 0), 0.2f);
}

// The spans are taken with wrapping arithmetic, so INT32_MAX-49 to INT32_MIN+50 is 100 ms, and
// 100/200 gives 0.5. The 80 ms delay wraps the delay point to INT32_MIN+30, 20 ms before Now,
// which gives 0.2 and 0 repetitions.
TEST_F(SpeedControlTest, ClockWrapKeepsTheSpans) {
  // Started 50 ms before the 32-bit clock wraps; 100 ms later it reads negative.
  TSpeedControl sc;
  plat::test::SetTime(INT32_MAX - 49);
  sc.Start();
  plat::test::SetTime(INT32_MIN + 50);
  sc.UpdateTime();
  EXPECT_EQ(sc.Duration, 100);
  sc.UpdateStates(200, 0);
  EXPECT_FLOAT_EQ(sc.GetValue(0, 0), 0.5f);
  // A delay that carries the delay point across the wrap.
  sc.UpdateStates(100, 80);
  EXPECT_EQ(sc.RealStartPoint, INT32_MIN + 30);
  EXPECT_FLOAT_EQ(sc.GetValue(0, 0), 0.2f);
  EXPECT_EQ(sc.Repetitions, 0);
}

// A period of 0 or below counts as 1 ms, so 5 ms gives 5 repetitions and mode 0 holds 1.
TEST_F(SpeedControlTest, PeriodBelowOneActsAsOneMillisecond) {
  const TSpeedControl sc = At(5, 0);
  EXPECT_EQ(sc.Repetitions, 5);
  EXPECT_FLOAT_EQ(sc.GetValue(0, 0), 1.0f);
  EXPECT_EQ(At(5, -20).Repetitions, 5);
}

// Before SetUserControl both lists are empty and the result is 0. Empty arguments install the
// default keys and buttons, and a held key is reported before a held button. After the lists are
// replaced, neither the held key 13 nor button 1 is in them, so the result is 0.
TEST_F(SpeedControlTest, UserControlKeysBeforeButtons) {
  TSpeedControl sc;
  EXPECT_EQ(sc.GetUserControl(), 0);
  sc.SetUserControl({}, {});
  EXPECT_EQ(sc.ControlKeys, (std::vector<int32_t>{32, 13, 39, 40}));
  EXPECT_EQ(sc.ControlMouseKeys, (std::vector<int32_t>{1, 2}));
  plat::test::MousePress(1);
  EXPECT_EQ(sc.GetUserControl(), 1);
  plat::test::KeyPress(13);
  EXPECT_EQ(sc.GetUserControl(), 13);
  sc.SetUserControl({65}, {2});
  EXPECT_EQ(sc.GetUserControl(), 0);
}

// ---------------------------------------------------------------- curves

TSpeedControl WithState(float x, int32_t sign = 1) {
  TSpeedControl sc;
  for (int i = 0; i < 7; ++i) {
    sc.AbsState[i] = x;
    sc.Sign[i] = sign;
  }
  return sc;
}

// A default-constructed timer returns 0 for every mode and curve.
TEST(GetValueTest, ZeroBeforeTheFirstUpdateStates) {
  const TSpeedControl sc;
  for (int mode = 0; mode < 7; ++mode)
    for (int curve = 0; curve < 256; ++curve)
      ASSERT_EQ(sc.GetValue(mode, curve), 0.0f) << mode << " " << curve;
}

// Sign multiplies the curve value, so mode 3 with Sign -1 mirrors curve 13. At a state of 1 the
// polynomial results are not corrected, so several curves land slightly off 1.
TEST(GetValueTest, CurvesAtHalfAndAtTheEnds) {
  const TSpeedControl half = WithState(0.5f);
  EXPECT_FLOAT_EQ(half.GetValue(0, 0), 0.5f);
  EXPECT_FLOAT_EQ(half.GetValue(0, 1), 0.5f);
  EXPECT_FLOAT_EQ(half.GetValue(0, 3), 0.125f);
  EXPECT_FLOAT_EQ(half.GetValue(0, 4), 0.96875f);
  EXPECT_FLOAT_EQ(half.GetValue(0, 8), 0.03125f);
  EXPECT_FLOAT_EQ(half.GetValue(0, 9), 0.875f);
  EXPECT_FLOAT_EQ(half.GetValue(0, 13), 0.70710677f);
  EXPECT_FLOAT_EQ(half.GetValue(0, 14), 0.29289323f);
  EXPECT_FLOAT_EQ(WithState(0.5f, -1).GetValue(3, 13), -0.70710677f);

  const TSpeedControl zero = WithState(0.0f);
  const TSpeedControl one = WithState(1.0f);
  // f(1) of the polynomials, not corrected to 1.
  const std::pair<int, double> ends[] = {
      {0, 1},          {1, 1},         {2, 0.99999997}, {3, 1}, {4, 1},          {5, 1.0000108},
      {6, 1.0000100},  {7, 1.0000001}, {8, 1},          {9, 1}, {10, 1.0000043}, {11, 0.9999362},
      {12, 0.9999143}, {13, 1},        {14, 1},         {15, 1}};
  for (auto [curve, f1] : ends) {
    EXPECT_NEAR(zero.GetValue(0, curve), 0.0, 1e-7) << curve;
    EXPECT_NEAR(one.GetValue(0, curve), f1, 2e-7) << curve;
  }
}

// These curves overshoot: some dip below 0 or rise above 1 inside the range.
TEST(GetValueTest, CurveShapesPeaksAndDips) {
  const struct {
    int curve;
    float x;
    double value;
  } points[] = {
      {2, 0.5f, 0.6245},    {5, 0.775f, 1.1032},  {6, 0.365f, -0.0878},  {7, 0.645f, 1.0991},
      {8, 0.246f, -0.1241}, {9, 0.780f, 1.1121},  {10, 0.196f, -0.1001}, {10, 0.804f, 1.1001},
      {11, 0.380f, 0.6038}, {11, 0.620f, 0.3962}, {12, 0.101f, -0.0838}, {12, 0.415f, 0.5524},
      {12, 0.585f, 0.4476}, {12, 0.899f, 1.0838},
  };
  for (const auto& p : points)
    EXPECT_NEAR(WithState(p.x).GetValue(0, p.curve), p.value, 2e-4) << p.curve << " @ " << p.x;
}

// Curve 15 jumps from 0 to Sign at exactly 0.5. Any curve above 15 behaves as curve 0, and mode 7
// returns 0.
TEST(GetValueTest, StepCurveAndCurvesAboveFifteen) {
  for (int32_t s : {1, -1}) {
    EXPECT_EQ(WithState(0.4999f, s).GetValue(6, 15), 0.0f);
    EXPECT_EQ(WithState(0.5f, s).GetValue(6, 15), static_cast<float>(s));
    EXPECT_EQ(WithState(1.0f, s).GetValue(6, 15), static_cast<float>(s));
  }
  const TSpeedControl sc = WithState(0.3f, -1);
  for (int curve : {16, 100, 255}) EXPECT_EQ(sc.GetValue(2, curve), sc.GetValue(2, 0));
  EXPECT_EQ(sc.GetValue(7, 0), 0.0f);  // no such mode
}

// ---------------------------------------------------------------- waiting sequences

using Seq = std::vector<int32_t>;

// The arguments are (a, b, count, kind, offset). Kind 0 gives offset + i*(a-b)/count truncated:
// 1*1600/15 is 106.67, so 106, and 14*1600/15 gives 1493. Kind 1 reverses it, kind 2 is a V around
// the middle, kind 3 rises and falls at twice the step, and offset is added to every value.
TEST_F(SpeedControlTest, WaitingSequenceShapes) {
  const TSpeedControl sc;
  const Seq rising = {0, 106, 213, 320, 426, 533, 640, 746, 853, 960, 1066, 1173, 1280, 1386, 1493};
  EXPECT_EQ(sc.CreateWaitingSequence(2000, 400, 15, 0, 0), rising);
  EXPECT_EQ(sc.CreateWaitingSequence(2000, 400, 15, 1, 0), Seq(rising.rbegin(), rising.rend()));
  const Seq v = {1600, 1386, 1173, 960, 746, 533, 320, 106, 320, 533, 746, 960, 1173, 1386, 1600};
  EXPECT_EQ(sc.CreateWaitingSequence(2000, 400, 15, 2, 0), v);
  Seq shifted = v;
  for (int32_t& x : shifted) x += 100;
  EXPECT_EQ(sc.CreateWaitingSequence(2000, 400, 15, 2, 100), shifted);
  EXPECT_EQ(sc.CreateWaitingSequence(2000, 400, 15, 3, 0),
            (Seq{0, 213, 426, 640, 853, 1066, 1280, 1493, 1280, 1066, 853, 640, 426, 213, 0}));
  // A negative span truncates toward zero on both sides of it.
  EXPECT_EQ(sc.CreateWaitingSequence(0, 10, 3, 0, 5), (Seq{5, 1, -1}));
  EXPECT_EQ(sc.CreateWaitingSequence(2000, 400, 1, 2, 7), (Seq{1607}));
  EXPECT_EQ(sc.CreateWaitingSequence(2000, 400, 1, 3, 7), (Seq{7}));
  // Even counts: the loop's last step writes the vertex into the middle pair.
  EXPECT_EQ(sc.CreateWaitingSequence(2000, 400, 4, 2, 0), (Seq{1600, 0, 0, 1600}));
  EXPECT_EQ(sc.CreateWaitingSequence(2000, 400, 4, 3, 0), (Seq{0, 1600, 1600, 0}));
  // Extreme arguments neither overflow nor wrap.
  EXPECT_EQ(sc.CreateWaitingSequence(INT32_MAX, INT32_MIN, 2, 0, INT32_MAX),
            (Seq{INT32_MAX, INT32_MAX}));
}

// A count of zero or below yields an empty sequence for every kind, without seeding or drawing.
TEST_F(SpeedControlTest, WaitingSequenceEmptyForNoCount) {
  const TSpeedControl sc;
  for (int kind : {0, 1, 2, 3, 4, 5, 255}) {
    EXPECT_TRUE(sc.CreateWaitingSequence(2000, 400, 0, kind, 0).empty());
    EXPECT_TRUE(sc.CreateWaitingSequence(2000, 400, -3, kind, 0).empty());
  }
  EXPECT_TRUE(plat::test::SeedLog().empty());
  EXPECT_TRUE(plat::test::RandLog().empty());
}

// Kind 4 permutes the rising values 10, 110, 210, 310 with a seeded CreatePermutation. Kind 5 adds
// a draw over 0..(b-a) to the offset: span -10 with draws -3, 0, -10 gives 97, 100, 90. Kind 200,
// with span 0, draws over 0..0. Only the last six draws are checked: three from kind 5 and three
// from kind 200.
TEST_F(SpeedControlTest, WaitingSequenceShuffledAndRandom) {
  const TSpeedControl sc;
  // Draws 0, 0, 0 give the permutation 3, 2, 1, 0: the rising values reversed.
  plat::test::SetTime(777);
  plat::test::ScriptRand({0, 0, 0});
  EXPECT_EQ(sc.CreateWaitingSequence(400, 0, 4, 4, 10), (Seq{310, 210, 110, 10}));
  EXPECT_EQ(plat::test::SeedLog(), (std::vector<int32_t>{777}));

  plat::test::ScriptRand({-3, 0, -10});
  EXPECT_EQ(sc.CreateWaitingSequence(0, 10, 3, 5, 100), (Seq{97, 100, 90}));
  plat::test::ScriptRand({});
  EXPECT_EQ(sc.CreateWaitingSequence(5, 5, 3, 200, 42), (Seq{42, 42, 42}));
  for (size_t i = plat::test::RandLog().size() - 6; i < plat::test::RandLog().size(); ++i) {
    const auto& call = plat::test::RandLog()[i];
    EXPECT_EQ(call.lo, 0);
    EXPECT_EQ(call.hi, i < plat::test::RandLog().size() - 3 ? -10 : 0);
  }
  EXPECT_EQ(plat::test::SeedLog().size(), 1u);  // the random kinds never re-seed
}

}  // namespace
