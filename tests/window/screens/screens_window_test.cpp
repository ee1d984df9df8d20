// One frame of each text screen in a real OpenGL window, checked by pixels
// where the layout puts the text: a line drawn at reference x with scale s
// spans from x - 1.12 s h to x + 0.88 s h (h its half width in font pixels),
// on its band around the reference y. VUD_SCREENS_SHOTS names a folder that
// keeps the frames as PNG.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>

#include "core/globals.h"
#include "core/shared.h"
#include "font/fenwix_font.h"
#include "platform/embedded.h"
#include "platform/platform.h"
#include "screens/congratulations.h"
#include "screens/credits.h"
#include "screens/help.h"
#include "screens/intro.h"

namespace {

constexpr int kW = 1024, kH = 768;
constexpr float kS = 1024.0f / 1500.0f;

struct Extent {
  int left = kW, right = -1, top = kH, bottom = -1;
  int count = 0;
};

int Diff(plat::Argb a, plat::Argb b) {
  int d = 0;
  for (int s : {0, 8, 16}) d = std::max(d, std::abs(int((a >> s) & 255) - int((b >> s) & 255)));
  return d;
}

class ScreensWindow : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    plat::SetGraphicsDriver();
    plat::SetAppTitle("VudivUdover screens");
    for (const plat::EmbeddedFile& f : plat::EmbeddedFiles())
      if (f.name) plat::RegisterResource(f.name, f.data, f.size);
    InitBmpFont();
    ASSERT_TRUE(plat::Graphics(kW, kH));
  }

  void SetUp() override {
    ResetProgramGlobals();
    WindowWidth = plat::GraphicsWidth();
    WindowHeight = plat::GraphicsHeight();
    ASSERT_EQ(WindowWidth, kW);
    GlobalXScale = GlobalYSCale = kS;
    plat::SetBlend(plat::ALPHABLEND);
    static plat::ImageFontRef font =
        LoadBitmapFont("incbin::medien/etc/bitmapfont.png", 92, 95, 48, charlist, 0, 0);
    ASSERT_NE(font, nullptr);
    Font = font;
    plat::SetImageFont(Font);
  }
  void TearDown() override { ResetProgramGlobals(); }

  // A clear window of one colour with the drawing state of a new frame.
  static void Blank(int r, int g, int b) {
    plat::SetClsColor(r, g, b);
    plat::Cls();
    ResetAllGraphics();
  }
  // The clock of a screen set back so that its next frame comes at t.
  static void At(TSpeedControl& timer, int t) { timer.StartTime = plat::Millisecs() - t; }

  plat::PixmapRef Shot(const std::string& name) {
    auto shot = plat::GrabPixmap(0, 0, kW, kH);
    EXPECT_NE(shot, nullptr);
    if (const char* folder = std::getenv("VUD_SCREENS_SHOTS"); folder && shot)
      plat::SavePixmapPNG(shot, std::string(folder) + "/" + name + ".png");
    return shot;
  }
  // Pixels of the rows y0..y1 for which lit() holds.
  static Extent Lit(const plat::PixmapRef& shot, int y0, int y1,
                    const std::function<bool(int, int, plat::Argb)>& lit) {
    Extent e;
    for (int y = std::max(0, y0); y <= std::min(kH - 1, y1); ++y)
      for (int x = 0; x < kW; ++x)
        if (lit(x, y, shot->ReadPixel(x, y))) {
          e.left = std::min(e.left, x), e.right = std::max(e.right, x);
          e.top = std::min(e.top, y), e.bottom = std::max(e.bottom, y);
          ++e.count;
        }
    return e;
  }
  // Where a letter's ink begins and ends relative to its cell at scale s
  // (the strip's faint shade stays below the threshold): the letter drawn
  // alone, white on black, in the drawing state a screen uses.
  static std::pair<float, float> Ink(const std::string& letter, float s) {
    static std::map<std::pair<std::string, float>, std::pair<float, float>> known;
    auto it = known.find({letter, s});
    if (it != known.end()) return it->second;
    Blank(0, 0, 0);
    plat::SetScale(s, s);
    const int pen = 200, base = 400;
    plat::DrawText(letter, pen, base);
    // Rows from the cell's top to the pen line; columns around the cell.
    const int top = base - int(95 * s) - 2, left = pen - 20;
    const auto grab = plat::GrabPixmap(left, top, int(100 * s) + 40, base - top + 1);
    int first = grab->Width(), last = -1;
    for (int y = 0; y < grab->Height(); ++y)
      for (int x = 0; x < grab->Width(); ++x)
        if (Diff(grab->ReadPixel(x, y), 0xFF000000u) > 60)
          first = std::min(first, x), last = std::max(last, x);
    return known[{letter, s}] = {float(left + first - pen),
                                 float(left + last) - (pen + plat::TextWidth(letter) * s)};
  }
  // The ink of a line by its last draw: its cells span from the reference x
  // less 1.12 of its scaled half width to the reference x plus 0.88 of it.
  static std::pair<float, float> Span(const TTextLine& line, float scale_x) {
    const float s = scale_x * line.Scale[0];
    return {line.MidX - 1.12f * s * line.TextHalfWidth + Ink(line.Letter.front(), s).first,
            line.MidX + 0.88f * s * line.TextHalfWidth + Ink(line.Letter.back(), s).second};
  }
  // Filtered glyphs blur by a pixel at their edges, and coloured letters
  // cross the threshold a little earlier or later than white ones.
  static void ExpectSpan(const Extent& e, std::pair<float, float> want, const char* what) {
    EXPECT_NEAR(e.left, want.first, 3) << what;
    EXPECT_NEAR(e.right, want.second, 3) << what;
  }
};

