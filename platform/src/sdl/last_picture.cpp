/*
 * Captures the window's on-screen pixels through Xlib and paints them back later. X() resolves the
 * needed Xlib functions once, X11Window gets the display and window from SDL, and the captured
 * XImage lives in Image until it is replaced or the LastPicture is destroyed. Show draws only
 * after a successful Keep, and only into the same window at the same size.
 */
#include "last_picture.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include <type_traits>

namespace plat::sdl {

namespace {

// The X library is the one SDL loaded; without it there is no X11 window.
struct Xlib {
  decltype(&XGetImage) GetImage = nullptr;
  decltype(&XPutImage) PutImage = nullptr;
  decltype(&XCreateGC) CreateGC = nullptr;
  decltype(&XFreeGC) FreeGC = nullptr;
  decltype(&XFlush) Flush = nullptr;
  decltype(&XSync) Sync = nullptr;
  decltype(&XSetErrorHandler) SetErrorHandler = nullptr;
  bool ok = false;
};

const Xlib& X() {
  static const Xlib x = [] {
    Xlib l;
    // RTLD_NOLOAD finds libX11 only if it is already loaded and never loads it; without it ok
    // stays false and every caller returns early.
    void* lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!lib) return l;
    auto get = [lib](auto& f, const char* name) {
      f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(dlsym(lib, name));
      return f != nullptr;
    };
    // The && chain stops at the first symbol not found, leaving ok false.
    l.ok = get(l.GetImage, "XGetImage") && get(l.PutImage, "XPutImage") &&
           get(l.CreateGC, "XCreateGC") && get(l.FreeGC, "XFreeGC") && get(l.Flush, "XFlush") &&
           get(l.Sync, "XSync") && get(l.SetErrorHandler, "XSetErrorHandler");
    return l;
  }();
  return x;
}

bool X11Window(SDL_Window* window, Display*& display, Window& xwindow) {
  if (!window || !X().ok) return false;
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo needs the version field filled in before the call.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  display = info.info.x11.display;
  xwindow = info.info.x11.window;
  return display && xwindow;
}

int IgnoreError(Display*, XErrorEvent*) { return 0; }

}  // namespace

struct LastPicture::Image {
  XImage* image = nullptr;
  Window window = 0;
  ~Image() {
    // destroy_image is the XImage's own destroy function, which frees the pixels XGetImage
    // allocated.
    if (image) image->f.destroy_image(image);
  }
};

LastPicture::LastPicture() = default;
LastPicture::~LastPicture() = default;

void LastPicture::Keep(SDL_Window* window) {
  // No frame was presented since the last Keep, so the kept picture is painted back rather than
  // captured again with the dialog's traces.
  if (current_) {
    Show(window);
    return;
  }
  // The old picture is dropped first, so a capture that fails leaves nothing for Show.
  image_.reset();
  Display* display = nullptr;
  Window xwindow = 0;
  if (!X11Window(window, display, xwindow)) return;
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  if (w <= 0 || h <= 0) return;
  // The display refuses (BadMatch) a window that is not wholly on the
  // screen or not shown: then there is nothing to put back, and the error
  // must not reach the X library's handler, which ends the process.
  const auto before = X().SetErrorHandler(IgnoreError);
  XImage* image = X().GetImage(display, xwindow, 0, 0, static_cast<unsigned>(w),
                               static_cast<unsigned>(h), AllPlanes, ZPixmap);
  // XSync waits for the server, so any error arrives while IgnoreError is installed, before the
  // earlier handler returns.
  X().Sync(display, False);
  X().SetErrorHandler(before);
  if (!image) return;
  image_ = std::make_unique<Image>();
  image_->image = image;
  image_->window = xwindow;
  current_ = true;
}

void LastPicture::Show(SDL_Window* window) {
  Display* display = nullptr;
  Window xwindow = 0;
  if (!image_ || !X11Window(window, display, xwindow) || xwindow != image_->window) return;
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  XImage* image = image_->image;
  // A resized window no longer matches the captured pixels, so nothing is drawn.
  if (w != image->width || h != image->height) return;
  GC gc = X().CreateGC(display, xwindow, 0, nullptr);
  X().PutImage(display, xwindow, gc, image, 0, 0, 0, 0, static_cast<unsigned>(w),
               static_cast<unsigned>(h));
  X().FreeGC(display, gc);
  // XFlush sends the queued requests without waiting for the server.
  X().Flush(display);
}

}  // namespace plat::sdl
