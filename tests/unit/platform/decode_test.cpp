// Picture decoding and PNG encoding, including damaged and hostile files.
// The JPEG files under data/ were made with ImageMagick: red | blue halves
// (baseline 4:4:4 and progressive 4:2:0) and a flat grey of 128; and with
// libjpeg's encoder, grey_704_scans.jpg: 8 x 8 grey shades whose scan script
// sends every coefficient bit by bit, 704 scans, the most one component has;
// and redblue_3_scans.jpg: the red | blue halves, 4:4:4, one scan for each
// component. Larger JPEGs are made here with libjpeg's own encoder.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>

#include <jpeglib.h>

#include "child_process.h"
#include "fixture.h"
#include "platform/process.h"
#include "png_bytes.h"

namespace {

using Bytes = std::vector<uint8_t>;
using png_bytes::Compressed;
using png_bytes::Put32BE;
using png_bytes::ZlibStream;
using PixelFn = std::function<plat::Argb(int, int)>;

void Put16(Bytes& b, uint32_t v) {
  b.push_back(v & 255);
  b.push_back((v >> 8) & 255);
}
void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

plat::Argb Pattern(int x, int y) {
  return 0xFF000000u | uint32_t(x * 40 & 255) << 16 | uint32_t(y * 50 & 255) << 8 |
         uint32_t((x + y) * 20 & 255);
}

// A BMP with a 40-byte header: 24 bits, or 8 bits with a palette of grey levels.
Bytes Bmp(int w, int h, int bpp, bool top_down, const PixelFn& px) {
  const int stride = (w * bpp + 31) / 32 * 4;
  const int palette = bpp == 8 ? 256 * 4 : 0;
  Bytes b = {'B', 'M'};
  Put32(b, 54 + palette + stride * h);
  Put32(b, 0);
  Put32(b, 54 + palette);
  Put32(b, 40);
  Put32(b, w);
  Put32(b, top_down ? -h : h);
  Put16(b, 1);
  Put16(b, bpp);
  for (int i = 0; i < 6; ++i) Put32(b, 0);
  for (int i = 0; i < palette / 4; ++i) b.insert(b.end(), {uint8_t(i), uint8_t(i), uint8_t(i), 0});
  for (int row = 0; row < h; ++row) {
    const int y = top_down ? row : h - 1 - row;
    const size_t start = b.size();
    for (int x = 0; x < w; ++x) {
      const plat::Argb c = px(x, y);
      if (bpp == 8)
        b.push_back(c & 255);
      else
        b.insert(b.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)});
    }
    b.resize(start + stride, 0);
  }
  return b;
}

// A 32-bit BMP with a 108-byte header and an alpha bit field.
Bytes BmpAlpha(int w, int h, const PixelFn& px) {
  Bytes b = {'B', 'M'};
  Put32(b, 14 + 108 + w * h * 4);
  Put32(b, 0);
  Put32(b, 14 + 108);
  Put32(b, 108);
  Put32(b, w);
  Put32(b, h);
  Put16(b, 1);
  Put16(b, 32);
  Put32(b, 3);  // bit fields
  for (int i = 0; i < 5; ++i) Put32(b, 0);
  Put32(b, 0x00FF0000), Put32(b, 0x0000FF00), Put32(b, 0x000000FF), Put32(b, 0xFF000000);
  b.resize(14 + 108, 0);
  for (int y = h - 1; y >= 0; --y)
    for (int x = 0; x < w; ++x) Put32(b, px(x, y));
  return b;
}

// A 2 x 1 bit-field BMP with a header of `dib` bytes. The masks are written
// at byte 54 whatever the header's length, the pixels right after both.
Bytes BmpBitFields(uint32_t dib, uint32_t compression, int bpp) {
  const bool alpha = compression == 6 || dib >= 56;
  const size_t end = std::max<size_t>(14 + dib, 54 + (alpha ? 16 : 12));
  Bytes b = {'B', 'M'};
  Put32(b, uint32_t(end) + bpp / 4);
  Put32(b, 0);
  Put32(b, uint32_t(end));
  Put32(b, dib);
  Put32(b, 2);
  Put32(b, 1);
  Put16(b, 1);
  Put16(b, bpp);
  Put32(b, compression);
  for (int i = 0; i < 5; ++i) Put32(b, 0);
  if (bpp == 16)
    Put32(b, 0xF800), Put32(b, 0x07E0), Put32(b, 0x001F), Put32(b, 0);
  else
    Put32(b, 0x00FF0000), Put32(b, 0x0000FF00), Put32(b, 0x000000FF), Put32(b, 0xFF000000);
  b.resize(end, 0);
  if (bpp == 16)
    Put16(b, 0xF800), Put16(b, 0x07E0);  // red, green
  else
    Put32(b, 0x80FF0000), Put32(b, 0x4000FF00);
  return b;
}

// A run-length BMP, 8 bits (compression 1) or 4 (compression 2), with a
// palette of 16 colours, PaletteColour's, and the given run-length data.
plat::Argb PaletteColour(int i) {
  return 0xFF000000u | uint32_t(i * 16) << 16 | uint32_t(255 - i * 9) << 8 | uint32_t(i * 5);
}
Bytes BmpRle(int w, int h, int bpp, const Bytes& data) {
  Bytes b = {'B', 'M'};
  Put32(b, uint32_t(54 + 16 * 4 + data.size()));
  Put32(b, 0);
  Put32(b, 54 + 16 * 4);
  Put32(b, 40);
  Put32(b, w);
  Put32(b, h);
  Put16(b, 1);
  Put16(b, bpp);
  Put32(b, bpp == 8 ? 1 : 2);
  Put32(b, uint32_t(data.size()));
  Put32(b, 0), Put32(b, 0);
  Put32(b, 16), Put32(b, 0);  // colours used, important
  for (int i = 0; i < 16; ++i) {
    const plat::Argb c = PaletteColour(i);
    b.insert(b.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 0});
  }
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// TGA, raw (type 2) or run-length (type 10): 24-bit bottom-up, or 32-bit
// top-down with 8 alpha bits.
Bytes Tga(int w, int h, bool rle, int depth, const PixelFn& px) {
  Bytes b = {0, 0, uint8_t(rle ? 10 : 2), 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Put16(b, w);
  Put16(b, h);
  b.push_back(uint8_t(depth));
  b.push_back(depth == 32 ? 0x28 : 0);
  const auto put = [&](plat::Argb c) {
    b.insert(b.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)});
    if (depth == 32) b.push_back(uint8_t(c >> 24));
  };
  for (int row = 0; row < h; ++row) {
    const int y = depth == 32 ? row : h - 1 - row;
    for (int x = 0; x < w;) {
      const plat::Argb c = px(x, y);
      int run = 1;
      if (rle) {
        while (x + run < w && run < 128 && px(x + run, y) == c) ++run;
        b.push_back(uint8_t(0x80 | (run - 1)));
      }
      put(c);
      x += run;
    }
  }
  return b;
}

// A PNG chunk: its length, type, data and checksum.
void PutChunk(Bytes& png, const char* type, const Bytes& data) {
  Put32BE(png, uint32_t(data.size()));
  const size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  Put32BE(png, uint32_t(crc32(0, png.data() + start, uInt(png.size() - start))));
}

// A PNG signature and the header chunk of an 8-bit RGBA picture, and nothing else.
Bytes PngHeader(uint32_t w, uint32_t h, bool interlaced = false) {
  Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes ihdr;
  Put32BE(ihdr, w);
  Put32BE(ihdr, h);
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, uint8_t(interlaced)});
  PutChunk(b, "IHDR", ihdr);
  return b;
}

// The pixel stream of a w x h RGBA picture of Pattern, unfiltered: the rows
// in order, or the seven passes of an interlaced picture, each row of a pass
// holding every pixel the pass starts at.
Bytes PatternRows(int w, int h, bool interlaced = false) {
  struct Pass {
    int x0, y0, dx, dy;
  };
  const std::vector<Pass> passes =
      interlaced ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                     {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
                 : std::vector<Pass>{{0, 0, 1, 1}};
  Bytes raw;
  for (const Pass& p : passes) {
    if (p.x0 >= w) continue;  // a pass without columns has no rows either
    for (int y = p.y0; y < h; y += p.dy) {
      raw.push_back(0);
      for (int x = p.x0; x < w; x += p.dx) {
        const plat::Argb c = Pattern(x, y);
        raw.insert(raw.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), uint8_t(c >> 24)});
      }
    }
  }
  return raw;
}

// A PNG of the given pixel stream in IDAT chunks of at most 1 MiB, with
// `extra` chunks ahead of it.
Bytes Png(int w, int h, const Bytes& stream, const Bytes& extra = {}, bool interlaced = false) {
  Bytes b = PngHeader(w, h, interlaced);
  b.insert(b.end(), extra.begin(), extra.end());
  for (size_t at = 0; at < stream.size(); at += 1 << 20)
    PutChunk(b, "IDAT",
             Bytes(stream.begin() + at, stream.begin() + std::min(stream.size(), at + (1 << 20))));
  PutChunk(b, "IEND", {});
  return b;
}

