// One machine for the three icon bars. A bar runs along one axis (x for the
// command bar, y for the motif bars) and stands on an anchor line across it
// (the command bar's baseline, the motif bars' outer edge); the traits below
// name each class's fields for the along and across lengths.
#include "widgets/mac_dock.h"

#include <algorithm>
#include <cmath>

#include "core/globals.h"
#include "widget_math.h"

using widgets_detail::Int;
using widgets_detail::ToPixel;

namespace {

// Compile-time traits per bar class. They give the fields that hold the lengths along and across
// the bar and its hit depth, the direction icons grow from the anchor (kGrow), and whether
// captions and mirror images are drawn. Only these specializations exist, so another bar type does
// not compile.
template <class Bar>
struct Axis;

template <>
struct Axis<TMacDockImitat_Horizontal> {
  using Bar = TMacDockImitat_Horizontal;
  static constexpr bool kAlongX = true;
  static constexpr float kGrow = -1.0f;  // icons stand up from the baseline
  static constexpr bool kCaptionsAndMirrors = true;
  template <class B>
  static auto& Whole(B& b) {
    return b.WholeWidth;
  }
  template <class B>
  static auto& Half(B& b) {
    return b.HalfWidth;
  }
  template <class B>
  static auto& Frame(B& b) {
    return b.FrameWidth;
  }
  template <class B>
  static auto& HalfCross(B& b) {
    return b.HalfFrameHeight;
  }
  template <class B>
  static auto& Depth(B& b) {
    return b.TopY;
  }
};

// Shared by both vertical bars but without kGrow, which each side adds below. DrawIcon and Show
// need kGrow, so they work only with the Left and Right traits.
template <>
struct Axis<TMacDockImitat_Vertikal> {
  using Bar = TMacDockImitat_Vertikal;
  static constexpr bool kAlongX = false;
  static constexpr bool kCaptionsAndMirrors = false;
  template <class B>
  static auto& Whole(B& b) {
    return b.WholeHeight;
  }
  template <class B>
  static auto& Half(B& b) {
    return b.HalfHeight;
  }
  template <class B>
  static auto& Frame(B& b) {
    return b.FrameHeight;
  }
  template <class B>
  static auto& HalfCross(B& b) {
    return b.HalfFrameWidth;
  }
  template <class B>
  static auto& Depth(B& b) {
    return b.Depth_X;
  }
};

template <>
struct Axis<TMacDockImitat_Vertikal_Left> : Axis<TMacDockImitat_Vertikal> {
  static constexpr float kGrow = 1.0f;  // rightwards from the left edge
};

template <>
struct Axis<TMacDockImitat_Vertikal_Right> : Axis<TMacDockImitat_Vertikal> {
  static constexpr float kGrow = -1.0f;  // leftwards from the right edge
};

template <class Bar>
float AlongScale() {
  return Axis<Bar>::kAlongX ? GlobalXScale : GlobalYSCale;
}
template <class Bar>
float CrossScale() {
  return Axis<Bar>::kAlongX ? GlobalYSCale : GlobalXScale;
}

bool ButtonHeld() { return plat::MouseDown(1) || plat::MouseDown(2); }

// Cuts frames cells of fw × fh from path and sets the handle to their middle. A failed load
// returns a null ref unchanged.
plat::ImageRef LoadSheet(const std::string& path, int32_t frames, int32_t fw, int32_t fh) {
  plat::ImageRef sheet = plat::LoadAnimImage(path, fw, fh, 0, frames);
  if (sheet) plat::MidHandleImage(sheet);
  return sheet;
}

// Metrics from the whole length and the frame size (canvas units) at the
// current scale. alongFrame and crossFrame are the frame's length along and
// across the bar.
template <class Bar>
void Metrics(Bar& b, int32_t whole, int32_t alongFrame, int32_t crossFrame) {
  using A = Axis<Bar>;
  // Example at scale 1: whole 600, five icons, and frames of 200 along and 200 across give Whole
  // 600, Half 300, Interval 120, GeneralZoom 0.6, HalfCross 100 and a rest Depth of 120.
  A::Whole(b) = ToPixel(AlongScale<Bar>(), whole);
  A::Half(b) = Int(0.5 * A::Whole(b));
  A::Frame(b) = ToPixel(AlongScale<Bar>(), alongFrame);
  A::HalfCross(b) = Int(static_cast<double>(CrossScale<Bar>() * 0.5f) * crossFrame);
  const int32_t n = b.FrameCount + 1;
  b.Interval = static_cast<float>(A::Whole(b)) / static_cast<float>(n);
  // A frame under one pixel on screen has no rest zoom to speak of; 0 keeps
  // every later product finite.
  b.GeneralZoom = A::Frame(b) > 0 ? b.Interval / static_cast<float>(A::Frame(b)) : 0.0f;
  A::Depth(b) = Int(b.GeneralZoom * 2.0f * static_cast<float>(A::HalfCross(b)));
}

template <class Bar>
std::shared_ptr<Bar> Build(int32_t whole, int32_t frames, const std::string& path, int32_t fw,
                           int32_t fh, int32_t alongFrame, int32_t crossFrame) {
  auto b = std::make_shared<Bar>();
  frames = std::max(frames, 1);  // a bar has at least one icon to index
  // Because frames is at least 1, FrameCount is never negative and AddZoom holds one entry per
  // icon.
  b->FrameCount = frames - 1;
  b->Image = LoadSheet(path, frames, fw, fh);
  Metrics(*b, whole, alongFrame, crossFrame);
  b->AddZoom.assign(static_cast<size_t>(frames), 0.0f);
  b->SpeedControl = std::make_shared<TSpeedControl>();
  return b;
}

// The timer's linear ramp over 200 ms since its last start.
template <class Bar>
float Ramp(Bar& b) {
  b.SpeedControl->UpdateTime();
  b.SpeedControl->UpdateStates(200, 0);
  return b.SpeedControl->GetValue(kWaveRamp, kCurveLinear);
}

// Magnification bonus of icon k for the pointer at u. d is the distance from the centre of k in
// intervals, so the value falls from 1 by 0.5 per interval to 0 at two intervals and stays 0
// beyond. Example with Interval 120 and u 150: k 1 (centre 180) gets 0.875, and k 0 (centre 60)
// gets 0.625.
template <class Bar>
float TentValue(const Bar& b, int32_t u, int32_t k) {
  const float d =
      std::fabs(static_cast<float>(u) - (static_cast<float>(k) + 0.5f) * b.Interval) / b.Interval;
  return 1.0f - 0.5f * std::min(2.0f, d);
}

template <class Bar>
void DrawAt(const plat::ImageRef& image, float along, float cross, int32_t frame) {
  if (Axis<Bar>::kAlongX)
    plat::DrawImage(image, along, cross, frame);
  else
    plat::DrawImage(image, cross, along, frame);
}

// Draws the frame again in light blend, tinted 64 grey, to mark it pressed. It then puts the
// colour back to white and the blend back to alpha blend.
void DrawPressed(const plat::ImageRef& image, float x, float y, int32_t frame, bool alongX) {
  plat::SetBlend(plat::LIGHTBLEND);
  plat::SetColor(64, 64, 64);
  if (alongX)
    plat::DrawImage(image, x, y, frame);
  else
    plat::DrawImage(image, y, x, frame);
  plat::SetColor(255, 255, 255);
  plat::SetBlend(plat::ALPHABLEND);
}

template <class Bar>
void DrawIcon(const Bar& b, int32_t k, float z, float p, int32_t anchor) {
  using A = Axis<Bar>;
  // An icon is pressed when it is the selected icon and State is 1, that is, a press that began
  // inside and is still held.
  const bool pressed = k == b.MemoSelectedFrame && b.State == 1;
  // The icon's centre sits z × HalfCross from the anchor in the kGrow direction, so its near edge
  // rests on the anchor at any zoom.
  const float cross =
      static_cast<float>(anchor) + A::kGrow * (z * static_cast<float>(A::HalfCross(b)));
  plat::SetScale(GlobalXScale * z, GlobalYSCale * z);
  DrawAt<Bar>(b.Image, p, cross, k);
  if constexpr (A::kCaptionsAndMirrors) {
    if (k == b.MemoSelectedFrame) {
      plat::SetAlpha(GlobalAlpha * b.AnimationZoom);
      DrawAt<Bar>(b.Titels, p, cross, k);
      plat::SetAlpha(GlobalAlpha);
      if (pressed) DrawPressed(b.Image, p, cross, k, A::kAlongX);
    }
    // The mirror image hangs from the baseline, squashed to 0.7.
    const float mirror =
        static_cast<float>(anchor) + 0.7f * z * static_cast<float>(A::HalfCross(b));
    plat::SetAlpha(b.ShadowFactor * GlobalAlpha);
    // The negative y scale flips the mirror image, which is drawn at ShadowFactor of the global
    // alpha.
    plat::SetScale(GlobalXScale * z, -0.7f * GlobalYSCale * z);
    DrawAt<Bar>(b.Image, p, mirror, k);
    if (pressed) DrawPressed(b.Image, p, mirror, k, A::kAlongX);
    plat::SetAlpha(GlobalAlpha);
  } else {
    if (pressed) DrawPressed(b.Image, p, cross, k, A::kAlongX);
  }
}

// The icons are laid out from the end away from the selected icon, which
// stays fixed; the magnification pushes the row toward the other end.
template <class Bar>
void Draw(const Bar& b, int32_t start, int32_t anchor) {
  using A = Axis<Bar>;
  // c is the headroom from rest zoom to full size. An icon's zoom is GeneralZoom plus
  // AnimationZoom × c × its AddZoom, so a fully animated icon with AddZoom 1 reaches zoom 1.
  const float c = 1.0f - b.GeneralZoom;
  const float frame = static_cast<float>(A::Frame(b));
  // Away from the ends, the AddZoom values of all icons sum to 2 (1 + 0.5 + 0.5 with the pointer
  // on a centre). The row therefore grows by 2 × overhang, and starting overhang early spreads
  // that growth over both ends.
  const float overhang = b.AnimationZoom * c * frame;
  plat::SetAlpha(GlobalAlpha);
  auto zoomOf = [&](int32_t k) {
    return b.GeneralZoom + b.AnimationZoom * c * b.AddZoom[static_cast<size_t>(k)];
  };
  // Past the middle, the row is laid out forward from start; otherwise it is laid out backward
  // from the far end. Example with five icons (FrameCount 4): selected 3 goes forward, 2 goes
  // backward, and the initial -1 goes backward.
  if (static_cast<float>(b.MemoSelectedFrame) > 0.5f * static_cast<float>(b.FrameCount)) {
    float p = static_cast<float>(start) - overhang;
    for (int32_t k = 0; k <= b.FrameCount; ++k) {
      const float z = zoomOf(k);
      p += z * 0.5f * frame;
      DrawIcon(b, k, z, p, anchor);
      p += z * 0.5f * frame;
    }
  } else {
    // GeneralZoom × (FrameCount + 1) × frame equals Whole when the frame is at least a pixel, so
    // this start is the far end plus the overhang.
    float p = static_cast<float>(start) +
              b.GeneralZoom * static_cast<float>(b.FrameCount + 1) * frame + overhang;
    for (int32_t k = b.FrameCount; k >= 0; --k) {
      const float z = zoomOf(k);
      p -= z * 0.5f * frame;
      DrawIcon(b, k, z, p, anchor);
      p -= z * 0.5f * frame;
    }
  }
}

// Where a bar shown at canvas point (x, y) begins along its axis and stands
// across it, in window pixels.
template <class Bar>
void Place(const Bar& b, int32_t x, int32_t y, int32_t& start, int32_t& anchor) {
  using A = Axis<Bar>;
  const int32_t px = ToPixel(GlobalXScale, x), py = ToPixel(GlobalYSCale, y);
  start = (A::kAlongX ? px : py) - A::Half(b);
  anchor = A::kAlongX ? py : px;
}

template <class Bar>
void DrawOnly(const Bar& b, int32_t x, int32_t y) {
  int32_t start, anchor;
  Place(b, x, y, start, anchor);
  Draw(b, start, anchor);
}

// Called once per frame: it hit-tests the pointer, updates the zoom animation and the press state,
// then draws. State -1 means a press began outside and is still held, 0 is idle, and 1 is pressed
// inside. It returns the selected icon on the frame a press that began inside is released inside,
// and -1 otherwise.
template <class Bar>
int32_t Show(Bar& b, int32_t x, int32_t y) {
  using A = Axis<Bar>;
  int32_t start, anchor;
  Place(b, x, y, start, anchor);
  const int mx = plat::MouseX(), my = plat::MouseY();
  const int32_t mAlong = A::kAlongX ? mx : my, mCross = A::kAlongX ? my : mx;
  int32_t r = -1;

  // Strict along the bar, inclusive across it.
  const int32_t depth = A::Depth(b);
  const bool across = A::kGrow > 0 ? (anchor <= mCross && mCross <= int64_t{anchor} + depth)
                                   : (int64_t{anchor} - depth <= mCross && mCross <= anchor);
  const bool inside = across && start < mAlong && int64_t{mAlong} < int64_t{start} + A::Whole(b);
  const bool held = ButtonHeld();

  // Frozen frames leave AddZoom, the animation and Depth as they were, so the bar draws unchanged.
  if (inside && b.State == -1) {
    // A press that began outside freezes the bar until it is released.
    if (!held) b.State = 0;
  } else if (inside) {
    std::fill(b.AddZoom.begin(), b.AddZoom.end(), 0.0f);
    b.MemoDifference = 0.0f;
    // Animation 1 means growing. On entry the ramp restarts from the current zoom toward 1, so a
    // reversal mid-ramp carries on from there. Example: entering at 0.3 gives start 0.3 and factor
    // 0.7.
    if (b.Animation == 1) {
      b.AnimationZoom = b.AnimationStartValue + b.AnimationFactor * Ramp(b);
    } else {
      b.AnimationStartValue = b.MemoAnimationZoom;
      b.AnimationFactor = 1.0f - b.MemoAnimationZoom;
      b.AnimationZoom = b.MemoAnimationZoom;
      b.Animation = 1;
      b.SpeedControl->Start();
    }
    b.MemoAnimationZoom = b.AnimationZoom;

    const int32_t u = mAlong - start;  // 1 .. Whole - 1
    // The product is taken in 64 bits. With u in 1 .. Whole - 1, the index stays in 0 ..
    // FrameCount. Example: Whole 600, five icons and u 150 give sel 1.
    const int32_t sel = static_cast<int32_t>(int64_t{b.FrameCount + 1} * u / A::Whole(b));
    b.MemoSelectedFrame = sel;
    // Only icons within two of sel can get a nonzero bonus, since the tent reaches 0 at two
    // intervals.
    for (int32_t k = std::max(0, sel - 2); k <= std::min(b.FrameCount, sel + 2); ++k)
      b.AddZoom[static_cast<size_t>(k)] = TentValue(b, u, k);
    // The hit depth of the selected icon at full size, whatever the zoom now.
    A::Depth(b) =
        Int((b.GeneralZoom + (1.0f - b.GeneralZoom) * b.AddZoom[static_cast<size_t>(sel)]) * 2.0f *
            static_cast<float>(A::HalfCross(b)));
    b.MemoDifference = static_cast<float>(u) - (static_cast<float>(sel) + 0.5f) * b.Interval;

    // A press counts only if it starts inside (0 to 1) and is released inside. Leaving the bar
    // while held sets State to -1 below.
    if (b.State == 0) {
      if (held) b.State = 1;
    } else if (!held) {
      b.State = 0;
      r = sel;
    }
  } else {
    if (b.Animation == 0) {
      // Animation 0 means shrinking from the current zoom down to 0 over the ramp; from 0.3, for
      // example, the factor is 0.3.
      b.AnimationZoom = b.AnimationStartValue - b.AnimationFactor * Ramp(b);
    } else {
      b.AnimationStartValue = b.MemoAnimationZoom;
      b.AnimationFactor = b.MemoAnimationZoom;
      b.AnimationZoom = b.MemoAnimationZoom;
      b.Animation = 0;
      b.SpeedControl->Start();
    }
    b.MemoAnimationZoom = b.AnimationZoom;
    A::Depth(b) = Int(b.GeneralZoom * 2.0f * static_cast<float>(A::HalfCross(b)));
    // Holding the button outside sets -1, so dragging into the bar with the button down does not
    // start a press.
    b.State = held ? -1 : 0;
  }

  Draw(b, start, anchor);
  return r;
}

// With start and factor at 0, the next frame outside sets AnimationZoom straight to 0. The next
// frame inside restarts growth from MemoAnimationZoom.
template <class Bar>
int32_t Stop(Bar& b) {
  b.Animation = 0;
  b.AnimationStartValue = 0.0f;
  b.AnimationFactor = 0.0f;
  return 0;
}

}  // namespace

