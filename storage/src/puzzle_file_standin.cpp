// Stand-in until puzzle files are built: opening finds nothing to open and
// saving saves nothing; both leave the screen alone.
#include "storage/puzzle_file.h"

#include "app/globals.h"
#include "platform/platform.h"

uint8_t OpenPuzzle() {
  GetKey = 0;
  plat::FlushMouse();
  plat::FlushKeys();
  return 0;
}

int32_t SavePuzzle() { return 0; }
