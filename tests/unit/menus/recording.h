// What the menus' tests put in place of the puzzle files and the animated
// text screens: the calls are written down in order, and the answers of the
// puzzle files and the window-size menu are the test's to choose.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Aufzeichnung {
  std::vector<std::string> Aufrufe;  // "THelp.start", "DeleteTCredits", "OpenPuzzle", ...
  std::vector<int> BeiBild;          // the flip count at each of those calls
  int HilfeBilder = 0;    // frames drawn by THelp.show
  int CreditsBilder = 0;  // frames drawn by TCredits.show
  int Gespeichert = 0;    // runs of SaveIniFile, the end-of-program hook
  uint8_t OpenErgebnis = 0;
  uint8_t FensterErgebnis = 0;
  std::function<void()> BeimFenster;  // runs inside WindowSizeMenu
};
Aufzeichnung& Rec();
// Writes down a call with the flip count at which it came.
void Notiere(const char* was);
