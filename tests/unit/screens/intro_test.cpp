// The intro: its start offsets and music, the entering and leaving frames at
// the moments its timeline fixes, the palette, and a whole run as the main
// routine drives it (at twice the window scale).
#include <cmath>

#include "screens/intro.h"
#include "screens_fixture.h"

namespace {

constexpr int kT0 = 1000;  // the clock when the intro starts

class IntroTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    OpenWindow(1200, 900, 0.8f);
    plat::test::SetTime(kT0);
    intro_ = TIntro::start({"HAVE FUN", "WITH", "KAVRO", "PUZZLE"});
  }

  // One frame at intro time T, drawn at twice the scale as the main routine
  // does; returns the letters drawn, lines 0 to 3 one after the other.
  std::vector<Call> Frame(int T, bool leaving) {
    plat::test::SetTime(kT0 + T);
    plat::test::ClearCalls();
    GlobalXScale = GlobalYSCale = 2 * kS;
    leaving ? intro_->GoOut() : intro_->GoIn();
    GlobalXScale = GlobalYSCale = kS;
    EXPECT_EQ(intro_->SpeedControl->Duration, T);
    return Texts();
  }
  // The letters of line n in a frame's record.
  std::vector<Call> Line(const std::vector<Call>& texts, int n) {
    size_t first = 0;
    for (int k = 0; k < n; ++k) first += intro_->TextLine[k]->Letter.size();
    return LettersOf(*intro_->TextLine[n], texts, first);
  }
  float Interval(int n, int i) const { return intro_->TextLine[n]->LetterTextInterval[i]; }

  static constexpr float kS = 0.8f;   // the window's own scale
  static constexpr float kS2 = 1.6f;  // doubled for the intro's frames
  std::shared_ptr<TIntro> intro_;
};

TEST_F(IntroTest, StartBuildsTheLinesDrawsTheStartPointsAndPlaysTheMusic) {
  EXPECT_EQ(Played(intro_->Music), 1);
  EXPECT_EQ(plat::SoundName(intro_->Music), "incbin::medien/Sounds/IntroMusic.ogg");
  EXPECT_EQ(intro_->SpeedControl->StartTime, kT0);
  EXPECT_EQ(intro_->TextLine[0]->LetterColor[7], (std::array<int32_t, 3>{240, 200, 40}));
  EXPECT_EQ(intro_->TextLine[1]->LetterColor[0], (std::array<int32_t, 3>{240, 200, 40}));
  EXPECT_EQ(intro_->TextLine[3]->LetterColor[5], (std::array<int32_t, 3>{255, 255, 255}));

  // Two draws per letter of line 0, in letter order, from (W div 2, H div 6)
  // at the scale of start-up.
  plat::test::Install();
  OpenWindow(1200, 900, 0.8f);
  GlobalYSCale = 0.7f;  // a stored window may start with unequal scales
  plat::test::ScriptRand({0, 100, 1, 200, 2, 300, 3, 400, 0, 0, 1, 1, 2, 2, 3, 3});
  intro_ = TIntro::start({"HAVE FUN", "WITH", "KAVRO", "PUZZLE"});
  const auto& log = plat::test::RandLog();
  ASSERT_EQ(log.size(), 16u);
  const TTextLine& line = *intro_->TextLine[0];
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(std::tuple(log[2 * k].lo, log[2 * k].hi), std::tuple(0, 3));
    const int r =
        int(4 * std::sqrt(double(line.LetterHalfWidth[k]) * line.LetterHalfWidth[k] + 47.5 * 47.5));
    const int e = log[2 * k].result, v = log[2 * k + 1].result;
    const float px = e == 0 ? -r : e == 1 ? 1200 + r : v;
    const float py = e == 2 ? -r : e == 3 ? 900 + r : v;
    EXPECT_EQ(intro_->SingleDistance[k][0], int(px - (600 + 0.8f * Interval(0, k))));
    EXPECT_EQ(intro_->SingleDistance[k][1], int(py - (150 + 0.7f * Interval(0, k))));
  }
}

