// State an owner keeps for the run beside the program globals (what it
// carries from one call to the next, pictures it decoded once) is put back
// by ResetProgramGlobals as well. The owner names its reset here where it
// takes that state in hand, not before main; naming it again does nothing.
// Only the game's thread calls it.
#pragma once

void OnProgramReset(void (*reset)());
