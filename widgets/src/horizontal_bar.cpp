#include "widgets/horizontal_bar.h"

#include <algorithm>

#include "core/globals.h"
#include "widget_math.h"

using widgets_detail::Int;
using widgets_detail::ToPixel;

namespace {

THorizontalBar* Slider(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= HorizontalBar.size()) return nullptr;
  return HorizontalBar[static_cast<size_t>(index)].get();
}

// Where the value puts the knob along the travel, 0 at the left end. A range
// of zero width has every value at the left end.
float Fraction(const THorizontalBar& b, float value) {
  const float range = b.MaxiValue - b.MiniValue;
  if (range == 0.0f) return 0.0f;
  return (value - b.MiniValue) / range;
}

void PlaceKnob(THorizontalBar& b) {
  b.ButtonCentralX =
      static_cast<float>(b.CentralX) + static_cast<float>(b.Width) * (Fraction(b, b.Value) - 0.5f);
}

// The value for a knob at window x kx, limited to the range (either order).
float ValueAt(const THorizontalBar& b, float kx, int32_t cx, int32_t w) {
  const float q = w > 0 ? (kx - static_cast<float>(cx)) / static_cast<float>(w) + 0.5f : 0.0f;
  const float v = b.MiniValue + (b.MaxiValue - b.MiniValue) * q;
  return std::clamp(v, std::min(b.MiniValue, b.MaxiValue), std::max(b.MiniValue, b.MaxiValue));
}

void Tint(uint8_t state) {
  switch (state) {
    case 1: plat::SetColor(240, 120, 120); break;
    case 2: plat::SetColor(255, 40, 40); break;
    default: plat::SetColor(255, 160, 160); break;
  }
}

// The slider in window pixels this frame.
struct BarPixels {
  int32_t cx, cy;     // the track's centre
  int32_t hw, hh;     // half the knob
  int32_t w;          // the knob's travel
  double half;        // w / 2, exact: a half for an odd w
  float left, right;  // the ends of the travel
  int32_t ry;         // where the reflections hang
};

BarPixels InPixels(const THorizontalBar& b, float sx, float sy) {
  BarPixels p;
  p.cx = ToPixel(sx, b.CentralX), p.cy = ToPixel(sy, b.CentralY);
  p.hw = ToPixel(sx, b.HalfButtonWidth), p.hh = ToPixel(sy, b.HalfButtonHeight);
  p.w = ToPixel(sx, b.Width);
  p.half = p.w / 2.0;
  p.left = static_cast<float>(p.cx - p.half), p.right = static_cast<float>(p.cx + p.half);
  // The reflection line: one pixel below the track, less the truncation.
  const float halfTrack = 0.5f * static_cast<float>(plat::ImageHeight(b.BarImage));
  p.ry = Int(1.0f + sy * static_cast<float>(b.CentralY) + 1.6f * halfTrack * sy);
  return p;
}

// An image, then its reflection at (rx, ry): flattened, upside down and faint.
void DrawReflected(const plat::ImageRef& image, float x, float y, float rx, int32_t ry, float sx,
                   float sy) {
  plat::DrawImage(image, x, y);
  plat::SetScale(sx, -0.6f * sy);
  plat::SetAlpha(0.15f * GlobalAlpha);
  plat::DrawImage(image, rx, static_cast<float>(ry));
  plat::SetAlpha(GlobalAlpha);
  plat::SetScale(sx, sy);
}

// The knob now at window x kx: true when that changed the value.
bool KnobMoved(THorizontalBar& b, float old, float kx, float sx) {
  const bool changed = b.Value != old;
  if (sx != 0.0f) b.ButtonCentralX = kx / sx;
  return changed;
}

// Hover, press and drag: the knob is taken within half a knob beyond the
// travel at either end, as high as the knob (all bounds count), and dragged
// within the travel. True when the value changed.
bool FollowMouse(THorizontalBar& b, const BarPixels& p, int mx, int my, float sx, float& kx) {
  const bool inside = p.cx - p.half - p.hw <= mx && mx <= p.cx + p.half + p.hw &&
                      p.cy - p.hh <= my && my <= p.cy + p.hh;
  const bool held = plat::MouseDown(1);
  switch (b.State) {
    case 0:
      if (!held && inside) b.State = 1;
      return false;
    case 1:
      if (!inside)
        b.State = 0;
      else if (held)
        b.State = 2;
      return false;
    default: break;
  }
  if (!held) {
    b.State = 1;
    return false;
  }
  const float old = b.Value;
  kx = static_cast<float>(mx - b.MemoDistance);
  if (kx < p.left) {
    kx = p.left;
    b.Value = b.MiniValue;
  } else if (kx > p.right) {
    kx = p.right;
    b.Value = b.MaxiValue;
  } else {
    b.Value = ValueAt(b, kx, p.cx, p.w);
  }
  return KnobMoved(b, old, kx, sx);
}