// Each scan of a JPEG: where its SOS marker is, and where its coded data
// begins and ends. The fixtures have no fill bytes before markers.
struct Scan {
  size_t start, data, end;
};
std::vector<Scan> Scans(const Bytes& j) {
  std::vector<Scan> scans;
  size_t pos = 2;
  while (pos + 4 <= j.size() && j[pos] == 0xFF && j[pos + 1] != 0xD9) {
    const bool sos = j[pos + 1] == 0xDA;
    const size_t start = pos;
    pos += 2 + (j[pos + 2] << 8 | j[pos + 3]);
    if (!sos) continue;
    const size_t data = pos;
    auto marker = [&](size_t p) {
      return j[p] == 0xFF && j[p + 1] != 0 && (j[p + 1] & 0xF8) != 0xD0;
    };
    while (pos + 1 < j.size() && !marker(pos)) ++pos;
    scans.push_back({start, data, pos});
  }
  return scans;
}

std::vector<size_t> ScanStarts(const Bytes& j) {
  std::vector<size_t> starts;
  for (const Scan& s : Scans(j)) starts.push_back(s.start);
  return starts;
}

// The first `scans` scans and the end marker: a progression cut short, which
// decodes with less detail.
Bytes FirstScans(const Bytes& j, size_t scans) {
  const auto starts = ScanStarts(j);
  Bytes out(j.begin(), scans < starts.size() ? j.begin() + starts[scans] : j.end() - 2);
  out.insert(out.end(), {0xFF, 0xD9});
  return out;
}

// The same scans claiming a larger picture (baseline, extended or
// progressive): each one still passes over all of it.
Bytes ClaimSize(Bytes j, uint16_t w, uint16_t h) {
  for (size_t p = 2; p + 9 < j.size(); p += 2 + (j[p + 2] << 8 | j[p + 3])) {
    if (j[p + 1] < 0xC0 || j[p + 1] > 0xC2) continue;
    j[p + 5] = h >> 8, j[p + 6] = h & 255, j[p + 7] = w >> 8, j[p + 8] = w & 255;
    break;
  }
  return j;
}

// A JPEG marker segment: the marker, the length and the data.
Bytes Segment(uint8_t marker, const Bytes& data) {
  Bytes b = {0xFF, marker, uint8_t((data.size() + 2) >> 8), uint8_t(data.size() + 2)};
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// The JPEG with `extra` at byte `at`, or right after its start marker.
Bytes Inserted(Bytes jpeg, size_t at, const Bytes& extra) {
  jpeg.insert(jpeg.begin() + std::ptrdiff_t(at), extra.begin(), extra.end());
  return jpeg;
}
Bytes AfterStart(const Bytes& jpeg, const Bytes& extra) { return Inserted(jpeg, 2, extra); }

plat::PixmapRef Decode(const Bytes& b) { return plat::LoadPixmapFromMemory(b.data(), b.size()); }

void ExpectPixels(const plat::PixmapRef& p, int w, int h, const PixelFn& px) {
  ASSERT_TRUE(p);
  ASSERT_EQ(p->Width(), w);
  ASSERT_EQ(p->Height(), h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) ASSERT_EQ(p->ReadPixel(x, y), px(x, y)) << x << "," << y;
}

long StatusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(line.find(':') + 1));
  return -1;
}

// What decoding a file cost, measured in a child process of its own: the
// wall time and how far the peak resident memory rose above where it stood
// once the file was made; and whether the result was the picture wanted
// (nothing, when no picture is wanted).
struct Cost {
  bool as_wanted = false;
  double seconds = -1;
  double peak_mb = -1;
};

Cost CostInChild(const std::function<void()>& prepare,
                 const std::function<plat::PixmapRef()>& decode, int w, int h,
                 const PixelFn& want) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    prepare();
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
    const long start_kb = StatusKb("VmHWM");
    const auto t0 = std::chrono::steady_clock::now();
    const plat::PixmapRef p = decode();
    Cost c;
    c.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    c.peak_mb = double(StatusKb("VmHWM") - start_kb) / 1024;
    c.as_wanted = want ? p && p->Width() == w && p->Height() == h : !p;
    for (int y = 0; c.as_wanted && want && y < h; ++y)
      for (int x = 0; c.as_wanted && x < w; ++x) c.as_wanted = p->ReadPixel(x, y) == want(x, y);
    _exit(write(fds[1], &c, sizeof c) == sizeof c ? 0 : 1);
  }
  close(fds[1]);
  Cost c;
  if (pid < 0 || child::WaitFor(pid, 120) != 0 || read(fds[0], &c, sizeof c) != sizeof c) c = {};
  close(fds[0]);
  return c;
}

Cost DecodeInChild(const std::function<Bytes()>& make, int w, int h, const PixelFn& want) {
  Bytes file;
  return CostInChild([&] { file = make(); }, [&] { return Decode(file); }, w, h, want);
}

// A file in TestHome of the given parts, each some bytes and then a gap of
// zeros that takes no room on the disk.
struct Part {
  Bytes bytes;
  uint64_t gap = 0;
};
std::string SparseFile(const std::string& name, const std::vector<Part>& parts) {
  const std::string path = TestHome() + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return "";
  uint64_t size = 0;
  for (const Part& p : parts) {
    if (!p.bytes.empty()) std::fwrite(p.bytes.data(), 1, p.bytes.size(), f);
    size += p.bytes.size() + p.gap;
    fseeko(f, off_t(size), SEEK_SET);
  }
  const bool ok = std::fclose(f) == 0 && truncate(path.c_str(), off_t(size)) == 0;
  return ok ? path : "";
}

class Decoders : public PlatformTest {};

TEST_F(Decoders, PngRoundTripKeepsAlphaAndOpaqueLosesNothing) {
  using F = plat::PixFormat;
  const PixelFn translucent = [](int x, int y) {
    return (Pattern(x, y) & 0x00FFFFFF) | uint32_t(x * 60) << 24;
  };
  // Width 5: rows of three-byte formats are padded to the next four bytes.
  const struct {
    F format;
    bool see_through, rgba, alpha_kept;
  } rows[] = {
      {F::BGRA8888, true, false, true},   {F::RGBA8888, true, false, true},
      {F::RGBA8888, false, false, false}, {F::RGBA8888, false, true, true},
      {F::BGRA8888, false, true, true},   {F::RGB888, false, false, false},
      {F::RGB888, false, true, true},     {F::BGR888, false, false, false},
  };
  const std::string path = TestHome() + "/a.png";
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << "format " << int(r.format) << ", rgba " << r.rgba);
    const PixelFn px = r.see_through ? translucent : PixelFn(Pattern);
    auto pm = plat::TPixmap::Create(5, 4, r.format);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 5; ++x) pm->WritePixel(x, y, px(x, y));
    for (int level : {0, 5, 9}) {
      ASSERT_TRUE(plat::SavePixmapPNG(pm, path, level, r.rgba));
      auto back = plat::LoadPixmap(path);
      ExpectPixels(back, 5, 4, px);
      // Without an alpha channel masks apply to it.
      EXPECT_EQ(back->Format(), r.alpha_kept ? F::RGBA8888 : F::RGB888);
    }
  }
  auto opaque = plat::TPixmap::Create(5, 4, F::RGBA8888);
  EXPECT_FALSE(plat::SavePixmapPNG(opaque, TestHome()));  // a folder
  EXPECT_FALSE(plat::SavePixmapPNG(nullptr, path));
}

TEST_F(Decoders, PngIgnoresBytesAfterIend) {
  auto p = plat::TPixmap::Create(3, 3);
  p->ClearPixels(0xFF102030);
  const std::string path = TestHome() + "/puzzle.png";
  ASSERT_TRUE(plat::SavePixmapPNG(p, path));
  auto s = plat::OpenStream(path, true, true);
  ASSERT_TRUE(s->Seek(s->Size()));
  s->WriteLine("");
  s->WriteLine("Added data:");
  s->WriteLine("3");
  s->Close();
  ExpectPixels(plat::LoadPixmap(path), 3, 3, [](int, int) { return 0xFF102030u; });
}

Bytes Text(const std::string& head) { return Bytes(head.begin(), head.end()); }

