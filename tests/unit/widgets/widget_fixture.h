// A fresh headless platform and program globals for every widget test, and
// synthetic pictures written as PNG files into the test's HOME.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "core/globals.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "test_home.h"

class WidgetTest : public testing::Test {
 protected:
  using Call = plat::test::DrawCall;

  void SetUp() override {
    plat::test::Install();
    ResetProgramGlobals();
    OpenWindow(1500, 1125);
  }
  void TearDown() override { ResetProgramGlobals(); }

  // A window w x h with both scales s (w / 1500 unless given).
  static void OpenWindow(int w, int h) { OpenWindow(w, h, static_cast<float>(w) / 1500.0f); }
  static void OpenWindow(int w, int h, float s) {
    plat::Graphics(w, h);
    WindowWidth = plat::GraphicsWidth();
    WindowHeight = plat::GraphicsHeight();
    GlobalXScale = GlobalYSCale = s;
    plat::SetBlend(plat::ALPHABLEND);
  }

  // A sheet of cols x rows frames of fw x fh, frame k filled with FrameColour(k),
  // with an alpha channel; written once per process.
  static plat::Argb FrameColour(int k) {
    return 0xFF000000u | (uint32_t(40 + 13 * k) << 16) | (uint32_t(200 - 11 * k) << 8) |
           uint32_t(60 + 7 * k);
  }
  static std::string Sheet(int cols, int rows, int fw, int fh) {
    static std::map<std::vector<int>, std::string> made;
    const std::vector<int> key = {cols, rows, fw, fh};
    auto it = made.find(key);
    if (it != made.end()) return it->second;
    auto pm = plat::TPixmap::Create(cols * fw, rows * fh, plat::PixFormat::RGBA8888);
    for (int y = 0; y < rows * fh; ++y)
      for (int x = 0; x < cols * fw; ++x)
        pm->WritePixel(x, y, FrameColour((y / fh) * cols + x / fw));
    const std::string path = TestHome() + "/sheet_" + std::to_string(cols) + "x" +
                             std::to_string(rows) + "_" + std::to_string(fw) + "x" +
                             std::to_string(fh) + ".png";
    EXPECT_TRUE(plat::SavePixmapPNG(pm, path, 1));
    return made[key] = path;
  }

  // Moves the pointer and sets the buttons as the next query sees them.
  static void MoveMouse(int x, int y) { plat::test::MouseMove(x, y); }
  static void SetLeftButton(bool down) {
    if (down == plat::MouseDown(1)) return;
    down ? plat::test::MousePress(1) : plat::test::MouseRelease(1);
  }
  static void SetRightButton(bool down) {
    if (down == plat::MouseDown(2)) return;
    down ? plat::test::MousePress(2) : plat::test::MouseRelease(2);
  }
  static void SetKey(int key, bool down) {
    if (down == plat::KeyDown(key)) return;
    down ? plat::test::KeyPress(key) : plat::test::KeyRelease(key);
  }

  // Every field of a drawing state, for comparing two of them.
  static auto Fields(const plat::DrawState& s) {
    return std::tuple(s.scale_x, s.scale_y, s.rotation, s.alpha, s.red, s.green, s.blue, s.handle_x,
                      s.handle_y, s.origin_x, s.origin_y, s.line_width, s.blend, s.mask_red,
                      s.mask_green, s.mask_blue, s.cls_red, s.cls_green, s.cls_blue);
  }

  static std::vector<Call> Images() { return plat::test::CallsOf(Call::Image); }
};
