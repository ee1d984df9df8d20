// The text screens on the headless backend: the embedded resources, the
// game's bitmap font as the drawing font, a window with its scale, and the
// recorded letters of a frame.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/globals.h"
#include "font/fenwix_font.h"
#include "platform/embedded.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "screens/text_line.h"

class ScreensTest : public testing::Test {
 protected:
  using Call = plat::test::DrawCall;

  void SetUp() override {
    plat::test::Install();
    plat::test::SetRaster(false);  // only the records are read
    ResetProgramGlobals();
    for (const plat::EmbeddedFile& f : plat::EmbeddedFiles())
      if (f.name) plat::RegisterResource(f.name, f.data, f.size);
    font_ = GameFont();
    OpenWindow(1500, 1125, 1.0f);
  }
  void TearDown() override { ResetProgramGlobals(); }

  // The strip as start-up loads it; loaded once, the glyph images outlive
  // the platform's resets.
  static plat::ImageFontRef GameFont() {
    static plat::ImageFontRef font = [] {
      plat::AddFontLoader(std::make_shared<TFenwixFontLoader>());
      return LoadBitmapFont("incbin::medien/etc/bitmapfont.png", 92, 95, 48, charlist, 0, 0);
    }();
    return font;
  }

  // A new window drops the drawing font; the test's font comes back.
  void OpenWindow(int w, int h, float s) {
    plat::Graphics(w, h);
    plat::SetImageFont(font_);
    WindowWidth = plat::GraphicsWidth();
    WindowHeight = plat::GraphicsHeight();
    GlobalXScale = GlobalYSCale = s;
    plat::SetBlend(plat::ALPHABLEND);
  }

  plat::ImageFontRef font_;

  static std::vector<Call> Texts() { return plat::test::CallsOf(Call::Text); }
  static std::vector<Call> Rects() { return plat::test::CallsOf(Call::Rect); }
  static std::vector<Call> Images() { return plat::test::CallsOf(Call::Image); }

  // The letters one draw of the line left in the record, from `first` on.
  static std::vector<Call> LettersOf(const TTextLine& line, const std::vector<Call>& texts,
                                     size_t first) {
    return {texts.begin() + first, texts.begin() + first + line.Letter.size()};
  }

  // How often a sound was played, and whether any of its channels was stopped.
  static int Played(const plat::SoundRef& s) {
    int n = 0;
    for (const auto& p : plat::test::PlayedSounds()) n += p.sound == s;
    return n;
  }
  static bool Stopped(const plat::SoundRef& s) {
    for (const auto& p : plat::test::PlayedSounds())
      if (p.sound == s && p.stopped) return true;
    return false;
  }
};
