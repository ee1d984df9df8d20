// Cutting the picture along the grid into feathered pieces, with their
// solved centres, start cells, start angles and neighbour tables.
//
// The masks are rasterised on the CPU into a pixmap of the piece's box: the
// four grey levels then come out exact whatever the window shows, concave
// cells fill correctly, and no back buffer is read.
#include <algorithm>
#include <cmath>

#include "board_access.h"
#include "core/globals.h"
#include "core/shared.h"
#include "puzzle/angles.h"
#include "puzzle/poses.h"
#include "puzzle/puzzle.h"
#include "widgets/image_preview.h"
#include "widgets/progress_bar.h"

namespace {

constexpr plat::Argb kGrey(int v) { return 0xFF000000u | (v << 16) | (v << 8) | v; }

// A grid may reach past the picture (one reopened in a smaller window) and
// keeps its cells' shapes there; only the picture reads are clamped. Nodes
// are held within the window and 2 pixels around it, which no checked grid
// leaves, so that a damaged one (or NaN) cannot make a huge box.
float IntoWindow(float v, int32_t limit) {
  if (std::isnan(v)) return 0.0f;
  return std::clamp(v, -2.0f, static_cast<float>(limit) + 2.0f);
}

// Alpha of a piece pixel from the mask's red level: 10, 75, 160, 245 give
// 0, 85, 170, 255.
struct AlphaTable {
  uint8_t a[256]{};
  constexpr AlphaTable() {
    for (int v = 0; v < 256; ++v) a[v] = static_cast<uint8_t>(v <= 42 ? 0 : std::min(255, v + 10));
  }
};
constexpr AlphaTable kAlpha;

// Straight alpha: every piece pixel keeps the picture's colour, also where
// the mask makes it transparent, so filtering never darkens the fringe.
// Picture reads are clamped to the picture.
void CopyMasked(const plat::TPixmap& mask, const plat::TPixmap& source, plat::TPixmap& target,
                int32_t left, int32_t top) {
  const int32_t w = target.Width(), h = target.Height();
  const int32_t sw = source.Width(), sh = source.Height();
  constexpr auto kRgba = plat::PixFormat::RGBA8888;
  if (mask.Format() == kRgba && source.Format() == kRgba && target.Format() == kRgba) {
    // The same per-pixel rule on the bytes of the one format every image
    // frame has (R, G, B, A in memory).
    for (int32_t py = 0; py < h; ++py) {
      const uint8_t* m = mask.Pixels() + size_t(py) * mask.Pitch();
      const uint8_t* s = source.Pixels() + size_t(std::clamp(top + py, 0, sh - 1)) * source.Pitch();
      uint8_t* z = target.Pixels() + size_t(py) * target.Pitch();
      for (int32_t px = 0; px < w; ++px, z += 4) {
        const uint8_t* q = s + 4 * std::clamp(left + px, 0, sw - 1);
        z[0] = q[0];
        z[1] = q[1];
        z[2] = q[2];
        z[3] = kAlpha.a[m[4 * px]];
      }
    }
    return;
  }
  for (int32_t px = 0; px < w; ++px) {
    const int32_t sx = std::clamp(left + px, 0, sw - 1);
    for (int32_t py = 0; py < h; ++py) {
      const int32_t sy = std::clamp(top + py, 0, sh - 1);
      const int32_t m = static_cast<int32_t>(mask.ReadPixel(px, py));
      const int32_t c = static_cast<int32_t>(source.ReadPixel(sx, sy));
      target.WritePixel(px, py,
                        static_cast<plat::Argb>(ARGB_Color(kAlpha.a[ARGB_Red(m)], ARGB_Red(c),
                                                           ARGB_Green(c), ARGB_Blue(c))));
    }
  }
}

// Only the bar grows from one progress frame to the next: the rest is kept
// as the board's still picture, so a frame redraws the bar's new stripe
// alone, and the board that follows starts from that picture.
void ProgressFrame(const TPuzzle& p, int32_t reached) {
  {
    plat::StillPart still(kBoardPicture);
    DrawBackground();
    plat::SetScale(GlobalXScale, GlobalYSCale);
    if (p.ProgressBar) p.ProgressBar->Show(750, 563, reached);
    plat::DrawText("CREATING", 565 * GlobalXScale, 516 * GlobalYSCale);
  }
  plat::Flip();
}

// A new cut starts from an empty board: fields sized for the grid, no
// compounds, nothing held, a fresh order of the start cells.
void ResetForCut(TPuzzle& p, int32_t S, int32_t R) {
  p.Puzzleteil_X.assign(S, std::vector<float>(R, 0.0f));
  p.Puzzleteil_Y.assign(S, std::vector<float>(R, 0.0f));
  p.Puzzleteil_Drehwinkel.assign(S, std::vector<float>(R, 0.0f));
  p.Ziel_X.assign(S, std::vector<float>(R, 0.0f));
  p.Ziel_Y.assign(S, std::vector<float>(R, 0.0f));
  p.Verbund.clear();
  p.Abgehandelter_Verbund.clear();
  p.Zufallsposition = CreatePermutation(S * R);
  p.fertig = 0;
  p.Puzzleteil.assign(S, std::vector<plat::ImageRef>(R));
  p.Nachbar_Winkel.assign(S, std::vector<std::array<float, 4>>(R, {0, 0, 0, 0}));
  p.Nachbar_Abstand.assign(S, std::vector<std::array<float, 4>>(R, {0, 0, 0, 0}));
  p.Auswahl_i = -1;
  p.Auswahl_j = -1;
  p.Aktiv_Sensor = TPuzzle::Idle;
}

// A cell's corners (window pixels, held near the window) and the box of its
// piece (PieceBox).
struct CellBox {
  float x00, x01, x10, x11, y00, y01, y10, y11;
  int32_t left, top, width, height;
};

template <class X, class Y>
CellBox BoxOf(X kx, Y ky, int32_t i, int32_t j, int32_t S, int32_t R) {
  CellBox c;
  c.x00 = kx(i, j), c.x01 = kx(i, j + 1), c.x10 = kx(i + 1, j), c.x11 = kx(i + 1, j + 1);
  c.y00 = ky(i, j), c.y01 = ky(i, j + 1), c.y10 = ky(i + 1, j), c.y11 = ky(i + 1, j + 1);
  const TPieceBox box =
      PieceBox(c.x00, c.x01, c.x10, c.x11, c.y00, c.y01, c.y10, c.y11, i, j, S, R);
  c.left = box.left, c.top = box.top, c.width = box.width, c.height = box.height;
  return c;
}

// Where piece (i, j), the n-th cut, belongs on the solved board and where it
// starts: in its cell of the start order, at a random angle.
void PlacePiece(TPuzzle& p, int32_t i, int32_t j, int32_t n, const CellBox& c, int32_t pw,
                int32_t ph) {
  const int32_t S = p.Spalten, R = p.Reihen;
  p.Ziel_X[i][j] = (WindowWidth - pw) * 0.5f + c.left + c.width * 0.5f;
  p.Ziel_Y[i][j] = (WindowHeight - ph) * 0.5f + c.top + c.height * 0.5f;
  const int32_t q = size_t(n) < p.Zufallsposition.size() ? p.Zufallsposition[n] : n;
  p.Puzzleteil_X[i][j] =
      (static_cast<float>(q / R) + 0.5f) * static_cast<float>(WindowWidth) / static_cast<float>(S);
  p.Puzzleteil_Y[i][j] =
      (static_cast<float>(q % R) + 0.5f) * static_cast<float>(WindowHeight) / static_cast<float>(R);
  p.Puzzleteil_Drehwinkel[i][j] = static_cast<float>(plat::Rand(0, 360));
}

// The mask at the box's own coordinates: the outline grown by 2, by 1 and
// exact, each corner pushed diagonally away from the piece.
plat::PixmapRef RasteriseMask(const CellBox& c) {
  auto mask = plat::TPixmap::Create(c.width, c.height, plat::PixFormat::RGBA8888);
  mask->ClearPixels(kGrey(10));
  const float fl = static_cast<float>(c.left), ft = static_cast<float>(c.top);
  const int steps[3] = {75, 160, 245};
  for (int g = 2; g >= 0; --g) {
    const float d = static_cast<float>(g);
    const float poly[8] = {(c.x00 - d) - fl, (c.y00 - d) - ft, (c.x01 - d) - fl, (c.y01 + d) - ft,
                           (c.x11 + d) - fl, (c.y11 + d) - ft, (c.x10 + d) - fl, (c.y10 - d) - ft};
    plat::RasterFillPoly(*mask, poly, kGrey(steps[2 - g]));
  }
  return mask;
}

// Angle and distance from each piece's solved centre to each neighbour's.
void NeighbourTables(TPuzzle& p, int32_t S, int32_t R) {
  for (int32_t i = 0; i < S; ++i) {
    for (int32_t j = 0; j < R; ++j) {
      for (int k = 0; k < 4; ++k) {
        const int32_t a = i + board::kDi[k], b = j + board::kDj[k];
        if (a < 0 || a >= S || b < 0 || b >= R) continue;
        const double dx = double(p.Ziel_X[a][b]) - double(p.Ziel_X[i][j]);
        const double dy = double(p.Ziel_Y[a][b]) - double(p.Ziel_Y[i][j]);
        p.Nachbar_Abstand[i][j][k] = static_cast<float>(std::sqrt(dx * dx + dy * dy));
        p.Nachbar_Winkel[i][j][k] =
            Steigungswinkel(p.Ziel_X[i][j], p.Ziel_Y[i][j], p.Ziel_X[a][b], p.Ziel_Y[a][b]);
      }
    }
  }
}

}  // namespace

