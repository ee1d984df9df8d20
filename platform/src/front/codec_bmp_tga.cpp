// BMP and TGA, read from a byte source. Every header field is checked
// against the file's size before a single pixel is read; the pixels then go
// from the file, a block at a time, straight into the picture, so that
// beyond it only a block, a palette and a row are kept. Every size is
// computed in 64 bits.
#include <algorithm>
#include <bit>
#include <cstring>

#include "front/byte_source.h"
#include "front/front.h"

namespace plat::detail {

namespace {

uint32_t U16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t U32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

constexpr size_t kBlockBytes = 64 << 10;

// The bytes of a source from where it stands, in order, taken a block at a
// time. A close request ends them as the end of the file does.
class Reader {
 public:
  explicit Reader(Source& s) : src_(s) {}

  bool Read(uint8_t* to, size_t n) {
    while (n > left_) {
      if (left_) std::memcpy(to, at_, left_);
      to += left_, n -= left_;
      if (!Fill()) return false;
    }
    if (n) std::memcpy(to, at_, n);
    at_ += n, left_ -= n;
    return true;
  }
  bool Byte(uint32_t& b) {
    if (left_ == 0 && !Fill()) return false;
    b = *at_++;
    --left_;
    return true;
  }

 private:
  bool Fill() {
    if (StopReading()) return false;
    left_ = src_.Next(kBlockBytes, at_);
    return left_ > 0;
  }

  Source& src_;
  const uint8_t* at_ = nullptr;
  size_t left_ = 0;
};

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
    const uint32_t v = (px & mask) >> shift;
    // To the nearest of 256 levels, in 64 bits: a field of over 24 bits
    // times 255 overflows 32.
    return static_cast<uint8_t>(max == 255 ? v : (uint64_t{v} * 255 + max / 2) / max);
  }
};

// RGB of each palette index; an index past the palette is black.
using Palette = uint8_t[256][3];

