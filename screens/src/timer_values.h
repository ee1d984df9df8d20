// The screens take every animation value of a frame from their timer in one
// step: the wave state for a period and a delay, then one mode and curve.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "core/speed_control.h"

// One frame of a screen: its timer brought up to now, and the time since the
// screen started.
struct TScreenFrame {
  TSpeedControl& timer;
  int32_t t;
};
// None for a screen made plainly and never started, which shows nothing.
inline std::optional<TScreenFrame> ScreenFrame(const std::shared_ptr<TSpeedControl>& timer) {
  if (!timer) return std::nullopt;
  timer->UpdateTime();
  return TScreenFrame{*timer, timer->Duration};
}

inline float TimerValue(TSpeedControl& timer, uint8_t mode, uint8_t curve, int32_t period,
                        int32_t delay) {
  timer.UpdateStates(period, delay);
  return timer.GetValue(mode, curve);
}

// (-1)^i: +1 for even, -1 for odd i.
inline double Alternating(int32_t i) { return i % 2 == 0 ? 1.0 : -1.0; }