int32_t TPuzzle::zerschneiden() {
  if (ImagePreview) {
    OriginalImageWidth = ImagePreview->OriginalImageWidth;
    OriginalImageHeight = ImagePreview->OriginalImageHeight;
  }
  if (!Bild) return 0;

  const int32_t S = std::max(Spalten, 0), R = std::max(Reihen, 0);
  ResetForCut(*this, S, R);
  plat::FlushMouse();
  plat::FlushKeys();

  // Only read: unlocked, the picture would count as changed and be sent to
  // the driver again in the menu's next frame.
  plat::PixmapRef source = plat::LockImage(Bild);
  if (!source || source->Width() <= 0 || source->Height() <= 0) {
    // A picture without pixels cuts into transparent pieces.
    source = plat::TPixmap::Create(1, 1, plat::PixFormat::RGBA8888);
    source->ClearPixels(0);
  }
  const int32_t sw = source->Width(), sh = source->Height();
  const int32_t pw = plat::ImageWidth(Bild), ph = plat::ImageHeight(Bild);
  const int32_t frames = ProgressBar ? ProgressBar->Frames : 0;
  // The progress divides by Summe, which a stored puzzle could bring as 0.
  const int32_t divisor = Summe > 0 ? Summe : std::max(S * R, 1);

  const int32_t fw = std::max(WindowWidth, sw), fh = std::max(WindowHeight, sh);
  auto kx = [&](int32_t a, int32_t b) { return IntoWindow(ValueAt(x, a, b), fw); };
  auto ky = [&](int32_t a, int32_t b) { return IntoWindow(ValueAt(y, a, b), fh); };

  plat::SetColor(255, 255, 255);
  int32_t n = 0;
  for (int32_t i = 0; i < S; ++i) {
    for (int32_t j = 0; j < R; ++j) {
      plat::SetScale(1.0f, 1.0f);
      plat::Cls();

      const CellBox box = BoxOf(kx, ky, i, j, S, R);
      // Soft-edged: turned, a piece fades out also where its box ends at
      // the picture's border, as its rings do along the other sides.
      plat::ImageRef piece = plat::CreateImage(
          box.width, box.height, 1, plat::MASKEDIMAGE | plat::FILTEREDIMAGE | plat::SOFTEDGEIMAGE);
      Puzzleteil[i][j] = piece;
      plat::MidHandleImage(piece);
      PlacePiece(*this, i, j, n++, box, pw, ph);

      const plat::PixmapRef mask = RasteriseMask(box);
      plat::SetColor(255, 255, 255);
      plat::PixmapRef target = plat::LockImage(piece);
      if (target) {
        CopyMasked(*mask, *source, *target, box.left, box.top);
        plat::UnlockImage(piece);
      }

      ProgressFrame(*this, frames * (i * R + j + 1) / divisor);
      plat::SetScale(1.0f, 1.0f);
    }
  }

  NeighbourTables(*this, S, R);
  plat::SetColor(255, 255, 255);
  ProgressFrame(*this, frames);
  return 0;
}
