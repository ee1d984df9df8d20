// The congratulations overlay: growing with its overshoot until 5500 ms,
// fading and shrinking to 9000 ms, nothing afterwards; the letters' wave;
// plate and word placed and sized relative to the window.
#include <cmath>

#include "screens/congratulations.h"
#include "screens_fixture.h"

namespace {

constexpr int kCongratulationsT0 = 3000;

class CongratulationsTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    OpenWindow(1200, 900, 0.8f);
    Start();
  }
  void Start() {
    plat::test::SetTime(kCongratulationsT0);
    c_ = TCongratulations::start();
  }
  // One frame at time t as the board draws it: scale and rotation 0 first.
  std::vector<Call> Frame(int t) {
    plat::test::SetTime(kCongratulationsT0 + t);
    plat::test::ClearCalls();
    plat::SetScale(GlobalXScale, GlobalYSCale);
    plat::SetRotation(0);
    plat::SetColor(255, 255, 255);
    c_->show();
    return Texts();
  }
  std::shared_ptr<TCongratulations> c_;
};

TEST_F(CongratulationsTest, StartBuildsTheGoldenWordAndPlaysTheMusic) {
  const TTextLine& line = *c_->TextLine;
  EXPECT_EQ(line.Text, "CONGRATULATIONS");
  EXPECT_EQ(line.LetterCount, 14);
  for (const auto& rgb : line.LetterColor) EXPECT_EQ(rgb, (std::array<int32_t, 3>{255, 215, 55}));
  EXPECT_EQ(c_->WaitSequence, (std::vector<int32_t>{1600, 1386, 1173, 960, 746, 533, 320, 106, 320,
                                                    533, 746, 960, 1173, 1386, 1600}));
  EXPECT_EQ(plat::SoundName(c_->Music), "incbin::medien/Sounds/CongratulationsMusic.ogg");
  EXPECT_EQ(Played(c_->Music), 1);
  ASSERT_NE(c_->C_Background, nullptr);
  EXPECT_EQ(plat::ImageWidth(c_->C_Background), 440);
  EXPECT_EQ(plat::ImageHeight(c_->C_Background), 140);
  EXPECT_EQ(c_->C_Background->handle_x, 220.0f);
  EXPECT_EQ(c_->C_Background->handle_y, 70.0f);
  EXPECT_EQ(c_->SpeedControl->StartTime, kCongratulationsT0);
}

// a = grow(3000, 0) until 5500; then b = ramp(3000, 6000), size 1 - 0.3 b^2.
TEST_F(CongratulationsTest, GrowsInUntil5500AndFadesOutBy9000) {
  struct Case {
    int t;
    float size, alpha, tol;
  };
  const Case cases[] = {{0, 0, 0, 0},
                        {1920, 1.0f, 1.0f, 0.003f},
                        {2324, 1.103f, 1.103f, 0.001f},
                        {3000, 1.00001f, 1.00001f, 1e-6f},
                        {5499, 1.00001f, 1.00001f, 1e-6f},
                        {5500, 1, 1, 0},
                        {6000, 1, 1, 0},
                        {7500, 0.925f, 0.5f, 1e-6f},
                        {9000, 0.7f, 0, 1e-6f}};
  for (const Case& f : cases) {
    SCOPED_TRACE(f.t);
    const auto texts = Frame(f.t);
    const auto images = Images();
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].image, c_->C_Background);
    EXPECT_NEAR(images[0].state.alpha, f.alpha, f.tol);
    EXPECT_NEAR(images[0].state.scale_x, 2 * f.size * 0.8f, 2 * f.tol);
    ASSERT_EQ(texts.size(), 15u);
    for (const Call& c : texts) {
      EXPECT_NEAR(c.state.scale_x, f.size * 0.8f, f.tol);
      EXPECT_NEAR(c.state.alpha, f.alpha, f.tol);
      EXPECT_EQ(c.state.rotation, 0.0f);
    }
  }
  // 5499 and 5500 show the same picture.
  const auto a = Frame(5499);
  const auto b = Frame(5500);
  for (size_t k = 0; k < a.size(); ++k) {
    EXPECT_NEAR(a[k].x, b[k].x, 0.01f);
    EXPECT_NEAR(a[k].y, b[k].y, 0.1f);  // the wave moves on by 1 ms
  }
  // After 9000 nothing is drawn and nothing changes, however long it is held.
  Frame(9000);
  const TTextLine before = *c_->TextLine;
  for (int t : {9001, 12000, 60000}) {
    Frame(t);
    EXPECT_TRUE(plat::test::Calls().empty()) << t;
    EXPECT_EQ(c_->TextLine->LetterDistanceY, before.LetterDistanceY);
    EXPECT_EQ(c_->TextLine->MidX, before.MidX);
    EXPECT_EQ(c_->TextLine->Scale, before.Scale);
  }
  EXPECT_EQ(Played(c_->Music), 1);
  EXPECT_FALSE(Stopped(c_->Music));
}

