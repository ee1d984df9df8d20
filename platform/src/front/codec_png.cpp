// PNG through libpng. Errors longjmp back into the functions below, which
// keep every C++ object they need outside the setjmp frame.
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <new>

#include "front/byte_source.h"
#include "front/front.h"

namespace plat::detail {

namespace {

// A chunk's data may take no more than libpng's own default: pictures with a
// large colour profile or metadata chunk still decode.
constexpr png_alloc_size_t kMaxChunkBytes = 8000000;

struct PngRead {
  PixmapRef pixmap;
  int last_pass = 0;
  bool done = false;
};

void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

// libpng's own memory: a shortage refuses the picture for memory.
png_voidp Allocate(png_structp, png_alloc_size_t n) {
  void* p = std::malloc(n);
  if (!p) NoteOutOfMemory();
  return p;
}
void Release(png_structp, png_voidp p) { std::free(p); }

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

uint32_t Be32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// No encoder needs more chunks than this for the largest picture (its pixel
// stream in chunks of 256 bytes); millions of empty ones only cost time.
constexpr uint64_t kMaxChunks = 1 << 20;
constexpr size_t kBlockBytes = 1 << 20;

// The most pixel-stream bytes an encoder can write for the picture a header
// claims: the filtered rows (of every pass, when interlaced), an eighth more
// for the worst deflate coding, and a margin. 0 for a header that can't be.
uint64_t MaxStreamBytes(const uint8_t* ihdr) {
  const uint64_t width = Be32(ihdr), height = Be32(ihdr + 4);
  const uint32_t depth = ihdr[8], colour = ihdr[9];
  static const uint8_t kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
  if (width == 0 || height == 0 || width > kMaxDecodeSide || height > kMaxDecodeSide ||
      colour > 6 || kChannels[colour] == 0 || depth == 0 || depth > 16)
    return 0;
  const uint64_t row = (width * kChannels[colour] * depth + 7) / 8;
  const uint64_t raw = height * row + 4 * height + 16;
  return raw + raw / 8 + (1 << 20);
}

// Whether a header chunk (its data, then its checksum) is sound in all else
// but claims a picture over the size cap: refused for its size alone.
bool OverSizeCap(const uint8_t* ihdr, const uint8_t* crc) {
  const uint32_t width = Be32(ihdr), height = Be32(ihdr + 4);
  const uint32_t depth = ihdr[8], colour = ihdr[9];
  // The depths each colour type allows, as bits: 1, 2, 4, 8 and 16.
  static const uint32_t kDepths[7] = {0x10116, 0, 0x10100, 0x116, 0x10100, 0, 0x10100};
  const bool depth_ok = colour <= 6 && depth <= 16 && (kDepths[colour] >> depth & 1);
  const uint8_t type[4] = {'I', 'H', 'D', 'R'};
  const uLong sum = crc32(crc32(0, type, 4), ihdr, 13);
  return width > 0 && height > 0 && width <= 0x7FFFFFFF && height <= 0x7FFFFFFF && depth_ok &&
         ihdr[10] == 0 && ihdr[11] == 0 && ihdr[12] <= 1 && sum == Be32(crc) &&
         !DecodeSizeOk(width, height);
}

// libpng's progressive reader, fed only the chunks that decoding needs
// (IHDR, PLTE, tRNS, IDAT, IEND): text chunks, profiles and the rest are
// passed over in the file, never read nor stored, and so is everything after
// the last row. Fed the whole file at once, it would hold all of it; fed
// other chunks in pieces, it would copy each into a growing buffer. Stopping
// it from the row callback with png_process_data_pause is not safe: its count
// of the bytes left wraps round, and it reads on past the end of the data or
// loops for ever. A jump out of the callback stops it as an error does; the
// picture is whole only when the last row came in.
bool ReadPng(PngRead* r, Source& src) {
  png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning,
                                             nullptr, Allocate, Release);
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
  png_set_user_limits(png, kMaxDecodeSide, kMaxDecodeSide);
  png_set_chunk_malloc_max(png, kMaxChunkBytes);
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_set_progressive_read_fn(png, r, OnInfo, OnRow, nullptr);
  // libpng only reads the buffers, whatever their type says.
  const auto feed = [&](const uint8_t* p, size_t n) {
    if (n) png_process_data(png, info, const_cast<png_bytep>(p), n);
  };
  uint8_t head[13], ihdr_data[13];
  if (!src.Exact(head, 8)) png_longjmp(png, 1);
  feed(head, 8);
  uint64_t stream_left = 0;
  for (uint64_t chunks = 0;; ++chunks) {
    if (chunks == kMaxChunks || !src.Exact(head, 8)) png_longjmp(png, 1);
    const uint32_t length = Be32(head);
    const uint8_t* type = head + 4;
    if (length > 0x7FFFFFFF) png_longjmp(png, 1);
    const bool idat = std::memcmp(type, "IDAT", 4) == 0;
    const bool iend = std::memcmp(type, "IEND", 4) == 0;
    const bool ihdr = std::memcmp(type, "IHDR", 4) == 0;
    if ((chunks == 0) != ihdr) png_longjmp(png, 1);
    if (!idat && !iend && !ihdr && std::memcmp(type, "PLTE", 4) != 0 &&
        std::memcmp(type, "tRNS", 4) != 0) {
      // An unknown critical chunk means a picture this reader can't show.
      if (!(type[0] & 0x20) || !src.Skip(uint64_t{length} + 4)) png_longjmp(png, 1);
      continue;
    }
    if (idat) {
      if (length > stream_left) png_longjmp(png, 1);
      stream_left -= length;
    } else if (length > 1024) {
      png_longjmp(png, 1);  // no header, palette or transparency is that long
    }
    feed(head, 8);
    if (ihdr) {
      if (length != 13 || !src.Exact(head, 13)) png_longjmp(png, 1);
      stream_left = MaxStreamBytes(head);
      std::memcpy(ihdr_data, head, 13);
      feed(head, 13);
    } else {
      for (uint64_t left = length; left > 0;) {
        if (StopReading()) png_longjmp(png, 1);
        const uint8_t* p;
        const size_t got = src.Next(std::min<uint64_t>(left, kBlockBytes), p);
        if (got == 0) png_longjmp(png, 1);
        feed(p, got);
        left -= got;
      }
    }
    if (!src.Exact(head, 4)) png_longjmp(png, 1);
    if (ihdr && OverSizeCap(ihdr_data, head)) {
      NoteTooLarge();
      png_longjmp(png, 1);
    }
    feed(head, 4);
    if (iend) png_longjmp(png, 1);  // the last row never came
  }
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
    for (int x = 0; x < p.Width(); ++x, d += 3, src += 4)
      d[0] = src[0], d[1] = src[1], d[2] = src[2];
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
  PngRead r;
  MemorySource src(data, size);
  return ReadPng(&r, src) ? std::move(r.pixmap) : nullptr;
}

PixmapRef DecodePng(TStream& stream) {
  PngRead r;
  std::vector<uint8_t> block;
  if (!MakeBlock(block, kBlockBytes)) return nullptr;
  StreamSource src(stream, block);
  return ReadPng(&r, src) ? std::move(r.pixmap) : nullptr;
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
  PngWrite w{&pixmap,
             level < 0   ? 0
             : level > 9 ? 9
                         : level,
             &out, std::vector<uint8_t>(size_t(pixmap.Width()) * 4), alpha};
  return WritePng(&w);
}

}  // namespace plat::detail
