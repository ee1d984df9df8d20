// The SDL2 + OpenGL backend. Programs select it with plat::SetGraphicsDriver();
// this header is for benchmarks and window tests that look inside.
#pragma once

#include <string>

namespace plat::sdl {

class Renderer;
// The renderer of the installed SDL backend, nullptr before a window opened.
Renderer* ActiveRenderer();
// The backend keeps a frame's draws until the frame's end (or until
// something needs them drawn): this hands those so far to the renderer and
// sends its batch to GL, for the tests and benches that look at the
// renderer's work. The frame is then presented.
void FlushDrawing();
// Whether the window's frames go into it in parts (only what changed), for
// the tests; false before a window opened.
bool PresentsInParts();

// SDL's video drivers in its own order, as SDL_HINT_VIDEODRIVER lists them,
// without those that show nothing (offscreen, dummy and its evdev twin):
// the game's window and its boxes use only these unless the user names
// another. "" when this SDL has none.
std::string ShowingVideoDrivers();

}  // namespace plat::sdl
