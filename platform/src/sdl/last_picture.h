// The window's last picture while a dialog stands. The game draws no frame
// then, and where nothing keeps a window's content (a window manager that
// does not composite, or none at all), a box or requester moved over the
// window, or closed, leaves its traces there. The picture is taken from the
// display when a dialog opens and put back when the window is exposed. X11
// only: elsewhere the display keeps the windows' content itself.
#pragma once

#include <SDL_video.h>

#include <memory>

namespace plat::sdl {

class LastPicture {
 public:
  LastPicture();
  ~LastPicture();
  // A frame went to the window: what was kept is old.
  void Presented() { current_ = false; }
  // As a dialog opens: keeps what the window shows. When no frame came since
  // the last dialog, the window may show that dialog's traces: the picture
  // kept then is put back at once instead.
  void Keep(SDL_Window* window);
  // Puts the kept picture into the window again.
  void Show(SDL_Window* window);

 private:
  struct Image;
  std::unique_ptr<Image> image_;
  bool current_ = false;  // the image is the last frame presented
};

}  // namespace plat::sdl
