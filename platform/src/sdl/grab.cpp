// Reading the window's back buffer into a pixmap.
#include "renderer_parts.h"

#include <cstring>

namespace plat::sdl {

PixmapRef Renderer::Grab(int x, int y, int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  PixmapRef out = TPixmap::Create(width, height, PixFormat::RGBA8888);
  // Only the part inside the target is read; the rest stays black.
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + width, target_w_), y1 = std::min(y + height, target_h_);
  const bool inside = ready_ && x0 == x && y0 == y && x1 == x + width && y1 == y + height;
  if (!inside) out->ClearPixels(0xFF000000u);
  if (!ready_) return out;
  Flush();
  if (x0 >= x1 || y0 >= y1) return out;
  const int rw = x1 - x0, rh = y1 - y0;
  // Straight into the pixmap; GL's rows run bottom up, so they are swapped after.
  const size_t row = static_cast<size_t>(rw) * 4;
  uint8_t* first = out->Pixels() + static_cast<size_t>(y0 - y) * out->Pitch() + (x0 - x) * 4;
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ROW_LENGTH, out->Pitch() / 4);
  glReadPixels(x0, target_h_ - y1, rw, rh, GL_RGBA, GL_UNSIGNED_BYTE, first);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  std::vector<uint8_t> swap(row);
  for (int r = 0; r < rh / 2; ++r) {
    uint8_t* a = first + static_cast<size_t>(r) * out->Pitch();
    uint8_t* b = first + static_cast<size_t>(rh - 1 - r) * out->Pitch();
    std::memcpy(swap.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, swap.data(), row);
  }
  // The drawing surface may keep an alpha channel of its own; a grab is opaque.
  for (int r = 0; r < rh; ++r) {
    uint8_t* d = first + static_cast<size_t>(r) * out->Pitch();
    for (size_t i = 3; i < row; i += 4) d[i] = 255;
  }
  return out;
}

}  // namespace plat::sdl