// Chunks that decoding does not use are skipped unread: text that inflates to
// gigabytes costs neither memory nor time, and the large profiles and
// metadata of standard files are no reason to refuse them.
TEST_F(Decoders, PngSkipsEveryChunkDecodingDoesNotUse) {
  const Bytes letters(7990000, 'a');
  const auto copies = [](const char* type, const Bytes& data, int n) {
    Bytes chunks;
    for (int i = 0; i < n; ++i) PutChunk(chunks, type, data);
    return chunks;
  };
  const auto with = [](Bytes head, const Bytes& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  const struct {
    const char* name;
    std::function<Bytes()> chunks;
  } cases[] = {
      {"40 zTXt of 8 MB",
       [&] {
         return copies("zTXt", with(Text({"Comment\0\0", 9}), Compressed(letters, 9)), 40);
       }},
      {"40 iTXt of 8 MB",
       [&] {
         return copies("iTXt", with(Text({"Comment\0\1\0\0\0", 12}), Compressed(letters, 9)), 40);
       }},
      {"4 tEXt of 8 MB",
       [&] {
         return copies("tEXt", with(Text({"Comment\0", 8}), letters), 4);
       }},
      {"a 6 MB colour profile",
       [&] {
         Bytes profile(6000000);
         uint32_t seed = 1;
         for (uint8_t& b : profile) b = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
         return copies("iCCP", with(Text({"ICC profile\0\0", 13}), Compressed(profile, 0)), 1);
       }},
      {"8 MB of XMP",
       [&] {
         return copies("iTXt", with(Text({"XML:com.adobe.xmp\0\0\0\0\0", 22}), letters), 1);
       }},
  };
  for (const auto& c : cases) {
    const Cost cost = DecodeInChild(
        [&] { return Png(6, 5, ZlibStream(PatternRows(6, 5)), c.chunks()); }, 6, 5, Pattern);
    EXPECT_TRUE(cost.as_wanted) << c.name;
    EXPECT_LT(cost.seconds, 1) << c.name;
    EXPECT_LT(cost.peak_mb, 16) << c.name;
  }
}

// Decoding stops at the picture's last row: whatever the stream holds after
// it is never inflated, a few stray bytes there are no reason to refuse the
// file, and a stream that ends before the last row gives nothing.
TEST_F(Decoders, PngStopsAtTheLastRow) {
  const Bytes rows = PatternRows(6, 5);
  const auto with_junk = [](Bytes stream) {
    stream.insert(stream.end(), {1, 2, 3});
    return stream;
  };
  const struct {
    const char* name;
    std::function<Bytes()> file;
    bool decodes;
  } cases[] = {
      {"4 GiB of zeros after the rows", [&] { return Png(6, 5, ZlibStream(rows, 4ull << 30)); },
       true},
      {"interlaced, 4 GiB of zeros after the passes",
       [&] { return Png(6, 5, ZlibStream(PatternRows(6, 5, true), 4ull << 30), {}, true); }, true},
      {"five zeros after the rows", [&] { return Png(6, 5, ZlibStream(rows, 5)); }, true},
      {"bytes after the stream's end", [&] { return Png(6, 5, with_junk(ZlibStream(rows))); },
       true},
      {"the last byte missing",
       [&] { return Png(6, 5, ZlibStream(Bytes(rows.begin(), rows.end() - 1))); }, false},
      {"the last row missing",
       [&] { return Png(6, 5, ZlibStream(Bytes(rows.begin(), rows.end() - 25))); }, false},
      {"the stream cut in half",
       [&] {
         const Bytes stream = ZlibStream(rows);
         return Png(6, 5, Bytes(stream.begin(), stream.begin() + stream.size() / 2));
       },
       false},
  };
  for (const auto& c : cases) {
    const Cost cost = DecodeInChild(c.file, 6, 5, c.decodes ? PixelFn(Pattern) : nullptr);
    EXPECT_TRUE(cost.as_wanted) << c.name;
    EXPECT_LT(cost.seconds, 1) << c.name;
    EXPECT_LT(cost.peak_mb, 16) << c.name;
  }
}

// Each pass of an interlaced picture fills its own pixels, passes and rows
// that small pictures lack included.
TEST_F(Decoders, PngInterlacedPicturesOfEverySmallShape) {
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{
           {1, 1}, {1, 7}, {7, 1}, {2, 2}, {3, 5}, {5, 3}, {4, 4}, {8, 8}, {9, 9}, {13, 17}}) {
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    ExpectPixels(Decode(Png(w, h, ZlibStream(PatternRows(w, h, true)), {}, true)), w, h, Pattern);
  }
}

TEST_F(Decoders, BmpAndTgaMadeInMemory) {
  ExpectPixels(Decode(Bmp(5, 3, 24, false, Pattern)), 5, 3, Pattern);
  ExpectPixels(Decode(Bmp(5, 3, 24, true, Pattern)), 5, 3, Pattern);
  const auto grey = [](int x, int y) { return 0xFF000000u | 0x010101u * uint32_t(x * 30 + y); };
  ExpectPixels(Decode(Bmp(7, 2, 8, false, grey)), 7, 2, grey);
  const auto alpha = [](int x, int y) {
    return (Pattern(x, y) & 0x00FFFFFF) | uint32_t(y * 100) << 24;
  };
  auto a = Decode(BmpAlpha(4, 3, alpha));
  ExpectPixels(a, 4, 3, alpha);
  EXPECT_TRUE(plat::HasAlpha(a->Format()));

  ExpectPixels(Decode(Tga(6, 3, false, 24, Pattern)), 6, 3, Pattern);
  const auto runs = [](int x, int y) { return x < 4 ? 0x80FF0000u : 0xFF00FF00u + y; };
  ExpectPixels(Decode(Tga(9, 3, true, 32, runs)), 9, 3, runs);
}

