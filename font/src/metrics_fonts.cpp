// Glyph sheets with a metrics file beside them: Suco (".suc", square cells in
// reading order) and Candy (".dat", rectangles of the sheet). A metrics file
// is outside input: every value is checked before it sizes, places or loops
// anything, and a bad file gives no font.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "fenwix_internal.h"
#include "font/fenwix_font.h"

namespace {

// Far above any real font, far below sizes that could hurt.
constexpr int32_t kMaxMetric = 16384;
constexpr int64_t kMaxMetricsBytes = 1 << 20;

constexpr int64_t kSucoHeader = 16, kSucoRecord = 24;
constexpr int64_t kCandyHeader = 36, kCandyRecord = 16;

// Little-endian values of the file; bytes past its end read as 0.
class Bytes {
 public:
  std::vector<uint8_t> data;

  int32_t Int(int64_t off) const {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(Byte(off + i)) << (8 * i);
    return static_cast<int32_t>(v);
  }
  float Float(int64_t off) const {
    uint32_t bits = static_cast<uint32_t>(Int(off));
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }
  int64_t Size() const { return static_cast<int64_t>(data.size()); }
  // Records of that size from the header on; a cut-short last one counts.
  int64_t Records(int64_t header, int64_t record) const {
    return Size() > header ? (Size() - header + record - 1) / record : 0;
  }

 private:
  uint8_t Byte(int64_t off) const { return off < Size() ? data[off] : 0; }
};

bool ReadMetrics(const std::string& path, Bytes& out) {
  plat::StreamRef s = plat::ReadStream(path);
  if (!s) return false;
  int64_t size = s->Size();
  bool ok = size >= 0 && size <= kMaxMetricsBytes;
  if (ok) {
    out.data.resize(static_cast<size_t>(size));
    ok = s->Read(out.data.data(), out.data.size()) == out.data.size();
  }
  s->Close();
  return ok;
}

bool InRange(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

// A float that truncates and negates safely.
bool SaneFloat(float v) { return std::isfinite(v) && std::fabs(v) <= kMaxMetric; }

}  // namespace

FenwixFontRef TFenwixFont::SucoFontLoader(const FenwixFontRef& font, const std::string& path,
                                          const std::string& metricsPath, int32_t charSpacing) {
  Bytes file;
  if (!ReadMetrics(metricsPath, file)) return nullptr;
  const int32_t frameCount = file.Int(0);
  const int32_t cellSize = file.Int(4);
  const int32_t fontHeight = file.Int(8);
  const int32_t spaceWidth = file.Int(12);
  if (frameCount < 0 || !InRange(cellSize, 1, kMaxMetric) || !InRange(fontHeight, 0, kMaxMetric) ||
      !InRange(spaceWidth, 0, kMaxMetric))
    return nullptr;
  font->FontHeight = fontHeight;
  CreateSpace(font, spaceWidth);

  plat::PixmapRef sheet = fenwix::LoadSheet(path, font->ImageFlags);
  if (!sheet) return nullptr;
  const int64_t perRow = sheet->Width() / cellSize;
  if (frameCount > perRow * (sheet->Height() / cellSize)) return nullptr;

  const int64_t records = file.Records(kSucoHeader, kSucoRecord);
  int64_t n = 0;  // the next cell
  for (int64_t r = 0; r < records; ++r) {
    const int64_t at = kSucoHeader + r * kSucoRecord;
    const int slot = font->CharToGlyph(file.Int(at));
    if (slot < 0) continue;  // takes no cell
    if (n >= frameCount) return nullptr;
    const int32_t width = file.Int(at + 4);
    const int32_t height = file.Int(at + 8);
    const float xOffset = file.Float(at + 12);
    const float yOffset = file.Float(at + 16);
    const float advance = file.Float(at + 20);
    if (!InRange(width, 0, cellSize) || !InRange(height, 0, cellSize) || !SaneFloat(xOffset) ||
        !SaneFloat(yOffset) || !SaneFloat(advance))
      return nullptr;
    auto glyph = std::make_shared<TFenwixFontGlyph>();
    glyph->G_Pixmap = fenwix::CopyRect(sheet, (n % perRow) * cellSize, (n / perRow) * cellSize,
                                       cellSize, cellSize);
    glyph->G_Width = width;
    glyph->G_Height = height;
    glyph->G_X = -static_cast<int32_t>(std::trunc(xOffset));
    glyph->G_Y = -static_cast<int32_t>(std::trunc(yOffset));
    glyph->G_Advance = advance + static_cast<float>(charSpacing);
    font->Glyphs[slot] = glyph;
    ++n;
  }
  return font;
}

FenwixFontRef TFenwixFont::FontCandyLoader(const FenwixFontRef& font, const std::string& path,
                                           const std::string& metricsPath, int32_t charSpacing) {
  Bytes file;
  if (!ReadMetrics(metricsPath, file)) return nullptr;
  // Nine header values; the first two and the last are not used.
  const int32_t maskRed = file.Int(8), maskGreen = file.Int(12), maskBlue = file.Int(16);
  const int32_t last = file.Int(20);  // records 0..last
  const int32_t fontHeight = file.Int(24);
  const int32_t spaceWidth = file.Int(28);
  if (!InRange(maskRed, 0, 255) || !InRange(maskGreen, 0, 255) || !InRange(maskBlue, 0, 255) ||
      !InRange(fontHeight, 1, kMaxMetric) || !InRange(spaceWidth, 0, kMaxMetric))
    return nullptr;
  font->FontHeight = fontHeight;
  CreateSpace(font, spaceWidth);

  // The file's mask colour serves this sheet only; the drawing layer's is put back.
  int red, green, blue;
  plat::GetMaskColor(red, green, blue);
  plat::SetMaskColor(maskRed, maskGreen, maskBlue);
  plat::PixmapRef sheet = fenwix::LoadSheet(path, font->ImageFlags);
  plat::SetMaskColor(red, green, blue);
  if (!sheet) return nullptr;

  // Records past the file's end would read as code 0 and be skipped, so the
  // loop stops at the end instead of running up to a huge count.
  const int64_t records =
      last < 0 ? 0 : std::min<int64_t>(int64_t(last) + 1, file.Records(kCandyHeader, kCandyRecord));
  for (int64_t r = 0; r < records; ++r) {
    const int64_t at = kCandyHeader + r * kCandyRecord;
    const int slot = font->CharToGlyph(file.Int(at));
    if (slot < 0) continue;
    const int64_t x = file.Int(at + 4), y = file.Int(at + 8), width = file.Int(at + 12);
    if (x < 0 || y < 0 || width < 0 || x + width > sheet->Width() ||
        y + fontHeight > sheet->Height())
      return nullptr;
    auto glyph = std::make_shared<TFenwixFontGlyph>();
    // A zero-wide glyph only moves the pen.
    if (width > 0) glyph->G_Pixmap = fenwix::CopyRect(sheet, x, y, width, fontHeight);
    glyph->G_Width = static_cast<int32_t>(width);
    glyph->G_Height = fontHeight;
    glyph->G_Advance = static_cast<float>(static_cast<int32_t>(width) + charSpacing);
    font->Glyphs[slot] = glyph;
  }
  return font;
}
