// The game's icon on its window and on its message boxes, at the sizes of
// medien/icons/ that the build embeds in this backend (platform/CMakeLists.txt),
// and the game's window class on the boxes, so that a desktop shows and
// groups them as the game's.
#pragma once

#include <string>

struct SDL_Window;

namespace plat::sdl {

// The window class that SDL gives the game's window (the executable's name),
// which the desktop entry's StartupWMClass names.
constexpr const char* kWindowClass = "vudivudover";

// Gives an X11 window every embedded size (_NET_WM_ICON); nothing on other
// drivers, which SDL 2 gives no icons.
void SetWindowIcon(SDL_Window* window);

// In a box process, before SDL shows the box: SDL draws it in an X window
// of its own child, which no call of SDL's reaches. Once a new top-level
// window titled `title` (and, with `parent`, standing above that window)
// appears on the display, it gets the icon and the game's window class, from
// a thread of this process with a connection of its own. Nothing on other
// drivers.
void MarkBoxWindow(const std::string& title, unsigned long parent);

}  // namespace plat::sdl