// Run-length BMPs of 5 x 3 pixels, checked by their palette indices, the top
// row first; '-' is black (an index past the palette). Pixels the data skips
// keep the palette's first colour. Runs are clipped to their row.
TEST_F(Decoders, BmpRunLength) {
  const struct {
    const char* name;
    int bpp;
    Bytes data;
    std::vector<std::string> rows;  // none: refused
  } cases[] = {
      {"8: runs, ends of line",
       8,
       {3, 1, 2, 2, 0, 0, 5, 3, 0, 0, 1, 4, 4, 5, 0, 1},
       {"45555", "33333", "11122"}},
      {"8: absolute runs, odd and even, padded to 16 bits",
       8,
       {0, 3, 1,  2, 3, 0, 2, 4,  0,  0,  0,  4,  6, 7, 8,
        9, 1, 10, 0, 0, 0, 5, 11, 12, 13, 14, 15, 0, 0, 1},
       {"bcdef", "6789a", "12344"}},
      {"8: delta right and up", 8, {2, 1, 0, 2, 2, 1, 1, 3, 0, 1}, {"00000", "00003", "11000"}},
      {"8: the picture ends early", 8, {5, 1, 0, 0, 0, 1}, {"00000", "00000", "11111"}},
      {"8: the last line's end ends it",
       8,
       {5, 1, 0, 0, 5, 2, 0, 0, 5, 3, 0, 0},
       {"33333", "22222", "11111"}},
      {"8: runs past the row end",
       8,
       {7, 2, 0, 0, 0, 3, 1, 2, 3, 0, 4, 4, 0, 0, 0, 7, 5, 6, 7, 8, 9, 10, 11, 0, 0, 1},
       {"56789", "12344", "22222"}},
      {"8: a delta past the right edge drops the row's rest",
       8,
       {0, 2, 9, 0, 2, 3, 0, 0, 5, 1, 0, 1},
       {"00000", "11111", "00000"}},
      {"8: a delta past the top ends the picture",
       8,
       {5, 1, 0, 2, 0, 200, 5, 2},
       {"00000", "00000", "11111"}},
      {"8: an index past the palette", 8, {2, 200, 3, 15, 0, 1}, {"00000", "00000", "--fff"}},
      {"4: runs of two alternating indices",
       4,
       {5, 0x12, 0, 0, 4, 0x34, 0, 0, 2, 0xFF, 0, 1},
       {"ff000", "34340", "12121"}},
      {"4: absolute runs, odd and even, padded to 16 bits",
       4,
       {0, 3, 0x56, 0x70, 2, 0x88, 0, 0, 0, 5, 0x12, 0x34, 0x50, 0, 0, 0, 0, 4, 0xAB, 0xCD, 0, 1},
       {"abcd0", "12345", "56788"}},
      {"4: delta, runs past the row end",
       4,
       {0, 2, 1, 1, 9, 0x9A, 0, 0, 0, 6, 0x12, 0x34, 0x56, 0, 0, 1},
       {"12345", "09a9a", "00000"}},
      {"8: cut inside a run", 8, {5, 1, 0}, {}},
      {"8: cut inside an absolute run", 8, {0, 5, 1, 2, 3}, {}},
      {"8: an absolute run without its padding", 8, {5, 1, 0, 0, 5, 2, 0, 0, 0, 3, 1, 2, 3}, {}},
      {"8: cut inside a delta", 8, {0, 2, 1}, {}},
      {"8: the data ends before the picture", 8, {5, 1, 0, 0, 5, 2, 0, 0}, {}},
      {"8: no data", 8, {}, {}},
      {"4: cut inside an absolute run", 4, {0, 5, 0x12, 0x34}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto p = Decode(BmpRle(5, 3, c.bpp, c.data));
    if (c.rows.empty()) {
      EXPECT_FALSE(p);
      continue;
    }
    ExpectPixels(p, 5, 3, [&](int x, int y) {
      const char k = c.rows[size_t(y)][size_t(x)];
      return k == '-' ? 0xFF000000u : PaletteColour(k <= '9' ? k - '0' : k - 'a' + 10);
    });
    EXPECT_EQ(p->Format(), plat::PixFormat::RGB888);
  }
  // Top-down is not a run-length form; nor are RLE8 at 4 bits and RLE4 at 8.
  Bytes top_down = BmpRle(5, -3, 8, {5, 1, 0, 1});
  EXPECT_FALSE(Decode(top_down));
  Bytes rle8_at_4 = BmpRle(5, 3, 8, {5, 1, 0, 1});
  rle8_at_4[28] = 4;
  EXPECT_FALSE(Decode(rle8_at_4));
  Bytes rle4_at_8 = BmpRle(5, 3, 4, {5, 1, 0, 1});
  rle4_at_8[28] = 8;
  EXPECT_FALSE(Decode(rle4_at_8));
  // A few bytes claiming 8192 x 8192 pixels that end too early cost no memory.
  const Cost cost = DecodeInChild(
      [] {
        return BmpRle(8192, 8192, 8, {5, 1, 0, 0});
      },
      0, 0, nullptr);
  EXPECT_TRUE(cost.as_wanted);
  EXPECT_LT(cost.peak_mb, 4);
}

// The pixels go straight into the picture, which is made only once the data
// can fill it: a run-length header of 18 bytes claiming 8192 x 8192 pixels
// costs no memory.
TEST_F(Decoders, TgaPeakMemoryIsThePictureItself) {
  const auto tile = [](int x, int y) { return Pattern(x & 7, y & 7); };
  const auto flat = [](int, int y) { return 0xFF000000u | uint32_t(y & 255); };
  const struct {
    const char* name;
    bool rle;
    int depth;
    PixelFn px;
  } cases[] = {
      {"raw, 24 bits", false, 24, tile},
      {"raw, 32 bits", false, 32, tile},
      {"run-length, 32 bits, every pixel its own run", true, 32, tile},
      {"run-length, 32 bits, long runs", true, 32, flat},
  };
  constexpr int kSide = 2048;
  for (const auto& c : cases) {
    const Cost cost =
        DecodeInChild([&] { return Tga(kSide, kSide, c.rle, c.depth, c.px); }, kSide, kSide, c.px);
    EXPECT_TRUE(cost.as_wanted) << c.name;
    const double picture_mb = kSide * kSide * (c.depth / 8) / 1048576.0;
    EXPECT_LT(cost.peak_mb, picture_mb * 1.25) << c.name;
  }
  // The header alone, and runs of 128 pixels one short of filling the picture.
  for (const int runs : {0, 4096 * 1024 / 128 - 1}) {
    Bytes file = Tga(runs ? 4096 : 8192, 0, true, 32, tile);
    file[14] = 0, file[15] = (runs ? 1024 : 8192) >> 8;
    for (int k = 0; k < runs; ++k) file.insert(file.end(), {0xFF, 1, 2, 3, 4});
    const Cost cost = DecodeInChild([&] { return file; }, 0, 0, nullptr);
    EXPECT_TRUE(cost.as_wanted) << runs << " runs";
    EXPECT_LT(cost.peak_mb, 4) << runs << " runs";
  }
}

// A BMP or TGA file goes into its picture a block at a time: beyond the
// picture it costs a block and a row, whatever its coding, and its rows and
// runs come out whole wherever the blocks cut them. A run-length file whose
// data ends early is refused before the picture is made.
TEST_F(Decoders, BmpAndTgaFilesCostNoMoreThanTheirPicture) {
  constexpr int kSide = 2048;
#if defined(__SANITIZE_ADDRESS__)
  constexpr double kShadow = 1.0 / 8;  // the sanitizer's own memory beside the picture's
#else
  constexpr double kShadow = 0;
#endif
  const auto alpha = [](int x, int y) {
    return (Pattern(x, y) & 0x00FFFFFF) | uint32_t(x + y) << 24;
  };
  const auto tile = [](int x, int y) { return Pattern(x & 7, y & 7); };
  // Run-length BMP rows, bottom-up: absolute runs of 255 indices, and every
  // other row a run for each pixel.
  const auto index = [](int x, int y) { return (x / 3 + y) % 16; };
  Bytes runs;
  for (int y = kSide - 1; y >= 0; --y) {
    for (int x = 0; x < kSide; x += 255) {
      const int n = std::min(255, kSide - x);
      if (y & 1) {
        for (int k = 0; k < n; ++k) runs.insert(runs.end(), {1, uint8_t(index(x + k, y))});
        continue;
      }
      runs.insert(runs.end(), {0, uint8_t(n)});
      for (int k = 0; k < n; ++k) runs.push_back(uint8_t(index(x + k, y)));
      if (n & 1) runs.push_back(0);
    }
    runs.insert(runs.end(), {0, 0});
  }
  const Bytes rle_bmp = BmpRle(kSide, kSide, 8, runs);
  const Bytes rle_tga = Tga(kSide, kSide, true, 32, tile);  // every pixel its own packet
  const struct {
    const char* name;
    Bytes file;
    PixelFn want;  // none: refused
    int bytes_per_pixel;
  } cases[] = {
      {"BMP, 24 bits, bottom-up", Bmp(kSide, kSide, 24, false, Pattern), Pattern, 3},
      {"BMP, 24 bits, top-down", Bmp(kSide, kSide, 24, true, Pattern), Pattern, 3},
      {"BMP, 32 bits with alpha", BmpAlpha(kSide, kSide, alpha), alpha, 4},
      {"BMP, run-length, 8 bits", rle_bmp, [&](int x, int y) { return PaletteColour(index(x, y)); },
       3},
      {"TGA, raw, 24 bits", Tga(kSide, kSide, false, 24, Pattern), Pattern, 3},
      {"TGA, run-length, 32 bits", rle_tga, tile, 4},
      {"BMP, run-length, its last row cut", Bytes(rle_bmp.begin(), rle_bmp.end() - 1000), nullptr,
       0},
      {"TGA, run-length, its last packet cut", Bytes(rle_tga.begin(), rle_tga.end() - 5), nullptr,
       0},
  };
  const std::string path = TestHome() + "/picture";
  for (const auto& c : cases) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(c.file.data()), std::streamsize(c.file.size()));
    const Cost cost =
        CostInChild([] {}, [&] { return plat::LoadPixmap(path); }, kSide, kSide, c.want);
    EXPECT_TRUE(cost.as_wanted) << c.name;
    const double picture_mb = kSide * kSide * c.bytes_per_pixel / 1048576.0;
    EXPECT_LT(cost.peak_mb, picture_mb * (1 + kShadow) + 3) << c.name;
  }
}

// A colour-mapped TGA names its map's entries from the first one the header
// gives on; an index before it or past the map's end is black, and a map of
// more entries than an 8-bit index reaches is passed over.
TEST_F(Decoders, TgaColourMapIsIndexedFromItsFirstEntry) {
  const auto entry = [](uint32_t i) { return 0xFF000000u | (i * 0x010203u & 0xFFFFFF); };
  const struct {
    uint32_t first, length;
    std::vector<uint8_t> indices;
    std::vector<plat::Argb> want;
  } cases[] = {
      {0, 4, {0, 3, 4, 255}, {entry(0), entry(3), 0xFF000000u, 0xFF000000u}},
      {2, 300, {0, 1, 2, 255}, {0xFF000000u, 0xFF000000u, entry(0), entry(253)}},
      {250, 3, {249, 250, 252, 253}, {0xFF000000u, entry(0), entry(2), 0xFF000000u}},
      {256, 2, {0, 255, 128, 1}, {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "map from " << c.first << ", " << c.length << " entries");
    Bytes b = {0, 1, 1};  // colour-mapped, raw
    Put16(b, c.first), Put16(b, c.length), b.push_back(24);
    Put32(b, 0), Put16(b, uint32_t(c.indices.size())), Put16(b, 1);
    b.insert(b.end(), {8, 0x20});  // 8-bit indices, top-down
    for (uint32_t i = 0; i < c.length; ++i) {
      const plat::Argb e = entry(i);
      b.insert(b.end(), {uint8_t(e), uint8_t(e >> 8), uint8_t(e >> 16)});
    }
    b.insert(b.end(), c.indices.begin(), c.indices.end());
    ExpectPixels(Decode(b), int(c.indices.size()), 1,
                 [&](int x, int) { return c.want[size_t(x)]; });
  }
}

// Masks follow a 40-byte header; any other header must hold them itself.
TEST_F(Decoders, BmpBitFieldMasksComeFromTheHeaderOrRightAfterIt) {
  enum Want { kRefused, kOpaque, kAlpha };
  const struct {
    uint32_t dib, compression;
    int bpp;
    Want want;
  } cases[] = {
      {40, 3, 16, kOpaque},  {40, 3, 32, kOpaque},  {40, 6, 32, kAlpha},   {52, 3, 32, kOpaque},
      {56, 3, 32, kAlpha},   {124, 3, 16, kOpaque}, {41, 3, 32, kRefused}, {44, 3, 16, kRefused},
      {51, 3, 32, kRefused}, {52, 6, 32, kRefused}, {55, 6, 32, kRefused}, {41, 6, 32, kRefused},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "header " << c.dib << ", compression " << c.compression
                                    << ", " << c.bpp << " bits");
    const Bytes bmp = BmpBitFields(c.dib, c.compression, c.bpp);
    auto p = Decode(bmp);
    if (c.want == kRefused) {
      EXPECT_FALSE(p);
    } else {
      const bool alpha = c.want == kAlpha && c.bpp == 32;
      ExpectPixels(p, 2, 1, [&](int x, int) {
        const plat::Argb rgb = x == 0 ? 0xFF0000 : 0x00FF00;
        return rgb | (alpha ? (x == 0 ? 0x80000000u : 0x40000000u) : 0xFF000000u);
      });
    }
    // The file cut right after the header, where the masks may still be unread.
    EXPECT_FALSE(Decode(Bytes(bmp.begin(), bmp.begin() + 14 + c.dib)));
  }
}

