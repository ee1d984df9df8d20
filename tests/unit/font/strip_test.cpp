// Glyph strips: one tile per listed character, bounds from the alpha channel.
#include "font_fixture.h"

using namespace fonttest;

namespace {

constexpr int kTw = 12, kTh = 10, kSpace = 4;

class StripTest : public FontTest {
 protected:
  FenwixFontRef Load(const std::vector<Tile>& tiles, const std::string& list, int spacing = 0,
                     int flags = 0) {
    std::string path =
        SavePng(BuildStrip(kTw, kTh, tiles), "strip" + std::to_string(++n_) + ".png");
    return Fenwix(LoadBitmapFont(path, kTw, kTh, kSpace, list, spacing, flags));
  }
  // G_Width, G_X, advance; and every strip glyph stands on the pen's line.
  static void ExpectPlaced(const FenwixFontRef& font, char c, int width, int x, float advance) {
    auto g = Slot(font, c);
    ASSERT_NE(g, font->NullGlyph) << c;
    EXPECT_EQ(g->G_Width, width) << c;
    EXPECT_EQ(g->G_X, x) << c;
    EXPECT_EQ(g->Advance(), advance) << c;
    EXPECT_EQ(g->G_Y, -kTh) << c;
    EXPECT_EQ(g->G_Height, kTh) << c;
    ASSERT_NE(g->G_Pixmap, nullptr) << c;  // the whole tile
    EXPECT_EQ(g->G_Pixmap->Width(), kTw) << c;
    EXPECT_EQ(g->G_Pixmap->Height(), kTh) << c;
  }
  int n_ = 0;
};

}  // namespace

TEST_F(StripTest, BoundsComeFromTheColumnsWithAnyAlpha) {
  const std::vector<Tile> tiles = {
      {Cols(3, 7, 2, 8)},                                // A
      {},                                                // B: empty
      {Cols(0, 2, 0, 9), Cols(9, 9, 5, 5)},              // C: column 0 and a lone pixel
      {Cols(5, 5, 1, 8)},                                // D: one column
      {Cols(1, 1, 0, 0, 0x01FFFFFF), Cols(4, 6, 3, 6)},  // E: the faintest shade counts
      {Cols(11, 11, 9, 9)},                              // F: last column, last row
  };
  struct Row {
    char c;
    int width, x;
  };
  const Row rows[] = {{'A', 4, -3}, {'B', 0, 0},  {'C', 9, 0},
                      {'D', 0, -5}, {'E', 5, -1}, {'F', 0, -11}};
  for (int spacing : {0, 3}) {
    auto font = Load(tiles, "ABCDEF", spacing);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->Height(), kTh);
    for (const Row& r : rows) ExpectPlaced(font, r.c, r.width, r.x, float(r.width + spacing));
    // The space keeps its width; spacing is not added to it.
    EXPECT_EQ(Slot(font, ' ')->Advance(), float(kSpace));
  }
}

TEST_F(StripTest, EachGlyphOwnsACopyOfItsTile) {
  auto font = Load({{Cols(3, 7, 2, 8, 0xFF112233)}, {Cols(0, 0, 0, 0, 0x80445566)}}, "AB");
  ASSERT_NE(font, nullptr);
  auto a = Slot(font, 'A')->G_Pixmap, b = Slot(font, 'B')->G_Pixmap;
  EXPECT_EQ(a->ReadPixel(3, 2), 0xFF112233u);
  EXPECT_EQ(a->ReadPixel(2, 2) >> 24, 0u);
  EXPECT_EQ(b->ReadPixel(0, 0), 0x80445566u);
  EXPECT_EQ(b->ReadPixel(1, 0) >> 24, 0u);
}

TEST_F(StripTest, TilesAreCutInReadingOrderAndLeftoverPixelsBelongToNone) {
  // Two tiles to a row, two rows, one column and three rows to spare.
  auto pm = BuildStrip(kTw, kTh, {{Cols(1, 2, 0, 9)}, {}, {Cols(4, 9, 0, 9)}, {Cols(0, 0, 0, 0)}},
                       2, 1, 3);
  for (int y = 0; y < pm->Height(); ++y) pm->WritePixel(2 * kTw, y, kWhite);
  for (int x = 0; x < pm->Width(); ++x) pm->WritePixel(x, 2 * kTh + 1, kWhite);
  auto font = Fenwix(LoadBitmapFont(SavePng(pm, "rows.png"), kTw, kTh, kSpace, "ABCD", 0, 0));
  ASSERT_NE(font, nullptr);
  ExpectPlaced(font, 'A', 1, -1, 1);
  ExpectPlaced(font, 'B', 0, 0, 0);
  ExpectPlaced(font, 'C', 5, -4, 5);
  ExpectPlaced(font, 'D', 0, 0, 0);
}

TEST_F(StripTest, ALaterTileWinsAndAListedSpaceReplacesTheMadeOne) {
  auto font = Load({{Cols(3, 7, 0, 9)}, {Cols(2, 4, 0, 9)}, {Cols(5, 5, 0, 9)}}, "A A");
  ASSERT_NE(font, nullptr);
  ExpectPlaced(font, 'A', 0, -5, 0);
  ExpectPlaced(font, ' ', 2, -2, 2);
}