// Run-length pixels of 8 or 4 bits, bottom-up, from `in` into `pix`;
// without a picture, only whether the data holds one of width x height.
// Pixels the data skips (a delta, a line or the picture ended early) keep
// the palette's first colour, as viewers that fill with index 0 show them;
// the picture stays opaque like every other palette BMP. Runs are clipped to
// their row, and every pixel is written at most once, so the work is bounded
// by the pixels and the bytes. False when the data ends before the picture
// does.
bool DecodeBmpRle(Reader& in, int bpp, int64_t width, int64_t height, const Palette& colours,
                  TPixmap* pix) {
  if (pix) {
    for (int64_t x = 0; x < width; ++x) std::memcpy(pix->Pixels() + size_t(x) * 3, colours[0], 3);
    // This touches the whole picture first: a close request stops it too.
    for (int64_t y = 1; y < height; ++y) {
      if (y % 64 == 0 && StopReading()) return false;
      std::memcpy(pix->Pixels() + size_t(y) * pix->Pitch(), pix->Pixels(), size_t(width) * 3);
    }
  }
  int64_t x = 0, y = 0;  // y counts rows from the bottom
  const auto put = [&](uint32_t idx) {
    std::memcpy(pix->Pixels() + size_t(height - 1 - y) * pix->Pitch() + size_t(x) * 3, colours[idx],
                3);
    ++x;
  };
  const auto nibble = [](uint32_t byte, int64_t k) { return k & 1 ? byte & 15 : byte >> 4; };
  uint8_t run[256];
  while (y < height) {
    uint32_t count, value;
    if (!in.Byte(count) || !in.Byte(value)) return false;
    if (count > 0) {  // `count` pixels of one index, or of two alternating
      const int64_t n = std::min<int64_t>(count, width - x);
      if (!pix)
        x += n;
      else
        for (int64_t k = 0; k < n; ++k) put(bpp == 8 ? value : nibble(value, k));
    } else if (value == 0) {  // end of line
      x = 0, ++y;
    } else if (value == 1) {  // end of bitmap
      break;
    } else if (value == 2) {  // delta: right and up
      uint32_t right, up;
      if (!in.Byte(right) || !in.Byte(up)) return false;
      x = std::min<int64_t>(x + right, width), y += up;
    } else {  // `value` indices as they are, padded to 16 bits
      const size_t bytes = bpp == 8 ? value : (value + 1) / 2;
      if (!in.Read(run, (bytes + 1) / 2 * 2)) return false;
      const int64_t n = std::min<int64_t>(value, width - x);
      if (!pix)
        x += n;
      else
        for (int64_t k = 0; k < n; ++k) put(bpp == 8 ? run[k] : nibble(run[k / 2], k));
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

// The file and info headers, the colour masks and the palette lie within
// this many bytes of the start; the checks below read d only where the
// file's size says there are bytes.
constexpr size_t kBmpHeadBytes = 14 + 1024 + 256 * 4;

// The file header and the info header: the picture's size and depth.
bool ReadBmpHeader(const uint8_t* d, uint64_t size, BmpLayout& l) {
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
  return l.width > 0 && l.height > 0;
}

// The coding and, for pixels of 16 to 32 bits, their channels.
bool ReadBmpCoding(const uint8_t* d, uint64_t size, BmpLayout& l) {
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
    return l.r.Set(U32(d + masks)) && l.g.Set(U32(d + masks + 4)) && l.b.Set(U32(d + masks + 8)) &&
           (!has_alpha || l.a.Set(U32(d + masks + 12)));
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

// The palette of pictures of up to 8 bits, inside the file, into `colours`.
bool ReadBmpPalette(const uint8_t* d, uint64_t size, BmpLayout& l, Palette& colours) {
  if (l.bpp > 8) return true;
  l.pal_count = l.colors_used ? l.colors_used : (1u << l.bpp);
  if (l.pal_count > (1u << l.bpp) || l.pal_pos + l.pal_count * l.pal_entry > size) return false;
  for (uint64_t i = 0; i < l.pal_count; ++i) {
    const uint8_t* e = d + l.pal_pos + i * l.pal_entry;
    colours[i][0] = e[2], colours[i][1] = e[1], colours[i][2] = e[0];
  }
  return true;
}

// Where the pixels start, and for plain rows all of them, inside the file.
bool BmpPixelsInside(uint64_t size, BmpLayout& l) {
  l.stride = (uint64_t(l.width) * l.bpp + 31) / 32 * 4;
  l.rle = l.compression == 1 || l.compression == 2;
  return l.off_bits >= 14 + l.dib && l.off_bits <= size &&
         (l.rle || l.stride * l.height <= size - l.off_bits);
}

PixmapRef DecodeBmpRunLengths(Source& src, const BmpLayout& l, const Palette& colours) {
  // The data is read through once before the picture is made: a file that
  // ends too early costs no memory.
  {
    Reader in(src);
    if (!DecodeBmpRle(in, int(l.bpp), l.width, l.height, colours, nullptr)) return nullptr;
  }
  if (!src.Seek(l.off_bits)) return nullptr;
  auto pix =
      TPixmap::Create(static_cast<int>(l.width), static_cast<int>(l.height), PixFormat::RGB888);
  if (!pix) return nullptr;
  Reader in(src);
  return DecodeBmpRle(in, int(l.bpp), l.width, l.height, colours, pix.get()) ? pix : nullptr;
}

// Pixel x of a row of 1, 4 or 8 bits, through the palette into o.
void PutIndexed(const BmpLayout& l, const Palette& colours, const uint8_t* s, int64_t x,
                uint8_t* o) {
  const uint32_t bpp = l.bpp;
  const int per_byte = 8 / bpp;
  const uint32_t byte = s[x / per_byte];
  std::memcpy(o, colours[(byte >> ((per_byte - 1 - x % per_byte) * bpp)) & ((1u << bpp) - 1)], 3);
}

// Pixel x of a row of 16 or 32 bits, through the channels into o.
void PutChannels(const BmpLayout& l, const uint8_t* s, int64_t x, uint8_t* o) {
  const uint32_t px = l.bpp == 16 ? U16(s + x * 2) : U32(s + x * 4);
  o[0] = l.r.Get(px, 0), o[1] = l.g.Get(px, 0), o[2] = l.b.Get(px, 0);
  if (l.a.mask) o[3] = l.a.Get(px, 255);
}

PixmapRef DecodeBmpRows(Source& src, const BmpLayout& l, const Palette& colours) {
  auto pix = TPixmap::Create(static_cast<int>(l.width), static_cast<int>(l.height),
                             l.a.mask ? PixFormat::RGBA8888 : PixFormat::RGB888);
  if (!pix) return nullptr;
  std::vector<uint8_t> row(l.stride);
  Reader in(src);
  const int out_bpp = l.a.mask ? 4 : 3;
  for (int64_t k = 0; k < l.height; ++k) {
    if (!in.Read(row.data(), row.size())) return nullptr;
    const uint8_t* s = row.data();
    uint8_t* o = pix->Pixels() + size_t(l.top_down ? k : l.height - 1 - k) * pix->Pitch();
    if (l.bpp <= 8) {
      for (int64_t x = 0; x < l.width; ++x, o += 3) PutIndexed(l, colours, s, x, o);
    } else if (l.bpp == 24) {  // plain rows: the channels are whole bytes
      for (int64_t x = 0; x < l.width; ++x, o += 3, s += 3) o[0] = s[2], o[1] = s[1], o[2] = s[0];
    } else {
      for (int64_t x = 0; x < l.width; ++x, o += out_bpp) PutChannels(l, s, x, o);
    }
  }
  return pix;
}

PixmapRef ReadBmp(Source& src) {
  const uint64_t size = src.Size();
  uint8_t head[kBmpHeadBytes];
  if (!src.Seek(0) || !src.Exact(head, size_t(std::min<uint64_t>(size, sizeof head))))
    return nullptr;
  BmpLayout l;
  Palette colours = {};
  if (!ReadBmpHeader(head, size, l) || !ReadBmpCoding(head, size, l) ||
      !ReadBmpPalette(head, size, l, colours))
    return nullptr;
  // Only a header sound in all else is refused for its size alone.
  if (!DecodeSizeOk(l.width, l.height)) {
    NoteTooLarge();
    return nullptr;
  }
  if (!BmpPixelsInside(size, l) || !src.Seek(l.off_bits)) return nullptr;
  return l.rle ? DecodeBmpRunLengths(src, l, colours) : DecodeBmpRows(src, l, colours);
}

// What a TGA's header says, checked as the decoder takes it (the size cap
// comes later); where its pixels start follows from it.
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

bool ReadTgaHeader(const uint8_t* d, uint64_t size, TgaLayout& l) {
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
  if (l.kind == 2 && l.depth != 15 && l.depth != 16 && l.depth != 24 && l.depth != 32) return false;
  if (l.kind == 3 && l.depth != 8) return false;
  if (l.map_type == 1 && l.map_bits != 15 && l.map_bits != 16 && l.map_bits != 24 &&
      l.map_bits != 32)
    return false;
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
bool TgaDataFills(uint64_t size, TgaLayout& l) {
  if (l.data_pos > size) return false;
  l.count = uint64_t(l.width) * l.height;
  const uint64_t left = size - l.data_pos;
  return !(l.rle ? left / (1 + l.in_bpp) * 128 < l.count : l.count * l.in_bpp > left);
}

// ARGB of a grey or true-colour value of `bits` bits at s, or of a colour-map
// entry of that many bits.
uint32_t TgaColour(const TgaLayout& l, const uint8_t* s, uint32_t bits) {
  uint8_t cr, cg, cb, ca = 255;
  if (l.kind == 3) {
    cr = cg = cb = s[0];
  } else if (bits <= 16) {
    const uint32_t v = U16(s);
    cr = ((v >> 10) & 31) * 255 / 31, cg = ((v >> 5) & 31) * 255 / 31, cb = (v & 31) * 255 / 31;
  } else {
    cb = s[0], cg = s[1], cr = s[2];
    if (bits == 32) ca = s[3];
  }
  return (uint32_t{l.alpha ? ca : uint8_t(255)} << 24) | (cr << 16) | (cg << 8) | cb;
}

// The file's pixels in file order into the picture, each from its bytes.
class TgaPixels {
 public:
  // `map`: ARGB of each index of a colour-mapped file.
  TgaPixels(const TgaLayout& l, const uint32_t (&map)[256], TPixmap& pix)
      : l_(l), map_(map), pix_(pix), bpp_(l.alpha ? 4 : 3) {
    Row();
  }

  uint32_t Colour(const uint8_t* s) const {
    return l_.kind == 1 ? map_[s[0]] : TgaColour(l_, s, l_.depth);
  }
  void Put(uint32_t argb) {
    uint8_t* o = row_ + (l_.desc & 0x10 ? l_.width - 1 - fx_ : fx_) * bpp_;
    o[0] = uint8_t(argb >> 16), o[1] = uint8_t(argb >> 8), o[2] = uint8_t(argb);
    if (bpp_ == 4) o[3] = uint8_t(argb >> 24);
    if (++fx_ == l_.width) fx_ = 0, ++fy_, Row();
  }

 private:
  void Row() {
    if (fy_ < l_.height)
      row_ = pix_.Pixels() + size_t(l_.desc & 0x20 ? fy_ : l_.height - 1 - fy_) * pix_.Pitch();
  }

  const TgaLayout& l_;
  const uint32_t (&map_)[256];
  TPixmap& pix_;
  const int bpp_;
  uint8_t* row_ = nullptr;
  int64_t fx_ = 0, fy_ = 0;  // count in file order
};

// Run-length packets until the picture is full, into `out`; without it,
// only whether they fill it. False when the data ends first or a packet runs
// past the picture.
bool ReadTgaPackets(Reader& in, const TgaLayout& l, TgaPixels* out) {
  uint8_t px[128 * 4];
  for (uint64_t done = 0; done < l.count;) {
    uint32_t head;
    if (!in.Byte(head)) return false;
    const uint64_t n = (head & 0x7F) + 1;
    if (n > l.count - done) return false;
    if (head & 0x80) {
      if (!in.Read(px, l.in_bpp)) return false;
      if (out) {
        const uint32_t c = out->Colour(px);
        for (uint64_t k = 0; k < n; ++k) out->Put(c);
      }
    } else {
      if (!in.Read(px, n * l.in_bpp)) return false;
      if (out)
        for (uint64_t k = 0; k < n; ++k) out->Put(out->Colour(px + k * l.in_bpp));
    }
    done += n;
  }
  return true;
}

PixmapRef ReadTga(Source& src) {
  const uint64_t size = src.Size();
  uint8_t head[18];
  TgaLayout l;
  if (size < 18 || !src.Seek(0) || !src.Exact(head, 18) || !ReadTgaHeader(head, size, l) ||
      !TgaDataFills(size, l))
    return nullptr;
  // Without a signature, a file is only taken for a TGA too large when it
  // also holds the pixels its header claims.
  if (!DecodeSizeOk(l.width, l.height)) {
    NoteTooLarge();
    return nullptr;
  }
  // Only the first 256 entries from map_first on can be named by an index.
  uint32_t map[256];
  std::fill_n(map, 256, 0xFF000000u);  // an index beyond the map is black
  if (l.kind == 1 && l.map_first < 256) {
    if (!src.Seek(l.map_pos)) return nullptr;
    Reader in(src);
    uint8_t e[4];
    for (uint32_t i = 0; i < std::min<uint32_t>(l.map_len, 256 - l.map_first); ++i) {
      if (!in.Read(e, l.map_entry)) return nullptr;
      map[l.map_first + i] = TgaColour(l, e, l.map_bits);
    }
  }
  if (!src.Seek(l.data_pos)) return nullptr;
  // Run-length data is read through once before the picture is made: a file
  // whose packets end too early or run past the picture costs no memory.
  if (l.rle) {
    Reader in(src);
    if (!ReadTgaPackets(in, l, nullptr) || !src.Seek(l.data_pos)) return nullptr;
  }
  auto pix = TPixmap::Create(static_cast<int>(l.width), static_cast<int>(l.height),
                             l.alpha ? PixFormat::RGBA8888 : PixFormat::RGB888);
  if (!pix) return nullptr;
  TgaPixels out(l, map, *pix);
  Reader in(src);
  if (l.rle) return ReadTgaPackets(in, l, &out) ? pix : nullptr;
  std::vector<uint8_t> row(size_t(l.width) * l.in_bpp);
  for (int64_t y = 0; y < l.height; ++y) {
    if (!in.Read(row.data(), row.size())) return nullptr;
    for (int64_t x = 0; x < l.width; ++x) out.Put(out.Colour(row.data() + x * l.in_bpp));
  }
  return pix;
}

// `read` on the stream through a block.
PixmapRef Streamed(TStream& stream, PixmapRef (*read)(Source&)) {
  std::vector<uint8_t> block;
  if (!MakeBlock(block, kBlockBytes)) return nullptr;
  StreamSource src(stream, block);
  return read(src);
}

}  // namespace

PixmapRef DecodeBmp(const uint8_t* data, size_t size) {
  MemorySource src(data, size);
  return ReadBmp(src);
}
PixmapRef DecodeBmp(TStream& stream) { return Streamed(stream, ReadBmp); }

PixmapRef DecodeTga(const uint8_t* data, size_t size) {
  MemorySource src(data, size);
  return ReadTga(src);
}
PixmapRef DecodeTga(TStream& stream) { return Streamed(stream, ReadTga); }

}  // namespace plat::detail
