// Stand-in until the main menu is built: it takes over the screen and hands
// straight back, discarding what was pending as the real menu does on entry.
#include "menus/menu.h"

#include "platform/platform.h"

int Menu() {
  plat::FlushKeys();
  plat::FlushMouse();
  return 0;
}
