// Snapping pieces into compounds and keeping a compound rigid.
#include <algorithm>
#include <cmath>

#include "board_access.h"
#include "core/shared.h"
#include "puzzle/angles.h"
#include "puzzle/compound.h"
#include "puzzle/poses.h"
#include "puzzle/puzzle.h"
#include "screens/congratulations.h"

using namespace board;

namespace {

// Index of the last compound that names the piece, -1 for none.
int32_t LastCompound(const std::vector<std::string>& compounds, const std::string& key) {
  int32_t found = -1;
  for (size_t t = 0; t < compounds.size(); ++t)
    if (Contains(compounds[t], key)) found = static_cast<int32_t>(t);
  return found;
}

// Whether the text holds every piece of the grid. Its length says so for any
// text that play builds; the members are checked too, so that a damaged
// stored text of the right length cannot finish a puzzle.
bool HoldsAll(const TPuzzle& b, const std::string& text) {
  if (text.size() < size_t(4) * b.Spalten * b.Reihen + 1) return false;
  for (int32_t i = 0; i < b.Spalten; ++i)
    for (int32_t j = 0; j < b.Reihen; ++j)
      if (!Contains(text, TPuzzle::PieceKey(i, j))) return false;
  return true;
}

}  // namespace

int32_t TPuzzle::Nachbarschaftsanalyse() {
  if (!IsCut(*this) || !InGrid(*this, Auswahl_i, Auswahl_j)) return 0;
  const int32_t Distance = SnapDistance(Verbund_Toleranz);
  const int32_t Angle = SnapAngle(Verbund_Toleranz);

  const std::string K = PieceKey(Auswahl_i, Auswahl_j);
  std::string examined = K;  // fixed now: pieces joining in this call are not examined
  for (const std::string& v : Verbund)
    if (Contains(v, K)) {
      examined = v;
      break;
    }

  auto& X = Puzzleteil_X;
  auto& Y = Puzzleteil_Y;
  auto& D = Puzzleteil_Drehwinkel;
  for (int32_t i = 0; i < Spalten; ++i) {
    for (int32_t j = 0; j < Reihen; ++j) {
      const std::string key = PieceKey(i, j);
      if (!Contains(examined, key)) continue;
      for (int k = 0; k < 4; ++k) {
        const int32_t ni = i + kDi[k], nj = j + kDj[k];
        if (!InGrid(*this, ni, nj)) continue;
        if (!(Winkeldifferenz(D[i][j], D[ni][nj]) < Angle)) continue;
        const double dx = double(X[ni][nj]) - double(X[i][j]);
        const double dy = double(Y[ni][nj]) - double(Y[i][j]);
        const double dist = std::sqrt(dx * dx + dy * dy);
        if (!(std::fabs(double(Nachbar_Abstand[i][j][k]) - dist) < Distance)) continue;
        const float d =
            static_cast<float>(Steigungswinkel(X[i][j], Y[i][j], X[ni][nj], Y[ni][nj]) - D[i][j]);
        if (!(Trunc(Winkeldifferenz(Nachbar_Winkel[i][j][k], d)) < Angle)) continue;

        const std::string nkey = PieceKey(ni, nj);
        const int32_t a = LastCompound(Verbund, key);
        const int32_t bb = LastCompound(Verbund, nkey);
        if (a >= 0 && a == bb) continue;  // already one compound
        if (a < 0 && bb < 0) {
          Verbund.push_back(key + PieceEntry(ni, nj));
        } else if (bb < 0) {
          Verbund[a] += PieceEntry(ni, nj);
        } else if (a < 0) {
          Verbund[bb] += PieceEntry(i, j);
        } else {
          JoinCompounds(Verbund[a], Verbund[bb]);
        }
        D[i][j] = D[ni][nj];
        plat::PlaySound(VerbundSound);
      }
    }
  }

  VerbundLaengeSort();

  // Compounds sink under all loose pieces, the largest lowest, each in the
  // order of its text; the held compound is laid out around the held piece.
  int32_t m = 0;
  for (size_t s = 0; s < Verbund.size(); ++s) {
    // A member outside the grid (from a damaged stored text) has no place.
    for (int32_t p : CompoundMembers(Verbund[s], Spalten, Reihen)) {
      ReihenfolgeSort(p, m);
      ++m;
    }
    if (Contains(Verbund[s], K)) {
      Abgehandelter_Verbund = K;
      Verbund_positionieren(Auswahl_i, Auswahl_j, static_cast<int32_t>(s));
      if (fertig == 0 && HoldsAll(*this, Verbund[s])) fertig = 1;
    }
  }

  if (fertig == 1) {
    Congratulations = TCongratulations::start();
    Mausradwert = 0;  // the wheel the flush leaves
    plat::FlushMouse();
    plat::FlushKeys();
    fertig = 2;
  }
  return 0;
}

