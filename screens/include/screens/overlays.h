// How the game starts the help and credits overlays. Help, Credits and
// IniFileFound are the screens' to write: the loops, the menu and start-up
// call these, and the overlays end themselves (DeleteTHelp, DeleteTCredits
// and their own last frames).
#pragma once

#include <cstdint>

// Start-up keeps what ReadIniFile found in IniFileFound.
void NoteIniFileFound(uint8_t found);
// F1 and the menu's help command: unless the help runs already, it counts as
// seen, running credits end and the help starts.
void OpenHelp();
// The menu's credits command: unless they run already, a running help ends
// and the credits start.
void OpenCredits();
// Until the help has been seen once it plays over every new game, unless it
// runs already.
void HelpOverNewGame();
