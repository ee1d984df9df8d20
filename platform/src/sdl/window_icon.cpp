#include "window_icon.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>

#include <cstring>
#include <string>
#include <system_error>
#include <thread>
#include <type_traits>
#include <vector>

#include "platform/platform.h"

// The icon's sizes as the build embeds them (platform/CMakeLists.txt).
#define VUD_ICON(size) extern "C" const unsigned char vud_icon_##size[], vud_icon_##size##_end[];
VUD_ICON(16)
VUD_ICON(32)
VUD_ICON(48)
VUD_ICON(64)
#undef VUD_ICON

namespace plat::sdl {

namespace {

// _NET_WM_ICON's value: for each size its width, its height and its pixels
// as ARGB, one to a long as the X library takes 32-bit properties.
const std::vector<unsigned long>& IconProperty() {
  static const std::vector<unsigned long> property = [] {
    struct Blob {
      const unsigned char *begin, *end;
    };
    const Blob sizes[] = {{vud_icon_16, vud_icon_16_end},
                          {vud_icon_32, vud_icon_32_end},
                          {vud_icon_48, vud_icon_48_end},
                          {vud_icon_64, vud_icon_64_end}};
    std::vector<unsigned long> p;
    for (const Blob& b : sizes) {
      const PixmapRef icon = LoadPixmapFromMemory(b.begin, static_cast<size_t>(b.end - b.begin));
      if (!icon) continue;
      p.push_back(static_cast<unsigned long>(icon->Width()));
      p.push_back(static_cast<unsigned long>(icon->Height()));
      for (int y = 0; y < icon->Height(); ++y)
        for (int x = 0; x < icon->Width(); ++x) p.push_back(icon->ReadPixel(x, y));
    }
    return p;
  }();
  return property;
}

// The X library's calls, from the one that SDL's X driver loaded: the game
// links none of it.
struct Xlib {
  decltype(&XOpenDisplay) open;
  decltype(&XCloseDisplay) close;
  decltype(&XDefaultRootWindow) root;
  decltype(&XInternAtom) atom;
  decltype(&XSelectInput) select;
  decltype(&XSync) sync;
  decltype(&XFlush) flush;
  decltype(&XNextEvent) next;
  decltype(&XGetWindowProperty) get;
  decltype(&XChangeProperty) change;
  decltype(&XFree) free;
  decltype(&XSetErrorHandler) on_error;
};

const Xlib* X() {
  static const Xlib* const x = []() -> const Xlib* {
    void* lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!lib) return nullptr;
    static Xlib x;
    const auto get = [lib](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
      return fn != nullptr;
    };
    const bool all = get(x.open, "XOpenDisplay") && get(x.close, "XCloseDisplay") &&
                     get(x.root, "XDefaultRootWindow") && get(x.atom, "XInternAtom") &&
                     get(x.select, "XSelectInput") && get(x.sync, "XSync") &&
                     get(x.flush, "XFlush") && get(x.next, "XNextEvent") &&
                     get(x.get, "XGetWindowProperty") && get(x.change, "XChangeProperty") &&
                     get(x.free, "XFree") && get(x.on_error, "XSetErrorHandler");
    return all ? &x : nullptr;
  }();
  return x;
}

bool OnX11() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "x11") == 0 && X();
}

void PutIcon(const Xlib& x, Display* d, Window w) {
  const std::vector<unsigned long>& icon = IconProperty();
  if (icon.empty()) return;
  x.change(d, w, x.atom(d, "_NET_WM_ICON", False), XA_CARDINAL, 32, PropModeReplace,
           reinterpret_cast<const unsigned char*>(icon.data()), static_cast<int>(icon.size()));
}

// A property's bytes (8-bit) or longs (32-bit) as a string of bytes; "" when
// the window has none, or has gone.
std::string Property(const Xlib& x, Display* d, Window w, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  std::string value;
  if (x.get(d, w, property, 0, 4096, False, AnyPropertyType, &type, &format, &items, &after,
            &data) == Success &&
      data) {
    const size_t unit = format == 8 ? 1 : format == 32 ? sizeof(long) : 0;
    value.assign(reinterpret_cast<const char*>(data), items * unit);
    x.free(data);
  }
  return value;
}

// The watch's own connection, whose errors (a window gone before it was
// asked) are no one's concern; every other connection's go where they
// went before.
Display* g_watching = nullptr;
XErrorHandler g_other_errors = nullptr;
int IgnoreWatchErrors(Display* d, XErrorEvent* e) {
  if (d == g_watching) return 0;
  return g_other_errors ? g_other_errors(d, e) : 0;
}

struct Watch {
  const Xlib& x;
  Display* d;
  std::string title;
  unsigned long parent;
  Atom net_name;

  bool IsBox(Window w) const {
    const bool named =
        Property(x, d, w, XA_WM_NAME) == title || Property(x, d, w, net_name) == title;
    if (!named) return false;
    if (parent == 0) return true;
    const std::string above = Property(x, d, w, XA_WM_TRANSIENT_FOR);
    unsigned long transient_for = 0;
    if (above.size() == sizeof transient_for)
      std::memcpy(&transient_for, above.data(), sizeof transient_for);
    return transient_for == parent;
  }

  void Mark(Window w) const {
    PutIcon(x, d, w);
    static const char kClass[] = "vudivudover\0vudivudover";
    x.change(d, w, XA_WM_CLASS, XA_STRING, 8, PropModeReplace,
             reinterpret_cast<const unsigned char*>(kClass), sizeof kClass);
    x.flush(d);
  }

  // Until the box's window has come: each new top-level window is watched
  // for its name, which SDL's child sets right after making it.
  void Run() const {
    const Window root = x.root(d);
    for (;;) {
      XEvent ev;
      x.next(d, &ev);
      Window w = None;
      if (ev.type == CreateNotify && ev.xcreatewindow.parent == root &&
          !ev.xcreatewindow.override_redirect) {
        w = ev.xcreatewindow.window;
        x.select(d, w, PropertyChangeMask);
        x.sync(d, False);  // a name set before the watch began is there now
      } else if (ev.type == PropertyNotify && ev.xproperty.window != root &&
                 (ev.xproperty.atom == XA_WM_NAME || ev.xproperty.atom == net_name)) {
        w = ev.xproperty.window;
      }
      if (w != None && IsBox(w)) {
        Mark(w);
        return;
      }
    }
  }
};

}  // namespace

void SetWindowIcon(SDL_Window* window) {
  if (!window || !OnX11()) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  PutIcon(*X(), info.info.x11.display, info.info.x11.window);
  X()->flush(info.info.x11.display);
}

void MarkBoxWindow(const std::string& title, unsigned long parent) {
  if (!OnX11()) return;
  const Xlib& x = *X();
  // Connected, and watching the display, before SDL forks the box's child:
  // nothing of the X library's is then half done in this process.
  Display* d = x.open(nullptr);
  if (!d) return;
  g_watching = d;
  g_other_errors = x.on_error(IgnoreWatchErrors);
  x.select(d, x.root(d), SubstructureNotifyMask);
  x.sync(d, False);
  IconProperty();
  Watch watch{x, d, title, parent, x.atom(d, "_NET_WM_NAME", False)};
  // Signals are the box process's main thread's.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  try {
    std::thread([watch] { watch.Run(); }).detach();
  } catch (const std::system_error&) {
    // No thread: the box shows without them.
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace plat::sdl