// The along length is frameWidth and the across length is frameHeight, and the titles sheet gets
// one cell per icon. MemoSelectedFrame -1 keeps captions and the pressed mark off until the
// pointer first selects an icon.
std::shared_ptr<TMacDockImitat_Horizontal> TMacDockImitat_Horizontal::build(
    int32_t wholeWidth, int32_t frames, const std::string& iconsPath, int32_t frameWidth,
    int32_t frameHeight, const std::string& titlesPath) {
  auto bar = Build<TMacDockImitat_Horizontal>(wholeWidth, frames, iconsPath, frameWidth,
                                              frameHeight, frameWidth, frameHeight);
  if (!titlesPath.empty())
    bar->Titels = LoadSheet(titlesPath, bar->FrameCount + 1, frameWidth, frameHeight);
  bar->MemoSelectedFrame = -1;
  bar->ShadowFactor = 0.1f;
  return bar;
}

int32_t TMacDockImitat_Horizontal::show(int32_t x, int32_t y) { return Show(*this, x, y); }
void TMacDockImitat_Horizontal::Draw(int32_t x, int32_t y) const { DrawOnly(*this, x, y); }
int32_t TMacDockImitat_Horizontal::StopAnimation() { return Stop(*this); }
// Recomputes only the scaled metrics after the global scale changes; selection, zoom and animation
// state are kept.
int32_t TMacDockImitat_Horizontal::NewGlobalScale(int32_t wholeWidth, int32_t frameWidth,
                                                  int32_t frameHeight) {
  Metrics(*this, wholeWidth, frameWidth, frameHeight);
  return 0;
}

