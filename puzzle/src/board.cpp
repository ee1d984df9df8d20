// The board's factory and the hand-over of grid and picture from the
// menu's previews.
#include <algorithm>

#include "board_access.h"
#include "core/globals.h"
#include "puzzle/gitter_preview.h"
#include "puzzle/puzzle.h"
#include "widgets/image_preview.h"
#include "widgets/progress_bar.h"

std::shared_ptr<TPuzzle> TPuzzle::erschaffen(const std::string& name, int32_t pieces,
                                             uint8_t flag) {
  auto p = std::make_shared<TPuzzle>();
  p->Mausradintervall = 5;
  p->Summe = std::clamp(pieces, 4, 100);
  p->ProgressBar = TProgressBar::build("incbin::medien/etc/ProgressBar.png",
                                       "incbin::medien/etc/ProgressStripe.png", 6, 12, 50);
  // The cursor probe: one half-transparent dark pixel, solid for the
  // collision test (alpha 128), handle at its top left.
  auto probe = plat::TPixmap::Create(1, 1, plat::PixFormat::RGBA8888);
  probe->WritePixel(0, 0, 0x80400800u);
  p->Mouse_Pseudoimage = plat::LoadImage(probe);
  p->VerbundSound = plat::LoadSound("incbin::medien/Sounds/PuzzleVerbund.ogg");
  p->FlyInSound = plat::LoadSound("incbin::medien/Sounds/FlyIn.ogg");
  return p;
}

int32_t TPuzzle::importieren() {
  Bild = ImagePreview ? ImagePreview->Image : nullptr;
  zerschneiden();
  return 0;
}

int32_t TPuzzle::Gitter_importieren() {
  // A grid preview without a grid leaves the board as it is.
  const auto& g = GitterPreview;
  if (!g || g->Spalten < 1 || g->Reihen < 1 || !board::IsNodeField(g->x, g->Spalten, g->Reihen) ||
      !board::IsNodeField(g->y, g->Spalten, g->Reihen) || !g->Reihenfolge)
    return 0;
  Summe = g->Summe;
  Spalten = g->Spalten;
  Reihen = g->Reihen;
  x = g->x;
  y = g->y;
  Reihenfolge = g->Reihenfolge;
  return 0;
}

void TPuzzle::DrawPieces() const {
  if (!Reihenfolge) return;
  const std::vector<int32_t>& order = *Reihenfolge;
  const int32_t n = Spalten > 0 && Reihen > 0 ? Spalten * Reihen : 0;
  for (int32_t k = 0; k < n && size_t(k) < order.size(); ++k) {
    int32_t i, j;
    if (!board::PieceAt(*this, order[k], i, j)) continue;
    if (size_t(i) >= Puzzleteil.size() || size_t(j) >= Puzzleteil[i].size()) continue;
    plat::SetRotation(ValueAt(Puzzleteil_Drehwinkel, i, j));
    plat::DrawImage(Puzzleteil[i][j], ValueAt(Puzzleteil_X, i, j), ValueAt(Puzzleteil_Y, i, j));
  }
}

std::string TPuzzle::PieceKey(int32_t i, int32_t j) {
  std::string key(1, ',');
  key.append(std::to_string(i)).append(1, '/').append(std::to_string(j)).append(1, ',');
  return key;
}

void CutPreviewMotif() {
  MemoImagePath[1] = MemoImagePath[0];
  Puzzle->Gitter_importieren();
  Puzzle->importieren();
}

void DiscardInput(TPuzzle* board) {
  plat::FlushMouse();
  if (board) board->SyncMouseWheel();
  plat::FlushKeys();
}
