// Pixmaps: pixels in memory, read and written as ARGB whatever the format.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "front/front.h"

namespace plat {

// Returns 0 for a value outside the listed formats, and Create refuses any format that gives 0.
int BytesPerPixel(PixFormat f) {
  switch (f) {
    case PixFormat::I8:
    case PixFormat::A8: return 1;
    case PixFormat::BGR888:
    case PixFormat::RGB888: return 3;
    case PixFormat::BGRA8888:
    case PixFormat::RGBA8888: return 4;
  }
  return 0;
}

// Formats without alpha read back fully opaque in ReadAt, so alpha written to them is lost.
bool HasAlpha(PixFormat f) {
  return f == PixFormat::A8 || f == PixFormat::BGRA8888 || f == PixFormat::RGBA8888;
}

// The arguments are 64-bit so that two int sides multiply without overflow. Negative sides are
// refused, but a zero side passes.
bool detail::DecodeSizeOk(int64_t width, int64_t height) {
  return width >= 0 && height >= 0 && width <= kMaxDecodeSide && height <= kMaxDecodeSide &&
         width * height <= kMaxDecodePixels;
}

// Never throws, also when called from a decoder's callback inside a C
// library: a size the memory can't hold gives nullptr, like one too large.
PixmapRef TPixmap::Create(int width, int height, PixFormat format) {
  const int bpp = BytesPerPixel(format);
  if (bpp == 0 || !detail::DecodeSizeOk(width, height)) return nullptr;
  // Rows are padded to a multiple of 4 bytes: an RGB888 row of width 5 has 15 bytes, and (15 + 3)
  // & ~3 gives a pitch of 16.
  const int pitch = (width * bpp + 3) & ~3;
  // calloc, not operator new: its failure is an answer, not the end of the
  // game, and the pages of a large block stay untouched until written.
  auto* pixels =
      static_cast<uint8_t*>(std::calloc(std::max<size_t>(size_t(pitch) * size_t(height), 1), 1));
  // Even a 0x0 pixmap asks for one byte, so null here means a memory failure, not an empty size.
  // calloc also starts every pixel at zero.
  if (!pixels) {
    detail::NoteOutOfMemory();
    return nullptr;
  }
  try {
    detail::SoftAllocations soft;
    // From here the block is freed through std::free when the last owner goes. Window views share
    // this owner, so the pixels outlive the pixmap they came from.
    std::shared_ptr<uint8_t> storage(pixels, std::free);
    PixmapRef p(new TPixmap());
    p->width_ = width;
    p->height_ = height;
    p->format_ = format;
    p->pitch_ = pitch;
    p->storage_ = std::move(storage);
    // pixels_ is kept apart from storage_ because a Window view points inside another pixmap's
    // block.
    p->pixels_ = pixels;
    return p;
  } catch (const std::bad_alloc&) {
    detail::NoteOutOfMemory();
    return nullptr;  // the shared_ptr's constructor frees the pixels itself
  }
}

namespace {

inline Argb Pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// I8 spreads its grey over R, G and B, and A8 reads as white with its alpha. Every other listed
// format without alpha reads as opaque. An unknown format reads 0.
inline Argb ReadAt(const uint8_t* p, PixFormat f) {
  switch (f) {
    case PixFormat::I8: return Pack(255, p[0], p[0], p[0]);
    case PixFormat::A8: return Pack(p[0], 255, 255, 255);
    case PixFormat::BGR888: return Pack(255, p[2], p[1], p[0]);
    case PixFormat::RGB888: return Pack(255, p[0], p[1], p[2]);
    case PixFormat::BGRA8888: return Pack(p[3], p[2], p[1], p[0]);
    case PixFormat::RGBA8888: return Pack(p[3], p[0], p[1], p[2]);
  }
  return 0;
}

inline void WriteAt(uint8_t* p, PixFormat f, Argb c) {
  const uint8_t a = c >> 24, r = c >> 16, g = c >> 8, b = c;
  switch (f) {
    case PixFormat::I8:
      // These are integer luma weights, and the +500 rounds to nearest. Pure red gives (255*299 +
      // 500) / 1000 = 76, and white stays 255.
      p[0] = static_cast<uint8_t>((r * 299 + g * 587 + b * 114 + 500) / 1000);
      break;
    case PixFormat::A8: p[0] = a; break;
    case PixFormat::BGR888: p[0] = b, p[1] = g, p[2] = r; break;
    case PixFormat::RGB888: p[0] = r, p[1] = g, p[2] = b; break;
    case PixFormat::BGRA8888: p[0] = b, p[1] = g, p[2] = r, p[3] = a; break;
    case PixFormat::RGBA8888: p[0] = r, p[1] = g, p[2] = b, p[3] = a; break;
  }
}

}  // namespace

// An out-of-range read gives 0, which is transparent black. The row offset is computed in size_t
// so that y * pitch cannot overflow int.
Argb TPixmap::ReadPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return ReadAt(pixels_ + static_cast<size_t>(y) * pitch_ + x * BytesPerPixel(format_), format_);
}

