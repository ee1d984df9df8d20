// BMP and TGA. Every header field is checked against the data before a
// single pixel is read, and every size is computed in 64 bits.
#include <algorithm>
#include <bit>
#include <cstring>

#include "front/front.h"

namespace plat::detail {

namespace {

uint32_t U16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t U32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// One colour channel of a bit-field pixel, scaled to 8 bits.
struct Field {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;
  bool Set(uint32_t m) {
    mask = m;
    if (!m) return true;
    shift = std::countr_zero(m);
    const uint32_t bits = m >> shift;
    if ((bits & (bits + 1)) != 0) return false;  // not contiguous
    max = bits;
    return true;
  }
  uint8_t Get(uint32_t px, uint8_t absent) const {
    if (!mask) return absent;
    return static_cast<uint8_t>(((px & mask) >> shift) * 255 / max);
  }
};

// Run-length pixels of 8 or 4 bits, bottom-up, from d[pos] on into `pix`;
// without a picture, only whether the data holds one of width x height.
// Pixels the data skips (a delta, a line or the picture ended early) keep
// the palette's first colour, as viewers that fill with index 0 show them;
// the picture stays opaque like every other palette BMP. Runs are clipped to
// their row, and every pixel is written at most once, so the work is bounded
// by the pixels and the bytes. False when the data ends before the picture
// does.
bool DecodeBmpRle(const uint8_t* d, size_t size, uint64_t pos, int bpp, int64_t width,
                  int64_t height, const uint8_t (&colours)[256][3], TPixmap* pix) {
  if (pix) {
    for (int64_t x = 0; x < width; ++x) std::memcpy(pix->Pixels() + size_t(x) * 3, colours[0], 3);
    for (int64_t y = 1; y < height; ++y)
      std::memcpy(pix->Pixels() + size_t(y) * pix->Pitch(), pix->Pixels(), size_t(width) * 3);
  }
  int64_t x = 0, y = 0;  // y counts rows from the bottom
  const auto put = [&](uint32_t idx) {
    std::memcpy(pix->Pixels() + size_t(height - 1 - y) * pix->Pitch() + size_t(x) * 3,
                colours[idx], 3);
    ++x;
  };
  const auto nibble = [](uint32_t byte, int64_t k) { return k & 1 ? byte & 15 : byte >> 4; };
  while (y < height) {
    if (size - pos < 2) return false;
    const uint32_t count = d[pos], value = d[pos + 1];
    pos += 2;
    if (count > 0) {  // `count` pixels of one index, or of two alternating
      const int64_t n = std::min<int64_t>(count, width - x);
      if (!pix) x += n;
      else
        for (int64_t k = 0; k < n; ++k) put(bpp == 8 ? value : nibble(value, k));
    } else if (value == 0) {  // end of line
      x = 0, ++y;
    } else if (value == 1) {  // end of bitmap
      break;
    } else if (value == 2) {  // delta: right and up
      if (size - pos < 2) return false;
      x = std::min<int64_t>(x + d[pos], width), y += d[pos + 1];
      pos += 2;
    } else {  // `value` indices as they are, padded to 16 bits
      const uint64_t bytes = bpp == 8 ? value : (value + 1) / 2;
      if (size - pos < (bytes + 1) / 2 * 2) return false;
      const int64_t n = std::min<int64_t>(value, width - x);
      if (!pix) x += n;
      else
        for (int64_t k = 0; k < n; ++k) put(bpp == 8 ? d[pos + k] : nibble(d[pos + k / 2], k));
      pos += (bytes + 1) / 2 * 2;
    }
  }
  return true;
}

// What a BMP's headers say, as far as they have been checked.
struct BmpLayout {
  uint64_t off_bits = 0, dib = 0;
  int64_t width = 0, height = 0;
  bool top_down = false;
  uint32_t bpp = 0, compression = 0, colors_used = 0;
  size_t pal_entry = 4;
  Field r, g, b, a;  // the channels of pixels of 16 to 32 bits
  uint64_t pal_pos = 0, pal_count = 0;
  uint64_t stride = 0;
  bool rle = false;
};

// The file header and the info header: the picture's size and depth.
bool ReadBmpHeader(const uint8_t* d, size_t size, BmpLayout& l) {
  if (size < 26 || d[0] != 'B' || d[1] != 'M') return false;
  l.off_bits = U32(d + 10), l.dib = U32(d + 14);
  if (l.dib == 12) {
    l.width = U16(d + 18);
    l.height = static_cast<int16_t>(U16(d + 20));
    if (U16(d + 22) != 1) return false;
    l.bpp = U16(d + 24);
    l.pal_entry = 3;
  } else if (l.dib >= 40 && l.dib <= 1024 && 14 + l.dib <= size) {
    l.width = static_cast<int32_t>(U32(d + 18));
    l.height = static_cast<int32_t>(U32(d + 22));
    if (U16(d + 26) != 1) return false;
    l.bpp = U16(d + 28);
    l.compression = U32(d + 30);
    l.colors_used = U32(d + 46);
  } else {
    return false;
  }
  l.top_down = l.height < 0;
  if (l.top_down) l.height = -l.height;
  return l.width > 0 && l.height > 0 && DecodeSizeOk(l.width, l.height);
}

// The coding and, for pixels of 16 to 32 bits, their channels.
bool ReadBmpCoding(const uint8_t* d, size_t size, BmpLayout& l) {
  l.pal_pos = 14 + l.dib;
  if (l.compression == 3 || l.compression == 6) {  // bit fields, with alpha for 6
    if (l.bpp != 16 && l.bpp != 32) return false;
    // The masks start at byte 54: right after a 40-byte header, else inside
    // the header, which must then be long enough to hold them.
    const uint64_t masks = 14 + 40;
    const bool has_alpha = l.compression == 6 || l.dib >= 56;
    const uint64_t mask_bytes = has_alpha ? 16 : 12;
    if (l.dib == 40)
      l.pal_pos += mask_bytes;
    else if (l.dib < 40 + mask_bytes)
      return false;
    if (l.pal_pos > size) return false;
    return l.r.Set(U32(d + masks)) && l.g.Set(U32(d + masks + 4)) &&
           l.b.Set(U32(d + masks + 8)) && (!has_alpha || l.a.Set(U32(d + masks + 12)));
  }
  if (l.compression == 0) {
    if (l.bpp == 16) {
      l.r.Set(0x7C00), l.g.Set(0x03E0), l.b.Set(0x001F);
    } else if (l.bpp == 32 || l.bpp == 24) {
      l.r.Set(0xFF0000), l.g.Set(0xFF00), l.b.Set(0xFF);
    } else if (l.bpp != 1 && l.bpp != 4 && l.bpp != 8) {
      return false;
    }
    return true;
  }
  if (l.compression == 1 || l.compression == 2) {
    // Run-length, 8 or 4 bits, only bottom-up.
    return l.bpp == (l.compression == 1 ? 8u : 4u) && !l.top_down;
  }
  return false;  // embedded formats are not supported
}

// The palette of pictures of up to 8 bits, inside the data.
bool ReadBmpPalette(size_t size, BmpLayout& l) {
  if (l.bpp > 8) return true;
  l.pal_count = l.colors_used ? l.colors_used : (1u << l.bpp);
  if (l.pal_count > (1u << l.bpp)) return false;
  return l.pal_pos + l.pal_count * l.pal_entry <= size;
}

// Where the pixels start, and for plain rows all of them, inside the data.
bool BmpPixelsInside(size_t size, BmpLayout& l) {
  l.stride = (uint64_t(l.width) * l.bpp + 31) / 32 * 4;
  l.rle = l.compression == 1 || l.compression == 2;
  return l.off_bits >= 14 + l.dib && l.off_bits <= size &&
         (l.rle || l.stride * l.height <= size - l.off_bits);
}

PixmapRef DecodeBmpRunLengths(const uint8_t* d, size_t size, const BmpLayout& l) {
  uint8_t colours[256][3] = {};  // an index past the palette is black
  for (uint64_t i = 0; i < l.pal_count; ++i) {
    const uint8_t* e = d + l.pal_pos + i * l.pal_entry;
    colours[i][0] = e[2], colours[i][1] = e[1], colours[i][2] = e[0];
  }
  // The data is checked whole before the picture is made: a few bytes
  // that end too early cost no memory.
  if (!DecodeBmpRle(d, size, l.off_bits, int(l.bpp), l.width, l.height, colours, nullptr))
    return nullptr;
  auto pix =
      TPixmap::Create(static_cast<int>(l.width), static_cast<int>(l.height), PixFormat::RGB888);
  if (!pix) return nullptr;
  DecodeBmpRle(d, size, l.off_bits, int(l.bpp), l.width, l.height, colours, pix.get());
  return pix;
}

// Pixel x of a row of 1, 4 or 8 bits, through the palette into o.
void PutIndexed(const uint8_t* d, const BmpLayout& l, const uint8_t* s, int64_t x, uint8_t* o) {
  const uint32_t bpp = l.bpp;
  const int per_byte = 8 / bpp;
  const uint32_t byte = s[x / per_byte];
  const uint32_t idx = (byte >> ((per_byte - 1 - x % per_byte) * bpp)) & ((1u << bpp) - 1);
  if (idx < l.pal_count) {
    const uint8_t* e = d + l.pal_pos + idx * l.pal_entry;
    o[0] = e[2], o[1] = e[1], o[2] = e[0];
  } else {
    o[0] = o[1] = o[2] = 0;
  }
}

// Pixel x of a row of 16, 24 or 32 bits, through the channels into o.
void PutChannels(const BmpLayout& l, const uint8_t* s, int64_t x, uint8_t* o) {
  uint32_t px;
  if (l.bpp == 16)
    px = U16(s + x * 2);
  else if (l.bpp == 24)
    px = s[x * 3] | (s[x * 3 + 1] << 8) | (s[x * 3 + 2] << 16);
  else
    px = U32(s + x * 4);
  o[0] = l.r.Get(px, 0), o[1] = l.g.Get(px, 0), o[2] = l.b.Get(px, 0);
  if (l.a.mask) o[3] = l.a.Get(px, 255);
}

PixmapRef DecodeBmpRows(const uint8_t* d, const BmpLayout& l) {
  auto pix = TPixmap::Create(static_cast<int>(l.width), static_cast<int>(l.height),
                             l.a.mask ? PixFormat::RGBA8888 : PixFormat::RGB888);
  if (!pix) return nullptr;
  const int out_bpp = l.a.mask ? 4 : 3;
  for (int64_t y = 0; y < l.height; ++y) {
    const uint8_t* s = d + l.off_bits + l.stride * (l.top_down ? y : l.height - 1 - y);
    uint8_t* o = pix->Pixels() + size_t(y) * pix->Pitch();
    for (int64_t x = 0; x < l.width; ++x, o += out_bpp) {
      if (l.bpp <= 8)
        PutIndexed(d, l, s, x, o);
      else
        PutChannels(l, s, x, o);
    }
  }
  return pix;
}

}  // namespace

PixmapRef DecodeBmp(const uint8_t* d, size_t size) {
  BmpLayout l;
  if (!ReadBmpHeader(d, size, l) || !ReadBmpCoding(d, size, l) || !ReadBmpPalette(size, l) ||
      !BmpPixelsInside(size, l))
    return nullptr;
  return l.rle ? DecodeBmpRunLengths(d, size, l) : DecodeBmpRows(d, l);
}

namespace {

// What a TGA's header says, checked as the decoder takes it, size cap and
// all; where its pixels start follows from it.
struct TgaLayout {
  uint32_t id_len = 0, map_type = 0, type = 0;
  uint32_t map_first = 0, map_len = 0, map_bits = 0;
  int64_t width = 0, height = 0;
  uint32_t depth = 0, desc = 0;
  bool rle = false;
  uint32_t kind = 0;  // 1 colour-mapped, 2 true-colour, 3 grey
  uint64_t map_pos = 0, map_entry = 0, data_pos = 0;
  uint32_t in_bpp = 0;
  bool alpha = false;
  uint64_t count = 0;  // pixels
};

bool ReadTgaHeader(const uint8_t* d, size_t size, TgaLayout& l) {
  if (size < 18) return false;
  l.id_len = d[0], l.map_type = d[1], l.type = d[2];
  l.map_first = U16(d + 3), l.map_len = U16(d + 5), l.map_bits = d[7];
  l.width = U16(d + 12), l.height = U16(d + 14);
  l.depth = d[16], l.desc = d[17];
  if (l.map_type > 1 || (l.desc & 0xC0) || l.width == 0 || l.height == 0) return false;
  l.rle = l.type >= 9;
  l.kind = l.rle ? l.type - 8 : l.type;
  if (l.type != 1 && l.type != 2 && l.type != 3 && l.type != 9 && l.type != 10 && l.type != 11)
    return false;
  if (l.kind == 1 && (l.map_type != 1 || l.depth != 8 || l.map_len == 0)) return false;
  if (l.kind == 2 && l.depth != 15 && l.depth != 16 && l.depth != 24 && l.depth != 32)
    return false;
  if (l.kind == 3 && l.depth != 8) return false;
  if (l.map_type == 1 && l.map_bits != 15 && l.map_bits != 16 && l.map_bits != 24 &&
      l.map_bits != 32)
    return false;
  if (!DecodeSizeOk(l.width, l.height)) return false;
  l.map_pos = 18 + l.id_len;
  l.map_entry = l.map_type ? (l.map_bits + 7) / 8 : 0;
  l.data_pos = l.map_pos + l.map_len * l.map_entry;
  l.in_bpp = (l.depth + 7) / 8;
  const uint32_t colour_bits = l.kind == 1 ? l.map_bits : l.depth;
  l.alpha = colour_bits == 32 && (l.desc & 0x0F) != 0;
  return true;
}

// Every pixel goes straight into the picture. Before it is made, the data
// must be able to fill it: raw, byte for byte; run-length, where a packet
// of 1 + in_bpp bytes gives at most 128 pixels, by its length.
bool TgaDataFills(size_t size, TgaLayout& l) {
  if (l.data_pos > size) return false;
  l.count = uint64_t(l.width) * l.height;
  const uint64_t left = size - l.data_pos;
  return !(l.rle ? left / (1 + l.in_bpp) * 128 < l.count : l.count * l.in_bpp > left);
}

// The file's pixels in file order into the picture, each from its bytes.
class TgaPixels {
 public:
  TgaPixels(const uint8_t* d, const TgaLayout& l, TPixmap& pix) : d_(d), l_(l), pix_(pix) {}

