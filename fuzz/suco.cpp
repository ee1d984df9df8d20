// Suco metrics: square cells in reading order. Every glyph is one whole cell
// of the sheet and its measured size lies within the cell.
#include "fonts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const FenwixFontRef font = LoadMetricsFont(data, size, ".suc", FENWIX_SUCO);
  if (!font) return 0;
  const int32_t cell = MetricInt(data, size, 4);
  FUZZ_CHECK(cell >= 1 && font->FontHeight >= 0 && font->FontHeight <= 16384);
  const int64_t cells = int64_t{kSheetWidth / cell} * (kSheetHeight / cell);
  int64_t used = 0;
  for (int k = 1; k < font->CountGlyphs(); ++k) {
    const FenwixGlyphRef& g = font->Glyphs[k];
    if (!g) continue;
    ++used;
    FUZZ_CHECK(g->G_Pixmap && g->G_Pixmap->Width() == cell && g->G_Pixmap->Height() == cell);
    CheckPixmap(g->G_Pixmap);
    FUZZ_CHECK(g->G_Width >= 0 && g->G_Width <= cell && g->G_Height >= 0 && g->G_Height <= cell);
  }
  FUZZ_CHECK(used <= cells);
  return 0;
}