namespace {

// Depth first, directions 0 to 3: each member is placed from the first piece
// that reaches it, at its solved offset turned by that piece's angle.
void PlaceAt(TPuzzle& b, int32_t i, int32_t j, const std::string& text) {
  for (int k = 0; k < 4; ++k) {
    const int32_t ni = i + kDi[k], nj = j + kDj[k];
    // A stored text can name a piece beyond the grid; it is never placed.
    if (!InGrid(b, ni, nj)) continue;
    const std::string nkey = TPuzzle::PieceKey(ni, nj);
    if (!Contains(text, nkey) || Contains(b.Abgehandelter_Verbund, nkey)) continue;
    b.Abgehandelter_Verbund += PieceEntry(ni, nj);
    const float D = b.Puzzleteil_Drehwinkel[i][j];
    b.Puzzleteil_Drehwinkel[ni][nj] = D;
    const double w = (double(b.Nachbar_Winkel[i][j][k]) + double(D)) * kRad;
    const double a = b.Nachbar_Abstand[i][j][k];
    b.Puzzleteil_X[ni][nj] = static_cast<float>(double(b.Puzzleteil_X[i][j]) + a * std::cos(w));
    b.Puzzleteil_Y[ni][nj] = static_cast<float>(double(b.Puzzleteil_Y[i][j]) + a * std::sin(w));
    PlaceAt(b, ni, nj, text);
  }
}

}  // namespace

int32_t TPuzzle::Verbund_positionieren(int32_t i, int32_t j, int32_t s) {
  if (s < 0 || size_t(s) >= Verbund.size() || !InGrid(*this, i, j) || !IsCut(*this)) return 0;
  PlaceAt(*this, i, j, Verbund[s]);
  return 0;
}

void LayOutCompounds(TPuzzle& b) {
  if (!IsCut(b)) return;
  const std::string visited = b.Abgehandelter_Verbund;
  const int32_t R = b.Reihen;
  for (const std::string& text : b.Verbund) {
    const std::vector<int32_t> members = CompoundMembers(text, b.Spalten, R);
    if (members.size() < 2) continue;
    struct Pose {
      float x, y, d;
    };
    auto poses = [&] {
      std::vector<Pose> out;
      for (int32_t q : members)
        out.push_back({b.Puzzleteil_X[q / R][q % R], b.Puzzleteil_Y[q / R][q % R],
                       b.Puzzleteil_Drehwinkel[q / R][q % R]});
      return out;
    };
    auto put = [&](const std::vector<Pose>& to) {
      for (size_t k = 0; k < members.size(); ++k) {
        const int32_t q = members[k];
        b.Puzzleteil_X[q / R][q % R] = to[k].x;
        b.Puzzleteil_Y[q / R][q % R] = to[k].y;
        b.Puzzleteil_Drehwinkel[q / R][q % R] = to[k].d;
      }
    };
    const std::vector<Pose> before = poses();
    std::vector<Pose> best;
    double least = INFINITY;
    for (int32_t r : members) {
      put(before);
      b.Abgehandelter_Verbund = TPuzzle::PieceKey(r / R, r % R);
      PlaceAt(b, r / R, r % R, text);
      const std::vector<Pose> laid = poses();
      double moved = 0;
      for (size_t k = 0; k < laid.size(); ++k)
        moved = std::max(
            moved, std::hypot(double(laid[k].x) - before[k].x, double(laid[k].y) - before[k].y));
      if (moved < least) {
        least = moved;
        best = laid;
      }
    }
    put(best.empty() ? before : best);
  }
  b.Abgehandelter_Verbund = visited;
}
