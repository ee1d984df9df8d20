// What each progress frame of the cut draws, without the piece work between
// frames: the benches subtract it to get the cut's own cost. And a frame of
// play, the first of which draws the pieces a cut made.
#pragma once

#include "core/globals.h"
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

// A frame of play as the main loop draws it: background, board, present.
inline void PlayFrame() {
  plat::SetScale(BackgroundZoom[0], BackgroundZoom[1]);
  plat::SetRotation(0);
  if (Background) plat::DrawImage(Background, 0, 0);
  plat::SetScale(1, 1);
  Puzzle->verwenden();
  plat::Flip();
}

}  // namespace bench
