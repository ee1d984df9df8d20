// Every font test starts from a fresh headless platform with the module's
// loader in the chain.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "font/fenwix_font.h"
#include "font_builders.h"
#include "platform/testing.h"

// The module's font behind an image font.
inline FenwixFontRef Fenwix(const plat::ImageFontRef& font) {
  return font ? std::dynamic_pointer_cast<TFenwixFont>(font->Source()) : nullptr;
}
// The glyph a character gets (the null glyph when it has none).
inline FenwixGlyphRef Slot(const FenwixFontRef& font, int code) {
  return std::static_pointer_cast<TFenwixFontGlyph>(font->LoadGlyph(font->CharToGlyph(code)));
}

class FontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::test::Install();
    plat::AddFontLoader(std::make_shared<TFenwixFontLoader>());
  }
  static std::vector<plat::test::Dialog> Messages() {
    std::vector<plat::test::Dialog> out;
    for (const auto& d : plat::test::Dialogs())
      if (d.kind == plat::test::Dialog::Notify) out.push_back(d);
    return out;
  }
};