// Writes outside the pixmap are dropped without notice.
void TPixmap::WritePixel(int x, int y, Argb argb) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  WriteAt(pixels_ + static_cast<size_t>(y) * pitch_ + x * BytesPerPixel(format_), format_, argb);
}

// Each row is stepped by pitch, so padding bytes stay untouched. On a Window view, only its own
// rectangle of the shared block changes.
void TPixmap::ClearPixels(Argb argb) {
  const int bpp = BytesPerPixel(format_);
  for (int y = 0; y < height_; ++y) {
    uint8_t* row = pixels_ + static_cast<size_t>(y) * pitch_;
    for (int x = 0; x < width_; ++x) WriteAt(row + x * bpp, format_, argb);
  }
}

PixmapRef TPixmap::Copy() const {
  auto p = Create(width_, height_, format_);
  if (!p) return nullptr;
  // Only width * bpp bytes are copied per row, not the pitch, because the source may be a view
  // whose pitch belongs to its parent. The copy gets its own pitch and block.
  const size_t row_bytes = static_cast<size_t>(width_) * BytesPerPixel(format_);
  for (int y = 0; y < height_; ++y)
    std::memcpy(p->pixels_ + static_cast<size_t>(y) * p->pitch_,
                pixels_ + static_cast<size_t>(y) * pitch_, row_bytes);
  return p;
}

PixmapRef TPixmap::Convert(PixFormat format) const {
  if (format == format_) return Copy();
  auto p = Create(width_, height_, format);
  if (!p) return nullptr;
  const int sb = BytesPerPixel(format_), db = BytesPerPixel(format);
  for (int y = 0; y < height_; ++y) {
    const uint8_t* s = pixels_ + static_cast<size_t>(y) * pitch_;
    uint8_t* d = p->pixels_ + static_cast<size_t>(y) * p->pitch_;
    // The conversions every decoded picture takes on its way to an image.
    if (format_ == PixFormat::RGB888 && format == PixFormat::RGBA8888) {
      for (int x = 0; x < width_; ++x, s += 3, d += 4)
        d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 255;
    } else if ((format_ == PixFormat::BGRA8888 && format == PixFormat::RGBA8888) ||
               (format_ == PixFormat::RGBA8888 && format == PixFormat::BGRA8888)) {
      for (int x = 0; x < width_; ++x, s += 4, d += 4)
        d[0] = s[2], d[1] = s[1], d[2] = s[0], d[3] = s[3];
    } else {
      // Every other pair goes through ARGB. Converting to I8 keeps only luma, and converting to a
      // format without alpha drops the alpha.
      for (int x = 0; x < width_; ++x) WriteAt(d + x * db, format, ReadAt(s + x * sb, format_));
    }
  }
  return p;
}

// No pixels are copied: writes through the view show in the parent. For example, Window(-3, 2, 8,
// 20) on a 10x10 pixmap clips to x 0..5 and y 2..10, a 5x8 view. A negative size or an origin past
// the edge gives an empty view.
PixmapRef TPixmap::Window(int x, int y, int width, int height) {
  // Clip in 64 bits so that no sum of the arguments can overflow.
  const int64_t x0 = std::clamp<int64_t>(x, 0, width_);
  const int64_t y0 = std::clamp<int64_t>(y, 0, height_);
  const int64_t x1 = std::clamp<int64_t>(int64_t{x} + std::max(width, 0), x0, width_);
  const int64_t y1 = std::clamp<int64_t>(int64_t{y} + std::max(height, 0), y0, height_);
  PixmapRef v(new TPixmap());
  v->storage_ = storage_;
  v->format_ = format_;
  v->pitch_ = pitch_;
  v->width_ = static_cast<int>(x1 - x0);
  v->height_ = static_cast<int>(y1 - y0);
  v->pixels_ = pixels_ + static_cast<size_t>(y0) * pitch_ + x0 * BytesPerPixel(format_);
  return v;
}

}  // namespace plat
