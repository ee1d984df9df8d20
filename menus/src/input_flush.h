// How the menus drop the input that ended one screen before the next one.
#pragma once

// Clicks and keys that ended one screen must not act in the next. A flush
// also sets the wheel back to 0, and the board has to follow it or a hovered
// piece would turn by every step the flush dropped.
void DiscardInput();
