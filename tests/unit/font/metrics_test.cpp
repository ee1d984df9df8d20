// Glyph sheets with Suco (".suc") and Candy (".dat") metrics files, built
// byte by byte, including cut-short and hostile ones.
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>

#include "font_fixture.h"

using namespace fonttest;

namespace {

// Extremes for the hostile cases below: the largest int32 drives overflow checks, and infinity and
// NaN test the float fields.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Every pixel's colour names its position, so a glyph's picture shows where
// in the sheet it was cut.
plat::Argb At(int x, int y) { return 0xFF800000u | uint32_t(x) << 8 | uint32_t(y); }

// Every pixel is opaque and coloured by At, so any cut-out piece shows its source position.
plat::PixmapRef PositionSheet(int w, int h) {
  auto pm = plat::TPixmap::Create(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) pm->WritePixel(x, y, At(x, y));
  return pm;
}

// One Suco record as written to the file: three little-endian int32 fields, then three floats, 24
// bytes in all; the defaults fit inside an 8-pixel cell.
struct SucoRecord {
  int32_t code, width = 4, height = 6;
  float xOffset = 0, yOffset = 0, advance = 5;
};
// The header is frames, cell size, height and space, 16 bytes, followed by the records; 8 frames
// of 8 x 8 fill the default 32 x 16 sheet exactly.
struct Suco {
  int32_t frames = 8, cell = 8, height = 14, space = 5;
  std::vector<SucoRecord> records;
  LeBytes Bytes() const {
    LeBytes b;
    b.i32(frames).i32(cell).i32(height).i32(space);
    for (const auto& r : records)
      b.i32(r.code).i32(r.width).i32(r.height).f32(r.xOffset).f32(r.yOffset).f32(r.advance);
    return b;
  }
};

struct CandyRecord {
  int32_t code, x = 0, y = 0, width = 4;
};
// Candy's header is nine int32 fields: the mask colour, the index of the last record, the height
// and the space, wrapped by three 7s the tests never vary; last 0 means one record.
struct Candy {
  int32_t red = 255, green = 0, blue = 255, last = 0, height = 10, space = 5;
  std::vector<CandyRecord> records;
  LeBytes Bytes() const {
    LeBytes b;
    b.i32(7).i32(7).i32(red).i32(green).i32(blue).i32(last).i32(height).i32(space).i32(7);
    for (const auto& r : records) b.i32(r.code).i32(r.x).i32(r.y).i32(r.width);
    return b;
  }
};

class MetricsTest : public FontTest {
 protected:
  // A 32 x 16 sheet: eight cells of 8 x 8 for a Suco font.
  std::string Sheet(const std::string& stem, int w = 32, int h = 16) {
    // The picture and its metrics file share a stem in one folder, because the loaders find the
    // metrics file beside the picture.
    std::filesystem::create_directories(TempPath("fonts"));
    SavePng(PositionSheet(w, h), "fonts/" + stem + ".png");
    return TempPath("fonts/" + stem + ".png");
  }
  // Writes a fresh sheet and .suc under the stem, so each case can use its own stem without
  // clashing.
  FenwixFontRef LoadSuco(const Suco& suco, int spacing = 0, const std::string& stem = "s") {
    std::string sheet = Sheet(stem);
    suco.Bytes().Save("fonts/" + stem + ".suc");
    return Fenwix(LoadSucoFont(sheet, plat::SMOOTHFONT, spacing));
  }
  // Candy sheets are 40 x 20; the edge cases in the hostile Candy test depend on these bounds.
  FenwixFontRef LoadCandy(const Candy& candy, int spacing = 0, const std::string& stem = "c") {
    std::string sheet = Sheet(stem, 40, 20);
    candy.Bytes().Save("fonts/" + stem + ".dat");
    return Fenwix(LoadCandyFont(sheet, plat::SMOOTHFONT, spacing));
  }
  // Each edit of a file with one good record gives no font and no message.
  template <class Format, size_t N, class Load>
  void ExpectRefused(const std::pair<const char*, std::function<void(Format&)>> (&cases)[N],
                     Load load) {
    // Each case gets its own numbered stem, so no file written by one case is read by another.
    int n = 0;
    for (auto& [what, edit] : cases) {
      Format file;
      // Starting from one valid 'A' record means the edit alone decides the refusal.
      file.records = {{'A'}};
      edit(file);
      EXPECT_EQ(load(file, "h" + std::to_string(n++)), nullptr) << what;
    }
    // Refusals for bad contents raise no message, unlike the file-not-found errors tested further
    // down.
    EXPECT_TRUE(Messages().empty());
  }
  // The glyph's picture: its size and where it was cut from.
  static void ExpectCut(const FenwixGlyphRef& g, int x, int y, int w, int h) {
    ASSERT_NE(g->G_Pixmap, nullptr);
    EXPECT_EQ(g->G_Pixmap->Width(), w);
    EXPECT_EQ(g->G_Pixmap->Height(), h);
    // The corner pixels' colours give the sheet positions of the cut's top-left and bottom-right,
    // which fixes where the piece came from.
    EXPECT_EQ(g->G_Pixmap->ReadPixel(0, 0), At(x, y));
    EXPECT_EQ(g->G_Pixmap->ReadPixel(w - 1, h - 1), At(x + w - 1, y + h - 1));
  }
};

}  // namespace

