/*
 * Keeps a piece-count value parked apart from the slider. The value to store is the parked one if
 * there is one, else the first bar's value, else the start value.
 */
#include <optional>

#include "core/globals.h"
#include "core/tunables.h"
#include "storage/settings.h"
#include "widgets/horizontal_bar.h"

namespace {
std::optional<float> parked;
}

void ParkPieceCountValue(float value) { parked = value; }
// The first bar's value counts again only after this release.
void ReleasePieceCountValue() { parked.reset(); }

float SliderValueToStore() {
  if (parked) return *parked;
  if (!HorizontalBar.empty() && HorizontalBar[0]) return HorizontalBar[0]->Value;
  return kSliderStart;
}
