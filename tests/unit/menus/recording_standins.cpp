// Stand-ins for the puzzle files and settings and the window-size menu.
// Defined here, they keep the libraries' own versions out of this test
// program.
#include "recording.h"

#include "core/globals.h"
#include "core/shared.h"
#include "menus/menu.h"
#include "storage/puzzle_file.h"
#include "storage/settings.h"

uint8_t OpenPuzzle() {
  Note("OpenPuzzle");
  ClearKey();
  return Rec().OpenResult;
}
int32_t SavePuzzle() {
  Note("SavePuzzle");
  return 0;
}

// Start-up has read the window size; nothing more is stored.
uint8_t ReadIniFile() {
  if (file) file->Close();
  file.reset();
  return 0;
}
int32_t SaveIniFile() {
  ++Rec().IniSaves;
  return 0;
}

std::vector<plat::ImageRef> LoadWindowSizePictures() { return {}; }

uint8_t WindowSizeMenu() {
  Note("WindowSizeMenu");
  if (Rec().DuringWindowSize) Rec().DuringWindowSize();
  return Rec().WindowSizeResult;
}
