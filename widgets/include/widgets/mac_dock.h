// The magnifying icon bars: the command bar along the bottom of the menu and
// the two motif bars at its left and right edges. Each is called once per
// frame: it polls the mouse, magnifies the icons around the cursor over
// 200 ms, draws itself and returns the icon clicked (left or right button),
// or -1. Lengths are window pixels unless a comment says canvas units.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/speed_control.h"
#include "platform/platform.h"

class TMacDockImitat_Horizontal {
 public:
  int32_t WholeWidth = 0;  // hit region and icon row at rest
  int32_t HalfWidth = 0;
  int32_t FrameCount = 0;  // index of the last icon
  plat::ImageRef Image;    // icon sheet, handle at the frame centre
  plat::ImageRef Titels;   // caption sheet, same frames; may be empty
  int32_t FrameWidth = 0;
  int32_t HalfFrameHeight = 0;
  float GeneralZoom = 0.0f;  // rest zoom: Interval / FrameWidth
  int32_t TopY = 0;          // hit depth above the baseline
  float Interval = 0.0f;     // width of one slot
  std::shared_ptr<TSpeedControl> SpeedControl;
  uint8_t Animation = 0;       // 1 zooming in or full, 0 zooming out or at rest
  float AnimationZoom = 0.0f;  // 0 rest .. 1 full magnification
  float MemoAnimationZoom = 0.0f;
  float AnimationFactor = 0.0f;
  float AnimationStartValue = 0.0f;
  std::vector<float> AddZoom;     // the magnification tent, one entry per icon
  int32_t MemoSelectedFrame = 0;  // -1 until the cursor first comes in
  float MemoDifference = 0.0f;
  int32_t State = 0;          // 0 idle, 1 press under way, -1 a held button not accepted
  float ShadowFactor = 0.0f;  // alpha of the mirror images

  // wholeWidth, frameWidth, frameHeight in canvas units (= sheet pixels).
  static std::shared_ptr<TMacDockImitat_Horizontal> build(int32_t wholeWidth, int32_t frames,
                                                          const std::string& iconsPath,
                                                          int32_t frameWidth, int32_t frameHeight,
                                                          const std::string& titlesPath);
  // x the bar's centre, y its baseline (canvas units); the frame clicked or -1.
  int32_t show(int32_t x, int32_t y);
  // Draws the bar as it stands, as show would at (x, y), without polling
  // the mouse or stepping its zoom or click state: for a picture drawn ahead
  // of the screen that shows it.
  void Draw(int32_t x, int32_t y) const;
  int32_t StopAnimation();
  // After a change of the scale globals, with the values build received.
  int32_t NewGlobalScale(int32_t wholeWidth, int32_t frameWidth, int32_t frameHeight);
};

// The two motif bars: the same members; Left stands on the window's left
// edge and magnifies rightwards, Right on its right edge and leftwards.
class TMacDockImitat_Vertikal {
 public:
  int32_t WholeHeight = 0;
  int32_t HalfHeight = 0;
  int32_t FrameCount = 0;
  plat::ImageRef Image;
  int32_t FrameHeight = 0;
  int32_t HalfFrameWidth = 0;
  float GeneralZoom = 0.0f;  // Interval / FrameHeight
  int32_t Depth_X = 0;       // hit depth from the bar's edge into the window
  float Interval = 0.0f;
  std::shared_ptr<TSpeedControl> SpeedControl;
  uint8_t Animation = 0;
  float AnimationZoom = 0.0f;
  float MemoAnimationZoom = 0.0f;
  float AnimationFactor = 0.0f;
  float AnimationStartValue = 0.0f;
  std::vector<float> AddZoom;
  int32_t MemoSelectedFrame = 0;
  float MemoDifference = 0.0f;
  int32_t State = 0;

  int32_t StopAnimation();
  int32_t NewGlobalScale(int32_t wholeHeight, int32_t frameWidth, int32_t frameHeight);
};

class TMacDockImitat_Vertikal_Left : public TMacDockImitat_Vertikal {
 public:
  static std::shared_ptr<TMacDockImitat_Vertikal_Left> build(int32_t wholeHeight, int32_t frames,
                                                             const std::string& imagePath,
                                                             int32_t frameWidth,
                                                             int32_t frameHeight);
  // x the bar's left edge, y its centre (canvas units); the frame clicked or -1.
  int32_t show(int32_t x, int32_t y);
  void Draw(int32_t x, int32_t y) const;  // as it stands (the command bar's Draw)
};

class TMacDockImitat_Vertikal_Right : public TMacDockImitat_Vertikal {
 public:
  static std::shared_ptr<TMacDockImitat_Vertikal_Right> build(int32_t wholeHeight, int32_t frames,
                                                              const std::string& imagePath,
                                                              int32_t frameWidth,
                                                              int32_t frameHeight);
  // x the bar's right edge, y its centre (canvas units); the frame clicked or -1.
  int32_t show(int32_t x, int32_t y);
  void Draw(int32_t x, int32_t y) const;  // as it stands (the command bar's Draw)
};
