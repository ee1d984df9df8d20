// Stand-in for the progress bar until the widgets land: builds and draws the
// bar as the board's cutting needs it.
#include "widgets/progress_bar.h"

#include <algorithm>

#include "app/globals.h"

// The stripe is cut straight from the path with frames cells, without checking how many cells the
// sheet holds.
std::shared_ptr<TProgressBar> TProgressBar::build(const std::string& barPath,
                                                  const std::string& stripePath,
                                                  int32_t frameWidth, int32_t frameHeight,
                                                  int32_t frames) {
  auto bar = std::make_shared<TProgressBar>();
  bar->BarImage = plat::LoadImage(barPath);
  plat::MidHandleImage(bar->BarImage);
  bar->FrameWidth = frameWidth;
  bar->FrameHeight = frameHeight;
  bar->Frames = frames;
  bar->StripeImage = plat::LoadAnimImage(stripePath, frameWidth, frameHeight, 0, frames);
  return bar;
}

int32_t TProgressBar::Show(int32_t x, int32_t y, int32_t reached) {
  const float sx = GlobalXScale, sy = GlobalYSCale;
  const int32_t xs = static_cast<int32_t>(sx * static_cast<float>(x - GlobalXDisposition) +
                                          static_cast<float>(GlobalXDisposition));
  const int32_t ys = static_cast<int32_t>(sy * static_cast<float>(y));
  // A null bar image is skipped. A null stripe ends the call, but only after ReachedFrame has been
  // updated.
  if (BarImage) plat::DrawImage(BarImage, static_cast<float>(xs), static_cast<float>(ys));
  ReachedFrame = std::clamp(reached, 0, std::max(Frames, 0));
  if (!StripeImage) return 0;
  // The loop also stops at the sheet's real frame count.
  for (int32_t i = 0; i < ReachedFrame && i < plat::ImageFrames(StripeImage); ++i) {
    // The offset is multiplied in int before scaling. Example: with Frames 4 and FrameWidth 30,
    // cell 0 sits 60 pixels left of xs at scale 1.
    const float fx = static_cast<float>(xs) -
                     static_cast<float>((Frames / 2 - i) * FrameWidth) * sx;
    const float fy = static_cast<float>(ys) - 0.5f * sy * static_cast<float>(FrameHeight);
    plat::DrawImage(StripeImage, fx, fy, i);
  }
  return 0;
}
