// A fresh headless platform and program globals for every puzzle test.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/globals.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "puzzle/gitter_preview.h"
#include "puzzle/puzzle.h"
#include "widgets/image_preview.h"

class PuzzleTest : public testing::Test {
 protected:
  void SetUp() override {
    plat::test::Install();
    ResetProgramGlobals();
    OpenWindow(1200, 900);
    ImagePreview = std::make_shared<TImagePreview>();
    GitterPreview = std::make_shared<TGitterPreview>();
    Puzzle = TPuzzle::erschaffen("", 12, 1);
  }
  void TearDown() override { ResetProgramGlobals(); }

  static void OpenWindow(int w, int h) {
    plat::Graphics(w, h);
    WindowWidth = plat::GraphicsWidth();
    WindowHeight = plat::GraphicsHeight();
    GlobalXScale = GlobalYSCale = static_cast<float>(w) / 1500.0f;
  }

  // A picture whose pixel (x, y) has the colour PixelColour(x, y), alpha 255.
  static plat::Argb PixelColour(int x, int y) {
    return 0xFF000000u | (uint32_t(x & 255) << 16) | (uint32_t(y & 255) << 8) |
           uint32_t((x * 7 + y * 3) & 255);
  }
  static plat::ImageRef Picture(int w, int h) {
    auto pm = plat::TPixmap::Create(w, h, plat::PixFormat::RGBA8888);
    for (int x = 0; x < w; ++x)
      for (int y = 0; y < h; ++y) pm->WritePixel(x, y, PixelColour(x, y));
    return plat::LoadImage(pm);
  }

  // A regular grid of s x r cells over a w x h picture.
  static void RegularGrid(TPuzzle& p, int s, int r, int w, int h) {
    p.Spalten = s;
    p.Reihen = r;
    p.Summe = s * r;
    p.x.assign(s + 1, std::vector<float>(r + 1));
    p.y.assign(s + 1, std::vector<float>(r + 1));
    for (int i = 0; i <= s; ++i)
      for (int j = 0; j <= r; ++j) {
        p.x[i][j] = static_cast<float>(w * i / s);
        p.y[i][j] = static_cast<float>(h * j / r);
      }
  }
};