// The arrow keys move the knob KeyControl pixels a frame, within the travel.
// True when the value changed.
bool FollowKeys(THorizontalBar& b, const BarPixels& p, float sx, float& kx) {
  const float old = b.Value;
  if (plat::KeyDown(plat::KEY_LEFT) || plat::KeyDown(plat::KEY_DOWN)) {
    kx -= static_cast<float>(b.KeyControl);
    if (kx < p.left) kx = p.left;
  } else if (plat::KeyDown(plat::KEY_RIGHT) || plat::KeyDown(plat::KEY_UP)) {
    kx += static_cast<float>(b.KeyControl);
    if (kx > p.right) kx = p.right;
  } else {
    return false;
  }
  b.Value = ValueAt(b, kx, p.cx, p.w);
  return KnobMoved(b, old, kx, sx);
}

}  // namespace

std::shared_ptr<THorizontalBar> THorizontalBar::build(int32_t CentralX, int32_t CentralY,
                                                      int32_t Width, float MiniValue, float Value,
                                                      float MaxiValue, const std::string& knobPath,
                                                      const std::string& barPath, uint8_t Shape,
                                                      uint8_t KeyControl) {
  auto bar = std::make_shared<THorizontalBar>();
  bar->CentralX = CentralX;
  bar->CentralY = CentralY;
  bar->Width = Width;
  bar->MiniValue = MiniValue;
  bar->Value = Value;
  bar->MaxiValue = MaxiValue;
  PlaceKnob(*bar);
  bar->ButtonImage = plat::LoadImage(knobPath);
  plat::MidHandleImage(bar->ButtonImage);
  bar->BarImage = plat::LoadImage(barPath);
  plat::MidHandleImage(bar->BarImage);
  bar->HalfButtonWidth = Int(0.5 * plat::ImageWidth(bar->ButtonImage));
  bar->HalfButtonHeight = Int(0.5 * plat::ImageHeight(bar->ButtonImage));
  bar->Shape = Shape;
  bar->KeyControl = KeyControl;
  return bar;
}

float ShowHorizontalBar() {
  const float sx = GlobalXScale, sy = GlobalYSCale;
  THorizontalBar* bp = Slider(0);
  if (!bp) {
    plat::SetAlpha(GlobalAlpha);
    plat::SetScale(sx, sy);
    plat::SetColor(255, 255, 255);
    return -1.0f;
  }
  THorizontalBar& b = *bp;
  const int mx = plat::MouseX(), my = plat::MouseY();
  const BarPixels p = InPixels(b, sx, sy);
  float kx = sx * b.ButtonCentralX;

  plat::SetAlpha(GlobalAlpha);
  DrawReflected(b.BarImage, static_cast<float>(p.cx), static_cast<float>(p.cy),
                sx * static_cast<float>(b.CentralX), p.ry, sx, sy);
  plat::SetColor(255, 160, 160);

  bool changed = FollowMouse(b, p, mx, my, sx, kx);
  Tint(b.State);
  if (b.KeyControl > 0 && FollowKeys(b, p, sx, kx)) changed = true;

  DrawReflected(b.ButtonImage, kx, static_cast<float>(p.cy), sx * b.ButtonCentralX, p.ry, sx, sy);
  plat::SetColor(255, 255, 255);
  return changed ? 0.0f : -1.0f;
}

void DrawHorizontalBar() {
  const float sx = GlobalXScale, sy = GlobalYSCale;
  const THorizontalBar* bp = Slider(0);
  plat::SetAlpha(GlobalAlpha);
  plat::SetScale(sx, sy);
  if (bp) {
    const THorizontalBar& b = *bp;
    const BarPixels p = InPixels(b, sx, sy);
    DrawReflected(b.BarImage, static_cast<float>(p.cx), static_cast<float>(p.cy),
                  sx * static_cast<float>(b.CentralX), p.ry, sx, sy);
    Tint(b.State);
    DrawReflected(b.ButtonImage, sx * b.ButtonCentralX, static_cast<float>(p.cy),
                  sx * b.ButtonCentralX, p.ry, sx, sy);
  }
  plat::SetColor(255, 255, 255);
}

int32_t SetHorizontalBarValue(int32_t index, float value) {
  THorizontalBar* b = Slider(index);
  if (!b) return 0;
  b->Value = value;
  PlaceKnob(*b);
  return 0;
}

int32_t PieceCountIndex(float value) {
  if (!(value == value) || value < 0.0f) return 0;
  if (value >= static_cast<float>(kPieceCountChoices - 1)) return kPieceCountChoices - 1;
  return static_cast<int32_t>(value);
}

int32_t PieceCountIndex() {
  const THorizontalBar* b = Slider(0);
  return b ? PieceCountIndex(b->Value) : 0;
}
