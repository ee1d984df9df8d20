// The two metrics-font formats: the input is the metrics file beside a fixed
// glyph sheet. A font that loads keeps every glyph inside the sheet.
#pragma once

#include <memory>

#include "font/fenwix_font.h"
#include "platform/testing.h"
#include "support.h"

constexpr int kSheetWidth = 96, kSheetHeight = 64;

// The sheet (made once, opaque with a grey ramp) and the metrics path beside it.
inline std::string FontSheet() {
  static const std::string path = [] {
    plat::test::Install();
    auto pm = plat::TPixmap::Create(kSheetWidth, kSheetHeight);
    for (int y = 0; y < kSheetHeight; ++y)
      for (int x = 0; x < kSheetWidth; ++x)
        pm->WritePixel(x, y, 0xFF000000u | uint32_t((x * 2 + y) & 0xFF) * 0x010101u);
    std::string p = FuzzHome() + "sheet.png";
    FUZZ_CHECK(plat::SavePixmapPNG(pm, p));
    return p;
  }();
  return path;
}

// The little-endian int at off, 0 for bytes past the end, as the loaders read.
inline int32_t MetricInt(const uint8_t* data, size_t size, size_t off) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i)
    if (off + i < size) v |= uint32_t(data[off + i]) << (8 * i);
  return static_cast<int32_t>(v);
}

inline FenwixFontRef LoadMetricsFont(const uint8_t* data, size_t size, const char* ext,
                                     int32_t flags) {
  const std::string sheet = FontSheet();
  const std::string metrics = FuzzFile(std::string("sheet") + ext, data, size);
  return TFenwixFont::Load(sheet, 0, 0, 0, metrics, 0, 0, flags);
}