TEST_F(StripTest, CharactersOutsideTheSlotsUseUpTheirTiles) {
  auto font = Load({{Cols(3, 7, 0, 9)}, {Cols(0, 9, 0, 9)}, {Cols(0, 8, 0, 9)}, {Cols(1, 2, 0, 9)}},
                   "A\x01\xff"
                   "B");
  ASSERT_NE(font, nullptr);
  ExpectPlaced(font, 'A', 4, -3, 4);
  ExpectPlaced(font, 'B', 1, -1, 1);
  int filled = 0;
  for (auto& g : font->Glyphs) filled += g != nullptr;
  EXPECT_EQ(filled, 3);  // space, A, B
}

TEST_F(StripTest, AMonospacedStripAdvancesByTheTileWidth) {
  auto font = Load({{Cols(3, 7, 0, 9)}, {}}, "AB", 5, 1);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->Style(), 0x401);
  for (char c : {'A', 'B'}) ExpectPlaced(font, c, kTw, 0, kTw);
  EXPECT_EQ(Slot(font, ' ')->Advance(), float(kSpace));
}

TEST_F(StripTest, AnEmptyListGivesOnlyTheSpace) {
  auto font = Load({{Cols(3, 7, 0, 9)}}, "");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->Height(), kTh);
  EXPECT_NE(font->Glyphs[0], nullptr);
  for (int slot = 1; slot < 255; ++slot) EXPECT_EQ(font->Glyphs[slot], nullptr) << slot;
}

TEST_F(StripTest, WithoutAlphaOnlyTheMaskColourIsInvisible) {
  const plat::Argb magenta = 0xFFFF00FF;
  auto pm = BuildStrip(kTw, kTh,
                       {{Cols(0, kTw - 1, 0, kTh - 1, magenta), Cols(2, 4, 3, 3, 0xFF000000),
                         Cols(8, 8, 6, 6, 0xFFFE00FF)}});
  std::string path = SaveBmp24(pm, "masked.bmp");
  plat::SetMaskColor(255, 0, 255);
  auto font = Fenwix(LoadBitmapFont(path, kTw, kTh, kSpace, "A", 0, 0));
  ASSERT_NE(font, nullptr);
  ExpectPlaced(font, 'A', 6, -2, 6);  // black at 2, almost-magenta at 8
}

TEST_F(StripTest, AStripThatCannotServeTheListGivesNoFont) {
  auto three = SavePng(BuildStrip(kTw, kTh, {{}, {}, {}}), "three.png");
  std::string garbage = TempPath("garbage.png");
  WriteBytes(garbage, {0x89, 'P', 'N', 'G', 1, 2, 3});
  struct Case {
    std::string path;
    int tw, th;
    const char* list;
  };
  const Case cases[] = {
      {three, kTw, kTh, "ABCD"},   // too few tiles
      {three, 4 * kTw, kTh, "A"},  // tile wider than the picture
      {three, kTw, kTh + 1, "A"},  // taller
      {three, 0, kTh, "A"},       {three, kTw, 0, "A"},     {three, -kTw, kTh, "A"},
      {three, kTw, -kTh, "A"},    {garbage, kTw, kTh, "A"},  // does not decode
  };
  for (const Case& c : cases)
    EXPECT_EQ(LoadBitmapFont(c.path, c.tw, c.th, kSpace, c.list, 0, 0), nullptr)
        << c.path << " " << c.tw << "x" << c.th << " " << c.list;
  EXPECT_TRUE(Messages().empty());
  EXPECT_NE(LoadBitmapFont(three, kTw, kTh, kSpace, "ABC", 0, 0), nullptr);
}

TEST_F(StripTest, GlyphsStandOnThePenLineAndThePenMovesByScaledAdvances) {
  // A: columns 2..5 (advance 3), B: columns 1..7 (advance 6); space 4.
  plat::SetImageFont(LoadBitmapFont(
      SavePng(BuildStrip(kTw, kTh, {{Cols(2, 5, 1, 6)}, {Cols(1, 7, 0, 9)}}), "pen.png"), kTw, kTh,
      kSpace, "AB", 0, 0));
  struct Case {
    float sx, sy, hx, hy;
  };
  for (const Case& c : {Case{1, 1, 0, 0}, Case{2, 3, 0, 0}, Case{2, 2, 5, -4}}) {
    plat::SetScale(c.sx, c.sy);
    plat::SetHandle(c.hx, c.hy);
    plat::test::ClearCalls();
    plat::DrawText("AqB A", 100, 50);
    auto glyphs = plat::test::CallsOf(plat::test::DrawCall::Glyph);
    ASSERT_EQ(glyphs.size(), 4u);  // the space's row is a picture too; q has none
    // Pen start moved by the handle; glyph i's left edge at pen + advances
    // before it - its left bound; tiles end on the pen's line.
    const float penX = 100 - c.hx * c.sx, penY = 50 - c.hy * c.sy;
    const float lefts[] = {penX - 2 * c.sx, penX + (3 - 1) * c.sx, penX + 9 * c.sx,
                           penX + (9 + 4 - 2) * c.sx};
    const float tops[] = {penY - kTh * c.sy, penY - kTh * c.sy, penY, penY - kTh * c.sy};
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(glyphs[i].x, lefts[i]) << i;
      EXPECT_FLOAT_EQ(glyphs[i].y, tops[i]) << i;
    }
  }
}
