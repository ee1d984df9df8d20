// What a start without a display tells the player: each of SDL's video
// drivers that was tried, with what it needed and did not find.
#pragma once

#include <string>

namespace plat::sdl {

// `drivers` as SDL_HINT_VIDEODRIVER lists them; the environment's DISPLAY,
// WAYLAND_DISPLAY and XDG_RUNTIME_DIR (nullptr when unset); SDL's last
// error, added where it says more than that no driver was there. The
// Wayland display is knocked at, as libwayland would connect to it, for the
// reason it can't be reached. E.g. "DISPLAY is not set; the Wayland display
// wayland-0 can't be reached (/run/user/1000/wayland-0: No such file or
// directory); KMSDRM not available".
std::string WhyNoVideo(const std::string& drivers, const char* display, const char* wayland_display,
                       const char* runtime_dir, const std::string& sdl_error);

}  // namespace plat::sdl
