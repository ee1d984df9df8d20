// The text line: letter placement from the off-centre reference point,
// turning, the scale pair, colours, the state a draw leaves, and the random
// start points beyond the window's edges.
#include <map>

#include "screens_fixture.h"

namespace {

// A font of plain boxes with chosen advances, 40 pixels high, standing on
// the pen line like the game's strip; characters not listed have no glyph.
class BoxFont : public plat::TFont {
 public:
  explicit BoxFont(std::map<char, int> widths) : widths_(std::move(widths)) {}
  int Style() override { return 0; }
  int Height() override { return 40; }
  int CountGlyphs() override { return 256; }
  int CharToGlyph(int c) override { return widths_.contains(char(c)) ? c : -1; }
  plat::GlyphRef LoadGlyph(int index) override {
    return std::make_shared<Box>(widths_.at(char(index)));
  }

 private:
  struct Box : plat::TGlyph {
    explicit Box(int w) : w(w) {}
    plat::PixmapRef Pixels() override {
      auto pm = plat::TPixmap::Create(w, 40);
      pm->ClearPixels(0xFFFFFFFF);
      return pm;
    }
    float Advance() override { return float(w); }
    void GetRect(int& x, int& y, int& width, int& height) override {
      x = 0, y = -40, width = w, height = 40;
    }
    int w;
  };
  std::map<char, int> widths_;
};

class TextLineTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    // "WM" is 200 pixels wide with a first letter of 20; "I" is 30.
    font_ = std::make_shared<plat::TImageFont>(
        std::make_shared<BoxFont>(std::map<char, int>{{'W', 20}, {'M', 180}, {'I', 30}}), 0);
    plat::SetImageFont(font_);
  }
};

TEST_F(TextLineTest, LettersStandAroundAPointSixPercentRightOfTheMiddle) {
  auto line = TTextLine::build("WM", {});
  EXPECT_EQ(line->LetterCount, 1);
  EXPECT_EQ(line->Letter, (std::vector<std::string>{"W", "M"}));
  EXPECT_EQ(line->TextHalfWidth, 100.0f);
  EXPECT_EQ(line->TextHalfHeight, 20.0f);
  EXPECT_EQ(line->LetterHalfWidth, (std::vector<float>{10, 90}));
  EXPECT_FLOAT_EQ(line->LetterTextInterval[0], -102.0f);  // 0 - 112 + 10
  EXPECT_FLOAT_EQ(line->LetterTextInterval[1], -2.0f);    // 20 - 112 + 90

  plat::test::ClearCalls();
  line->draw(500, 300, 0, {});
  EXPECT_FLOAT_EQ(line->LetterMidX[0], 398.0f);
  EXPECT_FLOAT_EQ(line->LetterMidX[1], 498.0f);
  const auto texts = Texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, "W");
  EXPECT_EQ(texts[0].x, 398.0f);
  EXPECT_EQ(texts[0].y, 300.0f);
  EXPECT_EQ(texts[0].state.handle_x, 10.0f);
  EXPECT_EQ(texts[0].state.handle_y, -20.0f);
  // By the handle rule the drawn line spans 388 to 588, its cells centred on y.
  const auto glyphs = plat::test::CallsOf(Call::Glyph);
  ASSERT_EQ(glyphs.size(), 2u);
  EXPECT_FLOAT_EQ(glyphs[0].corners[0], 388.0f);
  EXPECT_FLOAT_EQ(glyphs[0].corners[1], 280.0f);
  EXPECT_FLOAT_EQ(glyphs[1].corners[2], 588.0f);
  EXPECT_FLOAT_EQ(glyphs[1].corners[5], 320.0f);
}