TEST_F(IntroTest, FirstFrameShowsOnlyTheFlyersAtTheirStartPoints) {
  const auto texts = Frame(0, false);
  ASSERT_EQ(texts.size(), 8u + 4u + 5u + 6u);
  // Letter k at P + (GX0 interval, H div 3 - H div 6 - GY0 interval), up to truncation.
  const auto line0 = Line(texts, 0);
  for (int k = 0; k < 8; ++k) {
    EXPECT_NEAR(line0[k].x, 600 + kS2 * Interval(0, k) + intro_->SingleDistance[k][0], 1e-3);
    EXPECT_EQ(line0[k].y, 300 + intro_->SingleDistance[k][1]);
    EXPECT_EQ(line0[k].state.rotation, 0.0f);
  }
  for (int n = 1; n <= 3; ++n)
    for (const Call& c : Line(texts, n)) EXPECT_EQ(c.state.scale_x, 0.0f) << n;
}

// Scale factor and angle of each line at the ends of its entry; line 0 by
// its letters' own turns and places across.
TEST_F(IntroTest, EachLineEntersInItsOwnTimeSpan) {
  struct Case {
    int T, line;
    float scale;  // times the doubled scale
    float angle;  // of the line (lines 1-3) or of letter 0 (line 0)
  };
  const Case cases[] = {
      {2019, 0, 1, 360}, {2499, 1, 0, 0},    {3092, 1, 0.8f, 0}, {3500, 1, 0.8f, 0},
      {3999, 2, 0, 0},   {5500, 2, 1, 720},  {4499, 3, 0, 0},    {6000, 3, 1, -720},
      {6999, 2, 1, 720}, {6999, 3, 1, -720},
  };
  for (const Case& f : cases) {
    SCOPED_TRACE(testing::Message() << "T " << f.T << " line " << f.line);
    const auto letters = Line(Frame(f.T, false), f.line);
    EXPECT_NEAR(letters[0].state.scale_x, f.scale * kS2, f.T == 3092 ? 0.01f : 1e-4f);
    EXPECT_NEAR(letters[0].state.rotation, f.angle, 0.01f);
    if (f.line == 0) {
      // The ease-out ends at 1.0000001: in place to a ten-thousandth of a pixel.
      for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(intro_->TextLine[0]->LetterDistanceX[i], 0.0f, 1e-3) << i;
        EXPECT_NEAR(letters[i].x, 600 + kS2 * Interval(0, i), 1e-3);
        EXPECT_NEAR(letters[i].state.rotation, i % 2 ? -360.0f : 360.0f, 1e-3) << i;
      }
    }
  }
  // "WITH" overshoots to about 1.10 of its 0.8 on the way.
  const auto with = Line(Frame(3280, false), 1);
  EXPECT_NEAR(with[0].state.scale_x / kS2, 0.8f * std::pow(1.112, 3), 0.02f);
}

TEST_F(IntroTest, FlyersBobEachOnItsOwnPeriod) {
  // Letter 1: delay 250, period 300; at its place at 250 + 2n 300, up by
  // 20 S at the crest between.
  struct Case {
    int T;
    float lift;
  };
  for (const Case& f :
       {Case{2650, 0}, Case{2350, -20 * kS2}, Case{2950, -20 * kS2}, Case{3250, 0}}) {
    const auto letters = Line(Frame(f.T, false), 0);
    EXPECT_NEAR(letters[1].y, 300 + f.lift, 1e-3) << f.T;
  }
}

TEST_F(IntroTest, KavroAndPuzzleCycleThroughThePalette) {
  const std::array<int32_t, 3> palette[6] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                                             {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};
  auto texts = Frame(5500, false);  // rep 11, b 0
  for (int n = 2; n <= 3; ++n) {
    const auto letters = Line(texts, n);
    for (size_t j = 0; j < letters.size(); ++j)
      EXPECT_EQ((std::array<int32_t, 3>{letters[j].state.red, letters[j].state.green,
                                        letters[j].state.blue}),
                palette[j])
          << n << " " << j;
  }
  texts = Frame(5750, false);  // b = 1 - cos 45
  for (int n = 2; n <= 3; ++n) {
    const Call c = Line(texts, n)[0];
    EXPECT_EQ(std::tuple(c.state.red, c.state.green, c.state.blue), std::tuple(180, 74, 0));
  }
  // The cycle goes on while the letters fall.
  texts = Frame(8000, true);  // rep 16: letter 0 shows entry 5
  EXPECT_EQ(Line(texts, 3)[0].state.green, 0);
  EXPECT_EQ(Line(texts, 3)[0].state.red, 255);
  EXPECT_EQ(Line(texts, 2)[0].state.blue, 255);
}

