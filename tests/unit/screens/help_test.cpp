// The help overlay: its word positions and music, the frames its timeline
// fixes, its end after 18 s (which clears Help and IniFileFound itself) and
// its early removal.
#include <cmath>

#include "screens/help.h"
#include "screens_fixture.h"

namespace {

constexpr int kHelpT0 = 500;

class HelpTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    OpenWindow(960, 720, 0.64f);
    plat::test::SetTime(kHelpT0);
    Help = THelp::start();
  }

  // One frame at help time t under the caller's scale; the letters drawn.
  std::vector<Call> Frame(int t) {
    plat::test::SetTime(kHelpT0 + t);
    plat::test::ClearCalls();
    plat::SetScale(GlobalXScale, GlobalYSCale);
    std::shared_ptr<THelp> h = Help;
    h->show();
    return Texts();
  }
  static float RestY(int i) {
    return (i <= 8 ? 0.3f : i <= 14 ? 0.42f : i <= 20 ? 0.5f : 0.63f) * 720;
  }
};

TEST_F(HelpTest, StartPlacesEveryWordInItsSentenceAndPlaysTheMusic) {
  // X / GX with the game's font, whose sentences measure 2281, 2024 and 1891.
  const float want[22] = {139.5f,  267.4f, 397.9f, 523.6f,  658.9f,  812.2f,  940.0f,  1056.1f,
                          1293.0f, 252.7f, 424.9f, 577.0f,  826.9f,  1021.7f, 1226.8f, 222.4f,
                          327.7f,  574.6f, 810.7f, 1001.8f, 1227.1f, 780.0f};
  const char* words[22] = {"DRAG",        "AND",
                           "DROP",        "THE",
                           "PIECES",      "WITH",
                           "THE",         "LEFT",
                           "MOUSEBUTTON", "ROTATE",
                           "WITH",        "RIGHT",
                           "MOUSEBUTTON", "OR",
                           "MOUSEWHEEL",  "OR",
                           "LEFT",        "MOUSEBUTTON",
                           "WHILE",       "PRESSING",
                           "CONTROL",     "PRESS ANY KEY TO RETURN TO THE MENU"};
  const THelp& h = *Help;
  for (int i = 0; i < 22; ++i) {
    EXPECT_EQ(h.TextLine[i]->Text, words[i]) << i;
    EXPECT_NEAR(h.X[i] / 0.64f, want[i], 0.06f) << i;
    EXPECT_EQ(h.TextLine[i]->LetterColor[0], (std::array<int32_t, 3>{255, 255, 255}));
  }
  EXPECT_EQ(h.Zoom, 0.6f);
  // 6.4 truncates to 6.
  EXPECT_EQ(h.MovingWayX, (std::vector<int32_t>{-6, 0, 6, 0, -6, 0, 6, 0, -6}));
  EXPECT_EQ(h.MovingWayY, (std::vector<int32_t>{0, -6, 0, 6, 0, -6, 0, 6, 0}));
  EXPECT_EQ(h.Duration,
            (std::vector<int32_t>{500, 700, 600, 800, 500, 700, 600, 800, 500, 700, 600, 800}));
  EXPECT_EQ(plat::SoundName(h.Music), "incbin::medien/Sounds/HelpMusic.ogg");
  ASSERT_EQ(plat::test::PlayedSounds().size(), 1u);
  EXPECT_EQ(plat::test::PlayedSounds()[0].channel, h.Kanal);
  EXPECT_EQ(h.SpeedControl->StartTime, kHelpT0);
}

// Alphas: backdrop 0.8 ramp(1500, 0), first sentence ramp(1500, 500), the
// other two ramp(1500, 4000), the closing line ramp(1500, 11000); all fade
// together from 16000 to 18000.
TEST_F(HelpTest, BackdropAndLinesFadeInByGroupAndOutTogether) {
  struct Case {
    int t;
    float back, first, middle, last;
  };
  const Case cases[] = {{0, 0, 0, 0, 0},
                        {750, 0.4f, 0.25f / 1.5f, 0, 0},
                        {1250, 0.8f * 1250 / 1500, 0.5f, 0, 0},
                        {4750, 0.8f, 1, 0.5f, 0},
                        {11750, 0.8f, 1, 1, 0.5f},
                        {15999, 0.8f, 1, 1, 1},
                        {16000, 0.8f, 1, 1, 1},
                        {17000, 0.4f, 0.5f, 0.5f, 0.5f},
                        {18000, 0, 0, 0, 0}};
  for (const Case& f : cases) {
    SCOPED_TRACE(f.t);
    const auto texts = Frame(f.t);
    const auto rects = Rects();
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_NEAR(rects[0].state.alpha, f.back, 1e-5);
    EXPECT_EQ(std::tuple(rects[0].x, rects[0].y, rects[0].w, rects[0].h),
              std::tuple(0.0f, 0.0f, 1500.0f, 1125.0f));
    EXPECT_EQ(std::tuple(rects[0].state.red, rects[0].state.handle_x), std::tuple(0, 0.0f));
    EXPECT_FLOAT_EQ(rects[0].corners[4], 960.0f);  // the whole window
    EXPECT_FLOAT_EQ(rects[0].corners[5], 720.0f);
    size_t n = 0;
    for (int i = 0; i < 22; ++i)
      for (size_t k = 0; k < Help->TextLine[i]->Letter.size(); ++k, ++n) {
        ASSERT_LT(n, texts.size());
        const float want = i <= 8 ? f.first : i <= 20 ? f.middle : f.last;
        EXPECT_NEAR(texts[n].state.alpha, want, 1e-5) << i;
        EXPECT_EQ(texts[n].state.red, 255);
      }
    EXPECT_EQ(n, texts.size());
  }
}

