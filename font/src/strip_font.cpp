// Glyph strips: one tile per listed character; placement and advance come
// from the tile's columns that hold visible pixels.
#include "fenwix_internal.h"
#include "font/fenwix_font.h"

namespace {

// Smallest and largest column holding a pixel with alpha above 0; both 0
// for an empty tile.
void TileBounds(const plat::TPixmap& tile, int& left, int& right) {
  left = tile.Width();
  right = -1;
  for (int y = 0; y < tile.Height(); ++y)
    for (int x = 0; x < tile.Width(); ++x)
      if ((tile.ReadPixel(x, y) >> 24) > 0) {
        if (x < left) left = x;
        if (x > right) right = x;
      }
  if (right < 0) left = right = 0;
}

}  // namespace

FenwixFontRef TFenwixFont::AutoSizedFontLoader(const FenwixFontRef& font, const std::string& path,
                                               int32_t tileWidth, int32_t tileHeight,
                                               int32_t spaceWidth, const std::string& charList,
                                               int32_t charSpacing) {
  if (tileWidth <= 0 || tileHeight <= 0) return nullptr;
  plat::PixmapRef sheet = fenwix::LoadSheet(path, font->ImageFlags);
  if (!sheet) return nullptr;
  // Tiles in reading order; pixels beyond the last whole tile belong to none.
  const int64_t perRow = sheet->Width() / tileWidth;
  const int64_t tiles = perRow * (sheet->Height() / tileHeight);
  const int64_t n = static_cast<int64_t>(charList.size());
  if (n > tiles) return nullptr;

  CreateSpace(font, spaceWidth);
  const bool monospaced = font->Flags & FENWIX_MONOSPACED;
  for (int64_t k = 0; k < n; ++k) {
    const int slot = font->CharToGlyph(static_cast<unsigned char>(charList[k]));
    if (slot < 0) continue;  // uses up its tile all the same
    auto glyph = std::make_shared<TFenwixFontGlyph>();
    glyph->G_Pixmap = fenwix::CopyRect(sheet, (k % perRow) * tileWidth, (k / perRow) * tileHeight,
                                       tileWidth, tileHeight);
    glyph->G_Height = tileHeight;
    glyph->G_Y = -tileHeight;  // the tile stands on the pen's line
    if (monospaced) {
      glyph->G_Width = tileWidth;
      glyph->G_X = 0;
      glyph->G_Advance = static_cast<float>(tileWidth);
    } else {
      int left, right;
      TileBounds(*glyph->G_Pixmap, left, right);
      glyph->G_Width = right - left;
      glyph->G_X = -left;
      glyph->G_Advance = static_cast<float>((right - left) + charSpacing);
    }
    font->Glyphs[slot] = glyph;
  }
  font->FontHeight = tileHeight;
  return font;
}