TEST_F(MetricsTest, SucoRecordsTakeTheCellsInTurn) {
  Suco suco;
  suco.records = {
      {'A', 5, 7, -2.7f, 2.7f, 5.5f},  // cell 0
      {31},                            // no cell
      {'B', 6, 8, 2.7f, -7.9f, 6},     // cell 1
      {255},                           // no cell
      {'A', 3, 2, 0, 0, 2},            // cell 2; the later A wins
      {' ', 1, 1, 0, 0, 9},            // cell 3 replaces the made space
      {'C', 8, 8, 0.5f, 0, -1},        // cell 4, the next row's first
  };
  // Seven records, but only the five that take a cell count against frames, so 5 is enough; a
  // lower count would trip the "records > frames" refusal.
  suco.frames = 5;
  // Spacing 1 is added to every record's advance, including the space record's.
  auto font = LoadSuco(suco, 1);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->Height(), 14);
  EXPECT_EQ(font->Style(), 0x800);

  auto b = Slot(font, 'B');
  ExpectCut(b, 8, 0, 8, 8);
  // B's offsets are truncated and negated: x 2.7 gives -2 and y -7.9 gives 7; the cut is still the
  // whole 8 x 8 cell, not the record's 6 x 8.
  EXPECT_EQ(std::tie(b->G_Width, b->G_Height, b->G_X, b->G_Y), std::make_tuple(6, 8, -2, 7));
  EXPECT_EQ(b->Advance(), 7.0f);
  auto a = Slot(font, 'A');
  ExpectCut(a, 16, 0, 8, 8);
  EXPECT_EQ(std::tie(a->G_Width, a->G_Height), std::make_tuple(3, 2));
  // The later A's advance of 2 plus spacing 1; the first A's 5.5 is gone.
  EXPECT_EQ(a->Advance(), 3.0f);
  auto space = Slot(font, ' ');
  ExpectCut(space, 24, 0, 8, 8);
  // The space record's 9 plus spacing 1, so a listed space takes spacing as well.
  EXPECT_EQ(space->Advance(), 10.0f);
  ExpectCut(Slot(font, 'C'), 0, 8, 8, 8);
  EXPECT_EQ(Slot(font, 'C')->G_X, 0);
  // An advance of -1 plus spacing 1 gives 0, and an x offset of 0.5 truncates to 0.
  EXPECT_EQ(Slot(font, 'C')->Advance(), 0.0f);
}

TEST_F(MetricsTest, SucoOffsetsTruncateTowardZeroAndTheAdvanceStaysAFloat) {
  Suco suco;
  suco.records = {{'A', 5, 7, -2.7f, 2.7f, 5.25f}};
  auto font = LoadSuco(suco, 2);
  ASSERT_NE(font, nullptr);
  auto a = Slot(font, 'A');
  // x offset -2.7 truncates to -2 and is negated to 2; y offset 2.7 gives -2; the advance is 5.25
  // + 2, not rounded.
  EXPECT_EQ(a->G_X, 2);
  EXPECT_EQ(a->G_Y, -2);
  EXPECT_EQ(a->Advance(), 7.25f);
  ExpectCut(a, 0, 0, 8, 8);
}

TEST_F(MetricsTest, ASucoHeaderWithoutRecordsGivesOnlyTheSpace) {
  Suco suco;
  suco.space = 6;
  auto font = LoadSuco(suco);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->Height(), 14);
  EXPECT_EQ(Slot(font, ' ')->Advance(), 6.0f);
  // Only the made space remains; every other slot is empty.
  for (int slot = 1; slot < 255; ++slot) EXPECT_EQ(font->Glyphs[slot], nullptr);
}

