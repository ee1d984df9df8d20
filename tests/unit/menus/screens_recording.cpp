// Recording stand-ins for the help, the credits and the congratulations.
// Defined here, they keep the libraries' own versions out of the program.
#include "recording.h"

#include "core/globals.h"
#include "platform/testing.h"
#include "screens/congratulations.h"
#include "screens/credits.h"
#include "screens/help.h"

Aufzeichnung& Rec() {
  static Aufzeichnung r;
  return r;
}

void Notiere(const char* was) {
  Rec().Aufrufe.emplace_back(was);
  Rec().BeiBild.push_back(plat::test::FlipCount());
}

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

