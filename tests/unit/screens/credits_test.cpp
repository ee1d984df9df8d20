// The credits overlay: its lines and timing table, letters jumping into place
// with one click each, the falling sound with the last letter, the departure
// from each line's middle, and its end after 25.6 s.
#include <cctype>
#include <cmath>

#include "screens/credits.h"
#include "screens_fixture.h"

namespace {

constexpr int kCreditsT0 = 2000;
constexpr int kT = 21600;  // the end of the arrival

class CreditsTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    OpenWindow(1200, 900, 0.8f);
    plat::test::SetTime(kCreditsT0);
    Credits = TCredits::start();
    credits_ = Credits;
  }

  // One frame at credits time t under the caller's scale; the letters drawn.
  std::vector<Call> Frame(int t) {
    plat::test::SetTime(kCreditsT0 + t);
    plat::test::ClearCalls();
    plat::SetScale(GlobalXScale, GlobalYSCale);
    std::shared_ptr<TCredits> c = Credits;
    c->show();
    return Texts();
  }
  int Clicks() const { return Played(credits_->ClickSound); }
  int Falls() const { return Played(credits_->FallSound); }
  TTextLine& Line(int j) const { return *credits_->TextLine[j]; }

  std::shared_ptr<TCredits> credits_;  // for looking on after the end
};

TEST_F(CreditsTest, StartBuildsSevenLinesWhoseLengthsMakeTheTiming) {
  const TCredits& c = *credits_;
  const int counts[7] = {38, 34, 42, 42, 25, 34, 32};
  const int y[7] = {240, 320, 460, 600, 740, 820, 960};
  for (int j = 0; j < 7; ++j) {
    SCOPED_TRACE(j);
    EXPECT_EQ(c.TextLine[j]->LetterCount, counts[j] - 1);
    EXPECT_EQ(c.Y[j], int(y[j] * 0.8f));
    EXPECT_EQ(c.TextLine[j]->LetterColor[0], (std::array<int32_t, 3>{255, 255, 255}));
    for (const std::string& l : c.TextLine[j]->Letter) {  // only letters the font has
      if (l == " ") continue;
      EXPECT_GT(plat::TextWidth(l), 0) << l;
    }
  }
  EXPECT_EQ(c.TextLine[1]->Text, "(PROGRAMMING, GRAPHICS AND SOUNDS)");
  EXPECT_EQ(c.TextLine[2]->Text, "THANKS FOR SOME IMAGES PROVIDED BY FRIENDS");
  EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c.TextLine[6]->Text.back())));
  EXPECT_EQ(c.WaitSequence, (std::vector<int32_t>{0, 3330, 6300, 9990, 13680, 15840, 18810, kT}));
  EXPECT_EQ(c.X, 648);
  EXPECT_EQ(c.Zoom, 2.0f / 3.0f);
  EXPECT_EQ(c.MemoClick, std::vector<uint8_t>(248, 0));
  EXPECT_EQ(plat::SoundName(c.ClickSound), "Incbin::medien/Sounds/CreditsClickSound.ogg");
  EXPECT_EQ(plat::SoundName(c.FallSound), "Incbin::medien/Sounds/CreditsFallSound.ogg");
  EXPECT_NE(c.ClickSound, nullptr);
  EXPECT_NE(c.FallSound, nullptr);
  EXPECT_TRUE(plat::test::PlayedSounds().empty());
  EXPECT_EQ(c.SpeedControl->StartTime, kCreditsT0);
}

// Int(810 GX) and Int(c GY) of the exact products: at 0.7 and 0.9 a float
// product would round up to the next whole pixel.
TEST_F(CreditsTest, ReferencePointsTruncateTheExactProducts) {
  struct Case {
    float scale;
    int x;
    std::vector<int32_t> y;
  };
  const Case cases[] = {{0.8f, 648, {192, 256, 368, 480, 592, 656, 768}},
                        {0.7f, 566, {167, 223, 321, 419, 517, 573, 671}},
                        {0.9f, 728, {215, 287, 413, 539, 665, 737, 863}}};
  for (const Case& f : cases) {
    SCOPED_TRACE(f.scale);
    GlobalXScale = GlobalYSCale = f.scale;
    const auto c = TCredits::start();
    EXPECT_EQ(c->X, f.x);
    EXPECT_EQ(c->Y, f.y);
  }
}

