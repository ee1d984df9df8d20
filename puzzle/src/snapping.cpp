// Snapping pieces into compounds, the compound layout and the two orders.
#include "puzzle/puzzle.h"

// Not built yet: no piece snaps, compounds and orders stay as they are.
int32_t TPuzzle::Nachbarschaftsanalyse() { return 0; }
int32_t TPuzzle::Verbund_positionieren(int32_t i, int32_t j, int32_t s) { return 0; }
int32_t TPuzzle::VerbundLaengeSort() { return 0; }
int32_t TPuzzle::ReihenfolgeSort(int32_t p, int32_t m) { return 0; }