TEST_F(IntroTest, LeavingLettersFallAndTurnOnceMore) {
  Frame(6990, false);
  auto texts = Frame(8500, true);  // F = 0.125
  for (int n = 0; n <= 3; ++n) {
    const TTextLine& line = *intro_->TextLine[n];
    const auto letters = Line(texts, n);
    for (int i = 0; i <= line.LetterCount; ++i) {
      SCOPED_TRACE(testing::Message() << n << " " << i);
      EXPECT_FLOAT_EQ(letters[i].state.rotation, i % 2 ? -45.0f : 45.0f);
      if (n == 0)
        EXPECT_LE(std::fabs(line.LetterDistanceY[i] - 0.125f * 900),
                  18 * kS2 * std::sqrt(0.875f) + 1e-3f);
      else
        EXPECT_FLOAT_EQ(line.LetterDistanceY[i], 0.125f * 900);
    }
  }
  EXPECT_EQ(Line(texts, 1)[0].state.scale_x, 0.8f * kS2);
  EXPECT_EQ(Line(texts, 2)[0].state.scale_x, kS2);
  // Past 10 s every letter's cell lies below the window.
  for (int T : {10000, 10040}) {
    texts = Frame(T, true);
    for (const Call& c : texts)
      EXPECT_GT(c.y - 47.5f * c.state.scale_y, 900.0f) << T << " " << c.text;
  }
}

// Entering while the time is below 7000, leaving while below 10000, each
// frame deciding by the time the one before it left; nothing jumps at the
// change but line 0's bobbing, which drops from 20 S to 18 S.
TEST_F(IntroTest, ARunEntersThenLeavesWithOnlyTheBobbingChanging) {
  int T = 0, frames = 0;
  std::vector<Call> last_in, first_out;
  int T_in = 0, T_out = 0;
  while (intro_->SpeedControl->Duration < 7000) {
    last_in = Frame(T, false);
    T_in = T;
    T += 170, ++frames;
  }
  std::vector<float> lift_in = intro_->TextLine[0]->LetterDistanceY;
  bool first = true;
  while (intro_->SpeedControl->Duration < 10000) {
    auto texts = Frame(T, true);
    if (first) first_out = texts, T_out = T, first = false;
    T += 170, ++frames;
  }
  EXPECT_EQ(T_in, 7140);  // the last entry frame draws a little past 7000
  EXPECT_EQ(T_out, 7310);
  EXPECT_EQ(frames, 60);
  EXPECT_EQ(Played(intro_->Music), 1);
  EXPECT_FALSE(Stopped(intro_->Music));

  // The same moment drawn both ways, by a fresh intro: there is no way back
  // from leaving to entering.
  plat::test::SetTime(kT0);
  intro_ = TIntro::start({"HAVE FUN", "WITH", "KAVRO", "PUZZLE"});
  last_in = Frame(7000, false);
  lift_in = intro_->TextLine[0]->LetterDistanceY;
  first_out = Frame(7000, true);
  ASSERT_EQ(last_in.size(), first_out.size());
  for (size_t k = 0; k < last_in.size(); ++k) {
    SCOPED_TRACE(k);
    const Call &a = last_in[k], &b = first_out[k];
    EXPECT_NEAR(a.x, b.x, 1e-3);
    if (k < 8)
      EXPECT_NEAR(b.y - 300, 0.9f * (a.y - 300), 1e-3);
    else
      EXPECT_NEAR(a.y, b.y, 1e-3);
    EXPECT_NEAR(std::remainder(a.state.rotation - b.state.rotation, 360.0f), 0.0f, 1e-3);
    EXPECT_NEAR(a.state.scale_x, b.state.scale_x, 1e-4);
    EXPECT_EQ(std::tuple(a.state.red, a.state.green, a.state.blue),
              std::tuple(b.state.red, b.state.green, b.state.blue));
  }
}

}  // namespace