// A w x 1 BMP of 32-bit pixels with the given red, green and blue masks
// after a 40-byte header.
Bytes BmpMasks(uint32_t r, uint32_t g, uint32_t b, const std::vector<uint32_t>& pixels) {
  const uint32_t w = uint32_t(pixels.size()), head = 14 + 40 + 12;
  Bytes bmp = {'B', 'M'};
  for (uint32_t v : {head + 4 * w, 0u, head, 40u, w, 1u}) Put32(bmp, v);
  Put16(bmp, 1), Put16(bmp, 32);
  for (uint32_t v : {3u, 0u, 0u, 0u, 0u, 0u, r, g, b}) Put32(bmp, v);
  for (uint32_t px : pixels) Put32(bmp, px);
  return bmp;
}

// A channel of n bits goes to the nearest of 256 levels, also one of more
// than 24 bits, whose value times 255 no longer fits in 32.
TEST_F(Decoders, BmpBitFieldsScaleToTheNearestLevelWhateverTheirWidth) {
  const struct {
    uint32_t r, g, b;
    std::vector<uint32_t> pixels;
    std::vector<plat::Argb> want;
  } cases[] = {
      {0xFFFFFFFF,
       0,
       0,
       {0xFFFFFFFF, 0x80000000, 0x01000000, 0},
       {0xFF0000, 0x800000, 0x010000, 0}},
      {0xFFFFFFE0, 0x1F, 0, {0xFFFFFFFF, 0x80000010}, {0xFFFF00, 0x808400}},
      {0xFFFFFF00, 0xFF, 0, {0x80000001}, {0x800100}},
      {0x3FF00000, 0xFFC00, 0x3FF, {0x3FFFFFFF, 0x20080200}, {0xFFFFFF, 0x808080}},
      {0xF800, 0x7E0, 0x1F, {0x18C3, 0xFFFF}, {0x191819, 0xFFFFFF}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.r << " " << c.g << " " << c.b);
    ExpectPixels(Decode(BmpMasks(c.r, c.g, c.b, c.pixels)), int(c.pixels.size()), 1,
                 [&](int x, int) { return 0xFF000000u | c.want[size_t(x)]; });
  }
}

TEST_F(Decoders, JpegBaselineProgressiveAndGrey) {
  for (const char* name : {"redblue.jpg", "redblue_progressive.jpg"}) {
    auto p = Decode(DataFile(name));
    ASSERT_TRUE(p) << name;
    EXPECT_EQ(p->Width(), 16);
    EXPECT_EQ(p->Height(), 16);
    EXPECT_EQ(p->Format(), plat::PixFormat::RGB888);
    const plat::Argb red = p->ReadPixel(2, 8), blue = p->ReadPixel(13, 8);
    EXPECT_GT((red >> 16) & 255, 230u) << name;
    EXPECT_LT(red & 255, 30u) << name;
    EXPECT_GT(blue & 255, 230u) << name;
    EXPECT_LT((blue >> 16) & 255, 30u) << name;
  }
  auto grey = Decode(DataFile("grey.jpg"));
  ASSERT_TRUE(grey);
  const plat::Argb g = grey->ReadPixel(3, 3);
  EXPECT_NEAR(int((g >> 8) & 255), 128, 2);
  EXPECT_EQ((g >> 16) & 255, g & 255);
}

// A photograph has about ten scans; hundreds would take many seconds.
TEST_F(Decoders, JpegScansAreBoundedByCountAndByCountTimesPixels) {
  const Bytes many = DataFile("grey_704_scans.jpg");
  ASSERT_EQ(ScanStarts(many).size(), 704u);
  EXPECT_FALSE(Decode(many));
  EXPECT_FALSE(Decode(FirstScans(many, 101)));
  for (size_t scans : {1, 10, 100}) {
    auto p = Decode(FirstScans(many, scans));
    ASSERT_TRUE(p) << scans << " scans";
    EXPECT_EQ(p->Width(), 8);
  }
  // 21 scans of the largest picture are over the budget (and so is the
  // store they take); the decoder gives up before it starts on them.
  EXPECT_FALSE(Decode(ClaimSize(FirstScans(many, 21), 8192, 8192)));
}

// A scan whose data ends before its last block is damaged, also when an end
// marker follows: not a picture whose rest is grey. So is a file whose scans
// end before each component's first coefficients came.
TEST_F(Decoders, JpegScansCutShortGiveNothing) {
  for (const char* name : {"redblue.jpg", "redblue_progressive.jpg", "redblue_3_scans.jpg"}) {
    const Bytes j = DataFile(name);
    ASSERT_FALSE(Scans(j).empty()) << name;
    for (const Scan& scan : Scans(j))
      for (size_t n = scan.data; n < scan.end; ++n) {
        Bytes cut(j.begin(), j.begin() + n);
        cut.insert(cut.end(), {0xFF, 0xD9});
        EXPECT_FALSE(Decode(cut)) << name << " cut at " << n;
      }
  }
  const Bytes three = DataFile("redblue_3_scans.jpg");
  ASSERT_EQ(ScanStarts(three).size(), 3u);
  EXPECT_FALSE(Decode(FirstScans(three, 1)));
  EXPECT_FALSE(Decode(FirstScans(three, 2)));
  // The third component given the second's identifier, and its scan too:
  // that scan fills the second once more, and the third stays empty.
  const uint8_t sof0[] = {0xFF, 0xC0};
  Bytes twice = three;
  const auto frame = std::search(twice.begin(), twice.end(), std::begin(sof0), std::end(sof0));
  ASSERT_NE(frame, twice.end());
  frame[10 + 3 * 2] = twice[Scans(three)[2].start + 5] = 2;
  EXPECT_FALSE(Decode(twice));
  auto p = Decode(three);
  ASSERT_TRUE(p);
  EXPECT_GT((p->ReadPixel(2, 8) >> 16) & 255, 230u);
  EXPECT_GT(p->ReadPixel(13, 8) & 255, 230u);

  // A few hundred bytes claiming 8192 x 8192 pixels.
  const Bytes j = DataFile("redblue.jpg");
  Bytes cut(j.begin(), j.begin() + Scans(j)[0].data + 5);
  cut.insert(cut.end(), {0xFF, 0xD9});
  const Cost cost = DecodeInChild([&] { return ClaimSize(cut, 8192, 8192); }, 0, 0, nullptr);
  EXPECT_TRUE(cost.as_wanted);
}

