// Stand-in until the credits overlay is built: its clock and its 25.6-second
// run, drawing nothing.
#include "app/globals.h"
#include "screens/credits.h"

std::shared_ptr<TCredits> TCredits::start() {
  auto credits = std::make_shared<TCredits>();
  credits->SpeedControl = std::make_shared<TSpeedControl>();
  credits->SpeedControl->Start();
  return credits;
}

int32_t TCredits::show() {
  if (!SpeedControl) return 0;  // made plainly, never started
  SpeedControl->UpdateTime();
  if (SpeedControl->Duration >= 25600) Credits.reset();  // may release this object
  return 0;
}

int32_t DeleteTCredits() {
  Credits.reset();
  return 0;
}
