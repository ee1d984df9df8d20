// The font module: glyph slots, styles, the loader's checks of a path, the
// message for a missing file, the space glyph and the entry point's values.
#include <filesystem>

#include "fenwix_internal.h"
#include "font_fixture.h"

using namespace fonttest;

namespace {

// "A" spans columns 2..5 (advance 3), "B" columns 1..7 (advance 6).
std::string SmallStrip(const std::string& name) {
  // Two 10x8 tiles: the first filled in columns 2..5 over rows 1..6, the second in columns 1..7
  // over all rows. They are saved as PNG in the test home.
  return SavePng(BuildStrip(10, 8, {{Cols(2, 5, 1, 6)}, {Cols(1, 7, 0, 7)}}), name);
}

// Loads the small strip for "AB" with tile height 8 and space size 4. Spacing and flags default to
// 0.
plat::ImageFontRef LoadSmall(const std::string& path, int flags = 0, int spacing = 0) {
  return LoadBitmapFont(path, 10, 8, 4, "AB", spacing, flags);
}

}  // namespace

// Codes 32..254 map to slot code-32; every other code, 255 and negatives included, maps to -1.
TEST(FenwixFont, CharToGlyphMapsCodes32To254OntoSlots) {
  TFenwixFont font;
  const std::pair<int, int> cases[] = {{31, -1},  {32, 0}, {33, 1},   {65, 33},    {254, 222},
                                       {255, -1}, {0, -1}, {-32, -1}, {0x20AC, -1}};
  for (auto [code, slot] : cases) EXPECT_EQ(font.CharToGlyph(code), slot) << code;
}

// Bit 0x800 is tested first, then 0x1000. Otherwise the style is 0x400, keeping bit 1 only in this
// branch: 0x1801 gives 0x800, and 0x1001 gives 0x1000.
TEST(FenwixFont, StyleNamesTheFormatFromTheFlags) {
  const std::pair<int, int> cases[] = {
      {0, 0x400},     {0x400, 0x400},   {0x401, 0x401},   {1, 0x401},      {0x800, 0x800},
      {0xC00, 0x800}, {0x1000, 0x1000}, {0x1400, 0x1000}, {0x1801, 0x800}, {0x1001, 0x1000},
  };
  for (auto [flags, style] : cases) {
    TFenwixFont font;
    font.Flags = flags;
    EXPECT_EQ(font.Style(), style) << std::hex << flags;
  }
}

// Indexes outside the slots, and slots holding null, answer the shared NullGlyph. It reports a
// zero rect, no pixels and advance 0, overwriting the 9s.
TEST(FenwixFont, EmptySlotsAndStrayIndexesAnswerTheNullGlyph) {
  auto font = std::make_shared<TFenwixFont>();
  EXPECT_EQ(font->CountGlyphs(), 0);
  EXPECT_EQ(font->LoadGlyph(0), font->NullGlyph);
  font->Glyphs.assign(255, nullptr);
  EXPECT_EQ(font->CountGlyphs(), 255);
  for (int index : {-1, 0, 40, 222, 254, 255}) EXPECT_EQ(font->LoadGlyph(index), font->NullGlyph);

  auto& null = *font->NullGlyph;
  int x = 9, y = 9, w = 9, h = 9;
  null.GetRect(x, y, w, h);
  EXPECT_EQ(null.Pixels(), nullptr);
  EXPECT_EQ(null.Advance(), 0.0f);
  EXPECT_EQ(std::tie(x, y, w, h), std::make_tuple(0, 0, 0, 0));
}

// GetRect hands back G_X, G_Y, G_Width and G_Height in that order, negative offsets included.
TEST(FenwixFont, GetRectReportsTheFieldsInOrder) {
  TFenwixFontGlyph g;
  g.G_X = -3;
  g.G_Y = -95;
  g.G_Width = 51;
  g.G_Height = 95;
  g.G_Advance = 51.5f;
  int x, y, w, h;
  g.GetRect(x, y, w, h);
  EXPECT_EQ(std::tie(x, y, w, h), std::make_tuple(-3, -95, 51, 95));
  EXPECT_EQ(g.Advance(), 51.5f);
}

