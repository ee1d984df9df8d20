// Candy metrics: rectangles of the sheet. Every glyph is a rectangle of the
// font's height inside the sheet (a font without glyphs may be taller), and
// the drawing layer's mask colour is what it was before the load.
#include "fonts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FontSheet();
  int r0, g0, b0;
  plat::GetMaskColor(r0, g0, b0);
  const FenwixFontRef font = LoadMetricsFont(data, size, ".dat", FENWIX_CANDY);
  int r1, g1, b1;
  plat::GetMaskColor(r1, g1, b1);
  FUZZ_CHECK(r0 == r1 && g0 == g1 && b0 == b1);
  if (!font) return 0;
  FUZZ_CHECK(font->FontHeight >= 1 && font->FontHeight <= 16384);
  for (int k = 1; k < font->CountGlyphs(); ++k) {
    const FenwixGlyphRef& g = font->Glyphs[k];
    if (!g) continue;
    FUZZ_CHECK(g->G_Width >= 0 && g->G_Width <= kSheetWidth && g->G_Height == font->FontHeight);
    if (g->G_Width == 0) {
      FUZZ_CHECK(!g->G_Pixmap);
      continue;
    }
    FUZZ_CHECK(g->G_Pixmap && g->G_Pixmap->Width() == g->G_Width &&
               g->G_Pixmap->Height() == font->FontHeight);
    CheckPixmap(g->G_Pixmap);
  }
  return 0;
}