TEST_F(MetricsTest, ACutShortSucoRecordIsCompletedWithZeros) {
  Suco suco;
  suco.records = {{'A'}};
  LeBytes bytes = suco.Bytes();
  // The record ends after its code and one byte of width, so the width's missing high bytes read
  // as zeros.
  bytes.i32('C').b.push_back(5);  // code and the first byte of the width
  Sheet("cut");
  bytes.Save("fonts/cut.suc");
  // Style 0 and spacing 3 make the zero advance come out as 3.
  auto font = Fenwix(LoadSucoFont(TempPath("fonts/cut.png"), 0, 3));
  ASSERT_NE(font, nullptr);
  auto c = Slot(font, 'C');
  ExpectCut(c, 8, 0, 8, 8);
  // Width 5 comes from the single low byte; height and both offsets read 0.
  EXPECT_EQ(std::tie(c->G_Width, c->G_Height, c->G_X, c->G_Y), std::make_tuple(5, 0, 0, 0));
  EXPECT_EQ(c->Advance(), 3.0f);
}

TEST_F(MetricsTest, CandyGlyphsAreRectanglesHangingBelowThePen) {
  Candy candy;
  // last is the index of the final record, so 3 reads indices 0 to 3.
  candy.last = 3;  // four records
  candy.records = {{'A', 0, 0, 6}, {'B', 10, 5, 4}, {0, 30, 0, 9}, {'A', 20, 10, 3}};
  auto font = LoadCandy(candy, 2);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->Height(), 10);
  EXPECT_EQ(font->Style(), 0x1000);
  auto b = Slot(font, 'B');
  // A Candy cut starts at the record's x and y, is the record's width wide and the font's height
  // tall (10), with no offsets.
  ExpectCut(b, 10, 5, 4, 10);
  EXPECT_EQ(std::tie(b->G_Width, b->G_Height, b->G_X, b->G_Y), std::make_tuple(4, 10, 0, 0));
  // 4 plus spacing 2; the space stays at its 5, so Candy adds no spacing to it.
  EXPECT_EQ(b->Advance(), 6.0f);
  ExpectCut(Slot(font, 'A'), 20, 10, 3, 10);
  EXPECT_EQ(Slot(font, ' ')->Advance(), 5.0f);
}

TEST_F(MetricsTest, CandyReadsRecordsZeroToNInclusive) {
  const std::vector<CandyRecord> records = {{'A', 0, 0, 6}, {'B', 10, 5, 4}, {'C', 1, 1, 1}};
  struct Case {
    int32_t last;
    int filled;  // slots besides the space
  };
  // Records the file does not hold read as code 0 and add nothing.
  const Case cases[] = {{-1, 0}, {-50, 0}, {0, 1}, {1, 2}, {2, 3}, {40, 3}, {kMax, 3}};
  int n = 0;
  for (const Case& c : cases) {
    Candy candy;
    candy.last = c.last;
    candy.records = records;
    auto font = LoadCandy(candy, 0, "n" + std::to_string(n++));
    ASSERT_NE(font, nullptr) << c.last;
    int filled = 0;
    for (int slot = 1; slot < 255; ++slot) filled += font->Glyphs[slot] != nullptr;
    EXPECT_EQ(filled, c.filled) << c.last;
  }
}

TEST_F(MetricsTest, TheCandyMaskColourServesItsSheetOnly) {
  auto pm = PositionSheet(40, 20);
  // Row 0 is painted in the metrics file's mask colour, which differs from the global one set
  // below.
  for (int x = 0; x < 40; ++x) pm->WritePixel(x, 0, 0xFF0A141E);  // (10, 20, 30)
  std::filesystem::create_directories(TempPath("fonts"));
  SaveBmp24(pm, "fonts/mask.bmp");
  Candy candy;
  candy.red = 10, candy.green = 20, candy.blue = 30;
  candy.records = {{'A', 0, 0, 6}};
  candy.Bytes().Save("fonts/mask.dat");
  plat::SetMaskColor(1, 2, 3);
  auto font = Fenwix(LoadCandyFont(TempPath("fonts/mask.bmp"), 0, 0));
  ASSERT_NE(font, nullptr);
  auto a = Slot(font, 'A')->G_Pixmap;
  // The top row became transparent from the file's mask colour, while row 1 keeps its colour.
  EXPECT_EQ(a->ReadPixel(0, 0) >> 24, 0u);
  EXPECT_EQ(a->ReadPixel(0, 1), At(0, 1));
  int r, g, b;
  plat::GetMaskColor(r, g, b);
  // The global mask colour reads back as it was set before the load.
  EXPECT_EQ(std::tie(r, g, b), std::make_tuple(1, 2, 3));
}

