// The fly-in may open the main menu; these tests never type during one.
#include "menus/menu.h"

int Menu() { return 0; }
