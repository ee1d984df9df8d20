// The SDL2 + OpenGL backend. Programs select it with plat::SetGraphicsDriver();
// this header is for benchmarks and window tests that look inside.
#pragma once

#include <string>

namespace plat::sdl {

class Renderer;
// The renderer of the installed SDL backend, nullptr before a window opened.
Renderer* ActiveRenderer();

// SDL's video drivers in its own order, as SDL_HINT_VIDEODRIVER lists them,
// without those that show nothing (offscreen, dummy and its evdev twin):
// the game's window and its boxes use only these unless the user names
// another. "" when this SDL has none.
std::string ShowingVideoDrivers();

}  // namespace plat::sdl