// Letter i bobs by -20 GY sin(0.18 (t - WaitSequence[i])) times the amplitude.
TEST_F(CongratulationsTest, LettersBobInAWaveFromTheMiddle) {
  Frame(4000);
  const TTextLine& line = *c_->TextLine;
  EXPECT_NEAR(line.LetterDistanceY[0], -19.02f * 0.8f, 0.01f);
  EXPECT_NEAR(line.LetterDistanceY[14], -19.02f * 0.8f, 0.01f);
  EXPECT_NEAR(line.LetterDistanceY[7], 6.54f * 0.8f, 0.01f);
  // The amplitude is a (1.00001 at rest), then 1 - b while fading.
  for (const auto& [t, amp] : {std::pair{4000, 1.00001}, std::pair{7500, 0.5}}) {
    Frame(t);
    for (int i = 0; i < 15; ++i) {
      const double deg = 0.18 * (t - c_->WaitSequence[i]);
      EXPECT_NEAR(line.LetterDistanceY[i], -20 * 0.8 * std::sin(deg * M_PI / 180) * amp, 1e-3)
          << t << " " << i;
      EXPECT_EQ(line.LetterDistanceX[i], 0.0f);
      EXPECT_EQ(line.LetterRotation[i], 0.0f);
    }
  }
}

// The plate's centre at (0.485 W, 0.505 H) at twice the window scale, the
// word's reference point at the window's centre at the window scale, each
// axis by its own scale.
TEST_F(CongratulationsTest, PlateAndWordFollowTheWindow) {
  struct Case {
    int w, h;
    float gx, gy;
  };
  for (const Case& f : {Case{1500, 1125, 1, 1}, Case{800, 600, 0.5333333f, 0.5333333f},
                        Case{1001, 601, 0.8f, 0.5f}}) {
    SCOPED_TRACE(f.w);
    OpenWindow(f.w, f.h, f.gx);
    GlobalYSCale = f.gy;
    Start();
    const auto texts = Frame(4000);
    const Call plate = Images()[0];
    EXPECT_FLOAT_EQ(plate.x, 0.485f * f.w);
    EXPECT_FLOAT_EQ(plate.y, 0.505f * f.h);
    EXPECT_NEAR(plate.corners[0], 0.485f * f.w - 220 * 2 * f.gx, 1e-2);
    EXPECT_NEAR(plate.corners[1], 0.505f * f.h - 70 * 2 * f.gy, 1e-2);
    EXPECT_NEAR(plate.corners[4], 0.485f * f.w + 220 * 2 * f.gx, 1e-2);
    const TTextLine& line = *c_->TextLine;
    EXPECT_EQ(line.MidX, float(f.w / 2));
    EXPECT_EQ(line.MidY, float(f.h / 2));
    for (int i = 0; i < 15; ++i) {
      EXPECT_NEAR(texts[i].x, f.w / 2 + f.gx * 1.00001 * line.LetterTextInterval[i], 1e-2);
      EXPECT_NEAR(texts[i].state.scale_y, f.gy * 1.00001f, 1e-6);
    }
    EXPECT_NEAR(line.LetterDistanceY[0], -19.02f * f.gy, 0.01f);
  }
}

}  // namespace
