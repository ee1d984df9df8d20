// What the reading of the settings leaves for their writing: the window size
// start-up read, and a stored puzzle that this start could not rebuild.
#pragma once

#include <cstdint>

#include "storage/state_text.h"

// The size ReadSettingsWindowSize read from `file`, once; false when it read
// none.
bool TakeStoredWindowSize(int32_t& width, int32_t& height);

// The puzzle as read and the window it was stored for: stored again in its
// place while no puzzle has taken the board.
void KeepPuzzle(const TPuzzleState& s, int32_t width, int32_t height);
void DropKeptPuzzle();
