// What the menus' tests put in place of the puzzle files and the animated
// text screens: the calls are written down in order, and the answers of the
// puzzle files and the window-size menu are the test's to choose.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Recording {
  std::vector<std::string> Calls;  // "THelp.start", "DeleteTCredits", "OpenPuzzle", ...
  std::vector<int> AtFlip;         // the flip count at each of those calls
  int HelpFrames = 0;              // frames drawn by THelp.show
  int CreditsFrames = 0;           // frames drawn by TCredits.show
  int IniSaves = 0;                // runs of SaveIniFile, the end-of-program hook
  uint8_t OpenResult = 0;
  uint8_t WindowSizeResult = 0;
  std::function<void()> DuringWindowSize;  // runs inside WindowSizeMenu
};
Recording& Rec();
// Writes down a call with the flip count at which it came.
void Note(const char* call);