TEST_F(ScreensWindow, IntroLinesStandAtTheirFractionsOfTheWindow) {
  plat::SeedRnd(7);
  auto intro = TIntro::start({"HAVE FUN", "WITH", "KAVRO", "PUZZLE"});
  Blank(0, 0, 0);
  GlobalXScale = GlobalYSCale = 2 * kS;  // as the main routine draws it
  At(*intro->SpeedControl, 6500);        // every line has entered and stands still
  intro->GoIn();
  GlobalXScale = GlobalYSCale = kS;
  const auto shot = Shot("intro");
  const float S = 2 * kS, cell = 47.5f * S;
  auto lit = [](int, int, plat::Argb p) { return Diff(p, 0xFF000000u) > 60; };

  // "HAVE FUN", gold, around (W div 2, H div 3), bobbing up by up to 20 S.
  const Extent have = Lit(shot, int(kH / 3 - cell - 20 * S), int(kH / 3 + cell), lit);
  ExpectSpan(have, Span(*intro->TextLine[0], S), "HAVE FUN");
  EXPECT_GE(have.top, kH / 3 - cell - 20 * S);
  const Extent gold = Lit(shot, have.top, have.bottom, [](int, int, plat::Argb p) {
    return Diff(p, 0xFF000000u) > 60 && int((p >> 16) & 255) > int(p & 255) + 80;
  });
  EXPECT_GT(gold.count, 0.9 * have.count);

  // "WITH" at 0.8 below it, around (W div 2, H div 2).
  const Extent with = Lit(shot, int(kH / 2 - 0.8f * cell), int(kH / 2 + 0.8f * cell), lit);
  ExpectSpan(with, Span(*intro->TextLine[1], S), "WITH");

  // "KAVRO" left and "PUZZLE" right of the middle, on 0.7 H.
  const float y = 0.7f * kH;
  const Extent words = Lit(shot, int(y - cell), int(y + cell), lit);
  EXPECT_NEAR(words.left, Span(*intro->TextLine[2], S).first, 3);
  EXPECT_NEAR(words.right, Span(*intro->TextLine[3], S).second, 3);
  EXPECT_GE(words.top, y - cell);
  EXPECT_LE(words.bottom, y + cell);
}

