// The settings file $HOME/.VudivUdover.ini: read once at start-up, written at
// every end of the program.
#pragma once

#include <cstdint>

// Reads what follows the window size in the settings stream `file` (or sets
// up the first-run motif when there is none): 0 no settings, 1 the stored
// puzzle was rebuilt, 2 not rebuilt with a stored picture path, 3 not rebuilt
// and no path stored.
uint8_t ReadIniFile();
// The end-of-program hook: writes the window size and the game's state.
int32_t SaveIniFile();
