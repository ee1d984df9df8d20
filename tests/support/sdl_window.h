// Window tests that open the real backend in their own process share its
// start: silent audio, the graphics driver and the title, once per process
// (each test runs in a process of its own under ctest; a direct run of a
// test program runs them all). True the first time.
#pragma once

#include <cstdlib>
#include <string>

#include "offscreen.h"
#include "platform/platform.h"

inline bool InstallSdlOnce(const std::string& title) {
  static bool installed = false;
  if (installed) return false;
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  OffscreenWithoutDisplay();
  plat::SetGraphicsDriver();
  plat::SetAppTitle(title);
  installed = true;
  return true;
}
