// Stand-in until the window-size menu is built: the window keeps its size.
#include "menus/menu.h"

uint8_t WindowSizeMenu() { return 0; }
