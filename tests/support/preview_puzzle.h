// A board made from the motif preview's picture as the menu makes one, for
// tests that need a cut puzzle before they play it or store it.
#pragma once

#include "core/globals.h"
#include "platform/platform.h"
#include "puzzle/gitter_preview.h"
#include "puzzle/puzzle.h"
#include "widgets/horizontal_bar.h"
#include "widgets/image_preview.h"

// The slider at `slider` and the grid preview computed for the preview's
// picture and that piece count.
inline void GridForPreview(float slider) {
  SetHorizontalBarValue(0, slider);
  GitterPreview->Gitter_berechnen(PieceCountIndex(), plat::ImageWidth(ImagePreview->Image),
                                  plat::ImageHeight(ImagePreview->Image));
}

// The current grid preview copied into the board and the preview's picture
// cut along it, as the menu's create command does before the fly-in.
inline void CutPreviewMotif() {
  MemoImagePath[1] = MemoImagePath[0];
  Puzzle->Gitter_importieren();
  Puzzle->importieren();
}
