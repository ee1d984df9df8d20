// The global drawing state and the drawing calls. The front places every
// shape in window pixels; backends only rasterise what they are given.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <utility>

#include "front/front.h"

namespace plat {

using detail::Current;

namespace {
// The one drawing state that every Set and Get function reads or writes; each draw call passes it
// whole to the backend along with shapes already placed in window pixels.
DrawState g_state;
// The arguments of the draw call under way. Each draw call builds them as the caller gave them,
// before origin, handle or transform are applied; SetCurrentCall stores them and CurrentCall reads
// them.
detail::CallArgs g_call;
}  // namespace

namespace detail {

// Every field goes back to whatever DrawState's default constructor gives.
void ResetDrawing() { g_state = DrawState(); }

const CallArgs& CurrentCall() { return g_call; }
void SetCurrentCall(CallArgs call) { g_call = std::move(call); }

// Degrees become radians. The result holds the rotation matrix scaled per axis as {cos*sx,
// -sin*sy, sin*sx, cos*sy}. For example, rotation 90 with sx 2 and sy 1 gives about {0, -1, 2, 0},
// so the local point (1, 0) lands at (0, 2) from the position.
Transform TransformOf(float rotation, float sx, float sy) {
  const double r = static_cast<double>(rotation) * std::numbers::pi / 180.0;
  // Most draws are unturned: cos(+-0) is 1 and sin(+-0) is the zero itself,
  // exactly, without the two calls.
  const bool flat = rotation == 0;
  const double c = flat ? 1.0 : std::cos(r), s = flat ? r : std::sin(r);
  return {static_cast<float>(c * sx), static_cast<float>(-s * sy), static_cast<float>(s * sx),
          static_cast<float>(c * sy)};
}

// Corners run top-left, top-right, bottom-right, bottom-left over the local rectangle (u0,v0) to
// (u0+w,v0+h). Each corner is turned and scaled by t, then moved by (px,py). With an identity t,
// px 10, py 20, u0 -2, v0 -3, w 4 and h 6, x is {8,12,12,8} and y is {17,17,23,23}.
Quad QuadOf(const Transform& t, float px, float py, float u0, float v0, float w, float h) {
  const float us[4] = {u0, u0 + w, u0 + w, u0};
  const float vs[4] = {v0, v0, v0 + h, v0 + h};
  Quad q;
  for (int i = 0; i < 4; ++i) {
    q.x[i] = px + us[i] * t.ix + vs[i] * t.iy;
    q.y[i] = py + us[i] * t.jx + vs[i] * t.jy;
  }
  return q;
}

}  // namespace detail

const DrawState& CurrentDrawState() { return g_state; }

void SetScale(float sx, float sy) {
  g_state.scale_x = sx;
  g_state.scale_y = sy;
}
void GetScale(float& sx, float& sy) {
  sx = g_state.scale_x;
  sy = g_state.scale_y;
}
void SetRotation(float degrees) { g_state.rotation = degrees; }
float GetRotation() { return g_state.rotation; }
void SetAlpha(float alpha) { g_state.alpha = alpha; }
float GetAlpha() { return g_state.alpha; }
void SetColor(int red, int green, int blue) {
  g_state.red = red;
  g_state.green = green;
  g_state.blue = blue;
}
void GetColor(int& red, int& green, int& blue) {
  red = g_state.red;
  green = g_state.green;
  blue = g_state.blue;
}
void SetHandle(float x, float y) {
  g_state.handle_x = x;
  g_state.handle_y = y;
}
void GetHandle(float& x, float& y) {
  x = g_state.handle_x;
  y = g_state.handle_y;
}
void SetOrigin(float x, float y) {
  g_state.origin_x = x;
  g_state.origin_y = y;
}
void GetOrigin(float& x, float& y) {
  x = g_state.origin_x;
  y = g_state.origin_y;
}
void SetBlend(Blend blend) { g_state.blend = blend; }
Blend GetBlend() { return g_state.blend; }
void SetMaskColor(int red, int green, int blue) {
  g_state.mask_red = red;
  g_state.mask_green = green;
  g_state.mask_blue = blue;
}
void GetMaskColor(int& red, int& green, int& blue) {
  red = g_state.mask_red;
  green = g_state.mask_green;
  blue = g_state.mask_blue;
}
void SetClsColor(int red, int green, int blue) {
  g_state.cls_red = red;
  g_state.cls_green = green;
  g_state.cls_blue = blue;
}
void SetLineWidth(float width) { g_state.line_width = width; }
float GetLineWidth() { return g_state.line_width; }

namespace {
// Rebuilt from the state on every draw, so a SetRotation or SetScale takes effect at the next
// call.
detail::Transform CurrentTransform() {
  return detail::TransformOf(g_state.rotation, g_state.scale_x, g_state.scale_y);
}

// A point given relative to the drawing position, turned about the handle.
void Place(const detail::Transform& t, float px, float py, float u, float v, float& x, float& y) {
  // The handle comes off before the transform, so shapes turn and scale about it. The origin and
  // position are added afterwards, unturned.
  u -= g_state.handle_x;
  v -= g_state.handle_y;
  x = px + g_state.origin_x + u * t.ix + v * t.iy;
  y = py + g_state.origin_y + u * t.jx + v * t.jy;
}
}  // namespace

void Cls() { Current().Clear(g_state); }

// A missing image or an out-of-range frame draws nothing. The image's own handle sets the
// rectangle's offset here; the state's handle plays no part.
void DrawImage(const ImageRef& image, float x, float y, int frame) {
  if (!image || frame < 0 || frame >= static_cast<int>(image->frames.size())) return;
  const auto q = detail::QuadOf(
      CurrentTransform(), x + g_state.origin_x, y + g_state.origin_y, -image->handle_x,
      -image->handle_y, static_cast<float>(image->width), static_cast<float>(image->height));
  detail::CallScope call({image, frame, x, y, 0, 0, {}});
  Current().DrawImage(*image, frame, q, g_state, false);
}

// Unlike DrawImage, the rectangle is offset by the state's handle.
void DrawRect(float x, float y, float width, float height) {
  const auto q = detail::QuadOf(CurrentTransform(), x + g_state.origin_x, y + g_state.origin_y,
                                -g_state.handle_x, -g_state.handle_y, width, height);
  detail::CallScope call({nullptr, 0, x, y, width, height, {}});
  Current().DrawRect(q, g_state);
}

void DrawLine(float x1, float y1, float x2, float y2) {
  const auto t = CurrentTransform();
  float ax, ay, bx, by;
  Place(t, x1, y1, 0, 0, ax, ay);
  // The second end is placed relative to the first, so the line turns and scales about the first
  // end. With no rotation, scale 2 and handle 0, x1 10 and x2 15 put the far end at 20, plus the
  // origin.
  Place(t, x1, y1, x2 - x1, y2 - y1, bx, by);
  const float given[4] = {x1, y1, x2, y2};
  detail::CallScope call({nullptr, 0, x1, y1, 0, 0, given});
  Current().DrawLine(ax, ay, bx, by, g_state);
}

// A trailing odd value is ignored, and fewer than three points draw nothing. Points are placed
// from (0,0), so the polygon turns about the handle.
void DrawPoly(std::span<const float> xy) {
  const size_t n = xy.size() / 2;
  if (n < 3) return;
  const auto t = CurrentTransform();
  std::vector<float> out(n * 2);
  for (size_t i = 0; i < n; ++i)
    Place(t, 0, 0, xy[2 * i], xy[2 * i + 1], out[2 * i], out[2 * i + 1]);
  detail::CallScope call({nullptr, 0, xy[0], xy[1], 0, 0, xy.first(n * 2)});
  Current().DrawPoly(out, g_state);
}

namespace {
// Zero or negative sizes are refused before DecodeSizeOk sees them.
bool GrabSizeOk(int width, int height) {
  return width > 0 && height > 0 && detail::DecodeSizeOk(width, height);
}
}  // namespace

// The backend's grab is copied into the frame only when both pixmaps exist and match the image's
// size. When formats match, each row is copied as width times bytes per pixel, stepped by each
// pixmap's own pitch. Otherwise every pixel is converted through ReadPixel and WritePixel.
void GrabImage(const ImageRef& image, int x, int y, int frame) {
  if (!image || frame < 0 || frame >= static_cast<int>(image->frames.size())) return;
  if (!GrabSizeOk(image->width, image->height)) return;
  detail::CallScope call({image,
                          frame,
                          static_cast<float>(x),
                          static_cast<float>(y),
                          static_cast<float>(image->width),
                          static_cast<float>(image->height),
                          {}});
  auto grabbed = Current().Grab(x, y, image->width, image->height);
  auto& dst = image->frames[frame];
  if (!grabbed || !dst || grabbed->Width() != dst->Width() || grabbed->Height() != dst->Height())
    return;
  const bool same = grabbed->Format() == dst->Format();
  for (int row = 0; row < image->height; ++row) {
    if (same) {
      std::copy_n(grabbed->Pixels() + static_cast<size_t>(row) * grabbed->Pitch(),
                  static_cast<size_t>(image->width) * BytesPerPixel(dst->Format()),
                  dst->Pixels() + static_cast<size_t>(row) * dst->Pitch());
      continue;
    }
    for (int col = 0; col < image->width; ++col)
      dst->WritePixel(col, row, grabbed->ReadPixel(col, row));
  }
  // Reached only after a copy, so the version changes only when pixels did. The backend is then
  // told through ImageChanged.
  ++image->version;
  detail::NoteArrival();
  Current().ImageChanged(*image, frame);
}

PixmapRef GrabPixmap(int x, int y, int width, int height) {
  if (!GrabSizeOk(width, height)) return nullptr;
  detail::CallScope call({nullptr,
                          0,
                          static_cast<float>(x),
                          static_cast<float>(y),
                          static_cast<float>(width),
                          static_cast<float>(height),
                          {}});
  return Current().Grab(x, y, width, height);
}

namespace {
// The part open now; parts never nest.
StillPart* g_open_part = nullptr;

// Misuse aborts in debug builds and where the backend asks (the test
// backend); a release game draws on as it would have.
void CheckStill(bool ok, const char* what) {
  // Debug builds always abort on misuse. Release builds abort only when the backend's ChecksMisuse
  // asks for it.
  if (ok) return;
#ifdef NDEBUG
  if (!Current().ChecksMisuse()) return;
#endif
  std::fprintf(stderr, "vudivudover: still picture: %s\n", what);
  std::abort();
}
}  // namespace

// Forgets the open part without calling EndStill.
void detail::ResetStillParts() { g_open_part = nullptr; }
void detail::CheckNoStillPart(const char* where) { CheckStill(g_open_part == nullptr, where); }

// A picture number outside [0, kStillPictures) begins picture 0 instead.
StillPart::StillPart(int picture) : open_(true) {
  CheckStill(g_open_part == nullptr, "a part begun inside another");
  g_open_part = this;
  Current().BeginStill(picture >= 0 && picture < kStillPictures ? picture : 0, false);
}

// The registration made for the local part follows it out: a move into the caller repoints
// g_open_part through the move constructor.
StillPart StillPart::Overlay() {
  CheckStill(g_open_part == nullptr, "an overlay begun inside another part");
  StillPart part{Empty{}};
  part.open_ = true;
  g_open_part = &part;
  Current().BeginStill(0, true);
  return part;
}

// The part comes back open only when the number is in range and the backend agrees. Otherwise it
// is closed, and its End does nothing.
StillPart StillPart::Ahead(int picture) {
  CheckStill(g_open_part == nullptr, "a picture ahead begun inside another part");
  StillPart part{Empty{}};
  if (picture >= 0 && picture < kStillPictures && Current().BeginStillAhead(picture)) {
    part.open_ = true;
    g_open_part = &part;
  }
  return part;
}

// The source is left closed, so only one of the two ever calls EndStill.
StillPart::StillPart(StillPart&& other) noexcept : open_(std::exchange(other.open_, false)) {
  if (g_open_part == &other) g_open_part = this;
}

// Any part this object still holds is ended before it takes over the other's.
StillPart& StillPart::operator=(StillPart&& other) noexcept {
  if (this == &other) return *this;
  End();
  open_ = std::exchange(other.open_, false);
  if (g_open_part == &other) g_open_part = this;
  return *this;
}

// Safe to call twice: after the first call open_ is false. g_open_part is cleared only if it still
// names this part.
void StillPart::End() {
  if (!open_) return;
  open_ = false;
  if (g_open_part == this) g_open_part = nullptr;
  Current().EndStill();
}

StillPart* StillPart::Open() { return g_open_part; }

}  // namespace plat
