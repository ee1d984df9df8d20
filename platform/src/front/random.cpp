// The one seeded generator of the program (PCG32: 64-bit state, 32-bit
// output). The same seed always gives the same sequence.
#include <algorithm>
#include <cmath>

#include "front/front.h"

namespace plat {

namespace {

// The state advances as a 64-bit linear congruential step. Each output scrambles the old state by
// an xorshift, then rotates by its top 5 bits.
struct Pcg32 {
  uint64_t state = 0;
  static constexpr uint64_t kInc = 1442695040888963407ull;
  void Seed(int32_t seed) {
    state = 0;
    Next();
    // The seed is widened through uint32_t, so -1 adds 0xFFFFFFFF and distinct seeds start
    // distinct states.
    state += static_cast<uint64_t>(static_cast<uint32_t>(seed));
    Next();
  }
  uint32_t Next() {
    const uint64_t old = state;
    state = old * 6364136223846793005ull + kInc;
    const uint32_t xorshifted = static_cast<uint32_t>(((old >> 18) ^ old) >> 27);
    const uint32_t rot = static_cast<uint32_t>(old >> 59);
    // Masking with 31 keeps the left shift below 32 when rot is 0.
    return (xorshifted >> rot) | (xorshifted << ((0u - rot) & 31));
  }
};

struct RandomState {
  Pcg32 gen;
  int32_t seed = 0;
  detail::RandomHook* hook = nullptr;
  // Rand before any SeedRnd draws the same sequence as after SeedRnd(0).
  RandomState() { gen.Seed(0); }
};
RandomState& R() {
  static RandomState r;
  return r;
}

// Uniform in [0, span) for 1 <= span <= 2^32, without modulo bias.
uint32_t Below(uint64_t span) {
  if (span > 0xFFFFFFFFull) return R().gen.Next();
  const uint32_t n = static_cast<uint32_t>(span);
  // limit is the largest multiple of n not above 2^32. For n = 3, 2^32 % 3 is 1, so only x =
  // 4294967295 is redrawn. When n divides 2^32, limit wraps to 0.
  const uint32_t limit = static_cast<uint32_t>(0x100000000ull - (0x100000000ull % n));
  for (;;) {
    const uint32_t x = R().gen.Next();
    if (limit == 0 || x < limit) return x % n;  // limit 0: n divides 2^32
  }
}

}  // namespace

void detail::ResetRandom() {
  auto* hook = R().hook;
  R() = RandomState();
  R().hook = hook;
}

void detail::SetRandomHook(RandomHook* hook) { R().hook = hook; }

void SeedRnd(int32_t seed) {
  R().seed = seed;
  R().gen.Seed(seed);
  if (R().hook) R().hook->Seeded(seed);
}

int32_t RndSeed() { return R().seed; }

// Both bounds are inclusive and may come in either order. Rand(INT_MIN, INT_MAX) has a span of
// 2^32, which takes one raw draw. The hook may script the value and is told of each one.
int Rand(int a, int b) {
  int value;
  if (!R().hook || !R().hook->ScriptedInt(a, b, value)) {
    const int lo = std::min(a, b), hi = std::max(a, b);
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;
    value = static_cast<int>(static_cast<int64_t>(lo) + Below(span));
  }
  if (R().hook) R().hook->DrewInt(a, b, value);
  return value;
}

float RndFloat() {
  float value;
  if (!R().hook || !R().hook->ScriptedFloat(value))
    value = static_cast<float>(R().gen.Next() >> 8) * (1.0f / 16777216.0f);
  if (R().hook) R().hook->DrewFloat(value);
  return value;
}

double Rnd(double a, double b) {
  const double lo = std::min(a, b), hi = std::max(a, b);
  const double v = lo + (hi - lo) * RndFloat();
  // Rounding can make the result equal hi, so it is moved to the next value below hi to keep the
  // range half-open.
  return v < hi || lo == hi ? v : std::nextafter(hi, lo);
}

}  // namespace plat