  void Put(const uint8_t* s) {
    const bool top = l_.desc & 0x20, right = l_.desc & 0x10;
    const int x = int(right ? l_.width - 1 - fx_ : fx_), y = int(top ? fy_ : l_.height - 1 - fy_);
    if (++fx_ == l_.width) fx_ = 0, ++fy_;
    pix_.WritePixel(x, y, Colour(s));
  }

 private:
  // ARGB of the pixel whose bytes are at s: through the colour map, grey or
  // true colour; an index beyond the map is black.
  uint32_t Colour(const uint8_t* s) const {
    uint32_t bits = l_.depth;
    if (l_.kind == 1) {
      const uint32_t idx = s[0];
      if (idx < l_.map_first || idx - l_.map_first >= l_.map_len) return 0xFF000000;
      s = d_ + l_.map_pos + (idx - l_.map_first) * l_.map_entry;
      bits = l_.map_bits;
    }
    uint8_t cr, cg, cb, ca = 255;
    if (l_.kind == 3) {
      cr = cg = cb = s[0];
    } else if (bits <= 16) {
      const uint32_t v = U16(s);
      cr = ((v >> 10) & 31) * 255 / 31, cg = ((v >> 5) & 31) * 255 / 31, cb = (v & 31) * 255 / 31;
    } else {
      cb = s[0], cg = s[1], cr = s[2];
      if (bits == 32) ca = s[3];
    }
    return (uint32_t{l_.alpha ? ca : uint8_t(255)} << 24) | (cr << 16) | (cg << 8) | cb;
  }

