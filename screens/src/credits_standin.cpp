// Stand-in until the credits overlay is built: nothing starts it yet, so it
// only keeps the calls of the main loop.
#include "app/globals.h"
#include "screens/credits.h"

int32_t TCredits::show() { return 0; }

int32_t DeleteTCredits() {
  Credits.reset();
  return 0;
}
