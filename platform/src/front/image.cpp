// Images: frames of equal size, each kept on the CPU as RGBA8888 with
// straight alpha; masking at load time; locking; pixel-exact collision.
#include <algorithm>
#include <cmath>

#include "front/front.h"

namespace plat {

namespace {

// DEFAULT_FLAGS becomes masked plus filtered; any other value passes through unchanged.
int ResolveFlags(int flags) { return flags == DEFAULT_FLAGS ? MASKEDIMAGE | FILTEREDIMAGE : flags; }

// The picture as RGBA8888, masked when it has no alpha of its own.
PixmapRef Prepare(const TPixmap& src, int flags) {
  auto rgba = src.Convert(PixFormat::RGBA8888);
  // Masking applies only when MASKEDIMAGE is set and the source format has no alpha. Only pixels
  // that match the mask colour exactly become transparent.
  if (!rgba || !(flags & MASKEDIMAGE) || HasAlpha(src.Format())) return rgba;
  int mr, mg, mb;
  GetMaskColor(mr, mg, mb);
  for (int y = 0; y < rgba->Height(); ++y) {
    uint8_t* p = rgba->Pixels() + static_cast<size_t>(y) * rgba->Pitch();
    for (int x = 0; x < rgba->Width(); ++x, p += 4)
      if (p[0] == mr && p[1] == mg && p[2] == mb) p[3] = 0;
  }
  return rgba;
}

// Copies w×h pixels at 4 bytes each, starting from (x, y). The caller keeps the cell inside the
// sheet.
PixmapRef CutCell(const TPixmap& sheet, int x, int y, int w, int h) {
  auto cell = TPixmap::Create(w, h, PixFormat::RGBA8888);
  if (!cell) return nullptr;
  for (int row = 0; row < h; ++row)
    std::copy_n(sheet.Pixels() + static_cast<size_t>(y + row) * sheet.Pitch() + x * 4, w * 4,
                cell->Pixels() + static_cast<size_t>(row) * cell->Pitch());
  return cell;
}

}  // namespace

ImageRef LoadImage(const std::string& url, int flags) { return LoadImage(LoadPixmap(url), flags); }

ImageRef LoadImage(const PixmapRef& pixmap, int flags) {
  if (!pixmap) return nullptr;
  return LoadAnimImage(pixmap, pixmap->Width(), pixmap->Height(), 0, 1, flags);
}

ImageRef LoadAnimImage(const std::string& url, int frame_width, int frame_height, int first,
                       int count, int flags) {
  return LoadAnimImage(LoadPixmap(url), frame_width, frame_height, first, count, flags);
}

ImageRef LoadAnimImage(const PixmapRef& pixmap, int frame_width, int frame_height, int first,
                       int count, int flags) {
  // Cells are numbered row by row, and any partial column or row left over at the edges is
  // ignored. A 100×64 sheet cut into 32×32 frames gives 3 columns and 2 rows, so first + count
  // must be at most 6, and cell 4 sits at (32, 32).
  if (!pixmap || frame_width <= 0 || frame_height <= 0 || first < 0 || count < 0) return nullptr;
  const int cols = pixmap->Width() / frame_width, rows = pixmap->Height() / frame_height;
  // The sums are done in 64 bits so that large counts cannot overflow.
  if (int64_t{first} + count > int64_t{cols} * rows) return nullptr;
  flags = ResolveFlags(flags);
  auto image = std::make_shared<TImage>();
  image->width = frame_width;
  image->height = frame_height;
  image->flags = flags;
  // A count of 0 gives an image with its size and flags but no frames, without converting the
  // sheet.
  if (count == 0) return image;
  auto sheet = Prepare(*pixmap, flags);
  if (!sheet) return nullptr;
  for (int k = first; k < first + count; ++k) {
    // When one frame covers the whole sheet, it shares the prepared sheet instead of copying it.
    auto cell = (frame_width == sheet->Width() && frame_height == sheet->Height())
                    ? sheet
                    : CutCell(*sheet, (k % cols) * frame_width, (k / cols) * frame_height,
                              frame_width, frame_height);
    // Any failed cut discards the whole image.
    if (!cell) return nullptr;
    image->frames.push_back(std::move(cell));
  }
  return image;
}

ImageRef CreateImage(int width, int height, int frame_count, int flags) {
  // The size check covers all frames stacked vertically, and a frame_count of 0 is checked as if
  // it were one frame.
  if (width <= 0 || height <= 0 || frame_count < 0 ||
      !detail::DecodeSizeOk(width, int64_t{height} * std::max(frame_count, 1)))
    return nullptr;
  auto image = std::make_shared<TImage>();
  image->width = width;
  image->height = height;
  image->flags = ResolveFlags(flags);
  for (int i = 0; i < frame_count; ++i) {
    auto frame = TPixmap::Create(width, height, PixFormat::RGBA8888);
    if (!frame) return nullptr;
    image->frames.push_back(std::move(frame));
  }
  return image;
}

int ImageWidth(const ImageRef& image) { return image ? image->width : 0; }
int ImageHeight(const ImageRef& image) { return image ? image->height : 0; }
int ImageFrames(const ImageRef& image) {
  return image ? static_cast<int>(image->frames.size()) : 0;
}

void MidHandleImage(const ImageRef& image) {
  if (image) SetImageHandle(image, image->width / 2.0f, image->height / 2.0f);
}

void SetImageHandle(const ImageRef& image, float x, float y) {
  if (!image) return;
  image->handle_x = x;
  image->handle_y = y;
}

// Returns the frame's own pixmap pointer, so changes to it reach the image; UnlockImage must
// follow for them to be seen.
PixmapRef LockImage(const ImageRef& image, int frame) {
  if (!image || frame < 0 || frame >= static_cast<int>(image->frames.size())) return nullptr;
  return image->frames[frame];
}

void UnlockImage(const ImageRef& image, int frame) {
  if (!image || frame < 0 || frame >= static_cast<int>(image->frames.size())) return;
  // The version bump and the arrival stop RepeatFrame from reusing the frame that is shown, and
  // the backend is told which frame changed.
  ++image->version;
  detail::NoteArrival();
  if (detail::HasBackend()) detail::Current().ImageChanged(*image, frame);
}

void PrepareImage(const ImageRef& image) {
  if (image && detail::HasBackend()) detail::Current().PrepareImage(*image);
}

void PrepareDrawing() {
  if (detail::HasBackend()) detail::Current().PrepareDrawing(true);
}
// Without a backend this returns false.
bool PrepareDrawingPart() {
  return detail::HasBackend() && detail::Current().PrepareDrawing(false);
}

// ---------------------------------------------------------------- collision

namespace {

// One image placed for the test: screen = pos + M (p - handle).
struct Placed {
  // The frame's pixels, the image handle, the screen position and the transform M, with det as the
  // determinant of M, which FromScreen divides by.
  const TPixmap* pix;
  float hx, hy;
  double px, py;
  double ix, iy, jx, jy;  // M, as the drawing transform
  double det;