// A positive width makes a fully transparent RGBA8888 row of that width and height 1. Zero or a
// negative width makes a new glyph with no pixmap, whose advance is the width as given, even when
// negative.
TEST(FenwixFont, CreateSpaceMakesATransparentRowOrNoPictureForWidthsUpToZero) {
  auto font = std::make_shared<TFenwixFont>();
  font->Glyphs.assign(255, nullptr);
  TFenwixFont::CreateSpace(font, 48);
  auto space = Slot(font, ' ');
  ASSERT_NE(space->G_Pixmap, nullptr);
  EXPECT_EQ(space->G_Pixmap->Width(), 48);
  EXPECT_EQ(space->G_Pixmap->Height(), 1);
  EXPECT_EQ(space->G_Pixmap->Format(), plat::PixFormat::RGBA8888);
  for (int x = 0; x < 48; ++x) EXPECT_EQ(space->G_Pixmap->ReadPixel(x, 0) >> 24, 0u);
  int x, y, w, h;
  space->GetRect(x, y, w, h);
  EXPECT_EQ(std::tie(x, y, w, h), std::make_tuple(0, 0, 48, 1));
  EXPECT_EQ(space->Advance(), 48.0f);

  for (int width : {0, -7}) {
    TFenwixFont::CreateSpace(font, width);
    auto s = Slot(font, ' ');
    EXPECT_NE(s, space);  // replaced
    EXPECT_EQ(s->G_Pixmap, nullptr);
    EXPECT_EQ(s->Advance(), static_cast<float>(width));
  }
}

// LoadBitmapFont leaves its arguments in the loader's class variables. Flags 1 is stored as 0x401,
// and ImageFlags ends up 7. A later load with flags 0 gives a font with Flags 0x400, 255 slots and
// the tile height as its height.
TEST_F(FontTest, LoadBitmapFontPassesItsValuesThroughTheClassVariables) {
  auto path = SmallStrip("vars.png");
  ASSERT_NE(LoadBitmapFont(path, 10, 8, 4, "AB", 3, 1), nullptr);
  EXPECT_EQ(TFenwixFontLoader::CharList, "AB");
  EXPECT_EQ(TFenwixFontLoader::SpaceSize, 4);
  EXPECT_EQ(TFenwixFontLoader::TileHeight, 8);
  EXPECT_EQ(TFenwixFontLoader::ImageFlags, 7);
  EXPECT_EQ(TFenwixFontLoader::Flags, 0x401);
  EXPECT_EQ(TFenwixFontLoader::charspacing, 3);

  auto font = Fenwix(LoadSmall(path));
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->ImageFlags, 7);
  EXPECT_EQ(font->Flags, 0x400);
  EXPECT_EQ(font->CountGlyphs(), 255);
  EXPECT_EQ(font->Height(), 8);
}

// Only exact lower-case .png, .bmp, .tga and .jpg names load. A folder named dir.png does not make
// a path inside it load, and none of the refusals shows a message.
TEST_F(FontTest, OnlyTheFourExactPictureExtensionsReachTheLoader) {
  auto png = ReadBytes(SmallStrip("source.png"));
  std::filesystem::create_directories(TempPath("dir.png"));
  const std::pair<const char*, bool> cases[] = {
      {"s.png", true},  {"s.bmp", true},      {"s.tga", true},      {"s.jpg", true},
      {"s.PNG", false}, {"s.Jpg", false},     {"s.jpeg", false},    {"s.gif", false},
      {"s", false},     {"dir.png/s", false}, {"s.png.txt", false},
  };
  for (auto [name, loads] : cases) {
    std::string path = TempPath(name);
    WriteBytes(path, png);  // same content; only the name differs
    EXPECT_EQ(LoadSmall(path) != nullptr, loads) << name;
  }
  EXPECT_EQ(LoadSmall(""), nullptr);
  EXPECT_TRUE(Messages().empty());
}

// The message is built from the loader name, the clock value, "ERROR: File", the path and "Not
// found...". It carries the app title.
TEST_F(FontTest, AMissingFileShowsExactlyOneMessageAndGivesNoFont) {
  plat::SetAppTitle("VudivUdover");
  plat::test::SetTime(4321);
  std::string path = TempPath("absent.png");
  EXPECT_EQ(LoadSmall(path), nullptr);
  auto messages = Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "FenwixFont @ 4321 > ERROR: File " + path + " Not found...");
  EXPECT_EQ(messages[0].title, "VudivUdover");
}

TEST_F(FontTest, OnlyALeadingIncbinInAnyCaseNamesAResource) {
  // Being static keeps the buffer handed to RegisterResource alive after the test returns.
  static std::vector<uint8_t> png;
  png = ReadBytes(SmallStrip("resource.png"));
  plat::RegisterResource("test/font/strip.png", png.data(), png.size());
  // The prefix matches in any case at the start of the path. An unregistered resource name gives
  // no font and no message.
  for (const char* prefix : {"incbin::", "INCBIN::", "InCbIn::"})
    EXPECT_NE(LoadSmall(std::string(prefix) + "test/font/strip.png"), nullptr) << prefix;
  // An embedded name passes unseen; that it does not exist shows on opening.
  EXPECT_EQ(LoadSmall("incbin::test/font/none.png"), nullptr);
  EXPECT_TRUE(Messages().empty());

  // Anywhere else "incbin::" is part of a file name that must exist.
  std::string inside = TempPath("incbin::test/font/strip.png");
  EXPECT_EQ(LoadSmall(inside), nullptr);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].text.find("File " + inside + " Not found..."), std::string::npos);
}

