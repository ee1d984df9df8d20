// The screens take every animation value of a frame from their timer in one
// step: the wave state for a period and a delay, then one mode and curve.
#pragma once

#include <cstdint>

#include "core/speed_control.h"

inline float TimerValue(TSpeedControl& timer, uint8_t mode, uint8_t curve, int32_t period,
                        int32_t delay) {
  timer.UpdateStates(period, delay);
  return timer.GetValue(mode, curve);
}

// (-1)^i: +1 for even, -1 for odd i.
inline double Alternating(int32_t i) { return i % 2 == 0 ? 1.0 : -1.0; }
