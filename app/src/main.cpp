// The game's entry: everything happens in the entry routine, which ends the
// process itself through the platform's end.
#include "app/startup.h"
#include "platform/platform.h"

int main() {
  plat::OpenClosedStandardDescriptors();
  VudivUdover();
}