// For an existing file or folder, or a path with a leading resource prefix, the result is the
// whole path in lower case. A path with a backslash separator is also accepted. The prefix
// anywhere else, after a space, or an empty path gives "failed".
TEST(FontPaths, CheckFontFileAcceptsResourcesAndExistingFilesOrFolders) {
  auto lower = [](std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  std::filesystem::create_directories(TempPath("Folder"));
  WriteBytes(TempPath("Here.PNG"), {1});
  for (const std::string& path : {TempPath("Here.PNG"), TempPath("Folder")})
    EXPECT_EQ(fenwix::CheckFontFile(path), lower(path));
  std::string back = TempPath("Folder");
  back.replace(back.rfind('/'), 1, "\\");  // backslashes read as slashes
  EXPECT_EQ(fenwix::CheckFontFile(back), lower(back));
  EXPECT_EQ(fenwix::CheckFontFile("IncBin::Medien/X.png"), "incbin::medien/x.png");
  for (const std::string& path : {TempPath("nothing.png"), TempPath("x/incbin::y.png"),
                                  std::string(" incbin::y.png"), std::string()})
    EXPECT_EQ(fenwix::CheckFontFile(path), "failed") << path;
}

// The extension is taken from the file name after the last separator, keeping its case, and is
// "failed" when that name has no dot. The metrics path swaps that extension for the given one,
// e.g. a.b.PNG becomes a.b.suc.
TEST(FontPaths, ExtensionsAndMetricsPathsComeFromTheFileNameOnly) {
  struct Case {
    const char *path, *extension, *metrics;
  };
  const Case cases[] = {
      {"fonts/big.png", ".png", "fonts/big.suc"},
      {"a.b.PNG", ".PNG", "a.b.suc"},
      {"big", "failed", ".suc"},
      {"fonts/big", "failed", "fonts/.suc"},
      {"my.fonts/big", "failed", "my.fonts/.suc"},
      {"my.fonts/big.png", ".png", "my.fonts/big.suc"},
      {"my.fonts\\big", "failed", "my.fonts\\.suc"},
      {"fonts/.png", ".png", "fonts/.suc"},
      {"incbin::medien/etc/f.jpg", ".jpg", "incbin::medien/etc/f.suc"},
      {"", "failed", ".suc"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fenwix::GetFileExtension(c.path), c.extension) << c.path;
    EXPECT_EQ(fenwix::MetricsPath(c.path, ".suc"), c.metrics) << c.path;
  }
}

// Both other styles load the strip and measure their glyphs as a strip does. Through the platform,
// the loader uses TFenwixFontLoader::Flags as set, without LoadBitmapFont's 0x400. Each of these
// values leaves 255 null slots and text that measures 0.
TEST_F(FontTest, TheStripBitIsTestedFirstAndUnknownFlagsGiveAnEmptyFont) {
  auto path = SmallStrip("flags.png");
  for (int flags : {0x800, 0x1000}) {
    auto font = Fenwix(LoadSmall(path, flags));
    ASSERT_NE(font, nullptr) << flags;
    EXPECT_EQ(font->Style(), flags);
    EXPECT_EQ(Slot(font, 'B')->Advance(), 6.0f);  // measured like any strip
  }
  // A load straight through the platform takes the class variables as they are.
  for (int flags : {0, 2, 0x801, 0x2000}) {
    TFenwixFontLoader::Flags = flags;
    auto image = plat::LoadImageFont(path, 10, plat::SMOOTHFONT);
    auto font = Fenwix(image);
    ASSERT_NE(font, nullptr) << flags;
    EXPECT_EQ(font->CountGlyphs(), 255);
    for (int slot = 0; slot < 255; ++slot) EXPECT_EQ(font->Glyphs[slot], nullptr);
    plat::SetImageFont(image);
    EXPECT_EQ(plat::TextWidth("A B"), 0);
    EXPECT_EQ(plat::TextHeight("A"), 0);
  }
}

// Width is the sum of advances: space 4, A 3, B 6. Characters without a tile add 0, so
// "qAX-:/B\x01\xff" gives 3+6=9. Height is always the tile height, even for an empty text.
TEST_F(FontTest, TextsAreMeasuredInAdvancesAndTheTileHeight) {
  auto font = LoadSmall(SmallStrip("measure.png"));
  ASSERT_NE(font, nullptr);
  plat::SetImageFont(font);
  EXPECT_EQ(plat::TextWidth(" "), 4);
  EXPECT_EQ(plat::TextWidth("A B"), 3 + 4 + 6);
  // Characters without a tile add nothing: other letters, signs, controls, 255.
  EXPECT_EQ(plat::TextWidth("qAX-:/B\x01\xff"), 9);
  EXPECT_EQ(plat::TextHeight(""), 8);
  EXPECT_EQ(plat::TextHeight("qqq"), 8);
}