TEST_F(MetricsTest, TheEntryPointsSetTheClassVariablesForTheirFormat) {
  Sheet("vars");
  Suco().Bytes().Save("fonts/vars.suc");
  Candy().Bytes().Save("fonts/vars.dat");
  // Set before the loads so the assertions show both loaders leave these two untouched.
  TFenwixFontLoader::TileHeight = 77;
  TFenwixFontLoader::SpaceSize = 66;
  struct Case {
    std::function<plat::ImageFontRef(const std::string&, int32_t, int32_t)> load;
    const char* ext;
    int flags, style, imageFlags;
  };
  // Each row gives the loader, its metrics extension, the expected Flags, the style argument and
  // the expected ImageFlags.
  const Case cases[] = {{LoadSucoFont, ".suc", 0x800, 4, 7},
                        {LoadSucoFont, ".suc", 0x800, 0, 1},
                        {LoadCandyFont, ".dat", 0x1000, 5, 7},
                        {LoadCandyFont, ".dat", 0x1000, 2, 1}};
  for (const Case& c : cases) {
    auto font = Fenwix(c.load(TempPath("fonts/vars.png"), c.style, 9));
    ASSERT_NE(font, nullptr) << c.ext;
    EXPECT_EQ(font->Flags, c.flags);
    EXPECT_EQ(font->ImageFlags, c.imageFlags);
    // CharList ends up holding the metrics file's path, and charspacing the spacing argument.
    EXPECT_EQ(TFenwixFontLoader::CharList, TempPath("fonts/vars") + c.ext);
    EXPECT_EQ(TFenwixFontLoader::charspacing, 9);
    EXPECT_EQ(TFenwixFontLoader::TileHeight, 77);
    EXPECT_EQ(TFenwixFontLoader::SpaceSize, 66);
  }
}

TEST_F(MetricsTest, TheMetricsFileIsLookedForBeforeThePicture) {
  // A fixed time makes the "@ 99" part of each message predictable.
  plat::test::SetTime(99);
  // Neither exists: only the metrics file is reported.
  EXPECT_EQ(LoadSucoFont(TempPath("my.fonts/big.png"), 4, 0), nullptr);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].text,
            "FenwixFont @ 99 > ERROR: File " + TempPath("my.fonts/big.suc") + " Not found...");
  // A path without an extension looks for the bare extension beside it.
  EXPECT_EQ(LoadCandyFont(TempPath("my.fonts/big"), 4, 0), nullptr);
  ASSERT_EQ(Messages().size(), 2u);
  // The dot in "my.fonts" is not taken as the picture's extension.
  EXPECT_EQ(Messages()[1].text,
            "FenwixFont @ 99 > ERROR: File " + TempPath("my.fonts/.dat") + " Not found...");
  // The metrics file exists, the picture does not.
  Suco().Bytes().Save("lone.suc");
  EXPECT_EQ(LoadSucoFont(TempPath("lone.png"), 4, 0), nullptr);
  ASSERT_EQ(Messages().size(), 3u);
  EXPECT_EQ(Messages()[2].text,
            "FenwixFont @ 99 > ERROR: File " + TempPath("lone.png") + " Not found...");
}