// A w x h JPEG by libjpeg's encoder from rows in `in` (grey, RGB or CMYK),
// coded as `out`, its first component sampled h_samp x v_samp times as
// often as the others; progressive unless told.
struct JpegSpec {
  const char* name;
  int w, h;
  J_COLOR_SPACE in, out;
  int h_samp = 1, v_samp = 1;
  bool progressive = true;
};
Bytes EncodeJpeg(const JpegSpec& s, const std::function<void(int y, uint8_t* row)>& fill) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = JDIMENSION(s.w);
  c.image_height = JDIMENSION(s.h);
  c.in_color_space = s.in;
  c.input_components = s.in == JCS_GRAYSCALE ? 1 : s.in == JCS_CMYK ? 4 : 3;
  jpeg_set_defaults(&c);
  jpeg_set_colorspace(&c, s.out);
  jpeg_set_quality(&c, 95, TRUE);
  for (int i = 0; i < c.num_components; ++i)
    c.comp_info[i].h_samp_factor = i == 0 ? s.h_samp : 1,
    c.comp_info[i].v_samp_factor = i == 0 ? s.v_samp : 1;
  if (s.progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row(size_t(s.w) * size_t(c.input_components));
  while (c.next_scanline < c.image_height) {
    fill(int(c.next_scanline), row.data());
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&c, rows, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  Bytes b(out, out + size);
  std::free(out);
  return b;
}

// A progressive JPEG opens whatever the store of its coefficients takes, up
// to the size cap: each of these but the last is over 80 MiB, at full and at
// half colour resolution, grey, and CMYK (Adobe's inverted inks, as its
// encoder writes them), four components with a store of 8 bytes a pixel;
// the last, smaller, has its inks coded as YCCK.
TEST_F(Decoders, JpegOfSeveralScansOpensInEveryColourSpaceAndSampling) {
  const JpegSpec specs[] = {
      {"4:4:4", 5000, 3500, JCS_RGB, JCS_YCbCr},
      {"4:2:2", 6000, 4000, JCS_RGB, JCS_YCbCr, 2, 1},
      {"4:2:0", 8192, 8192, JCS_RGB, JCS_YCbCr, 2, 2},
      {"grey", 7200, 6000, JCS_GRAYSCALE, JCS_GRAYSCALE},
      {"CMYK", 4000, 3000, JCS_CMYK, JCS_CMYK},
      {"YCCK", 1600, 1200, JCS_CMYK, JCS_YCCK},
  };
  for (const JpegSpec& s : specs) {
    SCOPED_TRACE(s.name);
    // Smooth shades, which the coding keeps to within a few levels.
    const auto want = [&](int x, int y) {
      const uint32_t r = uint32_t(x * 255 / s.w), g = uint32_t(y * 255 / s.h);
      if (s.in == JCS_GRAYSCALE) return 0xFF000000u | (r + g) / 2 * 0x010101u;
      return 0xFF000000u | r << 16 | g << 8 | (r + g) / 2;
    };
    const Bytes jpeg = EncodeJpeg(s, [&](int y, uint8_t* row) {
      for (int x = 0; x < s.w; ++x) {
        const plat::Argb c = want(x, y);
        if (s.in == JCS_GRAYSCALE)
          *row++ = uint8_t(c);
        else
          *row++ = uint8_t(c >> 16), *row++ = uint8_t(c >> 8), *row++ = uint8_t(c);
        if (s.in == JCS_CMYK) *row++ = 255;  // no black ink
      }
    });
    const std::string path = TestHome() + "/large.jpg";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
    const plat::PixmapRef p = plat::LoadPixmap(path);
    if (!p) {
      ADD_FAILURE() << "refused";
      continue;
    }
    ASSERT_EQ(p->Width(), s.w);
    ASSERT_EQ(p->Height(), s.h);
    int worst = 0;
    for (int y = 0; y < s.h; y += 37)
      for (int x = 0; x < s.w; x += 41)
        for (int shift = 0; shift < 24; shift += 8)
          worst = std::max(worst, std::abs(int(p->ReadPixel(x, y) >> shift & 255) -
                                           int(want(x, y) >> shift & 255)));
    EXPECT_LE(worst, 6);
  }
}

TEST_F(Decoders, ContentDecidesNotTheName) {
  const std::string path = TestHome() + "/really_a_bmp.png";
  const auto bmp = Bmp(2, 2, 24, false, Pattern);
  auto s = plat::WriteStream(path);
  s->Write(bmp.data(), bmp.size());
  s->Close();
  ExpectPixels(plat::LoadPixmap(path), 2, 2, Pattern);
}

// What the cap refuses, the load tells apart from a damaged file: a header
// that claims more, sound in all else (for a TGA, which has no signature,
// with the pixels there too).
TEST_F(Decoders, HugeClaimsAreRefusedBeforeAllocating) {
  Bytes bmp = Bmp(2, 2, 24, false, Pattern);
  const auto wide = [&](int at) {  // width, then height
    Bytes big = bmp;
    big[at] = 0xA0, big[at + 1] = 0x86, big[at + 2] = 0x01, big[at + 3] = 0;  // 100000
    return big;
  };
  Bytes tall = Bmp(1000, 1, 24, false, Pattern);
  tall[22] = 0xE8, tall[23] = 0x03;  // 1000 rows claimed, one present
  Bytes tga = Tga(2, 2, false, 24, Pattern);
  tga[12] = tga[13] = tga[14] = tga[15] = 0xFF;  // 65535 x 65535, without its pixels
  Bytes big_tga = Tga(1, 1, false, 24, Pattern);
  big_tga.resize(18);
  big_tga[12] = 0x01, big_tga[13] = 0x20;  // 8193 x 8192, with its pixels
  big_tga[14] = 0x00, big_tga[15] = 0x20;
  const std::string big_tga_file = SparseFile("big.tga", {{big_tga, 8193ull * 8192 * 3}});
  Bytes bad_sum = PngHeader(30000, 30000);
  bad_sum.back() ^= 1;
  const struct {
    const char* name;
    std::function<plat::PixmapRef()> load;
    bool too_large;
  } cases[] = {
      {"PNG of 100000 x 100000", [] { return Decode(PngHeader(100000, 100000)); }, true},
      {"PNG of 30000 x 30000", [] { return Decode(PngHeader(30000, 30000)); }, true},
      {"PNG of 40000 x 1", [] { return Decode(PngHeader(40000, 1)); }, true},
      {"PNG header with a wrong checksum", [&] { return Decode(bad_sum); }, false},
      {"BMP 100000 wide", [&] { return Decode(wide(18)); }, true},
      {"BMP 100000 high", [&] { return Decode(wide(22)); }, true},
      {"BMP without its rows", [&] { return Decode(tall); }, false},
      {"TGA without its pixels", [&] { return Decode(tga); }, false},
      {"TGA of 8193 x 8192", [&] { return plat::LoadPixmap(big_tga_file); }, true},
      {"JPEG of 8193 x 8192", [] { return Decode(ClaimSize(DataFile("redblue.jpg"), 8193, 8192)); },
       true},
      {"progressive JPEG of 40000 x 100",
       [] { return Decode(ClaimSize(DataFile("redblue_progressive.jpg"), 40000, 100)); }, true},
      {"JPEG of 8192 x 8192, damaged",
       [] { return Decode(ClaimSize(DataFile("redblue.jpg"), 8192, 8192)); }, false},
  };
  ASSERT_FALSE(big_tga_file.empty());
  for (const auto& c : cases) {
    EXPECT_FALSE(c.load()) << c.name;
    EXPECT_EQ(plat::LastLoadTooLarge(), c.too_large) << c.name;
    EXPECT_FALSE(plat::LastLoadOutOfMemory()) << c.name;
  }
  // A picture that then opens is no longer refused at all.
  ExpectPixels(Decode(bmp), 2, 2, Pattern);
  EXPECT_FALSE(plat::LastLoadTooLarge());
}

TEST_F(Decoders, DamagedFilesGiveNothingAndNeverCrash) {
  auto p = plat::TPixmap::Create(6, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) p->WritePixel(x, y, Pattern(x, y));
  const std::string path = TestHome() + "/t.png";
  ASSERT_TRUE(plat::SavePixmapPNG(p, path));
  const Bytes png = plat::ReadAllBytes(path);
  const std::vector<std::pair<const char*, Bytes>> files = {
      {"png", png},
      {"jpeg", DataFile("redblue.jpg")},
      {"progressive", DataFile("redblue_progressive.jpg")},
      {"bmp", Bmp(6, 5, 24, false, Pattern)},
      {"bmp8", Bmp(6, 5, 8, true, Pattern)},
      {"bmp-bitfields", BmpBitFields(40, 3, 16)},
      {"bmp-rle8", BmpRle(5, 3, 8, {3, 1, 2, 2, 0, 0, 0, 5, 1, 2, 3, 4, 5, 0, 0, 0, 2, 6, 0, 1})},
      {"bmp-rle4", BmpRle(5, 3, 4, {5, 0x12, 0, 0, 0, 3, 0x56, 0x70, 0, 2, 1, 1, 2, 0x9A, 0, 1})},
      {"tga", Tga(6, 5, false, 24, Pattern)},
      {"tga-rle", Tga(6, 5, true, 32, Pattern)},
  };
  for (const auto& [name, bytes] : files) {
    ASSERT_TRUE(Decode(bytes)) << name;
    // Every cut short: nothing, except a PNG that keeps its last row: it
    // lacks no more than the stream's last byte, the stream's and the chunk's
    // checksums and the end chunk, and gives the whole picture.
    for (size_t n = 0; n < bytes.size(); ++n) {
      const Bytes cut(bytes.begin(), bytes.begin() + n);
      if (std::string(name) == "png" && n + 1 + 4 + 4 + 12 >= bytes.size()) {
        ExpectPixels(Decode(cut), 6, 5, Pattern);
        continue;
      }
      EXPECT_FALSE(Decode(cut)) << name << " cut at " << n;
    }
    // Bytes changed at random: any result but a crash.
    uint32_t seed = 7;
    for (int i = 0; i < 300; ++i) {
      Bytes bad = bytes;
      for (int k = 0; k < 3; ++k) {
        seed = seed * 1664525u + 1013904223u;
        bad[seed % bad.size()] ^= uint8_t(seed >> 24 | 1);
      }
      Decode(bad);
    }
  }
  EXPECT_FALSE(plat::LoadPixmap(TestHome() + "/missing.png"));
  const Bytes text = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l',
                      'd', '!', '!', '!', '!', '!', '!', '!', '!', '!'};
  EXPECT_FALSE(Decode(text));
}

