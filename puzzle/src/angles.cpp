/*
 * Angles in degrees for snapping: the direction of a line between two points, the gap between two
 * angles, and a reduction by whole turns.
 */
#include "puzzle/angles.h"

#include <cmath>

namespace {
constexpr double kDegreesPerRadian = 57.29577951308232;
}

float Steigungswinkel(float x1, float y1, float x2, float y2) {
  const double dx = double(x2) - double(x1);
  const double dy = double(y2) - double(y1);
  if (x1 < x2) {
    const double a = std::atan(dy / dx) * kDegreesPerRadian;
    return static_cast<float>(y1 < y2 ? a : 360.0 + a);
  }
  if (x1 > x2) return static_cast<float>(180.0 + std::atan(dy / dx) * kDegreesPerRadian);
  return y1 < y2 ? 90.0f : 270.0f;
}

float Winkeldifferenz(float a, float b) {
  // Folded to at most 180 either way round: 350 and 10 give 340, so 20.
  const double m = std::fmod(std::fabs(double(a) - double(b)), 360.0);
  return static_cast<float>(m <= 180.0 ? m : 360.0 - m);
}

float WithinOneTurn(float degrees) { return std::fmod(degrees, 360.0f); }
