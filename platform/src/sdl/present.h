// Presenting only what changed: where the driver copies part of the back
// buffer into the window and leaves the back buffer as it was
// (GLX_MESA_copy_sub_buffer), a frame sends only the rectangles that changed,
// and the next frame need not make the rest again. Elsewhere every frame
// swaps the buffers whole.
#pragma once

#include <SDL_video.h>

#include "damage.h"

namespace plat::sdl {

class PartialPresent {
 public:
  // With the window's context current: whether its driver copies parts.
  // MESA_EXTENSION_OVERRIDE hides the extension here too, as it hides GL's.
  void Init(SDL_Window* window);
  void Reset() { copy_ = nullptr; }
  bool Available() const { return copy_ != nullptr; }
  // Into the window: each rectangle (rows top down) of the back buffer,
  // as far as it lies inside a drawable of this size.
  void Copy(const Damage& damage, int width, int height) const;

 private:
  using CopySubBuffer = void (*)(void* display, unsigned long drawable, int x, int y, int w, int h);
  CopySubBuffer copy_ = nullptr;
  void* display_ = nullptr;
  unsigned long drawable_ = 0;
};

}  // namespace plat::sdl
