// The progress bar: where the bar and its stripe frames land, the clamping
// of the reached count, the untouched drawing state, the reflection variant.
#include "widgets/progress_bar.h"

#include "widget_fixture.h"

namespace {

class ProgressBarTest : public WidgetTest {
 protected:
  // Builds a bar from a 320 x 24 single-frame sheet and a stripe from a sheet of `cells` frames of
  // 6 x 12, cut into `frames` frames of 6 x 12; each sheet is written once per process, so
  // repeated calls reuse the same files.
  std::shared_ptr<TProgressBar> Bar(int frames = 50, int cells = 50) {
    return TProgressBar::build(Sheet(1, 1, 320, 24), Sheet(cells, 1, 6, 12), 6, 12, frames);
  }
  // Keeps only the image draws of this bar's stripe, in draw order, so the bar's own draw and any
  // other images drop out.
  std::vector<Call> Stripes(const TProgressBar& b) {
    std::vector<Call> out;
    for (const Call& c : Images())
      if (c.image == b.StripeImage) out.push_back(c);
    return out;
  }
};

// The bar's handle is half its 320 x 24 sheet (160, 12), so Show places the bar by its centre; the
// stripe's handle stays at its left edge.
TEST_F(ProgressBarTest, BuildCentresTheBarAndCutsTheStripe) {
  auto b = Bar();
  EXPECT_EQ(b->BarImage->handle_x, 160.0f);
  EXPECT_EQ(b->BarImage->handle_y, 12.0f);
  EXPECT_EQ(plat::ImageFrames(b->StripeImage), 50);
  EXPECT_EQ(b->StripeImage->handle_x, 0.0f);
  EXPECT_EQ(b->ReachedFrame, 0);
  EXPECT_EQ(std::tuple(b->FrameWidth, b->FrameHeight, b->Frames), std::tuple(6, 12, 50));
}

// The bar is drawn first, at 750 ± 160 by 563 ± 12; the 50 frames of 6 span 300 px, so the run
// starts at 750 - 150 = 600, frame i at 600 + 6i, vertically 563 ± 6.
TEST_F(ProgressBarTest, FramesFillTheChannelFromTheLeft) {
  auto b = Bar();
  plat::test::ClearCalls();
  EXPECT_EQ(b->Show(750, 563, 50), 0);
  auto img = Images();
  ASSERT_EQ(img.size(), 51u);
  EXPECT_EQ(img[0].image, b->BarImage);
  EXPECT_EQ(std::tuple(img[0].corners[0], img[0].corners[1], img[0].corners[4], img[0].corners[5]),
            std::tuple(590.0f, 551.0f, 910.0f, 575.0f));
  auto s = Stripes(*b);
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(s[i].frame, i);
    EXPECT_EQ(s[i].corners[0], 600.0f + 6 * i);
    EXPECT_EQ(s[i].corners[4], 606.0f + 6 * i);
    EXPECT_EQ(s[i].corners[1], 557.0f);
    EXPECT_EQ(s[i].corners[5], 569.0f);
  }
}

// Reached counts below 0 draw no stripe and those above Frames draw Frames stripes, and
// ReachedFrame stores the clamped value; the bar itself is always one more image.
TEST_F(ProgressBarTest, ReachedIsClamped) {
  auto b = Bar();
  for (auto [reached, drawn] :
       {std::pair{0, 0}, {-3, 0}, {17, 17}, {50, 50}, {51, 50}, {1000000, 50}}) {
    plat::test::ClearCalls();
    b->Show(750, 563, reached);
    EXPECT_EQ(int(Stripes(*b).size()), drawn) << reached;
    EXPECT_EQ(b->ReachedFrame, drawn);
    EXPECT_EQ(Images().size(), size_t(drawn + 1));
  }
}

// With 5 frames the run starts 2 frames left of x (738) and ends 3 frames right (768), so an odd
// count sits half a frame (3 px) right of centre.
TEST_F(ProgressBarTest, OddCountLiesHalfAFrameRight) {
  auto b = Bar(5, 5);
  plat::test::ClearCalls();
  b->Show(750, 563, 5);
  auto s = Stripes(*b);
  ASSERT_EQ(s.size(), 5u);
  EXPECT_EQ(s.front().corners[0], 750.0f - 2 * 6);
  EXPECT_EQ(s.back().corners[4], 750.0f + 3 * 6);
}

// At scale 0.64 the first of 50 stripes lies 25 scaled frames left of the truncated x (479 - 96 =
// 383), the second one frame further right, and the stripe top sits half a scaled height (3.84)
// above the bar's y.
TEST_F(ProgressBarTest, WindowScaleTruncatesTheExactProduct) {
  OpenWindow(960, 720, 0.64f);
  auto b = Bar();
  plat::SetScale(0.64f, 0.64f);
  plat::test::ClearCalls();
  b->Show(750, 563, 2);
  auto img = Images();
  EXPECT_EQ(img[0].x, 479.0f);  // 750 x 0.64f is just below 480
  EXPECT_EQ(img[0].y, 360.0f);
  EXPECT_FLOAT_EQ(img[1].x, 479.0f - 25 * 6 * 0.64f);
  EXPECT_FLOAT_EQ(img[2].x, 479.0f - 24 * 6 * 0.64f);
  EXPECT_FLOAT_EQ(img[1].y, 360.0f - 0.5f * 0.64f * 12);
}

