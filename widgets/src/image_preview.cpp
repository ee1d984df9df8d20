#include "widgets/image_preview.h"

#include <algorithm>

#include "core/globals.h"
#include "widget_math.h"

using widgets_detail::Int;
using widgets_detail::ToPixel;

plat::PixmapRef ResizePixmapFast(const plat::PixmapRef& source, int32_t width, int32_t height,
                                 int32_t format) {
  if (!source || width <= 0 || height <= 0 || source->Width() <= 0 || source->Height() <= 0)
    return nullptr;
  if (format < static_cast<int>(plat::PixFormat::I8) ||
      format > static_cast<int>(plat::PixFormat::RGBA8888))
    return nullptr;
  auto out = plat::TPixmap::Create(width, height, static_cast<plat::PixFormat>(format));
  if (!out) return nullptr;
  const float xs = static_cast<float>(source->Width()) / static_cast<float>(width);
  const float ys = static_cast<float>(source->Height()) / static_cast<float>(height);
  // The source column of every destination column, worked out once.
  std::vector<int> column(static_cast<size_t>(width));
  for (int32_t x = 0; x < width; ++x)
    column[static_cast<size_t>(x)] = std::min(Int(static_cast<float>(x) * xs), source->Width() - 1);
  for (int32_t y = 0; y < height; ++y) {
    const int row = std::min(Int(static_cast<float>(y) * ys), source->Height() - 1);
    for (int32_t x = 0; x < width; ++x)
      out->WritePixel(x, y, source->ReadPixel(column[static_cast<size_t>(x)], row));
  }
  return out;
}

bool ReducedSize(int32_t& width, int32_t& height, int32_t maxWidth, int32_t maxHeight) {
  maxWidth = std::max(maxWidth, 1);
  maxHeight = std::max(maxHeight, 1);
  const float rw = static_cast<float>(maxWidth) / static_cast<float>(width);
  const float rh = static_cast<float>(maxHeight) / static_cast<float>(height);
  const float f = rh > rw ? rw : rh;
  if (f >= 1.0f) return false;
  // A side that would shrink to nothing keeps one pixel, so that a picture
  // exists exactly when the file could be decoded; the menu rejects it as
  // too small.
  width = std::max(Int(f * static_cast<float>(width)), 1);
  height = std::max(Int(f * static_cast<float>(height)), 1);
  return true;
}

plat::ImageRef LoadReducedImage(const std::string& url, int32_t maxWidth, int32_t maxHeight) {
  // The platform refuses damaged, hostile and oversized pictures and
  // anything that is not a regular file or a resource. The reduction runs
  // where the picture was decoded: a large one on a thread of its own, which
  // the full-size picture then never leaves.
  int32_t w = 0, h = 0;
  const plat::PixmapRef pixmap =
      plat::LoadPixmap(url, [&w, &h, maxWidth, maxHeight](plat::PixmapRef decoded) {
        w = decoded->Width();
        h = decoded->Height();
        if (w <= 0 || h <= 0) return plat::PixmapRef();
        int32_t nw = w, nh = h;
        if (!ReducedSize(nw, nh, maxWidth, maxHeight)) return decoded;
        return ResizePixmapFast(decoded, nw, nh, static_cast<int32_t>(plat::PixFormat::BGRA8888));
      });
  if (ImagePreview) {
    ImagePreview->OriginalImageWidth = w;
    ImagePreview->OriginalImageHeight = h;
  }
  if (!pixmap) return nullptr;
  return plat::LoadImage(pixmap);
}