TEST_F(TextLineTest, OddLettersAndEmptyTexts) {
  // One letter: its centre 0.12 of its half width left of the point.
  auto one = TTextLine::build("I", {});
  EXPECT_NEAR(one->LetterTextInterval[0], -0.12f * 15.0f, 1e-5);

  // A character without a glyph keeps its place with no width.
  auto gap = TTextLine::build("WqM", {});
  EXPECT_EQ(gap->LetterCount, 2);
  EXPECT_EQ(gap->LetterHalfWidth[1], 0.0f);
  EXPECT_EQ(gap->TextHalfWidth, 100.0f);
  EXPECT_FLOAT_EQ(gap->LetterTextInterval[2], -2.0f);
  plat::test::ClearCalls();
  gap->draw(500, 300, 0, {});
  EXPECT_EQ(plat::test::CallsOf(Call::Glyph).size(), 2u);

  // Empty: nothing to draw, but the draw is recorded and sets the scale.
  auto empty = TTextLine::build("", {});
  EXPECT_EQ(empty->LetterCount, -1);
  EXPECT_EQ(empty->TextHalfWidth, 0.0f);
  EXPECT_EQ(empty->TextHalfHeight, 20.0f);
  EXPECT_TRUE(empty->Letter.empty());
  EXPECT_TRUE(empty->LetterColor.empty());
  EXPECT_TRUE(empty->LetterTextInterval.empty());
  GlobalXScale = 0.5f, GlobalYSCale = 0.25f;
  plat::SetHandle(3, 4);
  plat::SetRotation(17);
  plat::SetColor(1, 2, 3);
  plat::test::ClearCalls();
  empty->draw(10, 20, 30, {2, 3});
  EXPECT_TRUE(plat::test::Calls().empty());
  EXPECT_EQ(empty->MidX, 10.0f);
  EXPECT_EQ(empty->MidY, 20.0f);
  EXPECT_EQ(empty->Rotation, 30.0f);
  EXPECT_EQ(empty->Scale, (std::vector<float>{2, 3}));
  const plat::DrawState& s = plat::CurrentDrawState();
  EXPECT_EQ(s.scale_x, 1.0f);
  EXPECT_EQ(s.scale_y, 0.75f);
  EXPECT_EQ(std::tuple(s.handle_x, s.handle_y, s.rotation), std::tuple(3.0f, 4.0f, 17.0f));
  EXPECT_EQ(std::tuple(s.red, s.green, s.blue), std::tuple(1, 2, 3));

  // A line made plainly, not built, has no letters either.
  TTextLine plain;
  EXPECT_EQ(plain.LetterCount, -1);
  plain.draw(10, 20, 0, {});
  EXPECT_TRUE(plat::test::CallsOf(Call::Text).empty());
}

TEST_F(TextLineTest, ColourOfThreeEntriesOrElseWhite) {
  struct Case {
    std::vector<int32_t> colour;
    std::array<int32_t, 3> want;
  };
  const Case cases[] = {{{255, 215, 55}, {255, 215, 55}},
                        {{}, {255, 255, 255}},
                        {{1, 2}, {255, 255, 255}},
                        {{1, 2, 3, 4}, {255, 255, 255}}};
  for (const Case& f : cases) {
    auto line = TTextLine::build("WMI", f.colour);
    for (const auto& rgb : line->LetterColor) EXPECT_EQ(rgb, f.want) << f.colour.size();
    plat::test::ClearCalls();
    line->draw(0, 0, 0, {});
    for (const Call& c : Texts())
      EXPECT_EQ((std::array<int32_t, 3>{c.state.red, c.state.green, c.state.blue}), f.want);
  }
  auto line = TTextLine::build("WM", {});
  line->SetGeneralLetterColor({9, 8, 7});
  EXPECT_EQ(line->LetterColor[1], (std::array<int32_t, 3>{9, 8, 7}));
  line->SetGeneralLetterColor({});
  EXPECT_EQ(line->LetterColor[0], (std::array<int32_t, 3>{9, 8, 7}));
}

