// From SDL's keyboard and text events to the platform's key codes and
// typed characters.
#pragma once

#include <SDL_keycode.h>

#include <string>
#include <vector>

namespace plat::sdl {

// The platform key code of an SDL key, 0 for keys the game has no code for.
int KeyCodeFor(SDL_Keycode sym);
// The character a key types although SDL sends no text for it (Escape,
// Return, Backspace, Tab), else 0.
int ControlCharFor(SDL_Keycode sym);
// The code points of UTF-8 text, each a typed character of its own: every
// keyboard layout types characters (the game takes their low 8 bits).
// Broken bytes are skipped.
std::vector<int> CodePointsFromUtf8(const std::string& text);

}  // namespace plat::sdl
