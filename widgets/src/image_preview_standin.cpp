// Stand-in for the motif preview until the widgets land: the reduced load
// and the fields the board and the grid overlay read, and a plain Show.
#include "widgets/image_preview.h"

#include "app/globals.h"

// Nearest-neighbour resize to width × height. Each target pixel (x, y) copies the source pixel at
// (x × xs, y × ys), truncated, with no averaging. Example: a 1000-wide source into 250 gives xs =
// 4, so source columns 0, 4, 8 and so on are kept. The format value is passed through as a
// plat::PixFormat.
plat::PixmapRef ResizePixmapFast(const plat::PixmapRef& source, int32_t width, int32_t height,
                                 int32_t format) {
  auto out = plat::TPixmap::Create(width, height, static_cast<plat::PixFormat>(format));
  const float xs = static_cast<float>(source->Width()) / static_cast<float>(width);
  const float ys = static_cast<float>(source->Height()) / static_cast<float>(height);
  for (int32_t x = 0; x < width; ++x)
    for (int32_t y = 0; y < height; ++y)
      out->WritePixel(x, y,
                      source->ReadPixel(static_cast<int>(static_cast<float>(x) * xs),
                                        static_cast<int>(static_cast<float>(y) * ys)));
  return out;
}

plat::ImageRef LoadReducedImage(const std::string& url, int32_t maxWidth, int32_t maxHeight) {
  auto pixmap = plat::LoadPixmap(url);
  const int32_t w = pixmap ? pixmap->Width() : 0;
  const int32_t h = pixmap ? pixmap->Height() : 0;
  // The original size is written before the failure check, so a failed load leaves 0 × 0 on the
  // global preview rather than the size of the previous image.
  if (ImagePreview) {
    ImagePreview->OriginalImageWidth = w;
    ImagePreview->OriginalImageHeight = h;
  }
  if (!pixmap || w <= 0 || h <= 0) return nullptr;
  // The smaller ratio wins, so the image fits inside maxWidth × maxHeight with its aspect kept,
  // and f of 1 or more keeps the pixmap at full size. Example: 2048 × 1536 into 1024 × 1024 gives
  // rw = 0.5, rh ≈ 0.667, f = 0.5 and a 1024 × 768 result.
  const float rw = static_cast<float>(maxWidth) / static_cast<float>(w);
  const float rh = static_cast<float>(maxHeight) / static_cast<float>(h);
  const float f = rh > rw ? rw : rh;
  if (f < 1.0f) {
    const int32_t nw = static_cast<int32_t>(f * static_cast<float>(w));
    const int32_t nh = static_cast<int32_t>(f * static_cast<float>(h));
    // A very thin image can truncate one side to 0, and that case returns nullptr instead of
    // creating an empty pixmap.
    if (nw <= 0 || nh <= 0) return nullptr;
    pixmap = ResizePixmapFast(pixmap, nw, nh, 5);
  }
  return plat::LoadImage(pixmap);
}

int32_t TImagePreview::Loading(const std::string& path, int32_t midX, int32_t midY,
                               int32_t maxWidth, int32_t maxHeight, int32_t reduceWidth,
                               int32_t reduceHeight, const std::vector<int32_t>& maskColor) {
  // Zero or negative reduce sizes fall back to the graphics size.
  if (reduceWidth <= 0) reduceWidth = plat::GraphicsWidth();
  if (reduceHeight <= 0) reduceHeight = plat::GraphicsHeight();
  MidX = static_cast<int32_t>(GlobalXScale * static_cast<float>(midX));
  MidY = static_cast<int32_t>(GlobalYSCale * static_cast<float>(midY));
  // Any other size keeps the earlier MaskColor, which must already hold three values for the
  // indexing below.
  if (maskColor.size() == 3) MaskColor = maskColor;
  Image.reset();
  plat::SetMaskColor(MaskColor[0], MaskColor[1], MaskColor[2]);
  Image = LoadReducedImage(path, reduceWidth, reduceHeight);
  const int32_t w = plat::ImageWidth(Image), h = plat::ImageHeight(Image);
  if (Image) plat::MidHandleImage(Image);
  Zoom = 1.0f;
  HalfWidth = w / 2;
  HalfHeight = h / 2;
  // Only the longer side is checked, and only against its own limit. Example: 1200 × 800 with
  // maxWidth 600 gives Zoom 0.5, HalfWidth 300 and HalfHeight 200.
  if (w >= h && w > maxWidth) {
    Zoom = static_cast<float>(maxWidth) / static_cast<float>(w);
    HalfWidth = static_cast<int32_t>(0.5 * maxWidth);
    HalfHeight = static_cast<int32_t>((0.5f * Zoom) * static_cast<float>(h));
  } else if (w < h && h > maxHeight) {
    Zoom = static_cast<float>(maxHeight) / static_cast<float>(h);
    HalfHeight = static_cast<int32_t>(0.5 * maxHeight);
    HalfWidth = static_cast<int32_t>((0.5f * Zoom) * static_cast<float>(w));
  }
  // The click rectangle is the scaled image, padded by 3 pixels on the left and top and ending a
  // few pixels past the right and bottom. Example: MidX 500, scale 1 and HalfWidth 300 give
  // LeftBorder 197 and RectWidth 608.
  LeftBorder = static_cast<int32_t>(MidX - double(GlobalXScale) * HalfWidth - 3);
  TopBorder = static_cast<int32_t>(MidY - double(GlobalYSCale) * HalfHeight - 3);
  RectWidth = static_cast<int32_t>(2 * double(GlobalXScale) * HalfWidth + 8);
  RectHeight = static_cast<int32_t>(2 * double(GlobalYSCale) * HalfHeight + 7);
  return 0;
}

// Runs a hover machine in State: 0 is idle, 1 is hovered with the button up, and any other value
// is pressed. It returns 1 only on the frame the button is released inside after a press that
// began inside, and leaving the rectangle resets State to 0. Case 0 needs the button up on entry,
// so a press dragged in from outside never counts.
uint8_t TImagePreview::Show() {
  if (!Image) return 0;
  const int mx = plat::MouseX(), my = plat::MouseY();
  const bool inside = LeftBorder < mx && mx < LeftBorder + RectWidth && TopBorder < my &&
                      my < TopBorder + RectHeight;
  const bool down = plat::MouseDown(1);
  uint8_t result = 0;
  auto highlight = [&](int r, int g, int b) {
    plat::SetScale(1, 1);
    plat::SetColor(r, g, b);
    plat::DrawRect(static_cast<float>(LeftBorder), static_cast<float>(TopBorder),
                   static_cast<float>(RectWidth), static_cast<float>(RectHeight));
    plat::SetScale(GlobalXScale, GlobalYSCale);
    plat::DrawText("CREATE", 220 * GlobalXScale, 440 * GlobalYSCale);
    plat::DrawText("PUZZLE", 990 * GlobalXScale, 440 * GlobalYSCale);
    plat::SetColor(255, 255, 255);
  };
  switch (State) {
    case 0:
      if (inside && !down) {
        highlight(0, 160, 255);
        State = 1;
      }
      break;
    case 1:
      if (!inside) {
        State = 0;
      } else {
        highlight(0, 160, 255);
        if (down) State = 2;
      }
      break;
    default:
      if (!inside) {
        State = 0;
      } else {
        highlight(22, 222, 255);
        if (!down) {
          State = 0;
          result = 1;
        }
      }
      break;
  }
  plat::SetScale(GlobalXScale * Zoom, GlobalYSCale * Zoom);
  plat::DrawImage(Image, static_cast<float>(MidX), static_cast<float>(MidY));
  return result;
}
