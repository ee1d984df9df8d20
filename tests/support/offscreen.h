// Window tests that need pixels but no input from outside also run without
// an X display, on SDL's offscreen driver. The game takes that driver only
// when SDL_VIDEODRIVER names it, so they name it where there is no display.
#pragma once

#include <cstdlib>

inline void OffscreenWithoutDisplay() {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) setenv("SDL_VIDEODRIVER", "offscreen", 0);
}
