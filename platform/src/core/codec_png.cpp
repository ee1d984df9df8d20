// PNG through libpng. Errors longjmp back into the functions below, which
// keep every C++ object they need outside the setjmp frame.
#include <png.h>
#include <zlib.h>

#include <csetjmp>

#include "core/front.h"

namespace plat::detail {

namespace {

// A chunk's data may take no more than libpng's own default: pictures with a
// large colour profile or metadata chunk still decode.
constexpr png_alloc_size_t kMaxChunkBytes = 8000000;

struct PngRead {
  PngRead(const uint8_t* d, size_t n) : data(d), size(n) {}
  const uint8_t* data;
  size_t size;
  PixmapRef pixmap;
  int last_pass = 0;
  bool done = false;
};

void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

void OnInfo(png_structp png, png_infop info) {
  auto* r = static_cast<PngRead*>(png_get_progressive_ptr(png));
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (!DecodeSizeOk(width, height) || width == 0 || height == 0) png_longjmp(png, 1);
  const int color = png_get_color_type(png, info);
  const bool alpha = (color & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  r->last_pass = png_set_interlace_handling(png) - 1;
  png_read_update_info(png, info);
  const PixFormat format = alpha ? PixFormat::RGBA8888 : PixFormat::RGB888;
  if (png_get_rowbytes(png, info) != size_t{width} * BytesPerPixel(format)) png_longjmp(png, 1);
  r->pixmap = TPixmap::Create(width, height, format);
  if (!r->pixmap) png_longjmp(png, 1);
}

// Called for every row of every pass; `row` is null where the pass leaves the
// row as it is. Once the last row of the last pass is in, nothing more is
// read: the rest of the pixel stream, which may inflate to gigabytes, and the
// chunks after it.
void OnRow(png_structp png, png_bytep row, png_uint_32 y, int pass) {
  auto* r = static_cast<PngRead*>(png_get_progressive_ptr(png));
  if (!r->pixmap || y >= png_uint_32(r->pixmap->Height())) png_longjmp(png, 1);
  png_progressive_combine_row(png, r->pixmap->Pixels() + size_t{y} * r->pixmap->Pitch(), row);
  if (pass == r->last_pass && y + 1 == png_uint_32(r->pixmap->Height())) {
    r->done = true;
    png_longjmp(png, 1);
  }
}

// libpng's progressive reader over the whole file at once (fed in pieces, it
// would copy whatever a chunk leaves over into a growing buffer). Stopping it
// from the row callback with png_process_data_pause is not safe: its count of
// the bytes left wraps round, and it reads on past the end of the data or
// loops for ever. A jump out of the callback stops it as an error does; the
// picture is whole only when the last row came in.
bool ReadPng(PngRead* r) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return r->done;
  }
  png_set_user_limits(png, 32768, 32768);
  png_set_chunk_malloc_max(png, kMaxChunkBytes);
  // Only what decoding needs (IHDR, PLTE, tRNS, IDAT) is kept: text chunks,
  // profiles and the rest are passed over, never inflated nor stored.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_set_progressive_read_fn(png, r, OnInfo, OnRow, nullptr);
  // libpng only reads the buffer, whatever its type says.
  png_process_data(png, info, const_cast<png_bytep>(r->data), r->size);
  png_destroy_read_struct(&png, &info, nullptr);
  return false;
}

struct PngWrite {
  const TPixmap* pixmap;
  int level;
  std::vector<uint8_t>* out;
  std::vector<uint8_t> row;
  bool alpha;
};

void WriteData(png_structp png, png_bytep data, png_size_t count) {
  auto* w = static_cast<PngWrite*>(png_get_io_ptr(png));
  bool ok = true;
  try {
    w->out->insert(w->out->end(), data, data + count);
  } catch (...) {
    ok = false;
  }
  if (!ok) png_error(png, "out of memory");
}
void FlushData(png_structp) {}

// A pixmap row as the file stores it: straight from the pixmap when its bytes
// already have that order, else converted into the scratch row.
const uint8_t* FileRow(PngWrite* w, int y) {
  const TPixmap& p = *w->pixmap;
  const uint8_t* src = p.Pixels() + size_t(y) * p.Pitch();
  const PixFormat f = p.Format();
  if ((w->alpha && f == PixFormat::RGBA8888) || (!w->alpha && f == PixFormat::RGB888)) return src;
  uint8_t* d = w->row.data();
  if (!w->alpha && f == PixFormat::RGBA8888) {
    for (int x = 0; x < p.Width(); ++x, d += 3, src += 4) d[0] = src[0], d[1] = src[1], d[2] = src[2];
    return w->row.data();
  }
  const int channels = w->alpha ? 4 : 3;
  for (int x = 0; x < p.Width(); ++x, d += channels) {
    const Argb c = p.ReadPixel(x, y);
    d[0] = c >> 16, d[1] = c >> 8, d[2] = c;
    if (w->alpha) d[3] = c >> 24;
  }
  return w->row.data();
}

bool WritePng(PngWrite* w) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  const TPixmap& p = *w->pixmap;
  png_set_write_fn(png, w, WriteData, FlushData);
  png_set_compression_level(png, w->level);
  // One filter for every row and run-length matching: several times faster
  // than libpng's per-row choice with zlib's default matching, and on grabs
  // of the board the file comes out no larger.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_PAETH);
  png_set_compression_strategy(png, Z_RLE);
  png_set_IHDR(png, info, p.Width(), p.Height(), 8,
               w->alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < p.Height(); ++y) png_write_row(png, FileRow(w, y));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

PixmapRef DecodePng(const uint8_t* data, size_t size) {
  PngRead r(data, size);
  return ReadPng(&r) ? std::move(r.pixmap) : nullptr;
}

bool EncodePng(const TPixmap& pixmap, int level, std::vector<uint8_t>& out, bool rgba) {
  if (pixmap.Width() <= 0 || pixmap.Height() <= 0) return false;
  // Opaque pictures (grabs of the window) are written without alpha.
  bool alpha = rgba;
  if (HasAlpha(pixmap.Format()))
    for (int y = 0; y < pixmap.Height() && !alpha; ++y)
      for (int x = 0; x < pixmap.Width() && !alpha; ++x)
        alpha = (pixmap.ReadPixel(x, y) >> 24) != 255;
  out.clear();
  PngWrite w{&pixmap, level < 0 ? 0 : level > 9 ? 9 : level, &out,
             std::vector<uint8_t>(size_t(pixmap.Width()) * 4), alpha};
  return WritePng(&w);
}

}  // namespace plat::detail