// Lines 0-8 shift by d sin(90 (t - 100 i) / Duration[i]) times their way,
// lines 9-20 swing by 12 (-1)^i d sin(...) degrees; d falls from 1 to 0
// over 1500 ms from 2500 (first sentence) or 6000 (the others).
TEST_F(HelpTest, WordsShakeAndSwingUntilTheyComeToRest) {
  const THelp& h = *Help;
  auto wave = [](int t, int P, int D) { return std::sin(M_PI / 2 * double(t - D) / P); };
  auto damp = [](int t, int from) { return 1 - std::min(1.0, std::max(0, t - from) / 1500.0); };
  for (int t : {500, 800, 1900, 3250, 4000, 5000, 6750, 7500, 9000}) {
    SCOPED_TRACE(t);
    Frame(t);
    for (int i = 0; i <= 8; ++i) {
      const double s = damp(t, 2500) * wave(t, h.Duration[i], 100 * i);
      EXPECT_NEAR(h.TextLine[i]->MidX, h.X[i] + s * h.MovingWayX[i], 1e-3) << i;
      EXPECT_NEAR(h.TextLine[i]->MidY, RestY(i) + s * h.MovingWayY[i], 1e-3) << i;
      EXPECT_EQ(h.TextLine[i]->Rotation, 0.0f);
    }
    for (int i = 9; i <= 20; ++i) {
      const int P = i <= 14 ? h.Duration[14 - i] : h.Duration[i - 10];
      const double r = 12 * (i % 2 ? -1 : 1) * damp(t, 6000) * wave(t, P, 100 * i);
      EXPECT_NEAR(h.TextLine[i]->Rotation, r, 1e-3) << i;
      EXPECT_EQ(h.TextLine[i]->MidX, h.X[i]);
      EXPECT_FLOAT_EQ(h.TextLine[i]->MidY, RestY(i));
    }
    EXPECT_EQ(h.TextLine[21]->MidX, h.X[21]);
    EXPECT_FLOAT_EQ(h.TextLine[21]->MidY, RestY(21));
    EXPECT_EQ(h.TextLine[21]->Scale, (std::vector<float>{0.6f, 0.6f}));
  }
  // The full shake: word 0 sideways at 500, word 1 up at 800.
  Frame(500);
  EXPECT_NEAR(h.TextLine[0]->MidX, h.X[0] - 6, 1e-3);
  Frame(800);
  EXPECT_NEAR(h.TextLine[1]->MidY, RestY(1) - 6, 1e-3);
}

TEST_F(HelpTest, AfterEighteenSecondsItEndsItselfAndLetsTheMusicPlayOut) {
  IniFileFound = 0;
  Frame(18000);
  EXPECT_NE(Help, nullptr);
  std::weak_ptr<THelp> alive = Help;
  const plat::ChannelRef channel = Help->Kanal;
  plat::test::SetTime(kHelpT0 + 18001);
  plat::test::ClearCalls();
  Help->show();  // the global as the only owner
  EXPECT_TRUE(plat::test::Calls().empty());
  EXPECT_EQ(Help, nullptr);
  EXPECT_EQ(IniFileFound, 1);
  EXPECT_TRUE(alive.expired());
  EXPECT_FALSE(plat::test::PlayedSounds()[0].stopped);
  EXPECT_EQ(plat::test::PlayedSounds()[0].channel, channel);
}

TEST_F(HelpTest, DeleteStopsTheMusicAndLeavesIniFileFoundAlone) {
  IniFileFound = 0;
  Frame(3000);
  const plat::ChannelRef channel = Help->Kanal;
  EXPECT_TRUE(plat::ChannelPlaying(channel));
  DeleteTHelp();
  EXPECT_EQ(Help, nullptr);
  EXPECT_FALSE(plat::ChannelPlaying(channel));
  EXPECT_TRUE(plat::test::PlayedSounds()[0].stopped);
  EXPECT_EQ(IniFileFound, 0);
  DeleteTHelp();  // nothing runs: nothing happens
  EXPECT_EQ(plat::test::PlayedSounds().size(), 1u);

  // A fresh help starts from t = 0 with the music from its beginning.
  plat::test::SetTime(kHelpT0 + 5000);
  Help = THelp::start();
  ASSERT_EQ(plat::test::PlayedSounds().size(), 2u);
  EXPECT_TRUE(plat::ChannelPlaying(Help->Kanal));
  EXPECT_EQ(Help->SpeedControl->StartTime, kHelpT0 + 5000);
}

}  // namespace
