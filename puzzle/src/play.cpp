// One frame of play on the board: draw the pieces, then hover, grab, move,
// turn and release with the mouse. What the player does in a frame shows in
// the next frame's drawing.
#include <cstring>

#include "board_access.h"
#include "core/globals.h"
#include "core/program_reset.h"
#include "puzzle/angles.h"
#include "puzzle/puzzle.h"
#include "screens/congratulations.h"

using namespace board;

namespace {

// What the hit test looks at of one picture: its life (a weak reference,
// so a new picture at a freed one's address is not taken for it), its
// frame, pixels' version and handle.
struct ImageKey {
  std::weak_ptr<plat::TImage> image;
  std::weak_ptr<plat::TPixmap> pixels;
  uint64_t version = 0;
  float hx = 0, hy = 0;

  static bool SameLife(const auto& a, const auto& b) {
    return !a.owner_before(b) && !b.owner_before(a);
  }
  bool Matches(const plat::ImageRef& img) const {
    if (!img) return SameLife(image, std::weak_ptr<plat::TImage>());
    return SameLife(image, img) && version == img->version && hx == img->handle_x &&
           hy == img->handle_y && !img->frames.empty() && SameLife(pixels, img->frames[0]);
  }
  void Take(const plat::ImageRef& img) {
    image = img;
    pixels = img && !img->frames.empty() ? img->frames[0] : nullptr;
    version = img ? img->version : 0;
    hx = img ? img->handle_x : 0;
    hy = img ? img->handle_y : 0;
  }
};

// A still board under a still mouse asks the hit test the same question
// every frame: its answer is kept with everything it depends on, and taken
// again only while all of that is as it was.
struct HitMemo {
  struct Entry {
    int32_t p = -1;
    bool piece = false;
    int32_t x = 0, y = 0;
    float angle = 0;
    ImageKey image;
  };
  int32_t mx = 0, my = 0, columns = 0, rows = 0;
  ImageKey probe;
  std::vector<Entry> entries;  // by place in the drawing order
  bool valid = false;
  int32_t i = -1, j = -1, h = -1;  // the answer: the piece, or i = -1
};
HitMemo g_hits;

struct PlayStep {
  TPuzzle& b;
  std::vector<int32_t>& order;
  int32_t mx, my;
  int32_t h = -1;  // place in the drawing order of the piece the hit test found

  float& X() { return b.Puzzleteil_X[b.Auswahl_i][b.Auswahl_j]; }
  float& Y() { return b.Puzzleteil_Y[b.Auswahl_i][b.Auswahl_j]; }
  float& D() { return b.Puzzleteil_Drehwinkel[b.Auswahl_i][b.Auswahl_j]; }

  bool SameAsMemo() const {
    const HitMemo& m = g_hits;
    if (!m.valid || m.mx != mx || m.my != my || m.columns != b.Spalten || m.rows != b.Reihen ||
        m.entries.size() != order.size() || !m.probe.Matches(b.Mouse_Pseudoimage))
      return false;
    for (size_t n = 0; n < order.size(); ++n) {
      const HitMemo::Entry& e = m.entries[n];
      int32_t i, j;
      const bool piece = PieceAt(b, order[n], i, j);
      if (e.p != order[n] || e.piece != piece) return false;
      if (!piece) continue;
      const float angle = b.Puzzleteil_Drehwinkel[i][j];
      if (e.x != Trunc(b.Puzzleteil_X[i][j]) || e.y != Trunc(b.Puzzleteil_Y[i][j]) ||
          std::memcmp(&e.angle, &angle, sizeof angle) != 0 || !e.image.Matches(b.Puzzleteil[i][j]))
        return false;
    }
    return true;
  }

  void Remember() const {
    OnProgramReset([] { g_hits = {}; });
    HitMemo& m = g_hits;
    m.mx = mx;
    m.my = my;
    m.columns = b.Spalten;
    m.rows = b.Reihen;
    m.probe.Take(b.Mouse_Pseudoimage);
    m.entries.resize(order.size());
    for (size_t n = 0; n < order.size(); ++n) {
      HitMemo::Entry& e = m.entries[n];
      int32_t i, j;
      e.p = order[n];
      e.piece = PieceAt(b, order[n], i, j);
      if (!e.piece) continue;
      e.x = Trunc(b.Puzzleteil_X[i][j]);
      e.y = Trunc(b.Puzzleteil_Y[i][j]);
      e.angle = b.Puzzleteil_Drehwinkel[i][j];
      e.image.Take(b.Puzzleteil[i][j]);
    }
    m.i = b.Auswahl_i;
    m.j = b.Auswahl_j;
    m.h = h;
    m.valid = true;
  }

  // The topmost piece with a solid pixel under the mouse pixel.
  void HitTest() {
    if (SameAsMemo()) {
      b.Auswahl_i = g_hits.i;
      if (g_hits.i >= 0) {
        b.Auswahl_j = g_hits.j;
        h = g_hits.h;
      }
      return;
    }
    Search();
    Remember();
  }

  void Search() {
    b.Auswahl_i = -1;
    for (int32_t n = static_cast<int32_t>(order.size()) - 1; n >= 0; --n) {
      int32_t i, j;
      if (!PieceAt(b, order[n], i, j)) continue;
      if (plat::ImagesCollide(b.Mouse_Pseudoimage, mx, my, 0, 0.0f, 1.0f, 1.0f, b.Puzzleteil[i][j],
                              Trunc(b.Puzzleteil_X[i][j]), Trunc(b.Puzzleteil_Y[i][j]), 0,
                              b.Puzzleteil_Drehwinkel[i][j], 1.0f, 1.0f)) {
        b.Auswahl_i = i;
        b.Auswahl_j = j;
        h = n;
        return;
      }
    }
  }

