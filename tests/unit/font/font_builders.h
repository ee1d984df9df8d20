// Builders for the font tests: glyph strips and sheets painted box by box,
// saved as PNG into the test's HOME, and metrics files built byte by byte.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "test_home.h"

namespace fonttest {

constexpr plat::Argb kWhite = 0xFFFFFFFF;

struct Box {
  int x, y, w, h;  // within the tile
  plat::Argb argb = kWhite;
};
using Tile = std::vector<Box>;

// Tiles of tw x th in reading order, perRow to a row (0: all in one row),
// with extra pixels on the right and at the bottom that belong to no tile.
inline plat::PixmapRef BuildStrip(int tw, int th, const std::vector<Tile>& tiles, int perRow = 0,
                                  int extraW = 0, int extraH = 0) {
  int n = static_cast<int>(tiles.size());
  if (perRow <= 0) perRow = n > 0 ? n : 1;
  int rows = (n + perRow - 1) / perRow;
  if (rows == 0) rows = 1;
  auto pm = plat::TPixmap::Create(perRow * tw + extraW, rows * th + extraH);
  pm->ClearPixels(0);
  for (int k = 0; k < n; ++k) {
    int ox = (k % perRow) * tw, oy = (k / perRow) * th;
    for (const Box& b : tiles[k])
      for (int y = b.y; y < b.y + b.h; ++y)
        for (int x = b.x; x < b.x + b.w; ++x) pm->WritePixel(ox + x, oy + y, b.argb);
  }
  return pm;
}

// A column band from x0 to x1 (inclusive) over rows y0..y1 (inclusive).
inline Box Cols(int x0, int x1, int y0, int y1, plat::Argb argb = kWhite) {
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1, argb};
}

inline std::string TempPath(const std::string& name) { return TestHome() + "/" + name; }

inline std::string SavePng(const plat::PixmapRef& pm, const std::string& name) {
  std::string path = TempPath(name);
  plat::SavePixmapPNG(pm, path, 1);
  return path;
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Little-endian file contents.
struct LeBytes {
  std::vector<uint8_t> b;
  LeBytes& i32(int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(uint32_t(v) >> (8 * i)));
    return *this;
  }
  LeBytes& f32(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return i32(static_cast<int32_t>(bits));
  }
  std::string Save(const std::string& name) const {
    std::string path = TempPath(name);
    WriteBytes(path, b);
    return path;
  }
};

}  // namespace fonttest

namespace fonttest {

// A 24-bit BMP (no alpha channel) of the pixmap's colours.
inline std::string SaveBmp24(const plat::PixmapRef& pm, const std::string& name) {
  const int w = pm->Width(), h = pm->Height();
  const int row = (w * 3 + 3) / 4 * 4;
  LeBytes f;
  auto u16 = [&](int v) {
    f.b.push_back(static_cast<uint8_t>(v));
    f.b.push_back(static_cast<uint8_t>(v >> 8));
  };
  u16('B' | ('M' << 8));
  f.i32(54 + row * h).i32(0).i32(54);
  f.i32(40).i32(w).i32(h);
  u16(1);
  u16(24);
  f.i32(0).i32(row * h).i32(2835).i32(2835).i32(0).i32(0);
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      plat::Argb p = pm->ReadPixel(x, y);
      f.b.push_back(static_cast<uint8_t>(p));
      f.b.push_back(static_cast<uint8_t>(p >> 8));
      f.b.push_back(static_cast<uint8_t>(p >> 16));
    }
    f.b.resize(f.b.size() + (row - w * 3), 0);
  }
  return f.Save(name);
}

}  // namespace fonttest
