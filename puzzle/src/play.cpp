// One frame of play on the board.
#include "puzzle/puzzle.h"

// Hover, drag, turn and snap are not built yet: the board shows nothing.
int32_t TPuzzle::verwenden() { return 0; }
