// The motif preview in the middle of the main menu: the picture of the next
// puzzle, reduced to fit the window, shown in a 400 x 400 box; also the
// menu's create button (Show returns 1 for a click).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/tunables.h"
#include "platform/platform.h"

class TImagePreview {
 public:
  int32_t MidX = 0;  // window pixels
  int32_t MidY = 0;
  int32_t HalfWidth = 0;  // canvas units
  int32_t HalfHeight = 0;
  float Zoom = 0.0f;       // canvas units per picture pixel
  plat::ImageRef Image;    // handle at its centre; nullptr when there is none
  uint8_t State = 0;       // 0 idle, 1 hovered, 2 pressed
  int32_t LeftBorder = 0;  // highlight rectangle and click area, window pixels
  int32_t TopBorder = 0;
  int32_t OriginalImageWidth = 0;  // the file's size before the reduction
  int32_t OriginalImageHeight = 0;
  int32_t RectWidth = 0;
  int32_t RectHeight = 0;
  std::vector<int32_t> MaskColor{kMotifMaskColor.begin(), kMotifMaskColor.end()};

  // Loads path reduced to fit reduceWidth x reduceHeight pixels (the window's
  // size for 0 or less) and fits it into maxWidth x maxHeight canvas units
  // around canvas point (midX, midY). A picture that cannot be decoded
  // leaves the preview without one. Returns 0.
  int32_t Loading(const std::string& path, int32_t midX, int32_t midY, int32_t maxWidth,
                  int32_t maxHeight, int32_t reduceWidth, int32_t reduceHeight,
                  const std::vector<int32_t>& maskColor);
  uint8_t Show();
  // Draws the preview as it stands, without polling the mouse or stepping
  // its state: for a picture drawn ahead of the screen that shows it.
  void Draw() const;
};

// Puzzles are cut only from motifs of kMinMotifSide pixels on each side
// once reduced to the window.
inline bool MotifLargeEnough(const plat::ImageRef& picture) {
  return plat::ImageWidth(picture) >= kMinMotifSide && plat::ImageHeight(picture) >= kMinMotifSide;
}

// Loads a picture shrunk by nearest neighbour (never enlarged) to fit
// maxWidth x maxHeight and records its size before the reduction in
// ImagePreview; nullptr (and 0 x 0) when it cannot be decoded.
plat::ImageRef LoadReducedImage(const std::string& url, int32_t maxWidth, int32_t maxHeight);
// The size LoadReducedImage gives a decoded width x height picture (both
// positive) for maxWidth x maxHeight; false when it is not reduced.
bool ReducedSize(int32_t& width, int32_t& height, int32_t maxWidth, int32_t maxHeight);
// A new width x height pixmap in format, each pixel copied from the source
// pixel at or before its scaled position; nullptr for sizes of 0 or less.
plat::PixmapRef ResizePixmapFast(const plat::PixmapRef& source, int32_t width, int32_t height,
                                 int32_t format);
