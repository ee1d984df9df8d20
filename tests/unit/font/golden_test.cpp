// The game's own font: the embedded strip loaded as start-up loads it.
#include <cstring>

#include "font_fixture.h"
#include "platform/embedded.h"

namespace {

// The strip is looked up under this name both among the embedded files and after the "incbin::"
// prefix when loading.
const char kStrip[] = "medien/etc/bitmapfont.png";
const char kCharlist[] = "HAVEFUNWITKROPZLBDGCSMY0123456789(,)Jx.";

// Registers every named embedded file as a resource and reports whether the strip was among them;
// entries with a null name are skipped before the compare, which builds a std::string from the
// name.
bool RegisterEmbedded() {
  bool found = false;
  for (const auto& f : plat::EmbeddedFiles()) {
    if (!f.name) continue;
    plat::RegisterResource(f.name, f.data, f.size);
    found |= std::string(f.name) == kStrip;
  }
  return found;
}

}  // namespace

TEST_F(FontTest, TheEmbeddedStripGivesTheGamesAdvancesAndWidths) {
  if (!RegisterEmbedded()) GTEST_SKIP() << kStrip << " is not embedded yet";
  // Tiles are 92 x 95, the space advances 48, with no extra spacing and flags 0.
  auto image = LoadBitmapFont(std::string("incbin::") + kStrip, 92, 95, 48, kCharlist, 0, 0);
  auto font = Fenwix(image);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->Flags, 0x400);
  EXPECT_EQ(font->ImageFlags, 7);
  EXPECT_EQ(font->Height(), 95);

  // One advance per character of kCharlist, in the same order; the size check below keeps the two
  // tables in step.
  const int advances[] = {51, 52, 53, 36, 35, 48, 51, 75, 21, 48, 48, 48, 51,
                          41, 48, 37, 40, 48, 48, 48, 38, 62, 46, 44, 27, 36,
                          37, 43, 35, 41, 39, 40, 40, 29, 22, 29, 34, 44, 19};
  ASSERT_EQ(std::size(advances), std::strlen(kCharlist));
  for (size_t k = 0; k < std::size(advances); ++k) {
    auto g = Slot(font, kCharlist[k]);
    EXPECT_EQ(g->Advance(), float(advances[k])) << kCharlist[k];
    EXPECT_EQ(g->G_Width, advances[k]) << kCharlist[k];
    EXPECT_EQ(g->G_Y, -95) << kCharlist[k];
    // Visible pixels lie in the tile's columns 4 to 79.
    EXPECT_GE(-g->G_X, 4) << kCharlist[k];
    EXPECT_LE(-g->G_X + g->G_Width, 79) << kCharlist[k];
  }
  // Characters missing from the list resolve to the font's shared null glyph, not to an empty
  // slot.
  for (char c : std::string("QXaqz-:/")) EXPECT_EQ(Slot(font, c), font->NullGlyph) << c;

  plat::SetImageFont(image);
  EXPECT_EQ(plat::TextWidth("PIECES"), 220);
  EXPECT_EQ(plat::TextWidth("W"), 75);
  EXPECT_EQ(plat::TextWidth(" "), 48);
  // Widths add per character: '2' is 36, '4' is 43, the space is 48 and "PIECES" is 41 + 21 + 36 +
  // 48 + 36 + 38 = 220.
  EXPECT_EQ(plat::TextWidth("24 PIECES"), 36 + 43 + 48 + 220);
  EXPECT_EQ(plat::TextWidth("CREATING"), 48 + 48 + 36 + 52 + 48 + 21 + 51 + 48);
  EXPECT_EQ(plat::TextHeight("PIECES"), 95);
}
