/*
 * ShowButton walks Button[first..last] once per frame. For each button it converts the canvas
 * rectangle to window pixels, tests the mouse against the button's shape and steps a three-state
 * machine: idle, then hovered, then pressed. It then draws frame Selected, tinted by that state. A
 * click is reported when a pressed button is let go while the mouse or its hot key still reaches
 * it. Sounds 0, 1 and 2 mark hover, press and click. ShowButtonReflection reuses the same tinted
 * drawing under a flipped vertical scale and restores scale and alpha afterwards.
 */
#include "widgets/button.h"

#include <algorithm>
#include <limits>

#include "core/globals.h"
#include "widget_math.h"

using widgets_detail::ToPixel;

namespace {

constexpr int kLeftAlt = plat::KEY_LALT;

// Integer division gives 1 frame for a push button, 2 for a toggle, 2 for Typ 2, 3 for Typ 3, and
// so on.
int FrameCountOf(uint8_t type) { return (type + 3) / 2; }

// Indices beyond the array and empty entries are skipped: there is nothing
// to update or draw.
int64_t FirstIndex(int32_t first) { return first < 0 ? 0 : first; }
// The arithmetic is done in 64 bits, so an empty array gives -1 and the loop never runs.
int64_t LastIndex(int32_t last) {
  return std::min<int64_t>(last, static_cast<int64_t>(Button.size()) - 1);
}
TButton* Entry(int64_t i) { return Button[static_cast<size_t>(i)].get(); }

// A sound slot that is out of range or empty is skipped silently.
void PlayButtonSound(size_t which) {
  if (which < ButtonSound.size() && ButtonSound[which]) plat::PlaySound(ButtonSound[which]);
}

// One squared term of the ellipse test. A half-axis of 0 (a button under
// 2 pixels on screen) is the limit of the ellipse: a line, hit only on it.
double EllipseTerm(int32_t d, int32_t h) {
  // The zero distance is tested first, so a cursor on a zero half-axis line gives 0 rather than
  // 0/0.
  if (d == 0) return 0.0;
  if (h == 0) return std::numeric_limits<double>::infinity();
  const double dd = static_cast<double>(d), hh = static_cast<double>(h);
  return dd * dd / (hh * hh);
}

// L, T, R and D are window pixels. The ellipse centre and half-axes are truncated: L=10, R=31
// gives cx 20 and hx 10.
bool Hit(const TButton& b, int32_t L, int32_t T, int32_t R, int32_t D, int mx, int my) {
  switch (b.Shape) {
    case TButton::RectangleShape: return L <= mx && mx <= R && T <= my && my <= D;
    case TButton::EllipseShape: {
      const int32_t cx = (L + R) / 2, hx = (R - L) / 2;
      const int32_t cy = (T + D) / 2, hy = (D - T) / 2;
      return EllipseTerm(mx - cx, hx) + EllipseTerm(my - cy, hy) <= 1.0;
    }
    default: return false;
  }
}

// Frame Selected tinted by the state; a Selected beyond the picture's frames
// draws nothing.
void DrawTinted(const TButton& b, float x, float y) {
  if (b.Selected >= plat::ImageFrames(b.Image)) return;
  switch (b.State) {
    // The hover tint uses light blending in grey. White and alpha blending are restored
    // afterwards, so later drawing is unaffected.
    case 1:
      plat::SetBlend(plat::LIGHTBLEND);
      plat::SetColor(200, 200, 200);
      plat::DrawImage(b.Image, x, y, b.Selected);
      plat::SetColor(255, 255, 255);
      plat::SetBlend(plat::ALPHABLEND);
      break;
    case 2:
      plat::SetColor(240, 230, 210);
      plat::DrawImage(b.Image, x, y, b.Selected);
      plat::SetColor(255, 255, 255);
      break;
    default: plat::DrawImage(b.Image, x, y, b.Selected); break;
  }
}

// A click leaves the button hovered. A toggle flips Selected; a latch sets it to 1 and nothing
// here clears it.
void Click(TButton& b) {
  b.State = 1;
  PlayButtonSound(2);
  if (b.Typ == TButton::ToggleButton)
    b.Selected = b.Selected == 0 ? 1 : 0;
  else if (b.Typ >= TButton::LatchButton && b.Selected == 0)
    b.Selected = 1;
}

}  // namespace

