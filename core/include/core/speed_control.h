// The millisecond phase timer behind every timed animation.
#pragma once

#include <cstdint>
#include <vector>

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
  int32_t SetUserControl(const std::vector<int32_t>& keys, const std::vector<int32_t>& buttons);
  int32_t GetUserControl() const;
};