// Image 5 is a stripe, showing the caller's alpha of 0.4 reaches the stripes unchanged.
TEST_F(ProgressBarTest, ShowLeavesTheDrawingStateAlone) {
  auto b = Bar();
  plat::SetScale(0.7f, 0.9f);
  plat::SetAlpha(0.4f);
  plat::SetColor(1, 2, 3);
  plat::SetBlend(plat::LIGHTBLEND);
  plat::SetRotation(12);
  const plat::DrawState before = plat::CurrentDrawState();
  plat::test::ClearCalls();
  b->Show(750, 563, 30);
  const plat::DrawState after = plat::CurrentDrawState();
  EXPECT_EQ(Fields(before), Fields(after));
  EXPECT_EQ(Images()[5].state.alpha, 0.4f);  // drawn in the caller's state
}

// A 10-cell sheet draws only its 10 frames even though ReachedFrame records 50; with no pictures
// at all, Show still records the count.
TEST_F(ProgressBarTest, ShortStripeDrawsTheCellsItHas) {
  auto b = Bar(50, 10);
  EXPECT_EQ(plat::ImageFrames(b->StripeImage), 10);
  plat::test::ClearCalls();
  b->Show(750, 563, 50);
  EXPECT_EQ(Stripes(*b).size(), 10u);
  EXPECT_EQ(b->ReachedFrame, 50);
  auto missing = TProgressBar::build("/nonexistent.png", "", 6, 12, 50);
  missing->Show(750, 563, 50);  // no pictures: draws nothing
  EXPECT_EQ(missing->ReachedFrame, 50);
}

// The mirrored draws take alpha 0.5 x 0.6 = 0.3, and the stripes sit half a mirrored frame below
// ry: 581 + 0.5 x 0.5 x 12 = 584. Afterwards alpha returns to GlobalAlpha and the scale to 1.
TEST_F(ProgressBarTest, ReflectionMirrorsBelowWithItsCaption) {
  GlobalAlpha = 0.5f;
  plat::SetImageFont(nullptr);
  auto b = Bar();
  plat::SetColor(9, 9, 9);
  plat::test::ClearCalls();
  EXPECT_EQ(b->ShowReflection(750, 563, 4, 0.5f, 0.6f, "", {}), 0);
  EXPECT_TRUE(plat::test::CallsOf(Call::Text).empty());
  int r, g, bl;
  plat::GetColor(r, g, bl);
  EXPECT_EQ(r, 9);  // no caption: the colour is left alone
  auto img = Images();
  ASSERT_EQ(img.size(), 5u);
  // ry = Int(563 + 0.5 x 24 x 1.5) = 581; the bar squashed to half its height.
  EXPECT_EQ(img[0].y, 581.0f);
  EXPECT_EQ(img[0].state.scale_y, -0.5f);
  EXPECT_FLOAT_EQ(img[0].state.alpha, 0.3f);
  EXPECT_EQ(img[1].y, 581.0f + 0.5f * 0.5f * 12);
  EXPECT_EQ(plat::GetAlpha(), 0.5f);
  float sx, sy;
  plat::GetScale(sx, sy);
  EXPECT_EQ(std::pair(sx, sy), std::pair(1.0f, 1.0f));

  plat::test::ClearCalls();
  // With a two-value colour list the caption is drawn black at alpha 0.6 x 0.5 x 0.8 = 0.24, and
  // the colour is white afterwards; a three-value list is used as the caption's colour.
  b->ShowReflection(750, 563, 4, 0.5f, 0.6f, "CREATING", {10, 20});
  auto text = plat::test::CallsOf(Call::Text);
  ASSERT_EQ(text.size(), 1u);
  EXPECT_EQ(std::tuple(text[0].state.red, text[0].state.green), std::tuple(0, 0));
  EXPECT_FLOAT_EQ(text[0].state.alpha, 0.6f * 0.5f * 0.8f);
  plat::GetColor(r, g, bl);
  EXPECT_EQ(r, 255);
  plat::test::ClearCalls();
  b->ShowReflection(750, 563, 4, 0.5f, 0.6f, "CREATING", {10, 20, 30});
  text = plat::test::CallsOf(Call::Text);
  EXPECT_EQ(std::tuple(text[0].state.red, text[0].state.green, text[0].state.blue),
            std::tuple(10, 20, 30));
}

// The line is drawn twice over the same points, black at width 3 and then white at width 1, and
// the width stays at 1 afterwards.
TEST_F(ProgressBarTest, FilledLineIsBlackUnderWhite) {
  plat::test::ClearCalls();
  EXPECT_EQ(DrawFilledLine(1, 2, 30, 40), 0);
  auto lines = plat::test::CallsOf(Call::Line);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(std::tuple(lines[0].state.red, lines[0].state.line_width), std::tuple(0, 3.0f));
  EXPECT_EQ(std::tuple(lines[1].state.red, lines[1].state.line_width), std::tuple(255, 1.0f));
  EXPECT_EQ(lines[1].xy, (std::vector<float>{1, 2, 30, 40}));
  EXPECT_EQ(plat::GetLineWidth(), 1.0f);
}

}  // namespace