// Files near the read limit cost no more than the picture they give: what
// decoding does not use is passed over unread, what lies after the picture
// is never read, and what can't be a picture of the size its header claims
// is refused unread.
TEST_F(Decoders, HostileFilesAreRefusedOrReadOnlyAsFarAsTheirPictureNeeds) {
  constexpr uint64_t kGap = 400u << 20;
  const Bytes jpeg = DataFile("redblue.jpg");
  const plat::PixmapRef jpeg_picture = Decode(jpeg);
  ASSERT_TRUE(jpeg_picture);
  const PixelFn jpeg_pixels = [&](int x, int y) { return jpeg_picture->ReadPixel(x, y); };
  const Bytes jpeg_start(jpeg.begin(), jpeg.begin() + 2);
  const Bytes jpeg_rest(jpeg.begin() + 2, jpeg.end());
  const Bytes jpeg_scan(jpeg.begin(), jpeg.end() - 2);  // without its end marker
  // 6400 application segments of 64 KiB, their data holes in the file.
  std::vector<Part> segments = {{jpeg_start}};
  for (int k = 0; k < 6400; ++k) segments.push_back({{0xFF, 0xE1, 0xFF, 0xFF}, 0xFFFF - 2});
  segments.push_back({jpeg_rest});
  // A million empty ones, 8 MB of quantisation tables, 8 MB of junk (after
  // a comment: a JPEG starts with a marker).
  Bytes empty_segments, tables, junk = Segment(0xFE, {});
  junk.resize(junk.size() + (8 << 20), 0);
  for (int k = 0; k < 1000000; ++k) empty_segments.insert(empty_segments.end(), {0xFF, 0xE1, 0, 2});
  const Bytes table = Segment(0xDB, Bytes(65, 1));
  while (tables.size() < (8u << 20)) tables.insert(tables.end(), table.begin(), table.end());
  // More restart markers in the scan than it has blocks.
  Bytes restarts = jpeg_scan;
  for (int k = 0; k < 100; ++k) restarts.insert(restarts.end(), {0xFF, uint8_t(0xD0 + k % 8)});
  restarts.insert(restarts.end(), {0xFF, 0xD9});
  const Bytes bmp_head = Bmp(1, 1, 24, false, Pattern);
  Bytes wide_bmp(bmp_head.begin(), bmp_head.begin() + 54), wide_tga = Tga(1, 1, false, 24, Pattern);
  for (int k = 0; k < 4; ++k)
    wide_bmp[18 + k] = uint8_t(8193 >> (8 * k)), wide_bmp[22 + k] = uint8_t(8192 >> (8 * k));
  wide_tga.resize(18);
  wide_tga[12] = 8193 & 255, wide_tga[13] = 8193 >> 8, wide_tga[14] = 0, wide_tga[15] = 8192 >> 8;
  const uint64_t wide_pixels = 8193ull * 8192 * 3;
  const Bytes head = PngHeader(16, 16);
  const Bytes png = Png(16, 16, ZlibStream(PatternRows(16, 16), 0));
  const Bytes rest(png.begin() + long(head.size()), png.end());  // IDAT and IEND
  // Four text chunks of 100 MB, their data holes in the file.
  std::vector<Part> texts = {{head}};
  for (int k = 0; k < 4; ++k) {
    Bytes chunk_head;
    Put32BE(chunk_head, 100u << 20);
    chunk_head.insert(chunk_head.end(), {'t', 'E', 'X', 't'});
    texts.push_back({chunk_head, 100u << 20});
    texts.push_back({{0, 0, 0, 0}});  // its checksum, never looked at
  }
  texts.push_back({rest});
  // 1.1 million empty pixel-data chunks before the picture's own.
  Bytes empties = head;
  Bytes empty;
  PutChunk(empty, "IDAT", {});
  for (int i = 0; i < 1100000; ++i) empties.insert(empties.end(), empty.begin(), empty.end());
  empties.insert(empties.end(), rest.begin(), rest.end());
  // A pixel stream of 1.5 MB for 16 x 16 pixels: empty stored blocks first.
  const Bytes rows = PatternRows(16, 16);
  Bytes padded = {0x78, 0x01};
  for (int i = 0; i < 300000; ++i) padded.insert(padded.end(), {0, 0, 0, 0xFF, 0xFF});
  padded.insert(padded.end(), {1, uint8_t(rows.size()), uint8_t(rows.size() >> 8),
                               uint8_t(~rows.size()), uint8_t(~rows.size() >> 8)});
  padded.insert(padded.end(), rows.begin(), rows.end());
  Put32BE(padded, uint32_t(adler32(1, rows.data(), uInt(rows.size()))));
  const struct {
    const char* name;
    std::string path;
    PixelFn want;  // 16 x 16 pixels; none: refused
  } cases[] = {
      {"400 MB of zeros", SparseFile("zeros", {{{}, kGap}}), nullptr},
      {"PNG, 1.1 million empty pixel-data chunks", SparseFile("empties.png", {{empties}}), nullptr},
      {"PNG, a pixel stream longer than any coding of its picture",
       SparseFile("padded.png", {{Png(16, 16, padded)}}), nullptr},
      {"PNG, text chunks of 400 MB", SparseFile("texts.png", texts), Pattern},
      {"PNG, 400 MB after its end", SparseFile("after.png", {{png, kGap}}), Pattern},
      {"BMP, 400 MB after its rows",
       SparseFile("after.bmp", {{Bmp(16, 16, 24, false, Pattern), kGap}}), Pattern},
      {"TGA, 400 MB after its pixels",
       SparseFile("after.tga", {{Tga(16, 16, false, 24, Pattern), kGap}}), Pattern},
      {"BMP, 8193 x 8192 pixels, over the cap", SparseFile("wide.bmp", {{wide_bmp, wide_pixels}}),
       nullptr},
      {"TGA, 8193 x 8192 pixels, over the cap", SparseFile("wide.tga", {{wide_tga, wide_pixels}}),
       nullptr},
      {"JPEG, 400 MB of application segments before the picture",
       SparseFile("segments.jpg", segments), jpeg_pixels},
      {"JPEG, 400 MB after its end", SparseFile("after.jpg", {{jpeg, kGap}}), jpeg_pixels},
      {"JPEG, 400 MB of junk after its start",
       SparseFile("junk.jpg", {{{0xFF, 0xD8, 0xFF, 0x00}, kGap}, {jpeg_rest}}), nullptr},
      {"JPEG, 400 MB of junk in its scan",
       SparseFile("long_scan.jpg", {{jpeg_scan, kGap}, {{0xFF, 0xD9}}}), nullptr},
      {"JPEG, a million empty segments",
       SparseFile("empty_segments.jpg", {{AfterStart(jpeg, empty_segments)}}), nullptr},
      {"JPEG, 8 MB of tables", SparseFile("tables.jpg", {{AfterStart(jpeg, tables)}}), nullptr},
      {"JPEG, 8 MB of junk", SparseFile("junk8.jpg", {{AfterStart(jpeg, junk)}}), nullptr},
      {"JPEG, more restart markers than blocks", SparseFile("restarts.jpg", {{restarts}}), nullptr},
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(c.path.empty()) << c.name;
    const Cost cost = CostInChild([] {}, [&] { return plat::LoadPixmap(c.path); }, 16, 16, c.want);
    EXPECT_TRUE(cost.as_wanted) << c.name;
    EXPECT_LT(cost.peak_mb, 8) << c.name;
  }
}

// What the JPEG reader bounds, real files hold only a little of: their
// segments, junk and restart markers within those bounds cost nothing, and
// a file decodes alike from memory and streamed from the disk, however its
// segments fall on the blocks it is read in; so does a file of several
// scans, whose rest is walked before its scans are decoded.
TEST_F(Decoders, JpegSegmentsJunkAndRestartsOfRealFilesDecode) {
  const Bytes jpeg = DataFile("redblue.jpg"), progressive = DataFile("redblue_progressive.jpg");
  const plat::PixmapRef want = Decode(jpeg), want_progressive = Decode(progressive);
  ASSERT_TRUE(want && want_progressive);
  Bytes exif(60000, 'e'), profile(65533, 'p'), junk = Segment(0xFE, {});
  junk.resize(junk.size() + (1 << 20), 0);
  Bytes lots;  // an EXIF block, a profile in 4 segments, a comment, some junk
  for (const Bytes& s : {Segment(0xE1, exif), Segment(0xE2, profile), Segment(0xE2, profile),
                         Segment(0xE2, profile), Segment(0xE2, Bytes(100, 'p')),
                         Segment(0xFE, Bytes(5000, 'c')), Bytes(3000, 0), Bytes{0xFF, 0xFF}})
    lots.insert(lots.end(), s.begin(), s.end());
  Bytes restarts(jpeg.begin(), jpeg.end() - 2);  // one fewer than the blocks allow, and
  for (int k = 0; k < 67; ++k) restarts.insert(restarts.end(), {0xFF, uint8_t(0xD0 + k % 8)});
  restarts.insert(restarts.end(), {0xFF, 0xD9});
  const size_t second_scan = ScanStarts(progressive)[1];
  const struct {
    const char* name;
    Bytes file;
    const plat::PixmapRef& picture;
  } cases[] = {
      {"segments of every size, junk and fill bytes", AfterStart(jpeg, lots), want},
      {"a million bytes of junk", AfterStart(jpeg, junk), want},
      {"stray restart markers after the scan", restarts, want},
      {"segments with no data", AfterStart(jpeg, Segment(0xE1, {})), want},
      {"progressive, segments before", AfterStart(progressive, lots), want_progressive},
      {"progressive, segments between its scans", Inserted(progressive, second_scan, lots),
       want_progressive},
      {"progressive, junk between its scans", Inserted(progressive, second_scan, junk),
       want_progressive},
  };
  const std::string path = TestHome() + "/real.jpg";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto pixels = [&](int x, int y) { return c.picture->ReadPixel(x, y); };
    ExpectPixels(Decode(c.file), 16, 16, pixels);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(c.file.data()), std::streamsize(c.file.size()));
    ExpectPixels(plat::LoadPixmap(path), 16, 16, pixels);
  }
}

