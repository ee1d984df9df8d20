/*
 * Times animations from the millisecond clock: Start records the origin, then each frame
 * UpdateTime stores the clock in Now and UpdateStates turns it into a position inside a period,
 * filling the seven AbsState and Sign slots that GetValue reads by mode and shapes with a curve.
 * UpdateStates uses the Now that UpdateTime last stored, so the two must run in that order.
 * CreateWaitingSequence builds per-item delays, and SetUserControl and GetUserControl poll the
 * keys and buttons that count as user input.
 */
#include "core/speed_control.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/shared.h"
#include "platform/platform.h"

namespace {

// Clock readings wrap after about 24.8 days; differences and sums are taken
// modulo 2^32 so that a wrap between two readings still gives the right span.
int32_t WrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t WrapSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// A polynomial given from the highest power down; each coefficient is the
// nearest float to its decimal, as the curves were tuned with floats.
double Poly(double x, std::initializer_list<float> coefs) {
  // Powers run from the list's length down to 1, so the last coefficient multiplies x and there is
  // no constant term; kCurveDipRise at x 1 sums to about 1.00001.
  int power = static_cast<int>(coefs.size());
  double sum = 0.0;
  for (float c : coefs) {
    sum += static_cast<double>(c) * std::pow(x, power);
    --power;
  }
  return sum;
}

double SinDeg(double deg) { return std::sin(deg * kRad); }
double CosDeg(double deg) { return std::cos(deg * kRad); }

double Curve(uint8_t curve, double x) {
  switch (curve) {
    case kCurveEaseInOut: return 0.5 * (1.0 - CosDeg(180.0 * x));
    case kCurveRise:
      return Poly(x, {-15.466208f, 55.748768f, -72.06551f, 37.111656f, -4.614007f, 0.285305f});
    case kCurveCubicIn: return std::pow(x, 3);
    case kCurveQuinticOut: return std::pow(x - 1.0, 5) + 1.0;
    case kCurveOvershoot:
      return Poly(x, {-2.404f, 26.38991f, -52.68866f, 34.27283f, -4.82741f, 0.25734f});
    case kCurveDipRise: return Poly(x, {-2.65747f, 6.64292f, -3.13238f, 0.14694f});
    case kCurveFastOvershoot: return Poly(x, {3.07613f, -5.19295f, 0.21918f, 2.89764f});
    case kCurveQuinticDip: return std::pow(x, 5) - SinDeg(360.0 * x) / 8.0;
    case kCurveCubicOvershoot: return std::pow(x - 1.0, 3) + 1.0 - SinDeg(360.0 * x) / 8.0;
    case kCurveDipOvershoot:
      return Poly(x, {28.525017f, -71.31254f, 55.364037f, -11.733512f, 0.157001f});
    case kCurveRiseFallRise:
      return Poly(x, {223.23274f, -781.31464f, 1015.71545f, -586.00214f, 132.10803f, -2.817255f,
                      0.077735f});
    case kCurveWobble:
      return Poly(
          x, {471.8776f, -1651.5717f, 2203.4624f, -1379.727f, 394.23825f, -37.416138f, 0.136511f});
    case kCurveSineOut: return SinDeg(90.0 * x);
    case kCurveSineIn: return 1.0 - CosDeg(90.0 * x);
    default: return x;  // kCurveLinear and every number above kCurveStep
  }
}

// trunc(num / n + offset) taken exactly: the sum over the common
// denominator n, divided with truncation toward zero.
int32_t TruncQuotient(int64_t num, int32_t n, int32_t offset) {
  // 128 bits keep num plus offset times n from overflowing. Truncating the sum differs from adding
  // offset afterwards: num -1, n 2, offset 1 gives 0, not 1.
  __int128 whole = static_cast<__int128>(num) + static_cast<__int128>(offset) * n;
  __int128 v = whole / n;
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

int32_t Saturate(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

}  // namespace

int32_t TSpeedControl::Start() {
  StartTime = plat::Millisecs();
  Duration = 0;
  Repetitions = 0;
  return 0;
}

int32_t TSpeedControl::UpdateTime() {
  Now = plat::Millisecs();
  // Duration is for callers; UpdateStates works from Now and StartTime instead.
  Duration = WrapSub(Now, StartTime);
  return 0;
}

int32_t TSpeedControl::UpdateStates(int32_t period, int32_t delay) {
  // No owner passes a period below 1 ms; a smaller one is taken as 1 ms so
  // the wave simply runs at its fastest instead of dividing by zero.
  const int32_t p = period > 0 ? period : 1;
  RealStartPoint = WrapAdd(StartTime, delay);
  // A delay moves the start later, so t stays negative until it passes; division and remainder
  // truncate toward zero, putting GeneralState in (-1, 0] then.
  const int32_t t = WrapSub(Now, RealStartPoint);
  Repetitions = t / p;
  const int32_t rest = t % p;
  GeneralState = static_cast<float>(static_cast<double>(rest) / p);
  for (int i = 0; i < 7; ++i) {
    AbsState[i] = GeneralState;
    Sign[i] = 1;
  }
  // Period 1000, t 2300: 2 repetitions, GeneralState 0.3; slot 0 holds at 1, the triangle slots
  // read 0.3 as the count is even, and 2 modulo 4 makes slots 3 and 6 negative, so mode 3 gives
  // -0.3.
  if (t >= 0) {
    if (Repetitions > 0) {
      AbsState[0] = 1.0f;
      if (Repetitions % 2 != 0) {
        const float back = 1.0f - GeneralState;
        AbsState[2] = AbsState[3] = AbsState[5] = AbsState[6] = back;
      }
      const int32_t quarter = Repetitions % 4;
      if (quarter == 2 || quarter == 3) {
        Sign[3] = -1;
        Sign[6] = -1;
      }
    }
  } else {
    // Before the start slots 0 to 3 rest at 0 while 4 to 6 lead in: period 1000 and t -250 give
    // GeneralState -0.25 and slot 4 0.75.
    AbsState[0] = AbsState[1] = AbsState[2] = AbsState[3] = 0.0f;
    AbsState[4] = GeneralState + 1.0f;
    AbsState[5] = (Repetitions % 2 == 0) ? std::fabs(GeneralState) : GeneralState + 1.0f;
    AbsState[6] = AbsState[5];
    const int32_t quarter = Repetitions % 4;  // 0, -1, -2 or -3
    if (quarter == 0 || quarter == -1) Sign[6] = -1;
  }
  return 0;
}

float TSpeedControl::GetValue(uint8_t mode, uint8_t curve) const {
  if (mode > kWaveSignedTriangleEarly) return 0.0f;
  const double x = AbsState[mode];
  const int32_t s = Sign[mode];
  if (curve == kCurveStep) {
    const int32_t step = static_cast<int32_t>(std::trunc(2.0 * x + 1.0));
    // Integer division makes a square wave: x below 0.5 gives step 1 and 0, from 0.5 on step 2 or
    // 3 and 1; with sign -1 these become 0 and -1.
    return static_cast<float>((s * step) / 2);
  }
  return static_cast<float>(s * Curve(curve, x));
}

std::vector<int32_t> TSpeedControl::CreateWaitingSequence(int32_t a, int32_t b, int32_t count,
                                                          uint8_t kind, int32_t offset) const {
  if (count <= 0) return {};
  const int32_t n = count;
  // Taken in 64 bits so that a minus b, and i times it, can't overflow before TruncQuotient.
  const int64_t span = static_cast<int64_t>(a) - b;
  std::vector<int32_t> r(n, 0);
  switch (kind) {
    case kWaitRising:
      // a 100, b 0, count 4, offset 10 give 10, 35, 60, 85; kWaitFalling gives the same reversed.
      for (int32_t i = 0; i < n; ++i) r[i] = TruncQuotient(i * span, n, offset);
      break;
    case kWaitFalling:
      for (int32_t i = 0; i < n; ++i) r[n - 1 - i] = TruncQuotient(i * span, n, offset);
      break;
    case kWaitV:
      // (n / 2 - i) * 2 is n - 2i exactly.
      for (int32_t i = 0; i <= n / 2; ++i) {
        // Both ends meet in the middle: a 100, b 0, count 5, offset 0 give 100, 60, 20, 60, 100.
        const int32_t v = TruncQuotient((static_cast<int64_t>(n) - 2 * i) * span, n, offset);
        r[i] = v;
        r[n - 1 - i] = v;
      }
      break;
    case kWaitPeak:
      // The same inputs give 0, 40, 80, 40, 0.
      for (int32_t i = 0; i <= n / 2; ++i) {
        const int32_t v = TruncQuotient(2 * static_cast<int64_t>(i) * span, n, offset);
        r[i] = v;
        r[n - 1 - i] = v;
      }
      break;
    case kWaitShuffled: {
      const std::vector<int32_t> p = CreatePermutation(n);
      // The rising values land at positions in a shuffled order.
      for (int32_t i = 0; i < n; ++i) r[p[i]] = TruncQuotient(i * span, n, offset);
      break;
    }
    default: {  // kWaitRandom and every kind above it
      // Each entry is drawn on its own from 0 to a minus b, clamped to int32, then shifted by
      // offset.
      const int32_t top = Saturate(span);
      for (int32_t i = 0; i < n; ++i)
        r[i] = Saturate(static_cast<int64_t>(plat::Rand(0, top)) + offset);
      break;
    }
  }
  return r;
}

int32_t TSpeedControl::SetUserControl(const std::vector<int32_t>& keys,
                                      const std::vector<int32_t>& buttons) {
  // An empty list chooses the defaults, so passing nothing restores them.
  ControlKeys = keys.empty() ? std::vector<int32_t>{plat::KEY_SPACE, plat::KEY_RETURN,
                                                    plat::KEY_RIGHT, plat::KEY_DOWN}
                             : keys;
  ControlMouseKeys = buttons.empty() ? std::vector<int32_t>{1, 2} : buttons;
  return 0;
}

int32_t TSpeedControl::GetUserControl() const {
  // Keys are checked before buttons, each list in order, and the first held one is returned; 0
  // means none is held.
  for (int32_t key : ControlKeys)
    if (plat::KeyDown(key)) return key;
  for (int32_t button : ControlMouseKeys)
    if (plat::MouseDown(button)) return button;
  return 0;
}
