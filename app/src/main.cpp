// The game's entry: the process's set-up in the order it happens, then the
// game, which ends the process itself through the platform's end.
#include "app/startup.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  plat::TProcess process(argc, argv);
  // A message box is this executable started again: nothing of the game runs in it.
  if (process.StartedAsBox()) plat::ShowBoxProcess(argc, argv);
  // Before any thread starts: start-up reads pictures on one while the window opens.
  process.SetEnvironment();
  process.SetSignals();
  process.ReserveMemory();
  process.OpenClosedStandardDescriptors();
  VudivUdover();
}