// A close request stops the reading of a file from outside half-way; the
// game's own pictures are still read to their end.
TEST_F(Decoders, ACloseRequestStopsTheReadingOfAFile) {
  constexpr int kSide = 2048;  // 12 MiB of rows
  const Bytes bmp = Bmp(1, 1, 24, false, Pattern);
  Bytes head(bmp.begin(), bmp.begin() + 54);
  const uint32_t rows = kSide * kSide * 3;
  for (auto [at, v] : {std::pair{2, 54 + rows}, {18, kSide}, {22, kSide}})
    for (int k = 0; k < 4; ++k) head[at + k] = uint8_t(v >> (8 * k));
  const std::string path = SparseFile("large.bmp", {{head, rows}});
  ASSERT_FALSE(path.empty());
  const plat::PixmapRef whole = plat::LoadPixmap(path);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->Height(), kSide);
  EXPECT_EQ(whole->ReadPixel(kSide - 1, kSide - 1), 0xFF000000u);
  const Bytes own = Bmp(6, 5, 24, false, Pattern);
  plat::RegisterResource("test/own.bmp", own.data(), own.size());
  plat::test::RequestClose();
  EXPECT_FALSE(plat::LoadPixmap(path));
  ExpectPixels(plat::LoadPixmap("incbin::test/own.bmp"), 6, 5, Pattern);
}

// Without the memory a picture from outside asks for, it is refused as one
// that does not decode: also where the shortage meets the decoder inside the
// C library's callback, or the C library's own allocations; and the load
// tells that memory ran short, which a damaged or oversized file never does.
// Elsewhere a shortage ends the program with one line on standard error,
// after the end hooks.
TEST_F(Decoders, AMemoryShortageRefusesThePictureAndEndsOnlyWhereTheGameNeedsTheMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's shadow memory leaves no room for an address-space limit";
#endif
  const std::string err = TestHome() + "/shortage.err", marker = TestHome() + "/hook-ran";
  const Bytes bmp = Bmp(1, 1, 24, false, Pattern);
  Bytes head(bmp.begin(), bmp.begin() + 54);
  for (auto [at, v] : {std::pair{18, 4096u}, {22, 4096u}})
    for (int k = 0; k < 4; ++k) head[at + k] = uint8_t(v >> (8 * k));
  const std::string large = SparseFile("shortage.bmp", {{head, 4096u * 4096 * 3}});
  ASSERT_FALSE(large.empty());
  Bytes huge_png = PngHeader(8192, 8192);
  PutChunk(huge_png, "IDAT", ZlibStream(Bytes(1000, 0), 0));
  // libjpeg keeps the coefficients of a progressive picture itself (72 MiB
  // for 5000 x 5000); a single scan goes straight into the picture.
  const Bytes progressive = ClaimSize(DataFile("redblue_progressive.jpg"), 5000, 5000);
  const Bytes baseline = ClaimSize(DataFile("redblue.jpg"), 8192, 8192);
  const std::string baseline_file = SparseFile("shortage.jpg", {{baseline}});
  ASSERT_FALSE(baseline_file.empty());
  Bytes damaged = DataFile("redblue.jpg");
  damaged.resize(damaged.size() / 2);
  const struct {
    std::function<plat::PixmapRef()> load;
    bool memory;
  } refusals[] = {
      {[&] { return Decode(huge_png); }, true},
      {[&] { return plat::LoadPixmap(large); }, true},
      {[&] { return Decode(progressive); }, true},
      {[&] { return Decode(baseline); }, true},
      {[&] { return plat::LoadPixmap(baseline_file); }, true},
      {[&] { return Decode(damaged); }, false},
      {[&] { return Decode(PngHeader(100000, 100000)); }, false},
  };
  const pid_t pid = fork();
  if (pid == 0) {
    // The end that a shortage takes is the game's, which its process sets up.
    plat::TProcess process(0, nullptr);
    process.ReserveMemory();
    const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, STDERR_FILENO);
    // Room for 32 MiB more than the process holds now.
    const rlimit limit{rlim_t(StatusKb("VmSize") + (32 << 10)) << 10, RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(10);
    for (size_t i = 0; i < std::size(refusals); ++i)
      if (refusals[i].load() || plat::LastLoadOutOfMemory() != refusals[i].memory)
        _exit(20 + int(i));
    if (!Decode(Bmp(6, 5, 24, false, Pattern)) || plat::LastLoadOutOfMemory()) _exit(13);
    plat::OnEnd([&] { std::ofstream(marker) << "saved"; });
    std::vector<char> board(64 << 20, 1);  // memory the program itself needs
    _exit(14);
  }
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::ifstream in(err);
  const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(said, "vudivudover: out of memory\n");
  EXPECT_EQ(plat::FileSize(marker), 5);
}

// Loads run in a child whose address space has room for `room_mib` MiB more
// than it holds: for each, whether it gave a picture and whether the load
// told that memory ran short. Empty when the child failed.
struct Outcome {
  bool picture, memory;
};
std::vector<Outcome> UnderMemoryLimit(long room_mib,
                                      const std::vector<std::function<plat::PixmapRef()>>& loads) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const rlimit limit{rlim_t(StatusKb("VmSize") + (room_mib << 10)) << 10, RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(10);
    std::vector<Outcome> out;
    out.reserve(loads.size());
    for (const auto& load : loads) {
      const bool picture = bool(load());
      out.push_back({picture, plat::LastLoadOutOfMemory()});
    }
    const ssize_t bytes = ssize_t(out.size() * sizeof(Outcome));
    _exit(write(fds[1], out.data(), size_t(bytes)) == bytes ? 0 : 1);
  }
  close(fds[1]);
  std::vector<Outcome> out(loads.size());
  const ssize_t bytes = ssize_t(out.size() * sizeof(Outcome));
  if (pid < 0 || child::WaitFor(pid, 120) != 0 || read(fds[0], out.data(), size_t(bytes)) != bytes)
    out.clear();
  close(fds[0]);
  return out;
}

// A JPEG of several scans is decoded into a store of all its coefficients
// (72 MiB for 5000 x 5000 at half colour resolution), made before the first
// scan is read. A file that can't give a picture is refused before: one cut
// short, one whose scans decoding refuses (over 100, or over 20 scans' worth
// of the largest picture). So with too little memory left for a store, only
// a file that may give a picture asks for one, and is refused for memory:
// also the largest picture, whose store is bounded by its pixels alone.
TEST_F(Decoders, AJpegOfSeveralScansThatGivesNothingNeverAsksForItsStore) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's shadow memory leaves no room for an address-space limit";
#endif
  const Bytes progressive = ClaimSize(DataFile("redblue_progressive.jpg"), 5000, 5000);
  const Bytes three = DataFile("redblue_3_scans.jpg");  // full colour resolution
  const Bytes grey = DataFile("grey_704_scans.jpg");
  const struct {
    const char* name;
    Bytes file;
    bool memory;
  } cases[] = {
      {"whole", progressive, true},
      {"cut after its first scan",
       Bytes(progressive.begin(), progressive.begin() + ScanStarts(progressive)[1]), false},
      {"cut before its end marker", Bytes(progressive.begin(), progressive.end() - 2), false},
      {"101 scans", ClaimSize(FirstScans(grey, 101), 6000, 6000), false},
      {"37 scans of 6000 x 6000 pixels", ClaimSize(FirstScans(grey, 37), 6000, 6000), true},
      {"38 scans of 6000 x 6000 pixels", ClaimSize(FirstScans(grey, 38), 6000, 6000), false},
      {"a component that no scan begins", ClaimSize(FirstScans(three, 2), 3600, 3600), false},
      {"a store of 192 MiB", ClaimSize(DataFile("redblue_progressive.jpg"), 8192, 8192), true},
      {"a store of 384 MiB", ClaimSize(three, 8192, 8192), true},
  };
  std::vector<std::function<plat::PixmapRef()>> loads;
  for (const auto& c : cases) loads.push_back([&c] { return Decode(c.file); });
  const std::vector<Outcome> got = UnderMemoryLimit(16, loads);
  ASSERT_EQ(got.size(), std::size(cases));
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_FALSE(got[i].picture) << cases[i].name;
    EXPECT_EQ(got[i].memory, cases[i].memory) << cases[i].name;
  }
}

// Tests can have every picture from a file refused as for memory; the
// game's own pictures, and files that are not there, are not.
TEST_F(Decoders, PicturesCanBeRefusedAsForMemory) {
  const Bytes bmp = Bmp(6, 5, 24, false, Pattern);
  const std::string path = TestHome() + "/short.bmp";
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bmp.data()), std::streamsize(bmp.size()));
  plat::RegisterResource("test/short.bmp", bmp.data(), bmp.size());
  plat::test::SetPicturesShortOfMemory(true);
  EXPECT_FALSE(plat::LoadPixmap(path));
  EXPECT_TRUE(plat::LastLoadOutOfMemory());
  EXPECT_FALSE(plat::LoadPixmap(TestHome() + "/missing.bmp"));
  EXPECT_FALSE(plat::LastLoadOutOfMemory());
  ExpectPixels(plat::LoadPixmap("incbin::test/short.bmp"), 6, 5, Pattern);
  EXPECT_FALSE(plat::LastLoadOutOfMemory());
  plat::test::Install();
  ExpectPixels(plat::LoadPixmap(path), 6, 5, Pattern);
  EXPECT_FALSE(plat::LastLoadOutOfMemory());
}

}  // namespace
