// The grid generator and its checkerboard overlay on the motif preview.
#include "puzzle/gitter_preview.h"

#include "core/globals.h"
#include "core/shared.h"
#include "puzzle/puzzle.h"
#include "widgets/horizontal_bar.h"
#include "widgets/image_preview.h"

namespace {
// Returns the live puzzle's tables when Puzzle is set, otherwise a default-built TPuzzle that
// lives for the whole program, so the preview can build a grid before any puzzle exists.
const TPuzzle& Tables() {
  static const TPuzzle standard;
  return Puzzle ? *Puzzle : standard;
}
}  // namespace

// Picks the piece count and factor at index, and the factor goes to the shorter side. For example,
// sum 12 and factor 3 on an 800x600 image give 3 rows and 4 columns. An index outside either table
// returns without touching the grid.
int32_t TGitterPreview::Gitter_berechnen(int32_t index, int32_t width, int32_t height) {
  const TPuzzle& t = Tables();
  if (index < 0 || size_t(index) >= t.Possible_Sum.size() ||
      size_t(index) >= t.Possible_Factor.size())
    return 0;
  Summe = t.Possible_Sum[index];
  const int32_t f = t.Possible_Factor[index];
  if (width < height) {
    Spalten = f;
    Reihen = Summe / f;
  } else {
    Reihen = f;
    Spalten = Summe / f;
  }
  // Nodes are indexed [column][row], with one more node than cells on each axis, so the border
  // nodes are included.
  x.assign(Spalten + 1, std::vector<float>(Reihen + 1, 0.0f));
  y.assign(Spalten + 1, std::vector<float>(Reihen + 1, 0.0f));
  // Integer division comes first, so the remainder is dropped: 801/4 gives 200. The last node
  // still lands on the full side, so the last cell absorbs the remainder.
  const float cw = static_cast<float>(width / Spalten);
  const float ch = static_cast<float>(height / Reihen);
  // Inner nodes jitter by up to 0.4 of a cell; border nodes stay on the
  // border. One float per free coordinate, x before y, columns outer.
  auto coordinate = [](int32_t k, int32_t last, int32_t side, float cell) {
    if (k == 0) return 0.0f;
    if (k == last) return static_cast<float>(side);
    // Inner node k lies between k-0.4 and k+0.4 cells. For example, with k=2, a cell of 200 and a
    // random value of 0.5, the node is at (1.6+0.4)*200 = 400.
    const float a = static_cast<float>(k) - 0.4f;
    const float b = 0.8f * plat::RndFloat();
    const float sum = a + b;
    return sum * cell;
  };
  for (int32_t i = 0; i <= Spalten; ++i) {
    for (int32_t j = 0; j <= Reihen; ++j) {
      x[i][j] = coordinate(i, Spalten, width, cw);
      y[i][j] = coordinate(j, Reihen, height, ch);
    }
  }
  // The clock reseed happens after the nodes are drawn, so the node positions still come from the
  // earlier generator state.
  plat::SeedRnd(plat::Millisecs());
  Reihenfolge = std::make_shared<std::vector<int32_t>>(CreatePermutation(Spalten * Reihen));
  return 0;
}

int32_t TGitterPreview::Show() {
  plat::SetScale(1.0f, 1.0f);
  const auto& ip = ImagePreview;
  // Guards against drawing before Gitter_berechnen has built a grid of matching size.
  const bool grid =
      Spalten >= 1 && Reihen >= 1 && x.size() == size_t(Spalten) + 1 && y.size() == x.size();
  if (ip && grid) {
    // L and T are the on-screen top-left corner of the preview image. Node positions are scaled by
    // the preview zoom times the global scale.
    const int32_t L = static_cast<int32_t>(ip->MidX - GlobalXScale * ip->HalfWidth);
    const int32_t T = static_cast<int32_t>(ip->MidY - GlobalYSCale * ip->HalfHeight);
    const float zx = GlobalXScale * ip->Zoom, zy = GlobalYSCale * ip->Zoom;
    auto px = [&](int32_t i, int32_t j) {
      // A row index beyond the column's length falls back to the image's left edge rather than
      // reading out of range.
      return j < int32_t(x[i].size()) ? static_cast<float>(L) + zx * x[i][j] : float(L);
    };
    auto py = [&](int32_t i, int32_t j) {
      return j < int32_t(y[i].size()) ? static_cast<float>(T) + zy * y[i][j] : float(T);
    };
    for (int32_t j = 0; j < Reihen; ++j) {
      // Each row starts at column j%2 and steps by 2, so only alternate cells are drawn, forming a
      // checkerboard. Row 1, for example, draws columns 1, 3, 5 and so on.
      for (int32_t i = j % 2; i < Spalten; i += 2) {
        const float tlx = px(i, j), tly = py(i, j);
        const float trx = px(i + 1, j), try_ = py(i + 1, j);
        const float brx = px(i + 1, j + 1), bry = py(i + 1, j + 1);
        const float blx = px(i, j + 1), bly = py(i, j + 1);
        plat::SetColor(200, 255, 255);
        plat::SetAlpha(0.2f * GlobalAlpha);
        const float quad[8] = {tlx, tly, trx, try_, brx, bry, blx, bly};
        plat::DrawPoly(quad);
        plat::SetAlpha(GlobalAlpha);
        plat::SetColor(40, 10, 5);
        plat::DrawLine(tlx, tly, trx, try_);
        plat::DrawLine(tlx, tly, blx, bly);
        plat::DrawLine(trx, try_, brx, bry);
        plat::DrawLine(blx, bly, brx, bry);
      }
    }
  }
  // Colour, alpha and scale are reset whether or not a grid was drawn, so later drawing starts
  // from the global settings.
  plat::SetAlpha(GlobalAlpha);
  plat::SetColor(255, 255, 255);
  plat::SetScale(GlobalXScale, GlobalYSCale);
  return 0;
}

// Builds the preview grid for the chosen piece count from the preview image's pixel size.
void GridForMotif() {
  GitterPreview->Gitter_berechnen(PieceCountIndex(), plat::ImageWidth(ImagePreview->Image),
                                  plat::ImageHeight(ImagePreview->Image));
}
