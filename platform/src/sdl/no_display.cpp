#include "no_display.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace plat::sdl {

namespace {

bool Set(const char* v) { return v && *v; }

// Why libwayland's connection to the display fails, as it makes it: the
// socket WAYLAND_DISPLAY names (wayland-0 when unset), in XDG_RUNTIME_DIR
// unless the name is a path.
std::string WhyNoWayland(const char* wayland_display, const char* runtime_dir) {
  const std::string name = Set(wayland_display) ? wayland_display : "wayland-0";
  std::string path = name;
  if (name[0] != '/') {
    if (!Set(runtime_dir)) {
      return Set(wayland_display)
                 ? "the Wayland display " + name + " can't be reached (XDG_RUNTIME_DIR is not set)"
                 : "WAYLAND_DISPLAY is not set";
    }
    path = std::string(runtime_dir) + "/" + name;
  }
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  int err = ENAMETOOLONG;
  if (path.size() < sizeof addr.sun_path) {
    std::memcpy(addr.sun_path, path.data(), path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    err = fd < 0                                                                    ? errno
          : connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 ? 0
                                                                                    : errno;
    if (fd >= 0) close(fd);
  }
  // Without WAYLAND_DISPLAY there was no Wayland display to look for.
  if (!Set(wayland_display) && err == ENOENT) return "WAYLAND_DISPLAY is not set";
  if (err == 0)
    return "the Wayland display " + name +
           " takes a connection, but SDL's Wayland driver did not start on it";
  return "the Wayland display " + name + " can't be reached (" + path + ": " + std::strerror(err) +
         ")";
}

}  // namespace

std::string WhyNoVideo(const std::string& drivers, const char* display, const char* wayland_display,
                       const char* runtime_dir, const std::string& sdl_error) {
  std::string why;
  for (std::string_view rest = drivers; !rest.empty();) {
    const size_t comma = rest.find(',');
    const std::string name(rest.substr(0, comma));
    // SDL takes the names in any case.
    std::string driver = name;
    for (char& c : driver) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    rest = comma == std::string_view::npos ? "" : rest.substr(comma + 1);
    if (driver.empty()) continue;
    const std::string reason =
        driver == "x11"
            ? (Set(display) ? "the X display " + std::string(display) + " can't be reached"
                            : "DISPLAY is not set")
        : driver == "wayland" ? WhyNoWayland(wayland_display, runtime_dir)
                              : name + " not available";
    why += (why.empty() ? "" : "; ") + reason;
  }
  if (why.empty()) why = "no video driver was tried";
  // SDL's own words where they say more than that none was there.
  const std::string_view none = "not available";
  if (!sdl_error.empty() &&
      (sdl_error.size() < none.size() ||
       sdl_error.compare(sdl_error.size() - none.size(), none.size(), none) != 0))
    why += " (SDL: " + sdl_error + ")";
  return why;
}

}  // namespace plat::sdl
