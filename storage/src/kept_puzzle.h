// What the reading of the settings leaves for their writing: the window size
// start-up read, a stored puzzle that this start could not rebuild, and
// whether it refused the file and what that file held.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "storage/state_text.h"

// The size ReadSettingsWindowSize read from `file`, once; false when it read
// none.
bool TakeStoredWindowSize(int32_t& width, int32_t& height);

// The puzzle as read and the window it was stored for: stored again in its
// place while no puzzle has taken the board.
void KeepPuzzle(const TPuzzleState& s, int32_t width, int32_t height);
void DropKeptPuzzle();

// Whether this start refused the settings file it read, in whole or in its
// puzzle part (a puzzle kept for its picture is not refused): SaveIniFile
// moves such a file aside before it first writes over it.
void MarkSettingsRefused(bool refused);
bool SettingsRefused();

// The settings file as this start read it, noted from the stream it read
// before that is closed; SaveIniFile moves aside only a file that still
// holds those bytes (another game on the same home folder may have moved
// this one aside and written its own since).
void NoteSettingsRead(plat::TStream& in);
bool SameSettingsAsRead(plat::TStream& in);