int32_t TImagePreview::Loading(const std::string& path, int32_t midX, int32_t midY,
                               int32_t maxWidth, int32_t maxHeight, int32_t reduceWidth,
                               int32_t reduceHeight, const std::vector<int32_t>& maskColor) {
  if (reduceWidth <= 0) reduceWidth = plat::GraphicsWidth();
  if (reduceHeight <= 0) reduceHeight = plat::GraphicsHeight();
  MidX = ToPixel(GlobalXScale, midX);
  MidY = ToPixel(GlobalYSCale, midY);
  if (maskColor.size() == 3) MaskColor = maskColor;
  if (MaskColor.size() != 3) MaskColor.assign(kMotifMaskColor.begin(), kMotifMaskColor.end());
  Image.reset();
  plat::SetMaskColor(MaskColor[0], MaskColor[1], MaskColor[2]);
  Image = LoadReducedImage(path, reduceWidth, reduceHeight);
  const int32_t w = plat::ImageWidth(Image), h = plat::ImageHeight(Image);
  plat::SetImageHandle(Image, 0.5f * static_cast<float>(w), 0.5f * static_cast<float>(h));

  // Only the longer side is compared, with its own limit; smaller pictures
  // are shown at Zoom 1, never enlarged.
  Zoom = 1.0f;
  HalfWidth = w / 2;
  HalfHeight = h / 2;
  if (w >= h) {
    if (w > maxWidth) {
      Zoom = static_cast<float>(maxWidth) / static_cast<float>(w);
      HalfWidth = Int(0.5 * maxWidth);
      HalfHeight = Int((0.5f * Zoom) * static_cast<float>(h));
    }
  } else if (h > maxHeight) {
    Zoom = static_cast<float>(maxHeight) / static_cast<float>(h);
    HalfHeight = Int(0.5 * maxHeight);
    HalfWidth = Int((0.5f * Zoom) * static_cast<float>(w));
  }

  const double gx = GlobalXScale, gy = GlobalYSCale;
  LeftBorder = Int(MidX - gx * HalfWidth - 3);
  TopBorder = Int(MidY - gy * HalfHeight - 3);
  RectWidth = Int(2 * gx * HalfWidth + 8);
  RectHeight = Int(2 * gy * HalfHeight + 7);
  return 0;
}

namespace {

// The highlight of a hovered (blue) or pressed (cyan) preview, with the
// captions of the create button on either side.
void Highlight(const TImagePreview& p, int r, int g, int b) {
  plat::SetScale(1, 1);
  plat::SetColor(r, g, b);
  plat::DrawRect(static_cast<float>(p.LeftBorder), static_cast<float>(p.TopBorder),
                 static_cast<float>(p.RectWidth), static_cast<float>(p.RectHeight));
  plat::SetScale(GlobalXScale, GlobalYSCale);
  plat::DrawText("CREATE", 220 * GlobalXScale, 440 * GlobalYSCale);
  plat::DrawText("PUZZLE", 990 * GlobalXScale, 440 * GlobalYSCale);
  plat::SetColor(255, 255, 255);
}

void DrawPicture(const TImagePreview& p) {
  plat::SetScale(GlobalXScale * p.Zoom, GlobalYSCale * p.Zoom);
  plat::DrawImage(p.Image, static_cast<float>(p.MidX), static_cast<float>(p.MidY));
}

}  // namespace

uint8_t TImagePreview::Show() {
  if (!Image) return 0;
  const int mx = plat::MouseX(), my = plat::MouseY();
  const bool inside = LeftBorder < mx && int64_t{mx} < int64_t{LeftBorder} + RectWidth &&
                      TopBorder < my && int64_t{my} < int64_t{TopBorder} + RectHeight;
  const bool down = plat::MouseDown(1);
  uint8_t result = 0;
  auto highlight = [&](int r, int g, int b) { Highlight(*this, r, g, b); };
  switch (State) {
    case 0:
      // A press that began outside never arms the preview.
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
  DrawPicture(*this);
  return result;
}

void TImagePreview::Draw() const {
  if (!Image) return;
  if (State == 1) Highlight(*this, 0, 160, 255);
  if (State == 2) Highlight(*this, 22, 222, 255);
  DrawPicture(*this);
}