TEST_F(ScreensWindow, HelpWordsStandInTheirSentencesOverTheBackdrop) {
  Help = THelp::start();
  Blank(60, 90, 120);
  plat::SetScale(kS, kS);
  At(*Help->SpeedControl, 14000);  // everything faded in and at rest
  std::shared_ptr<THelp> help = Help;
  help->show();
  const auto shot = Shot("help");
  // The backdrop leaves a fifth of the scene beneath.
  EXPECT_LE(Diff(shot->ReadPixel(4, 4), 0xFF0C1218u), 3) << std::hex << shot->ReadPixel(4, 4);
  EXPECT_LE(Diff(shot->ReadPixel(kW - 4, kH - 4), 0xFF0C1218u), 3);

  const float cell = 47.5f * 0.6f * kS;
  auto lit = [](int, int, plat::Argb p) { return Diff(p, 0xFF0C1218u) > 80; };
  auto band = [&](float y) { return Lit(shot, int(y - cell), int(y + cell), lit); };
  ExpectSpan(band(0.63f * kH), Span(*help->TextLine[21], kS), "closing line");
  EXPECT_NEAR(band(0.3f * kH).left, Span(*help->TextLine[0], kS).first, 3);
  EXPECT_NEAR(band(0.3f * kH).right, Span(*help->TextLine[8], kS).second, 3);
  EXPECT_NEAR(band(0.42f * kH).left, Span(*help->TextLine[9], kS).first, 3);
  EXPECT_NEAR(band(0.42f * kH).right, Span(*help->TextLine[14], kS).second, 3);
  EXPECT_NEAR(band(0.5f * kH).left, Span(*help->TextLine[15], kS).first, 3);
  EXPECT_NEAR(band(0.5f * kH).right, Span(*help->TextLine[20], kS).second, 3);

  // Neighbouring words keep a gap: nothing is lit between them.
  for (int i = 0; i < 20; ++i) {
    if (i == 8 || i == 14) continue;  // the end of a sentence
    const float y = i <= 8 ? 0.3f * kH : i <= 14 ? 0.42f * kH : 0.5f * kH;
    const float from = Span(*help->TextLine[i], kS).second + 2;
    const float to = Span(*help->TextLine[i + 1], kS).first - 2;
    ASSERT_LT(from, to) << i;
    const Extent gap = Lit(shot, int(y - cell), int(y + cell), [&](int x, int yy, plat::Argb p) {
      return x > from && x < to && lit(x, yy, p);
    });
    EXPECT_EQ(gap.count, 0) << "between " << help->TextLine[i]->Text << " and "
                            << help->TextLine[i + 1]->Text;
  }
}

TEST_F(ScreensWindow, CreditLinesShareTheirReferenceX) {
  Credits = TCredits::start();
  Blank(60, 90, 120);
  plat::SetScale(kS, kS);
  At(*Credits->SpeedControl, 21500);  // every letter has arrived
  std::shared_ptr<TCredits> credits = Credits;
  credits->show();
  const auto shot = Shot("credits");
  const float cell = 47.5f * credits->Zoom * kS;
  auto lit = [](int, int, plat::Argb p) { return Diff(p, 0xFF0C1218u) > 80; };
  for (int j = 0; j < 7; ++j) {
    SCOPED_TRACE(j);
    const float y = float(credits->Y[j]);
    const Extent e = Lit(shot, int(y - cell), int(y + cell), lit);
    ExpectSpan(e, Span(*credits->TextLine[j], kS), credits->TextLine[j]->Text.c_str());
    EXPECT_GE(e.top, y - cell);
    EXPECT_LE(e.bottom, y + cell);
  }
}

TEST_F(ScreensWindow, CongratulationsWordOnItsPlateAtTheWindowsMiddle) {
  auto c = TCongratulations::start();
  // The plate alone where the overlay puts it, for comparison.
  Blank(0, 0, 0);
  plat::SetScale(2 * 1.00001f * kS, 2 * 1.00001f * kS);
  plat::DrawImage(c->C_Background, 0.485f * kW, 0.505f * kH);
  const auto plate = Shot("congratulations_plate");

  Blank(0, 0, 0);
  plat::SetScale(kS, kS);
  At(*c->SpeedControl, 4000);  // at rest, bobbing
  c->show();
  const auto shot = Shot("congratulations");
  // The plate lies where it should: away from the word the two frames agree.
  for (int y = 0; y < kH; y += 7)
    for (int x = 0; x < kW; x += 7) {
      if (std::abs(y - kH / 2) < 70 * kS) continue;  // the word's band
      ASSERT_LE(Diff(shot->ReadPixel(x, y), plate->ReadPixel(x, y)), 8) << x << ", " << y;
    }
  // The word: what differs from the plate alone, centred by the 1.12 rule on W div 2.
  const float cell = (47.5f + 20) * kS;
  const Extent word =
      Lit(shot, int(kH / 2 - cell), int(kH / 2 + cell),
          [&](int x, int y, plat::Argb p) { return Diff(p, plate->ReadPixel(x, y)) > 60; });
  ExpectSpan(word, Span(*c->TextLine, kS), "CONGRATULATIONS");
}

}  // namespace
