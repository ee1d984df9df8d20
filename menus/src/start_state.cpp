// The menus' globals as start-up makes them; apart from the window-size
// menu, so that tests which stand in for it still have them.
#include "core/globals.h"
#include "menus/menu.h"

void ClearMenuButtons() { Button.assign(2, nullptr); }
void ClearMenuChoice() { GetSelectedFrame.assign(3, 0); }