TEST_F(MetricsTest, AMetricsFileThatCannotBeReadGivesNothingSilently) {
  Sheet("folder");
  // A folder in place of the .suc file passes the existence check but cannot be read.
  std::filesystem::create_directories(TempPath("fonts/folder.suc"));
  EXPECT_EQ(LoadSucoFont(TempPath("fonts/folder.png"), 4, 0), nullptr);
  // An embedded name passes the check but there is no such resource.
  EXPECT_EQ(LoadCandyFont("incbin::fonts/none.png", 4, 0), nullptr);
  // The picture's extension is not one of the four.
  Suco().Bytes().Save("fonts/pic.suc");
  // The bytes are a real PNG; only the .gif name makes the loader refuse it.
  WriteBytes(TempPath("fonts/pic.gif"), ReadBytes(Sheet("pic")));
  EXPECT_EQ(LoadSucoFont(TempPath("fonts/pic.gif"), 4, 0), nullptr);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(MetricsTest, AHostileSucoFileGivesNoFont) {
  using Edit = std::function<void(Suco&)>;
  // Builds an edit that replaces the file's records with a single given record.
  auto rec = [](SucoRecord r) { return Edit([r](Suco& s) { s.records = {r}; }); };
  const std::pair<const char*, Edit> cases[] = {
      {"cell 0", [](Suco& s) { s.cell = 0; }},
      {"cell < 0", [](Suco& s) { s.cell = -8; }},
      {"cell huge", [](Suco& s) { s.cell = 1 << 20, s.frames = 0; }},
      {"frames < 0", [](Suco& s) { s.frames = -1; }},
      {"frames > cells", [](Suco& s) { s.frames = 9; }},
      {"frames huge", [](Suco& s) { s.frames = kMax; }},
      {"height < 0", [](Suco& s) { s.height = -1; }},
      {"space < 0", [](Suco& s) { s.space = -1; }},
      {"space huge", [](Suco& s) { s.space = kMax; }},
      {"records > frames",
       [](Suco& s) {
         // Two cell-taking records with room for one.
         s.frames = 1, s.records = {{'A'}, {'B'}};
       }},
      {"width < 0", rec({'A', -1})},
      {"width > cell", rec({'A', 9})},
      {"height > cell", rec({'A', 4, 9})},
      {"x offset NaN", rec({'A', 4, 6, kNaN})},
      {"x offset inf", rec({'A', 4, 6, kInf})},
      {"x offset huge", rec({'A', 4, 6, 3e9f})},
      {"y offset -huge", rec({'A', 4, 6, 0, -3e9f})},
      {"y offset -inf", rec({'A', 4, 6, 0, -kInf})},
      {"advance NaN", rec({'A', 4, 6, 0, 0, kNaN})},
      {"advance huge", rec({'A', 4, 6, 0, 0, 1e30f})},
      {"too long", [](Suco& s) { s.records.assign(50000, SucoRecord{0}); }},
  };
  ExpectRefused(cases,
                [&](const Suco& f, const std::string& stem) { return LoadSuco(f, 0, stem); });
  // Only a header shorter than its 16 bytes: the cell size reads 0.
  Sheet("short");
  // Only four bytes, so the header is incomplete.
  LeBytes().i32(8).Save("fonts/short.suc");
  EXPECT_EQ(LoadSucoFont(TempPath("fonts/short.png"), 4, 0), nullptr);
}

TEST_F(MetricsTest, AHostileCandyFileGivesNoFont) {
  using Edit = std::function<void(Candy&)>;
  // Builds an edit that replaces the file's records with a single given record.
  auto rec = [](CandyRecord r) { return Edit([r](Candy& c) { c.records = {r}; }); };
  const std::pair<const char*, Edit> cases[] = {
      {"red < 0", [](Candy& c) { c.red = -1; }},
      {"green > 255", [](Candy& c) { c.green = 256; }},
      {"blue huge", [](Candy& c) { c.blue = kMax; }},
      {"height 0", [](Candy& c) { c.height = 0; }},
      {"height < 0", [](Candy& c) { c.height = -10; }},
      {"height > sheet", [](Candy& c) { c.height = 21; }},
      {"space < 0", [](Candy& c) { c.space = -1; }},
      {"space huge", [](Candy& c) { c.space = kMax; }},
      {"x < 0", rec({'A', -1, 0, 4})},
      {"y < 0", rec({'A', 0, -1, 4})},
      {"width < 0", rec({'A', 0, 0, -4})},
      {"right edge outside", rec({'A', 37, 0, 4})},
      {"bottom edge outside", rec({'A', 0, 11, 4})},
      {"x huge", rec({'A', kMax, 0, 4})},
      {"x + width overflows", rec({'A', kMax, 0, kMax})},
      {"y + height overflows", rec({'A', 0, kMax, 1})},
  };
  ExpectRefused(cases,
                [&](const Candy& f, const std::string& stem) { return LoadCandy(f, 0, stem); });
  // The edges themselves are inside; a record that is skipped is not checked.
  Candy edge;
  edge.last = 1;
  edge.records = {{'A', 36, 10, 4}, {300, -5, -5, -5}};
  EXPECT_NE(LoadCandy(edge, 0, "edge"), nullptr);
}
