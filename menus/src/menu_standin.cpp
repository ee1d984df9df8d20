// Stand-in until the main menu is built: it takes over the screen and hands
// straight back, discarding what was pending as the real menu does on entry
// and before it returns to the puzzle.
#include "menus/menu.h"

#include "app/globals.h"
#include "platform/platform.h"
#include "puzzle/puzzle.h"

int Menu() {
  plat::FlushKeys();
  plat::FlushMouse();
  if (Puzzle) {
    Puzzle->Mausrad_nachfuehren();
    Puzzle->Congratulations = nullptr;
  }
  return 0;
}
