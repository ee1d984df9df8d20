// The board's factory and the hand-over of grid and picture from the
// menu's previews.
#include <algorithm>
#include <cmath>

#include "board_access.h"
#include "core/globals.h"
#include "core/tunables.h"
#include "medien/names.h"
#include "puzzle/compound.h"
#include "puzzle/gitter_preview.h"
#include "puzzle/poses.h"
#include "puzzle/puzzle.h"
#include "widgets/image_preview.h"
#include "widgets/progress_bar.h"

std::shared_ptr<TPuzzle> TPuzzle::erschaffen(const std::string& name, int32_t pieces,
                                             uint8_t flag) {
  auto p = std::make_shared<TPuzzle>();
  p->Mausradintervall = kWheelStep;
  p->Summe = std::clamp(pieces, kFewestPieces, kMostPieces);
  p->ProgressBar =
      TProgressBar::build(medien::etc::kProgressBar, medien::etc::kProgressStripe, 6, 12, 50);
  // The cursor probe: one half-transparent dark pixel, solid for the
  // collision test (alpha 128), handle at its top left.
  auto probe = plat::TPixmap::Create(1, 1, plat::PixFormat::RGBA8888);
  probe->WritePixel(0, 0, 0x80400800u);
  p->Mouse_Pseudoimage = plat::LoadImage(probe);
  p->VerbundSound = plat::LoadSound(medien::Sounds::kPuzzleVerbund);
  p->FlyInSound = plat::LoadSound(medien::Sounds::kFlyIn);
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

namespace board {

namespace {

bool WholeTurns(float degrees) { return std::fmod(degrees, 360.0f) == 0.0f; }

// The shift that puts the image's top left corner on the nearest whole
// pixel, in double: a float place far out would round the sum.
void ShiftToWholePixels(const plat::ImageRef& image, float x, float y, double& dx, double& dy) {
  const double left = double(x) - double(image->handle_x);
  const double top = double(y) - double(image->handle_y);
  dx = std::floor(left + 0.5) - left;
  dy = std::floor(top + 0.5) - top;
}

// The members of every compound, parsed from the texts once: the texts
// change only when a piece joins, a board is cut or loaded, while the
// board is drawn every frame. Taken again whenever a text or the grid's
// size differs from what was parsed.
const std::vector<std::vector<int32_t>>& ParsedCompounds(const TPuzzle& p) {
  struct Parsed {
    std::vector<std::string> texts;
    int32_t columns = -1, rows = -1;
    std::vector<std::vector<int32_t>> members;
  };
  thread_local Parsed parsed;
  if (parsed.columns != p.Spalten || parsed.rows != p.Reihen || parsed.texts != p.Verbund) {
    parsed.texts = p.Verbund;
    parsed.columns = p.Spalten;
    parsed.rows = p.Reihen;
    parsed.members.clear();
    for (const std::string& text : p.Verbund)
      parsed.members.push_back(CompoundMembers(text, p.Spalten, p.Reihen));
  }
  return parsed.members;
}

}  // namespace

TDrawPlaces DrawPlaces(const TPuzzle& p) {
  TDrawPlaces out;
  if (!IsCut(p)) return out;
  const int32_t S = p.Spalten, R = p.Reihen;
  out.x.resize(size_t(S) * R);
  out.y.resize(size_t(S) * R);
  std::vector<bool> placed(size_t(S) * R, false);
  auto place = [&](int32_t q, double dx, double dy) {
    const int32_t i = q / R, j = q % R;
    const bool whole = WholeTurns(p.Puzzleteil_Drehwinkel[i][j]) && p.Puzzleteil[i][j];
    out.x[q] = whole ? static_cast<float>(double(p.Puzzleteil_X[i][j]) + dx) : p.Puzzleteil_X[i][j];
    out.y[q] = whole ? static_cast<float>(double(p.Puzzleteil_Y[i][j]) + dy) : p.Puzzleteil_Y[i][j];
    placed[q] = true;
  };
  for (const std::vector<int32_t>& members : ParsedCompounds(p)) {
    if (members.empty() || placed[members[0]]) continue;
    const int32_t first = members[0], fi = first / R, fj = first % R;
    double dx = 0, dy = 0;
    if (p.Puzzleteil[fi][fj])
      ShiftToWholePixels(p.Puzzleteil[fi][fj], p.Puzzleteil_X[fi][fj], p.Puzzleteil_Y[fi][fj], dx,
                         dy);
    for (int32_t q : members)
      if (!placed[q]) place(q, dx, dy);
  }
  for (int32_t q = 0; q < S * R; ++q) {
    if (placed[q]) continue;
    const int32_t i = q / R, j = q % R;
    double dx = 0, dy = 0;
    if (p.Puzzleteil[i][j])
      ShiftToWholePixels(p.Puzzleteil[i][j], p.Puzzleteil_X[i][j], p.Puzzleteil_Y[i][j], dx, dy);
    place(q, dx, dy);
  }
  return out;
}

}  // namespace board

void TPuzzle::DrawPieces() const {
  if (!Reihenfolge) return;
  const std::vector<int32_t>& order = *Reihenfolge;
  const int32_t n = Spalten > 0 && Reihen > 0 ? Spalten * Reihen : 0;
  const board::TDrawPlaces at = board::DrawPlaces(*this);
  for (int32_t k = 0; k < n && size_t(k) < order.size(); ++k) {
    int32_t i, j;
    if (!board::PieceAt(*this, order[k], i, j)) continue;
    if (size_t(i) >= Puzzleteil.size() || size_t(j) >= Puzzleteil[i].size()) continue;
    plat::SetRotation(ValueAt(Puzzleteil_Drehwinkel, i, j));
    if (size_t(order[k]) < at.x.size())
      plat::DrawImage(Puzzleteil[i][j], at.x[order[k]], at.y[order[k]]);
    else
      plat::DrawImage(Puzzleteil[i][j], ValueAt(Puzzleteil_X, i, j), ValueAt(Puzzleteil_Y, i, j));
  }
}

std::string TPuzzle::PieceKey(int32_t i, int32_t j) { return ',' + PieceEntry(i, j); }

void ClearPicturePaths() { MemoImagePath.assign(2, ""); }
void SetNextPicturePath(const std::string& path) { MemoImagePath[0] = path; }
void SetPuzzlePicturePath(const std::string& path) { MemoImagePath[1] = path; }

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