std::shared_ptr<TButton> TButton::build(int32_t LeftX, int32_t TopY, int32_t width, int32_t height,
                                        const std::string& imagePath, uint8_t Shape, uint8_t Typ,
                                        uint8_t Selected, uint8_t HotKey) {
  auto b = std::make_shared<TButton>();
  b->LeftX = LeftX;
  b->TopY = TopY;
  b->RightX = LeftX + width;
  b->DownY = TopY + height;
  b->Shape = Shape;
  b->Typ = Typ;
  b->Selected = Selected;
  b->HotKey = HotKey;
  b->Image = plat::LoadAnimImage(imagePath, width, height, 0, FrameCountOf(Typ));
  return b;
}

int32_t ShowButton(int32_t first, int32_t last) {
  // The mouse is read once, so every button in the range sees the same position.
  const int mx = plat::MouseX(), my = plat::MouseY();
  int32_t result = -1;
  for (int64_t i = FirstIndex(first); i <= LastIndex(last); ++i) {
    TButton* bp = Entry(i);
    if (!bp) continue;
    TButton& b = *bp;
    const int32_t L = ToPixel(GlobalXScale, b.LeftX), T = ToPixel(GlobalYSCale, b.TopY);
    const int32_t R = ToPixel(GlobalXScale, b.RightX), D = ToPixel(GlobalYSCale, b.DownY);
    const bool hit = Hit(b, L, T, R, D, mx, my);
    // Holding left Alt reaches every button that has a hot key, wherever the mouse is.
    const bool hotKeyMode = b.HotKey != 0 && plat::KeyDown(kLeftAlt);
    const bool leftHeld = plat::MouseDown(1);
    const bool keyHeld = b.HotKey != 0 && plat::KeyDown(b.HotKey);
    const bool reached = hotKeyMode || hit;

    switch (b.State) {
      case 0:
        // The button must not be held on entry, so a press that began elsewhere and was dragged in
        // neither hovers nor presses.
        if (!leftHeld && reached) {
          b.State = 1;
          PlayButtonSound(0);
        }
        break;
      case 1:
        if (reached && (leftHeld || (hotKeyMode && keyHeld))) {
          b.State = 2;
          PlayButtonSound(1);
        } else if (!reached) {
          b.State = 0;
        }
        break;
      // When two buttons click in one call, result keeps the later index.
      default:
        if (hit) {
          if (!leftHeld && !keyHeld) {
            result = static_cast<int32_t>(i);
            Click(b);
          }
        } else if (hotKeyMode) {
          if (!keyHeld) {
            result = static_cast<int32_t>(i);
            Click(b);
          }
        } else {
          b.State = 0;  // left while pressed: the press is cancelled
        }
        break;
    }
    // Drawing comes after the state step, so the tint shows this frame's state.
    DrawTinted(b, static_cast<float>(L), static_cast<float>(T));
  }
  return result;
}

int32_t ShowButtonReflection(int32_t first, int32_t last, float scale, float alpha) {
  // The flipped frame rises from y by scale times its height. With TopY 100, DownY 140 and scale
  // 0.5, y is 160 and the image spans 160 up to 140.
  plat::SetScale(GlobalXScale, -scale * GlobalYSCale);
  plat::SetAlpha(alpha * GlobalAlpha);
  for (int64_t i = FirstIndex(first); i <= LastIndex(last); ++i) {
    const TButton* b = Entry(i);
    if (b) {
      const float x = GlobalXScale * static_cast<float>(b->LeftX);
      const float y = GlobalYSCale * (static_cast<float>(b->DownY) +
                                      scale * static_cast<float>(b->DownY - b->TopY));
      DrawTinted(*b, x, y);
    }
  }
  plat::SetAlpha(GlobalAlpha);
  plat::SetScale(GlobalXScale, GlobalYSCale);
  return 0;
}
