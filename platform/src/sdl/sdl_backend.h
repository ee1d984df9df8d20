// The SDL2 + OpenGL backend. Programs select it with plat::SetGraphicsDriver();
// this header is for benchmarks and window tests that look inside.
#pragma once

namespace plat::sdl {

class Renderer;
// The renderer of the installed SDL backend, nullptr before a window opened.
Renderer* ActiveRenderer();

}  // namespace plat::sdl
