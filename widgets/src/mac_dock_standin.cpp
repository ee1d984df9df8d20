// Stand-in until the icon bars are built: loads the strips and keeps the
// alpha contract of show, but draws and reports nothing.
#include "app/globals.h"
#include "widgets/mac_dock.h"

namespace {
// Cuts frames cells of w × h from path and sets the handle to their middle. A failed load stays
// null.
plat::ImageRef LoadStrip(const std::string& path, int32_t frames, int32_t w, int32_t h) {
  plat::ImageRef image = plat::LoadAnimImage(path, w, h, 0, frames);
  if (image) plat::MidHandleImage(image);
  return image;
}
}  // namespace

// Loads the icon strip, the optional title strip, the timer and the 0.1 shadow factor. No metrics,
// FrameCount or per-icon zoom are set here.
std::shared_ptr<TMacDockImitat_Horizontal> TMacDockImitat_Horizontal::build(
    int32_t wholeWidth, int32_t frames, const std::string& iconsPath, int32_t frameWidth,
    int32_t frameHeight, const std::string& titlesPath) {
  auto bar = std::make_shared<TMacDockImitat_Horizontal>();
  bar->Image = LoadStrip(iconsPath, frames, frameWidth, frameHeight);
  if (!titlesPath.empty()) bar->Titels = LoadStrip(titlesPath, frames, frameWidth, frameHeight);
  bar->SpeedControl = std::make_shared<TSpeedControl>();
  bar->ShadowFactor = 0.1f;
  return bar;
}

// Draws nothing and returns -1 (no icon chosen) on every call, after putting the alpha back to
// GlobalAlpha for whatever is drawn next.
int32_t TMacDockImitat_Horizontal::show(int32_t, int32_t) {
  plat::SetAlpha(GlobalAlpha);
  return -1;
}

// The two motif bars differ only in the side they are anchored to.
template <typename Bar>
std::shared_ptr<Bar> BuildVertical(int32_t frames, const std::string& imagePath,
                                   int32_t frameWidth, int32_t frameHeight) {
  // Loads only the strip and the timer; the side comes from the Bar type alone.
  auto bar = std::make_shared<Bar>();
  bar->Image = LoadStrip(imagePath, frames, frameWidth, frameHeight);
  bar->SpeedControl = std::make_shared<TSpeedControl>();
  return bar;
}

std::shared_ptr<TMacDockImitat_Vertikal_Left> TMacDockImitat_Vertikal_Left::build(
    int32_t wholeHeight, int32_t frames, const std::string& imagePath, int32_t frameWidth,
    int32_t frameHeight) {
  return BuildVertical<TMacDockImitat_Vertikal_Left>(frames, imagePath, frameWidth, frameHeight);
}

// Resets the alpha to GlobalAlpha and returns -1, just as the command bar's show does.
int32_t TMacDockImitat_Vertikal_Left::show(int32_t, int32_t) {
  plat::SetAlpha(GlobalAlpha);
  return -1;
}

std::shared_ptr<TMacDockImitat_Vertikal_Right> TMacDockImitat_Vertikal_Right::build(
    int32_t wholeHeight, int32_t frames, const std::string& imagePath, int32_t frameWidth,
    int32_t frameHeight) {
  return BuildVertical<TMacDockImitat_Vertikal_Right>(frames, imagePath, frameWidth, frameHeight);
}

// Resets the alpha to GlobalAlpha and returns -1, as the left bar does.
int32_t TMacDockImitat_Vertikal_Right::show(int32_t, int32_t) {
  plat::SetAlpha(GlobalAlpha);
  return -1;
}
