// The font interface: loader chain, image-font glyph cache, pen placement,
// text measures, and the built-in default font.
#include <map>

#include "fixture.h"

namespace {

using plat::test::DrawCall;

struct FakeGlyph : plat::TGlyph {
  plat::PixmapRef pixels;
  float advance;
  int x, y, w, h;
  plat::PixmapRef Pixels() override { return pixels; }
  float Advance() override { return advance; }
  void GetRect(int& gx, int& gy, int& gw, int& gh) override { gx = x, gy = y, gw = w, gh = h; }
};

// 'A': a 3 x 4 picture at (1, -4), advance 5.5; 'B': no picture, advance 2;
// 0xE4 (a Latin-1 letter): like 'A'. Everything else has no glyph.
struct FakeFont : plat::TFont {
  int loads = 0;
  int Style() override { return 0; }
  int Height() override { return 12; }
  int CountGlyphs() override { return 2; }
  int CharToGlyph(int c) override { return c == 'A' || c == 0xE4 ? 0 : c == 'B' ? 1 : -1; }
  plat::GlyphRef LoadGlyph(int index) override {
    ++loads;
    auto g = std::make_shared<FakeGlyph>();
    if (index == 0) {
      g->pixels = plat::TPixmap::Create(3, 4, plat::PixFormat::RGB888);  // black, no alpha
      g->advance = 5.5f, g->x = 1, g->y = -4, g->w = 3, g->h = 4;
    } else {
      g->advance = 2, g->x = g->y = g->w = g->h = 0;
    }
    return g;
  }
};

struct Loader : plat::TFontLoader {
  std::string name;
  std::vector<std::string>* asked;
  plat::FontRef font;
  Loader(std::string n, std::vector<std::string>* a, plat::FontRef f)
      : name(std::move(n)), asked(a), font(std::move(f)) {}
  plat::FontRef LoadFont(const std::string& path, int size, int style) override {
    asked->push_back(name + ":" + path + ":" + std::to_string(size) + ":" + std::to_string(style));
    return font;
  }
};

class Fonts : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    ASSERT_TRUE(plat::Graphics(100, 100));
  }
  std::shared_ptr<FakeFont> font = std::make_shared<FakeFont>();
  plat::ImageFontRef Use(int style = 0) {
    auto f = std::make_shared<plat::TImageFont>(font, style);
    plat::SetImageFont(f);
    return f;
  }
};

TEST_F(Fonts, LoadersAreAskedNewestFirst) {
  std::vector<std::string> asked;
  EXPECT_FALSE(plat::LoadImageFont("x", 1));
  plat::AddFontLoader(std::make_shared<Loader>("old", &asked, font));
  plat::AddFontLoader(std::make_shared<Loader>("new", &asked, nullptr));
  auto f = plat::LoadImageFont("strip.png", 95, 3);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->Source(), font);
  EXPECT_EQ(f->Style(), 3);
  EXPECT_EQ(asked, (std::vector<std::string>{"new:strip.png:95:3", "old:strip.png:95:3"}));
  auto other = std::make_shared<FakeFont>();
  plat::AddFontLoader(std::make_shared<Loader>("newest", &asked, other));
  EXPECT_EQ(plat::LoadImageFont("y", 1)->Source(), other);
  EXPECT_EQ(asked.size(), 3u);  // the first font returned wins
  plat::test::Install();
  EXPECT_FALSE(plat::LoadImageFont("y", 1));  // a fresh platform has no loaders
}

