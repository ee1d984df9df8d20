// Recording stand-ins for the help, the credits and the congratulations.
// Defined here, they keep the libraries' own versions out of the program.
#include "recording.h"

#include "core/globals.h"
#include "platform/testing.h"
#include "screens/congratulations.h"
#include "screens/credits.h"
#include "screens/help.h"

Recording& Rec() {
  static Recording r;
  return r;
}

// Pushing to both vectors together keeps them the same length, so AtFlip[i] is the flip count at
// Calls[i].
void Note(const char* call) {
  Rec().Calls.emplace_back(call);
  Rec().AtFlip.push_back(plat::test::FlipCount());
}

std::shared_ptr<THelp> THelp::start() {
  Note("THelp.start");
  return std::make_shared<THelp>();
}
int32_t THelp::show() {
  ++Rec().HelpFrames;
  return 0;
}
// Noting before the reset lets a test check both the call's order and that Help is then null.
int32_t DeleteTHelp() {
  Note("DeleteTHelp");
  Help.reset();
  return 0;
}

std::shared_ptr<TCredits> TCredits::start() {
  Note("TCredits.start");
  return std::make_shared<TCredits>();
}
int32_t TCredits::show() {
  ++Rec().CreditsFrames;
  return 0;
}
int32_t DeleteTCredits() {
  Note("DeleteTCredits");
  Credits.reset();
  return 0;
}

std::shared_ptr<TCongratulations> TCongratulations::start() {
  Note("TCongratulations.start");
  return std::make_shared<TCongratulations>();
}
int32_t TCongratulations::show() { return 0; }
// Reporting the congratulations over at once, with no plate, ends them without a drawn frame.
bool TCongratulations::Over() const { return true; }
plat::ImageRef TCongratulations::Plate() { return nullptr; }
