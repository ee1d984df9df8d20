/*
 * Draws a progress bar: a bar image centred on the given point, with the first reached stripe
 * cells laid left to right across it, and a mirrored, faded reflection of the same with an
 * optional caption. build loads the images. Show and ShowReflection each clamp reached into
 * ReachedFrame before drawing, and ShowReflection flips the vertical scale by -f, then restores
 * scale and alpha when done. x positions are scaled about GlobalXDisposition, which stays put.
 */
#include "widgets/progress_bar.h"

#include <algorithm>

#include "core/globals.h"
#include "widget_math.h"

using widgets_detail::Int;

namespace {

// The bar's centre x in window pixels; GlobalXDisposition is taken off before
// the scaling and put back after it.
int32_t BarX(int32_t x) {
  // Example: scale 0.5, GlobalXDisposition 100 and x 300 give 0.5 × 200 + 100 = 200.
  return Int(static_cast<double>(GlobalXScale) * (int64_t{x} - GlobalXDisposition) +
             GlobalXDisposition);
}

// A stripe that holds fewer cells than Frames loads the cells it has; the
// missing frames then draw nothing.
plat::ImageRef LoadStripe(const std::string& path, int32_t fw, int32_t fh, int32_t frames) {
  auto pixmap = plat::LoadPixmap(path);
  // A failed load or a non-positive cell size gives null, which also keeps the divisions below
  // from dividing by zero.
  if (!pixmap || fw <= 0 || fh <= 0) return nullptr;
  const int64_t cells = int64_t{pixmap->Width() / fw} * (pixmap->Height() / fh);
  // Example: a 400 × 100 sheet of 100 × 100 cells holds 4, so asking for 6 frames loads 4.
  const int32_t count = static_cast<int32_t>(std::clamp<int64_t>(frames, 0, cells));
  return plat::LoadAnimImage(pixmap, fw, fh, 0, count);
}

}  // namespace

std::shared_ptr<TProgressBar> TProgressBar::build(const std::string& barPath,
                                                  const std::string& stripePath, int32_t frameWidth,
                                                  int32_t frameHeight, int32_t frames) {
  auto bar = std::make_shared<TProgressBar>();
  bar->BarImage = plat::LoadImage(barPath);
  plat::MidHandleImage(bar->BarImage);
  bar->FrameWidth = frameWidth;
  bar->FrameHeight = frameHeight;
  bar->Frames = frames;
  bar->StripeImage = LoadStripe(stripePath, frameWidth, frameHeight, frames);
  return bar;
}

int32_t TProgressBar::Show(int32_t x, int32_t y, int32_t reached) {
  const float sx = GlobalXScale, sy = GlobalYSCale;
  const int32_t xs = BarX(x);
  const int32_t ys = Int(static_cast<double>(sy) * y);
  plat::DrawImage(BarImage, static_cast<float>(xs), static_cast<float>(ys));
  ReachedFrame = std::clamp(reached, 0, std::max(Frames, 0));
  const float fy = static_cast<float>(ys) - 0.5f * sy * static_cast<float>(FrameHeight);
  for (int32_t i = 0; i < ReachedFrame; ++i) {
    // Cell i is centred (Frames / 2 - i) cell widths left of the bar's centre, using integer
    // division. Example with Frames 5, width 20 and scale 1: i 0 sits at xs - 40, i 2 at xs, and i
    // 4 at xs + 40.
    const float fx = static_cast<float>(xs) -
                     static_cast<float>(Frames / 2 - i) * static_cast<float>(FrameWidth) * sx;
    plat::DrawImage(StripeImage, fx, fy, i);
  }
  return 0;
}

int32_t TProgressBar::ShowReflection(int32_t x, int32_t y, int32_t reached, float f, float a,
                                     const std::string& caption,
                                     const std::vector<int32_t>& colour) {
  const float sx = GlobalXScale, sy = GlobalYSCale;
  const int32_t xs = BarX(x);
  const float barH = static_cast<float>(plat::ImageHeight(BarImage));
  // The reflection centre lies below the bar by half the bar height times 1 + f. Example: y 100,
  // height 40, f 0.5 and scale 1 give ry 130.
  const int32_t ry = Int(sy * static_cast<float>(y) + 0.5f * barH * (1.0f + f) * sy);
  if (!caption.empty()) {
    plat::SetAlpha(a * GlobalAlpha * 0.8f);
    plat::SetScale(sx, -f * sy);
    if (colour.size() >= 3)
      plat::SetColor(colour[0], colour[1], colour[2]);
    else
      plat::SetColor(0, 0, 0);
    const float w = static_cast<float>(plat::TextWidth(caption));
    const float h = static_cast<float>(plat::TextHeight(caption));
    plat::DrawText(caption, static_cast<float>(xs) - 0.5f * sx * w,
                   static_cast<float>(ry) + 2.0f * f * sy * (h + 1.0f));
    plat::SetColor(255, 255, 255);
  }
  plat::SetScale(sx, -f * sy);
  plat::SetAlpha(a * GlobalAlpha);
  plat::DrawImage(BarImage, static_cast<float>(xs), static_cast<float>(ry));
  ReachedFrame = std::clamp(reached, 0, std::max(Frames, 0));
  const float fy = static_cast<float>(ry) + 0.5f * f * sy * static_cast<float>(FrameHeight);
  for (int32_t i = 0; i < ReachedFrame; ++i) {
    const float fx = static_cast<float>(xs) -
                     static_cast<float>(Frames / 2 - i) * static_cast<float>(FrameWidth) * sx;
    plat::DrawImage(StripeImage, fx, fy, i);
  }
  // Restores the alpha and the unflipped scale so later draws are not mirrored.
  plat::SetAlpha(GlobalAlpha);
  plat::SetScale(sx, sy);
  return 0;
}

// A 3-pixel black line under a 1-pixel white one gives an outlined line. The call leaves the
// colour white and the line width at 1.
int32_t DrawFilledLine(float x1, float y1, float x2, float y2) {
  plat::SetColor(0, 0, 0);
  plat::SetLineWidth(3);
  plat::DrawLine(x1, y1, x2, y2);
  plat::SetColor(255, 255, 255);
  plat::SetLineWidth(1);
  plat::DrawLine(x1, y1, x2, y2);
  return 0;
}