  // A pixel counts as solid when its alpha is 128 or more. The negated test also rejects NaN
  // coordinates along with points outside the picture.
  bool Solid(double u, double v) const {
    if (!(u >= 0 && v >= 0 && u < pix->Width() && v < pix->Height())) return false;
    const uint8_t* p =
        pix->Pixels() + static_cast<size_t>(v) * pix->Pitch() + static_cast<size_t>(u) * 4;
    return p[3] >= 128;
  }
  void ToScreen(double u, double v, double& x, double& y) const {
    u -= hx;
    v -= hy;
    x = px + u * ix + v * iy;
    y = py + u * jx + v * jy;
  }
  // Inverts M through its adjugate divided by det, then adds the handle back, undoing ToScreen.
  void FromScreen(double x, double y, double& u, double& v) const {
    x -= px;
    y -= py;
    u = (jy * x - iy * y) / det + hx;
    v = (-jx * x + ix * y) / det + hy;
  }
  // The screen-aligned box around the four transformed corners.
  void Bounds(double& x0, double& y0, double& x1, double& y1) const {
    x0 = y0 = INFINITY;
    x1 = y1 = -INFINITY;
    const double us[4] = {0, double(pix->Width()), double(pix->Width()), 0};
    const double vs[4] = {0, 0, double(pix->Height()), double(pix->Height())};
    for (int i = 0; i < 4; ++i) {
      double x, y;
      ToScreen(us[i], vs[i], x, y);
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
  }
  // The screen area the transformed picture covers.
  double Area() const { return std::abs(det) * pix->Width() * pix->Height(); }
};

bool Place(const ImageRef& img, int x, int y, int frame, float rot, float sx, float sy,
           Placed& out) {
  if (!img || frame < 0 || frame >= static_cast<int>(img->frames.size())) return false;
  const TPixmap* pix = img->frames[frame].get();
  if (!pix || pix->Format() != PixFormat::RGBA8888 || pix->Width() == 0 || pix->Height() == 0)
    return false;
  // A non-finite rotation or scale never collides.
  if (!std::isfinite(rot) || !std::isfinite(sx) || !std::isfinite(sy)) return false;
  const auto t = detail::TransformOf(rot, sx, sy);
  out = {pix,  img->handle_x, img->handle_y, double(x), double(y),
         t.ix, t.iy,          t.jx,          t.jy,      double(t.ix) * t.jy - double(t.iy) * t.jx};
  // A zero or non-finite det, for example a scale of 0, makes the placement fail, so such an image
  // never collides.
  return out.det != 0 && std::isfinite(out.det);
}

}  // namespace

bool ImagesCollide(const ImageRef& a, int ax, int ay, int aframe, float arot, float asx, float asy,
                   const ImageRef& b, int bx, int by, int bframe, float brot, float bsx,
                   float bsy) {
  Placed pa, pb;
  if (!Place(a, ax, ay, aframe, arot, asx, asy, pa) ||
      !Place(b, bx, by, bframe, brot, bsx, bsy, pb))
    return false;
  double a0, a1, a2, a3, b0, b1, b2, b3;
  pa.Bounds(a0, a1, a2, a3);
  pb.Bounds(b0, b1, b2, b3);
  // The boxes must overlap; boxes that only touch at an edge do not count.
  if (a2 <= b0 || b2 <= a0 || a3 <= b1 || b3 <= a1) return false;
  // Sample the smaller picture on screen and look each sample up in the other.
  const Placed& s = pa.Area() <= pb.Area() ? pa : pb;
  const Placed& o = &s == &pa ? pb : pa;
  // About one sample per screen pixel even when the sampled picture is enlarged.
  const double grow = std::max(std::hypot(s.ix, s.jx), std::hypot(s.iy, s.jy));
  const int sub = static_cast<int>(std::clamp(std::ceil(grow), 1.0, 16.0));
  for (int v = 0; v < s.pix->Height(); ++v) {
    for (int u = 0; u < s.pix->Width(); ++u) {
      if (!s.Solid(u, v)) continue;
      for (int j = 0; j < sub; ++j) {
        for (int i = 0; i < sub; ++i) {
          double x, y, ou, ov;
          // Samples sit at sub-cell centres: with sub 2 the offsets are 0.25 and 0.75.
          s.ToScreen(u + (i + 0.5) / sub, v + (j + 0.5) / sub, x, y);
          o.FromScreen(x, y, ou, ov);
          // Floor maps the sample to the other picture's pixel, and the first solid hit ends the
          // test.
          if (o.Solid(std::floor(ou), std::floor(ov))) return true;
        }
      }
    }
  }
  return false;
}

}  // namespace plat
