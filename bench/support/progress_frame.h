// What each progress frame of the cut draws, without the piece work between
// frames: the benches subtract it to get the cut's own cost.
#pragma once

#include "app/globals.h"
#include "platform/platform.h"
#include "puzzle/puzzle.h"
#include "widgets/progress_bar.h"

namespace bench {

inline void BareFrame(int reached) {
  plat::SetScale(1, 1);
  plat::Cls();
  plat::SetScale(BackgroundZoom[0], BackgroundZoom[1]);
  if (Background) plat::DrawImage(Background, 0, 0);
  plat::SetScale(GlobalXScale, GlobalYSCale);
  Puzzle->ProgressBar->Show(750, 563, reached);
  plat::DrawText("CREATING", 565 * GlobalXScale, 516 * GlobalYSCale);
  plat::Flip();
}

}  // namespace bench
