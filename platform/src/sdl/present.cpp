#include "present.h"

#include <GL/glx.h>
#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

namespace plat::sdl {

namespace {

bool Lists(const char* list, std::string_view name) {
  for (std::string_view rest = list ? list : ""; !rest.empty();) {
    const size_t space = rest.find(' ');
    if (rest.substr(0, space) == name) return true;
    rest = space == std::string_view::npos ? "" : rest.substr(space + 1);
  }
  return false;
}

}  // namespace

void PartialPresent::Init(SDL_Window* window) {
  Reset();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  // A GLX context drawing into this very window (not EGL's).
  Display* display = glXGetCurrentDisplay();
  if (!glXGetCurrentContext() || display != info.info.x11.display ||
      glXGetCurrentDrawable() != info.info.x11.window)
    return;
  // Mesa's override names only GL's extensions to its drivers; GLX's are
  // taken from the same list here, so that a test can turn this one off.
  constexpr std::string_view kName = "GLX_MESA_copy_sub_buffer";
  if (Lists(std::getenv("MESA_EXTENSION_OVERRIDE"), "-" + std::string(kName))) return;
  if (!Lists(glXQueryExtensionsString(display, DefaultScreen(display)), kName)) return;
  copy_ = reinterpret_cast<CopySubBuffer>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
  display_ = display;
  drawable_ = info.info.x11.window;
}

void PartialPresent::Copy(const Damage& damage, int width, int height) const {
  if (!copy_) return;
  // The display refuses a rectangle beyond the drawable, and the X library
  // ends the process then. GLX counts rows from the bottom.
  for (PixelRect r : damage) {
    r.x0 = std::max(r.x0, 0), r.y0 = std::max(r.y0, 0);
    r.x1 = std::min(r.x1, width), r.y1 = std::min(r.y1, height);
    if (!r.Empty()) copy_(display_, drawable_, r.x0, height - r.y1, r.x1 - r.x0, r.y1 - r.y0);
  }
}

}  // namespace plat::sdl
