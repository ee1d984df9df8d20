// Stand-ins for the puzzle files and settings, the help, the credits, the
// congratulations and the window-size menu. Defined here, they keep the libraries' own
// versions out of this test program.
#include "recording.h"

#include "app/globals.h"
#include "menus/menu.h"
#include "platform/testing.h"
#include "screens/congratulations.h"
#include "screens/credits.h"
#include "screens/help.h"
#include "storage/puzzle_file.h"
#include "storage/settings.h"

Aufzeichnung& Rec() {
  static Aufzeichnung r;
  return r;
}

namespace {
void Notiere(const char* was) {
  Rec().Aufrufe.emplace_back(was);
  Rec().BeiBild.push_back(plat::test::FlipCount());
}
}  // namespace

std::shared_ptr<THelp> THelp::start() {
  Notiere("THelp.start");
  return std::make_shared<THelp>();
}
int32_t THelp::show() {
  ++Rec().HilfeBilder;
  return 0;
}
int32_t DeleteTHelp() {
  Notiere("DeleteTHelp");
  Help.reset();
  return 0;
}

std::shared_ptr<TCredits> TCredits::start() {
  Notiere("TCredits.start");
  return std::make_shared<TCredits>();
}
int32_t TCredits::show() {
  ++Rec().CreditsBilder;
  return 0;
}
int32_t DeleteTCredits() {
  Notiere("DeleteTCredits");
  Credits.reset();
  return 0;
}

std::shared_ptr<TCongratulations> TCongratulations::start() {
  Notiere("TCongratulations.start");
  return std::make_shared<TCongratulations>();
}
int32_t TCongratulations::show() { return 0; }

uint8_t OpenPuzzle() {
  Notiere("OpenPuzzle");
  GetKey = 0;
  return Rec().OpenErgebnis;
}
int32_t SavePuzzle() {
  Notiere("SavePuzzle");
  return 0;
}

// Start-up has read the window size; nothing more is stored.
uint8_t ReadIniFile() {
  if (file) file->Close();
  file.reset();
  return 0;
}
int32_t SaveIniFile() {
  ++Rec().Gespeichert;
  return 0;
}

uint8_t WindowSizeMenu() {
  Notiere("WindowSizeMenu");
  if (Rec().BeimFenster) Rec().BeimFenster();
  return Rec().FensterErgebnis;
}