TEST_F(CreditsTest, LettersJumpIntoPlaceEachWithOneClick) {
  auto texts = Frame(250);
  ASSERT_EQ(texts.size(), 247u);
  EXPECT_NEAR(Rects()[0].state.alpha, 0.4f, 1e-6);
  EXPECT_EQ(texts[0].state.alpha, 1.0f);
  EXPECT_EQ(texts[0].state.scale_x, 0.8f * 2.0f / 3.0f);

  Frame(499);
  EXPECT_EQ(Line(0).LetterDistanceX[0], 1500.0f);
  EXPECT_EQ(Clicks(), 0);
  texts = Frame(500);
  EXPECT_EQ(Line(0).LetterDistanceX[0], 0.0f);
  EXPECT_EQ(Line(0).LetterDistanceX[1], 1500.0f);
  EXPECT_NEAR(texts[0].x, 648 + 0.8f * 2 / 3.0f * Line(0).LetterTextInterval[0], 1e-3);
  EXPECT_EQ(texts[0].y, 192.0f);
  EXPECT_EQ(Clicks(), 1);

  // A late frame places every letter whose moment has passed, and clicks for each.
  Frame(800);  // letters 1 to 4 (500 + 64 i)
  EXPECT_EQ(Clicks(), 5);
  Frame(800);
  EXPECT_EQ(Clicks(), 5);
  ASSERT_EQ(Line(0).Letter[11], " ");  // its moment is 500 + 704
  Frame(1203);
  EXPECT_EQ(Clicks(), 11);
  EXPECT_EQ(credits_->MemoClick[11], 0);
  Frame(1204);  // the blank arrives silently
  EXPECT_EQ(Clicks(), 11);
  EXPECT_EQ(credits_->MemoClick[11], 1);

  // Line 1 begins 3330 ms after line 0.
  Frame(3829);
  EXPECT_EQ(Line(1).LetterDistanceX[0], 1500.0f);
  Frame(3830);
  EXPECT_EQ(Line(1).LetterDistanceX[0], 0.0f);

  // The last letter (running number 246) brings the falling sound.
  Frame(21293);
  EXPECT_EQ(Falls(), 0);
  EXPECT_EQ(Line(6).LetterDistanceX[31], 1500.0f);
  const int before = Clicks();
  Frame(21294);
  EXPECT_EQ(Falls(), 1);
  EXPECT_EQ(Clicks(), before + 1);
  EXPECT_EQ(Line(6).LetterDistanceX[31], 0.0f);
  EXPECT_EQ(credits_->MemoClick[246], 1);
  EXPECT_EQ(credits_->MemoClick[247], 0);
}

// Letter i of line j falls 1000 pixels over 2000 ms from
// T + 240 j + 80 |LetterCount div 2 - i| on, turning once (line 0 clockwise).
TEST_F(CreditsTest, LettersDepartFromEachLinesMiddle) {
  Frame(kT);
  EXPECT_EQ(Line(0).LetterDistanceY[18], 0.0f);  // t = T still arrives
  EXPECT_EQ(Line(0).LetterRotation[18], 0.0f);
  auto drop = [](int t, int delay) {
    return t < delay           ? 0.0
           : t >= delay + 2000 ? 1.0
                               : 1 - std::cos(M_PI / 2 * (t - delay) / 2000.0);
  };
  for (int t : {kT + 1, kT + 1000, kT + 1500, kT + 2500, kT + 3999}) {
    SCOPED_TRACE(t);
    Frame(t);
    for (int j = 0; j < 7; ++j)
      for (int i = 0; i <= Line(j).LetterCount; ++i) {
        const double v = drop(t, kT + 240 * j + 80 * std::abs(Line(j).LetterCount / 2 - i));
        ASSERT_NEAR(Line(j).LetterDistanceY[i], 1000 * v, 1e-2) << j << " " << i;
        ASSERT_NEAR(Line(j).LetterRotation[i], 360 * v * (j % 2 ? -1 : 1), 1e-2) << j << " " << i;
        ASSERT_EQ(Line(j).LetterDistanceX[i], 0.0f);
      }
    EXPECT_NEAR(Rects()[0].state.alpha, 0.8f * (1 - std::min(1.0f, (t - kT) / 3000.0f)), 1e-5);
  }
  // The middle letters lead: 18 of line 0 at once, 0 and 37 after 1440
  // and 1520 ms, 16 of line 1 after 240.
  Frame(kT + 1480);
  EXPECT_GT(Line(0).LetterDistanceY[0], 0.0f);
  EXPECT_EQ(Line(0).LetterDistanceY[37], 0.0f);
  EXPECT_EQ(Line(1).LetterCount / 2, 16);
  Frame(kT + 240);
  EXPECT_EQ(Line(1).LetterDistanceY[16], 0.0f);
  EXPECT_GT(Line(0).LetterDistanceY[18], 0.0f);
}

TEST_F(CreditsTest, TheRunEndsByItselfAfterTwentyFiveSecondsAndAHalf) {
  int last = 0;
  for (int t = 0; Credits; t += 16) {
    Frame(t);
    last = t;
    if (t == 25584) {
      EXPECT_EQ(Texts().size(), 247u);  // still departing
    }
  }
  EXPECT_EQ(last, 25600);
  EXPECT_TRUE(plat::test::Calls().empty());  // the frame that ends draws nothing
  int letters = 0;
  for (int j = 0; j < 7; ++j)
    for (const std::string& l : Line(j).Letter) letters += l != " ";
  EXPECT_EQ(Clicks(), letters);
  EXPECT_EQ(Falls(), 1);

  // Only the global held it: it is gone once its show has returned.
  plat::test::SetTime(kCreditsT0);
  Credits = TCredits::start();
  std::weak_ptr<TCredits> alive = Credits;
  credits_.reset();
  plat::test::SetTime(kCreditsT0 + 25600);
  Credits->show();
  EXPECT_EQ(Credits, nullptr);
  EXPECT_TRUE(alive.expired());
}

TEST_F(CreditsTest, DeleteDropsTheCreditsAndTheirSoundsPlayOn) {
  Frame(21294);
  const auto played = plat::test::PlayedSounds();
  ASSERT_FALSE(played.empty());
  DeleteTCredits();
  EXPECT_EQ(Credits, nullptr);
  plat::test::SetTime(kCreditsT0 + 23000);
  for (const auto& p : plat::test::PlayedSounds()) EXPECT_FALSE(p.stopped);
  EXPECT_TRUE(plat::ChannelPlaying(played.back().channel));  // the falling sound
  DeleteTCredits();
  EXPECT_EQ(Credits, nullptr);
}

}  // namespace
