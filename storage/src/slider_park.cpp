#include <optional>

#include "app/globals.h"
#include "storage/settings.h"
#include "widgets/horizontal_bar.h"

namespace {
std::optional<float> geparkt;
}

void ParkPieceCountValue(float value) { geparkt = value; }
void ReleasePieceCountValue() { geparkt.reset(); }

float SliderValueToStore() {
  if (geparkt) return *geparkt;
  if (!HorizontalBar.empty() && HorizontalBar[0]) return HorizontalBar[0]->Value;
  return 7.5f;
}
