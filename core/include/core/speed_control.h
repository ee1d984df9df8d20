// The millisecond phase timer behind every timed animation.
#pragma once

#include <cstdint>
#include <vector>

// Wave modes, GetValue's first argument. tau = periods since the delay point;
// the "early" modes already run before it, the others hold at 0 till then.
enum WaveMode : uint8_t {
  kWaveRamp = 0,                 // tau through the first period, then 1
  kWaveSawtooth = 1,             // 0 to 1 in every period
  kWaveTriangle = 2,             // up in one period, down in the next
  kWaveSignedTriangle = 3,       // the triangle, negative in periods 3 and 4 of every 4
  kWaveSawtoothEarly = 4,        // the sawtooth, continued before the delay point
  kWaveTriangleEarly = 5,        // the triangle, continued mirrored before it
  kWaveSignedTriangleEarly = 6,  // the signed triangle, continued as an odd wave
};

// Easing curves, GetValue's second argument: they shape the wave's magnitude
// x in [0, 1], and the sign comes back after. Every number above 15 is linear.
enum EasingCurve : uint8_t {
  kCurveLinear = 0,          // x
  kCurveEaseInOut = 1,       // (1 - cos 180x deg) / 2: slow start and slow end
  kCurveRise = 2,            // rises without overshoot, 0.62 at x = 0.5
  kCurveCubicIn = 3,         // x^3: slow start
  kCurveQuinticOut = 4,      // (x - 1)^5 + 1: fast start, slow end
  kCurveOvershoot = 5,       // overshoots to 1.10 near x = 0.78
  kCurveDipRise = 6,         // dips to -0.09 near x = 0.37, then rises steeply
  kCurveFastOvershoot = 7,   // fast start, overshoots to 1.10 near x = 0.65
  kCurveQuinticDip = 8,      // x^5 - sin(360x deg) / 8: dips to -0.12, then rises steeply
  kCurveCubicOvershoot = 9,  // (x - 1)^3 + 1 - sin(360x deg) / 8: overshoots to 1.11
  kCurveDipOvershoot = 10,   // dips to -0.10 near x = 0.2, overshoots to 1.10 near 0.8
  kCurveRiseFallRise = 11,   // up to 0.60, back to 0.40, then up to 1
  kCurveWobble = 12,         // dips to -0.08, up to 0.55, back to 0.45, overshoots to 1.08
  kCurveSineOut = 13,        // sin(90x deg): fast start, slow end
  kCurveSineIn = 14,         // 1 - cos(90x deg): slow start, fast end
  kCurveStep = 15,           // 0 below x = 0.5, 1 from there
};

// Waiting-sequence kinds, CreateWaitingSequence's fourth argument: how its
// count values from offset to a - b + offset are laid out.
enum WaitingKind : uint8_t {
  kWaitRising = 0,    // from offset toward a - b + offset in even steps
  kWaitFalling = 1,   // the rising values, last first
  kWaitV = 2,         // a - b + offset at both ends, nearest offset in the middle
  kWaitPeak = 3,      // offset at both ends, nearest a - b + offset in the middle
  kWaitShuffled = 4,  // the rising values at random places
  kWaitRandom = 5,    // random values in the whole range (every kind above 4)
};

class TSpeedControl {
 public:
  int32_t StartTime = 0;
  int32_t RealStartPoint = 0;
  int32_t Now = 0;
  int32_t Duration = 0;
  int32_t Repetitions = 0;
  float GeneralState = 0.0f;
  std::vector<float> AbsState = std::vector<float>(7, 0.0f);
  std::vector<int32_t> Sign = std::vector<int32_t>(7, 0);
  std::vector<int32_t> ControlKeys;
  std::vector<int32_t> ControlMouseKeys;

  int32_t Start();
  int32_t UpdateTime();
  int32_t UpdateStates(int32_t period, int32_t delay);
  float GetValue(uint8_t mode, uint8_t curve) const;
  std::vector<int32_t> CreateWaitingSequence(int32_t a, int32_t b, int32_t count, uint8_t kind,
                                             int32_t offset) const;

  // Part of the game's documented interface; nothing in the game calls
  // these yet (the tests do).
  // The keys and mouse buttons that control it; empty lists give Space,
  // Return, Right and Down, and buttons 1 and 2.
  int32_t SetUserControl(const std::vector<int32_t>& keys, const std::vector<int32_t>& buttons);
  // The first of them held now (key code or button), 0 when none is.
  int32_t GetUserControl() const;
};