int32_t TMacDockImitat_Vertikal::StopAnimation() { return Stop(*this); }
int32_t TMacDockImitat_Vertikal::NewGlobalScale(int32_t wholeHeight, int32_t frameWidth,
                                                int32_t frameHeight) {
  // Vertical bars run along y, so frameHeight is the along length and frameWidth the across
  // length.
  Metrics(*this, wholeHeight, frameHeight, frameWidth);
  return 0;
}

std::shared_ptr<TMacDockImitat_Vertikal_Left> TMacDockImitat_Vertikal_Left::build(
    int32_t wholeHeight, int32_t frames, const std::string& imagePath, int32_t frameWidth,
    int32_t frameHeight) {
  return Build<TMacDockImitat_Vertikal_Left>(wholeHeight, frames, imagePath, frameWidth,
                                             frameHeight, frameHeight, frameWidth);
}

int32_t TMacDockImitat_Vertikal_Left::show(int32_t x, int32_t y) { return Show(*this, x, y); }
void TMacDockImitat_Vertikal_Left::Draw(int32_t x, int32_t y) const { DrawOnly(*this, x, y); }

std::shared_ptr<TMacDockImitat_Vertikal_Right> TMacDockImitat_Vertikal_Right::build(
    int32_t wholeHeight, int32_t frames, const std::string& imagePath, int32_t frameWidth,
    int32_t frameHeight) {
  return Build<TMacDockImitat_Vertikal_Right>(wholeHeight, frames, imagePath, frameWidth,
                                              frameHeight, frameHeight, frameWidth);
}

int32_t TMacDockImitat_Vertikal_Right::show(int32_t x, int32_t y) { return Show(*this, x, y); }
void TMacDockImitat_Vertikal_Right::Draw(int32_t x, int32_t y) const { DrawOnly(*this, x, y); }
