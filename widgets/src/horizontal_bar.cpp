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
  b.ButtonCentralX = static_cast<float>(b.CentralX) +
                     static_cast<float>(b.Width) * (Fraction(b, b.Value) - 0.5f);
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
  const int32_t cx = ToPixel(sx, b.CentralX), cy = ToPixel(sy, b.CentralY);
  const int32_t hw = ToPixel(sx, b.HalfButtonWidth), hh = ToPixel(sy, b.HalfButtonHeight);
  const int32_t w = ToPixel(sx, b.Width);
  float kx = sx * b.ButtonCentralX;
  float result = -1.0f;

  plat::SetAlpha(GlobalAlpha);
  plat::DrawImage(b.BarImage, static_cast<float>(cx), static_cast<float>(cy));

  // The reflection line: one pixel below the track, less the truncation.
  const float halfTrack = 0.5f * static_cast<float>(plat::ImageHeight(b.BarImage));
  const int32_t ry = Int(1.0f + sy * static_cast<float>(b.CentralY) + 1.6f * halfTrack * sy);
  plat::SetScale(sx, -0.6f * sy);
  plat::SetAlpha(0.15f * GlobalAlpha);
  plat::DrawImage(b.BarImage, sx * static_cast<float>(b.CentralX), static_cast<float>(ry));

  plat::SetAlpha(GlobalAlpha);
  plat::SetScale(sx, sy);
  plat::SetColor(255, 160, 160);

  // Half a knob beyond the travel at either end, as high as the knob; all
  // bounds count. w / 2 is exact, a half for an odd w.
  const double half = w / 2.0;
  const bool inside = cx - half - hw <= mx && mx <= cx + half + hw && cy - hh <= my &&
                      my <= cy + hh;
  const bool held = plat::MouseDown(1);
  const float left = static_cast<float>(cx - half), right = static_cast<float>(cx + half);

  switch (b.State) {
    case 0:
      if (!held && inside) b.State = 1;
      break;
    case 1:
      if (!inside)
        b.State = 0;
      else if (held)
        b.State = 2;
      break;
    default:
      if (!held) {
        b.State = 1;
      } else {
        const float old = b.Value;
        kx = static_cast<float>(mx - b.MemoDistance);
        if (kx < left) {
          kx = left;
          b.Value = b.MiniValue;
        } else if (kx > right) {
          kx = right;
          b.Value = b.MaxiValue;
        } else {
          b.Value = ValueAt(b, kx, cx, w);
        }
        if (b.Value != old) result = 0.0f;
        if (sx != 0.0f) b.ButtonCentralX = kx / sx;
      }
      break;
  }
  Tint(b.State);

  if (b.KeyControl > 0) {
    const float old = b.Value;
    bool moved = false;
    if (plat::KeyDown(plat::KEY_LEFT) || plat::KeyDown(plat::KEY_DOWN)) {
      kx -= static_cast<float>(b.KeyControl);
      if (kx < left) kx = left;
      moved = true;
    } else if (plat::KeyDown(plat::KEY_RIGHT) || plat::KeyDown(plat::KEY_UP)) {
      kx += static_cast<float>(b.KeyControl);
      if (kx > right) kx = right;
      moved = true;
    }
    if (moved) {
      b.Value = ValueAt(b, kx, cx, w);
      if (b.Value != old) result = 0.0f;
      if (sx != 0.0f) b.ButtonCentralX = kx / sx;
    }
  }

  plat::DrawImage(b.ButtonImage, kx, static_cast<float>(cy));
  plat::SetScale(sx, -0.6f * sy);
  plat::SetAlpha(0.15f * GlobalAlpha);
  plat::DrawImage(b.ButtonImage, sx * b.ButtonCentralX, static_cast<float>(ry));

  plat::SetAlpha(GlobalAlpha);
  plat::SetScale(sx, sy);
  plat::SetColor(255, 255, 255);
  return result;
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