  const uint8_t* d_;
  const TgaLayout& l_;
  TPixmap& pix_;
  int64_t fx_ = 0, fy_ = 0;  // count in file order
};

// Run-length packets until the picture is full; false when the data ends
// first or a packet runs past the picture.
bool ReadTgaPackets(const uint8_t* d, size_t size, const TgaLayout& l, TgaPixels& out) {
  uint64_t pos = l.data_pos, done = 0;
  while (done < l.count) {
    if (pos >= size) return false;
    const uint32_t head = d[pos++];
    const uint64_t n = (head & 0x7F) + 1;
    if (n > l.count - done) return false;
    if (head & 0x80) {
      if (l.in_bpp > size - pos) return false;
      for (uint64_t k = 0; k < n; ++k) out.Put(d + pos);
      pos += l.in_bpp;
    } else {
      if (n * l.in_bpp > size - pos) return false;
      for (uint64_t k = 0; k < n; ++k) out.Put(d + pos + k * l.in_bpp);
      pos += n * l.in_bpp;
    }
    done += n;
  }
  return true;
}

}  // namespace

PixmapRef DecodeTga(const uint8_t* d, size_t size) {
  TgaLayout l;
  if (!ReadTgaHeader(d, size, l) || !TgaDataFills(size, l)) return nullptr;
  auto pix = TPixmap::Create(static_cast<int>(l.width), static_cast<int>(l.height),
                             l.alpha ? PixFormat::RGBA8888 : PixFormat::RGB888);
  if (!pix) return nullptr;
  TgaPixels out(d, l, *pix);
  if (!l.rle) {
    for (uint64_t i = 0; i < l.count; ++i) out.Put(d + l.data_pos + i * l.in_bpp);
    return pix;
  }
  return ReadTgaPackets(d, size, l, out) ? pix : nullptr;
}

// The byte counts below follow the decoders' own checks: a file they refuse
// for being too short is refused here, before it is read.

uint64_t BmpFileBytes(const uint8_t* d, size_t n, uint64_t file_size) {
  if (n < 26 || n > file_size) return 0;
  const uint64_t off_bits = U32(d + 10), dib = U32(d + 14);
  int64_t width, height;
  uint32_t bpp, compression = 0;
  if (dib == 12) {
    width = U16(d + 18);
    height = static_cast<int16_t>(U16(d + 20));
    bpp = U16(d + 24);
  } else if (dib >= 40 && dib <= 1024 && 14 + dib <= n) {
    width = static_cast<int32_t>(U32(d + 18));
    height = static_cast<int32_t>(U32(d + 22));
    bpp = U16(d + 28);
    compression = U32(d + 30);
  } else {
    return 0;
  }
  if (height < 0) height = -height;
  if (width <= 0 || height <= 0 || !DecodeSizeOk(width, height) || bpp == 0 || bpp > 32) return 0;
  // Other codings than plain rows and bit fields are read whole.
  if (compression != 0 && compression != 3 && compression != 6) return file_size;
  const uint64_t stride = (uint64_t(width) * bpp + 31) / 32 * 4;
  const uint64_t need = off_bits + stride * uint64_t(height);
  if (need > file_size) return 0;
  return std::max<uint64_t>(need, n);
}

uint64_t TgaFileBytes(const uint8_t* d, size_t n, uint64_t file_size) {
  // The header as the decoder checks it, size cap and all: a picture it
  // would refuse is refused before anything beyond the head is read.
  TgaLayout l;
  if (n > file_size || !ReadTgaHeader(d, n, l)) return 0;
  const uint64_t count = uint64_t(l.width) * uint64_t(l.height);
  // A run-length file needs at most one packet of one pixel for each.
  const uint64_t need = l.data_pos + count * (l.rle ? 1 + l.in_bpp : l.in_bpp);
  if (!l.rle && need > file_size) return 0;
  return std::max<uint64_t>(std::min(need, file_size), n);
}

}  // namespace plat::detail
