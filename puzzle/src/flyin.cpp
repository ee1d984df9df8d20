// The pieces' entry animation.
#include "puzzle/puzzle.h"

// Not built yet: the pieces appear at their start places at once.
int32_t TPuzzle::FlyIn() { return 0; }
