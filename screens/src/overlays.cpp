// Apart from the overlays themselves, so that tests which stand in for them
// still start them by the game's rules.
#include "screens/overlays.h"

#include "core/globals.h"
#include "screens/credits.h"
#include "screens/help.h"

void NoteIniFileFound(uint8_t found) { IniFileFound = found; }

void OpenHelp() {
  if (Help) return;
  IniFileFound = kHelpSeen;
  if (Credits) DeleteTCredits();
  Help = THelp::start();
}

void OpenCredits() {
  if (Credits) return;
  if (Help) DeleteTHelp();
  Credits = TCredits::start();
}

// A menu nested in the new game's fly-in may have started it already: a
// second one would leave the first one's music running where nothing can
// stop it.
void HelpOverNewGame() {
  if (IniFileFound == kNoSettings && !Help) Help = THelp::start();
}
