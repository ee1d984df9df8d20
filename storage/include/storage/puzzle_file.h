// Puzzle files: a PNG picture of the playing area with the puzzle's state
// appended after the image data.
#pragma once

#include <cstdint>

// Asks for a puzzle file and rebuilds the puzzle from it: 1 when a puzzle was
// opened, 0 when the requester was cancelled or the file refused. Every
// return clears GetKey and flushes pending mouse clicks and key presses.
uint8_t OpenPuzzle();
// Asks for a file name and saves the running puzzle into it. Returns 0.
int32_t SavePuzzle();
