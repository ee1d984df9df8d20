// The compound order (longest text first) and the drawing order's moves.
#include "puzzle/puzzle.h"

// Insertion sort: equal lengths keep their order, empty texts end up last.
int32_t TPuzzle::VerbundLaengeSort() {
  for (size_t i = 1; i < Verbund.size(); ++i) {
    std::string t = std::move(Verbund[i]);
    size_t k = i;
    for (; k > 0 && Verbund[k - 1].size() < t.size(); --k) Verbund[k] = std::move(Verbund[k - 1]);
    Verbund[k] = std::move(t);
  }
  return 0;
}

// Moves piece p down to slot m; the pieces between move up by one. A piece
// that is not in the order (a damaged stored compound) changes nothing.
int32_t TPuzzle::ReihenfolgeSort(int32_t p, int32_t m) {
  if (!Reihenfolge || m < 0) return 0;
  std::vector<int32_t>& order = *Reihenfolge;
  size_t c = 0;
  while (c < order.size() && order[c] != p) ++c;
  if (c == order.size() || size_t(m) >= c) return 0;
  for (size_t k = c; k > size_t(m); --k) order[k] = order[k - 1];
  order[m] = p;
  return 0;
}