TEST_F(Fonts, PenPlacementUnderHandleScaleAndOrigin) {
  Use();
  plat::SetScale(2, 1);
  plat::SetHandle(1, 2);
  plat::SetOrigin(3, 0);
  plat::DrawText("AxBA", 10, 20);
  const auto text = plat::test::CallsOf(DrawCall::Text);
  ASSERT_EQ(text.size(), 1u);
  EXPECT_EQ(text[0].text, "AxBA");
  EXPECT_EQ(text[0].x, 10);
  EXPECT_EQ(text[0].y, 20);
  const auto glyphs = plat::test::CallsOf(DrawCall::Glyph);
  ASSERT_EQ(glyphs.size(), 2u);  // 'x' skipped, 'B' has no picture
  // Pen starts at (10 + 3 - 1 * 2, 20 - 2) = (11, 18); the glyph sits at pen + (2, -4).
  EXPECT_EQ(glyphs[0].corners, (std::array<float, 8>{13, 14, 19, 14, 19, 18, 13, 18}));
  EXPECT_EQ(glyphs[0].x, 13);
  EXPECT_EQ(glyphs[0].y, 14);
  // The pen moved by (5.5 + 2) * 2.
  EXPECT_EQ(glyphs[1].corners[0], 28);
  EXPECT_EQ(glyphs[1].corners[1], 14);
  EXPECT_TRUE(plat::test::CallsOf(DrawCall::Image).empty());
}

TEST_F(Fonts, PenFollowsTheRotation) {
  Use();
  plat::SetRotation(90);
  plat::DrawText("AA", 50, 50);
  const auto glyphs = plat::test::CallsOf(DrawCall::Glyph);
  ASSERT_EQ(glyphs.size(), 2u);
  // Offset (1, -4) turned: (4, 1); the pen runs down the screen.
  EXPECT_NEAR(glyphs[0].corners[0], 54, 1e-5);
  EXPECT_NEAR(glyphs[0].corners[1], 51, 1e-5);
  EXPECT_NEAR(glyphs[1].corners[0], 54, 1e-5);
  EXPECT_NEAR(glyphs[1].corners[1], 56.5, 1e-5);
}

TEST_F(Fonts, MeasuresAndTheGlyphCache) {
  auto f = Use(plat::SMOOTHFONT);
  EXPECT_EQ(plat::TextWidth("AxBA"), 12);   // 5, 7, 12: truncated after each addition
  EXPECT_EQ(plat::TextWidth("AA"), 10);     // 5, then 10: not 11
  EXPECT_EQ(plat::TextWidth("A\xE4"), 10);  // Latin-1 bytes are code units 0..255
  EXPECT_EQ(plat::TextWidth(""), 0);
  EXPECT_EQ(plat::TextHeight("anything"), 12);
  plat::DrawText("ABAB", 0, 0);
  EXPECT_EQ(font->loads, 2);  // each glyph once
  const auto& g = f->GetGlyph(0);
  ASSERT_TRUE(g.image);
  EXPECT_EQ(g.image->flags, plat::FILTEREDIMAGE | plat::MIPMAPPEDIMAGE);
  EXPECT_EQ(g.image->frames[0]->ReadPixel(0, 0), 0xFF000000u);  // never masked
  EXPECT_EQ(g.advance, 5.5f);
  EXPECT_EQ(g.y, -4);
  EXPECT_FALSE(f->GetGlyph(7).image);
  EXPECT_EQ(std::make_shared<plat::TImageFont>(font, 0)->GetGlyph(0).image->flags, 0);
}

TEST_F(Fonts, DefaultFontIsBuiltIn) {
  Use();
  ASSERT_TRUE(plat::Graphics(100, 100));  // a new window brings back the default font
  EXPECT_NE(plat::GetImageFont()->Source(), font);
  EXPECT_EQ(plat::TextWidth("Hi !"), 24);
  EXPECT_EQ(plat::TextHeight("Hi"), 8);
  plat::DrawText("H", 10, 20);
  auto back = plat::test::BackBuffer();
  EXPECT_EQ(back->ReadPixel(10, 20), 0xFFFFFFFFu);  // the H's left stem, top row
  EXPECT_EQ(back->ReadPixel(14, 26), 0xFFFFFFFFu);
  EXPECT_EQ(back->ReadPixel(12, 20), 0xFF000000u);
  EXPECT_EQ(back->ReadPixel(10, 19), 0xFF000000u);
  int lit = 0;
  for (int c = 33; c < 127; ++c) {
    plat::test::ClearCalls();
    plat::DrawText(std::string(1, char(c)), 0, 0);
    lit += plat::test::CallsOf(DrawCall::Glyph).size() == 1;
  }
  EXPECT_EQ(lit, 94);  // every printable character has a picture
  plat::SetImageFont(nullptr);
  EXPECT_TRUE(plat::GetImageFont());
}

}  // namespace
