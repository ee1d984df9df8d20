// The magnifying icon bars: the command bar along the bottom and the two
// motif bars at the left and right edges.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/speed_control.h"
#include "platform/platform.h"

class TMacDockImitat_Horizontal {
 public:
  plat::ImageRef Image;
  plat::ImageRef Titels;
  std::shared_ptr<TSpeedControl> SpeedControl;
  float ShadowFactor = 0.0f;

  static std::shared_ptr<TMacDockImitat_Horizontal> build(int32_t wholeWidth, int32_t frames,
                                                          const std::string& iconsPath,
                                                          int32_t frameWidth, int32_t frameHeight,
                                                          const std::string& titlesPath);
  // x the bar's centre, y its baseline (canvas units); the frame clicked or -1.
  int32_t show(int32_t x, int32_t y);
};

class TMacDockImitat_Vertikal_Left {
 public:
  plat::ImageRef Image;
  std::shared_ptr<TSpeedControl> SpeedControl;

  static std::shared_ptr<TMacDockImitat_Vertikal_Left> build(int32_t wholeHeight, int32_t frames,
                                                             const std::string& imagePath,
                                                             int32_t frameWidth,
                                                             int32_t frameHeight);
  // x the bar's left edge, y its centre (canvas units); the frame clicked or -1.
  int32_t show(int32_t x, int32_t y);
};

class TMacDockImitat_Vertikal_Right {
 public:
  plat::ImageRef Image;
  std::shared_ptr<TSpeedControl> SpeedControl;

  static std::shared_ptr<TMacDockImitat_Vertikal_Right> build(int32_t wholeHeight, int32_t frames,
                                                              const std::string& imagePath,
                                                              int32_t frameWidth,
                                                              int32_t frameHeight);
  // x the bar's right edge, y its centre (canvas units); the frame clicked or -1.
  int32_t show(int32_t x, int32_t y);
};
