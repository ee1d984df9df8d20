// From SDL's keyboard and text events to the platform's key codes and
// Latin-1 characters.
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
// The code points of UTF-8 text that Latin-1 holds; others are dropped.
std::vector<int> Latin1FromUtf8(const std::string& text);

}  // namespace plat::sdl
