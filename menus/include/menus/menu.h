// The menus: the main menu (a modal loop that returns when play is to go
// on), the choice of a built-in motif and the window-size menu.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"

int Menu();

// Button and GetSelectedFrame are the menus' to write. Start-up makes them
// here: the window-size menu's two buttons, not built yet, and no choice in
// the main menu's three icon bars.
void ClearMenuButtons();
void ClearMenuChoice();

// Makes a built-in motif the picture of the next puzzle: series 1 is the
// left motif bar, series 2 the right one, and an index outside 0 .. 14 names
// the last motif of its series. Loads it into the motif preview and computes
// a new grid for the slider's piece count.
void Image_Selection(int32_t Series, int32_t Index);

// 1 when the window was re-created at a new size, else 0.
uint8_t WindowSizeMenu();
// Decodes the window-size menu's pictures once, for every visit; returns
// them, to be handed to the driver ahead.
std::vector<plat::ImageRef> LoadWindowSizePictures();

// Loads the game's font from its glyph strip and makes it the text font.
// Every new window needs it again: start-up calls it as the window-size menu
// does, which is why it lives here, the lowest layer that has fonts and the
// globals both.
void LoadGameFont();