  bool InCompound(const std::string& key) const {
    for (const std::string& v : b.Verbund)
      if (Contains(v, key)) return true;
    return false;
  }

  // A loose piece goes to the top; compound members keep the places the
  // snap test gave them.
  void BringToTop() {
    const int32_t n = static_cast<int32_t>(order.size());
    if (h < 0 || h >= n - 1 || InCompound(TPuzzle::PieceKey(b.Auswahl_i, b.Auswahl_j))) return;
    const int32_t p = order[h];
    for (int32_t k = h; k < n - 1; ++k) order[k] = order[k + 1];
    order[n - 1] = p;
  }

  void TakeGrip() {
    b.MemoX = Trunc(static_cast<float>(mx) - X());
    b.MemoY = Trunc(static_cast<float>(my) - Y());
    b.MemoWinkel = Trunc(Steigungswinkel(X(), Y(), mx, my) - D());
  }

  // The held piece's compound follows it rigidly.
  void PlaceCompound() {
    const std::string key = TPuzzle::PieceKey(b.Auswahl_i, b.Auswahl_j);
    for (size_t s = 0; s < b.Verbund.size(); ++s) {
      if (!Contains(b.Verbund[s], key)) continue;
      b.Abgehandelter_Verbund = key;
      b.Verbund_positionieren(b.Auswahl_i, b.Auswahl_j, static_cast<int32_t>(s));
      return;
    }
  }

  // Whole multiples of the wheel's step, truncated toward zero; a step away
  // from the player turns counter-clockwise.
  void TurnByWheel() {
    const int32_t z = plat::MouseZ();
    const int32_t I = b.Mausradintervall;
    if (I != 0) {
      const double steps = static_cast<double>(z) - static_cast<double>(b.Mausradwert);
      D() = WithinOneTurn(static_cast<float>(I * (Trunc(double(D()) - I * steps) / I)));
    }
    b.Mausradwert = z;
  }

  bool ButtonHeld() { return plat::MouseDown(1) || plat::MouseDown(2); }

  void Idle() {
    HitTest();
    if (b.Auswahl_i >= 0 && !plat::MouseDown(1)) {
      b.Mausradwert = plat::MouseZ();
      b.Aktiv_Sensor = TPuzzle::Hover;
    }
  }

  void Hover() {
    HitTest();
    if (b.Auswahl_i < 0) {
      b.Aktiv_Sensor = TPuzzle::Idle;
    } else if (ButtonHeld()) {
      BringToTop();
      TakeGrip();
      b.Aktiv_Sensor = TPuzzle::Drag;
    } else if (plat::MouseZ() != b.Mausradwert) {
      BringToTop();
      TurnByWheel();
      // The other members take the turned pose before the snap test, so it
      // judges the compound as it now lies, not as it lay before the turn.
      PlaceCompound();
      b.Nachbarschaftsanalyse();
      PlaceCompound();
    }
  }

  void Drag() {
    if (!InGrid(b, b.Auswahl_i, b.Auswahl_j)) {
      b.Aktiv_Sensor = TPuzzle::Idle;
      return;
    }
    if (ButtonHeld()) {
      if (plat::MouseDown(2) || plat::KeyDown(plat::KEY_LCONTROL) ||
          plat::KeyDown(plat::KEY_RCONTROL)) {
        b.Control_Key = 1;
        D() = WithinOneTurn(Steigungswinkel(X(), Y(), mx, my) - static_cast<float>(b.MemoWinkel));
        PlaceCompound();
        return;
      }
      const int64_t tx = int64_t(mx) - b.MemoX, ty = int64_t(my) - b.MemoY;
      if (b.Control_Key == 0 && 0 < tx && tx < WindowWidth && 0 < ty && ty < WindowHeight) {
        X() = static_cast<float>(tx);
        Y() = static_cast<float>(ty);
        PlaceCompound();
      } else {
        b.Control_Key = 0;
        TakeGrip();
      }
      return;
    }
    b.Nachbarschaftsanalyse();
    PlaceCompound();
    b.Aktiv_Sensor = TPuzzle::Idle;
  }
};

}  // namespace

int32_t TPuzzle::verwenden() {
  const int32_t mx = plat::MouseX(), my = plat::MouseY();
  if (!Bild) return 0;
  // A picture without a matching set of pieces has nothing to play.
  if (!IsCut(*this)) return 0;

  plat::DrawImage(Mouse_Pseudoimage, static_cast<float>(mx), static_cast<float>(my));
  plat::SetColor(255, 255, 255);
  DrawPieces();

  PlayStep step{*this, *Reihenfolge, mx, my};
  switch (Aktiv_Sensor) {
    case Idle: step.Idle(); break;
    case Hover: step.Hover(); break;
    case Drag: step.Drag(); break;
    default: break;
  }

  if (std::shared_ptr<TCongratulations> c = Congratulations) {
    // While they play, the plate and its word change whole every frame:
    // drawn straight over the board's still picture (the part the caller
    // began, if any, ends here), which then stays as it is beneath them
    // instead of being redrawn, every piece under the plate, in each frame.
    plat::StillPart* still = c->Over() ? nullptr : plat::StillPart::Open();
    if (still) still->End();
    plat::SetScale(GlobalXScale, GlobalYSCale);
    plat::SetRotation(0);
    c->show();
  }
  return 0;
}

int32_t TPuzzle::SyncMouseWheel() {
  Mausradwert = plat::MouseZ();
  return 0;
}