// Letter i at (x + sx * s0 * interval * cos a + dx, y + sy * s0 * interval * sin a + dy),
// turned by a plus its own angle, at the scale (sx * s0, sy * s1).
TEST_F(TextLineTest, AngleAndScalePairPlaceAndTurnTheLetters) {
  GlobalXScale = 2.0f, GlobalYSCale = 1.5f;
  struct Case {
    float angle;
    std::vector<float> scale;
    float s0, s1;
  };
  const Case cases[] = {{0, {}, 1, 1},           {0, {3}, 1, 1}, {0, {1, 2, 3}, 1, 1},
                        {0, {0.5f, 2}, 0.5f, 2}, {90, {}, 1, 1}, {30, {0.5f, 2}, 0.5f, 2}};
  for (const Case& f : cases) {
    SCOPED_TRACE(testing::Message() << "angle " << f.angle << ", " << f.scale.size() << " entries");
    auto line = TTextLine::build("WMI", {});
    line->LetterRotation = {5, 0, -7};
    line->LetterDistanceX = {0, 1000, 0};  // the middle letter far out, alone
    line->LetterDistanceY = {3, 0, -4};
    plat::test::ClearCalls();
    line->draw(600, 400, f.angle, f.scale);
    const auto texts = Texts();
    ASSERT_EQ(texts.size(), 3u);
    const double a = f.angle * 3.14159265358979323846 / 180.0;
    for (int i = 0; i < 3; ++i) {
      const double d = line->LetterTextInterval[i];
      EXPECT_NEAR(texts[i].x, 600 + 2.0 * f.s0 * d * std::cos(a) + line->LetterDistanceX[i], 1e-3);
      EXPECT_NEAR(texts[i].y, 400 + 1.5 * f.s0 * d * std::sin(a) + line->LetterDistanceY[i], 1e-3);
      EXPECT_FLOAT_EQ(texts[i].state.rotation, f.angle + line->LetterRotation[i]);
      EXPECT_FLOAT_EQ(texts[i].state.scale_x, 2.0f * f.s0);
      EXPECT_FLOAT_EQ(texts[i].state.scale_y, 1.5f * f.s1);
      EXPECT_EQ(texts[i].x, line->LetterMidX[i]);
      EXPECT_EQ(texts[i].y, line->LetterMidY[i]);
    }
    if (f.angle == 90) {  // the line runs downward
      EXPECT_NEAR(texts[0].x, 600, 1e-3);
      EXPECT_NEAR(texts[2].y, 400 + 1.5 * line->LetterTextInterval[2] - 4, 1e-3);
    }
  }
}

TEST_F(TextLineTest, DrawLeavesTheLastLettersHandleTurnAndColour) {
  auto line = TTextLine::build("WM", {});
  line->LetterColor[1] = {255, 0, 0};
  line->LetterRotation[1] = 30;
  line->draw(100, 100, 15, {});
  const plat::DrawState& s = plat::CurrentDrawState();
  EXPECT_EQ(std::tuple(s.red, s.green, s.blue), std::tuple(255, 0, 0));
  EXPECT_EQ(s.rotation, 45.0f);
  EXPECT_EQ(std::tuple(s.handle_x, s.handle_y), std::tuple(90.0f, -20.0f));
}

// r = Int(4 * sqrt(half width^2 + half height^2)); the edge, then one
// coordinate; the offset subtracts the letter's interval along both axes.
TEST_F(TextLineTest, RandomEdgeTakesExactlyTwoDrawsAndReturnsTheOffset) {
  OpenWindow(800, 600, 0.5f);
  GlobalYSCale = 0.25f;
  auto line = TTextLine::build("WM", {});
  const int r = int(4 * std::sqrt(90.0 * 90.0 + 20.0 * 20.0));  // letter 1
  ASSERT_EQ(r, 368);
  const float ix = 0.5f * -2.0f, iy = 0.25f * -2.0f;
  struct Case {
    int edge, draw;
    int lo, hi;    // bounds of the second draw
    float px, py;  // the point beyond the edge
  };
  const Case cases[] = {{0, 100, -r, 600 + r, float(-r), 100},
                        {1, -r, -r, 600 + r, float(800 + r), float(-r)},
                        {2, 800 + r, -r, 800 + r, float(800 + r), float(-r)},
                        {3, 5, -r, 800 + r, 5, float(600 + r)}};
  for (const Case& f : cases) {
    SCOPED_TRACE(f.edge);
    plat::test::Install();  // a fresh log of random draws
    plat::test::ScriptRand({f.edge, f.draw});
    const std::vector<float> p = line->GetRandomEdge(1, 300, 200);
    const auto& log = plat::test::RandLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(std::tuple(log[0].lo, log[0].hi), std::tuple(0, 3));
    EXPECT_EQ(std::tuple(log[1].lo, log[1].hi), std::tuple(f.lo, f.hi));
    ASSERT_EQ(p.size(), 2u);
    EXPECT_FLOAT_EQ(p[0], f.px - (300 + ix));
    EXPECT_FLOAT_EQ(p[1], f.py - (200 + iy));
  }
}

}  // namespace
