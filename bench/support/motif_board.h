// The preview's motif cut into a board as a new game cuts it, with the
// piece-count slider at `slider` (23.5 gives 100 pieces).
#pragma once

#include "core/globals.h"
#include "platform/platform.h"
#include "puzzle/gitter_preview.h"
#include "puzzle/puzzle.h"
#include "widgets/horizontal_bar.h"
#include "widgets/image_preview.h"

namespace bench {

inline TPuzzle& CutMotif(float slider) {
  SetHorizontalBarValue(0, slider);
  GridForMotif();
  CutPreviewMotif();
  return *Puzzle;
}

}  // namespace bench
