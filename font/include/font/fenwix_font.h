// Bitmap fonts: turns a glyph strip, or a glyph sheet with a metrics file
// beside it, into a font for the platform's image font. The module's loader
// sits in the platform's font-loader chain; the entry points pass what the
// chain's (path, size, style) call cannot carry through class variables.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

// One glyph. A new glyph has no picture, advance 0 and a zero rectangle.
class TFenwixFontGlyph : public plat::TGlyph {
 public:
  plat::PixmapRef G_Pixmap;  // the glyph's picture (a strip font: the whole tile)
  float G_Advance = 0;       // pen movement after the glyph, font pixels
  int32_t G_X = 0;           // picture's top-left corner relative to the pen
  int32_t G_Y = 0;           // (y down: negative puts the picture above the pen)
  int32_t G_Width = 0;       // measured size, reported by GetRect only
  int32_t G_Height = 0;

  plat::PixmapRef Pixels() override;
  float Advance() override;
  void GetRect(int& x, int& y, int& width, int& height) override;
};
using FenwixGlyphRef = std::shared_ptr<TFenwixFontGlyph>;

class TFenwixFont;
using FenwixFontRef = std::shared_ptr<TFenwixFont>;

// Format flags of TFenwixFont.Flags.
constexpr int32_t FENWIX_MONOSPACED = 0x1;
constexpr int32_t FENWIX_STRIP = 0x400;
constexpr int32_t FENWIX_SUCO = 0x800;
constexpr int32_t FENWIX_CANDY = 0x1000;

// One font. Slot i of Glyphs holds the glyph of character code i + 32; an
// empty slot is nullptr and answers NullGlyph.
class TFenwixFont : public plat::TFont {
 public:
  TFenwixFont();

  FenwixGlyphRef NullGlyph;
  std::vector<FenwixGlyphRef> Glyphs;  // 255 slots once Load has run
  int32_t FontHeight = 0;
  int32_t ImageFlags = 0;  // plat::MASKEDIMAGE | FILTEREDIMAGE | MIPMAPPEDIMAGE
  int32_t Flags = 0;       // FENWIX_STRIP (+ FENWIX_MONOSPACED), FENWIX_SUCO or FENWIX_CANDY

  int Style() override;
  int Height() override;
  int CountGlyphs() override;
  int CharToGlyph(int char_code) override;  // code - 32 for 32..254, else -1
  plat::GlyphRef LoadGlyph(int index) override;

  // A font of the format the flags name, or nullptr. For a metrics font
  // charList is the metrics file's path.
  static FenwixFontRef Load(const std::string& path, int32_t tileWidth, int32_t tileHeight,
                            int32_t spaceWidth, const std::string& charList, int32_t charSpacing,
                            int32_t imageFlags, int32_t flags);
  // Glyph sheet with a ".dat" metrics file.
  static FenwixFontRef FontCandyLoader(const FenwixFontRef& font, const std::string& path,
                                       const std::string& metricsPath, int32_t charSpacing);
  // Glyph sheet with a ".suc" metrics file.
  static FenwixFontRef SucoFontLoader(const FenwixFontRef& font, const std::string& path,
                                      const std::string& metricsPath, int32_t charSpacing);
  // Glyph strip: one tile per character of charList, bounds from the alpha channel.
  static FenwixFontRef AutoSizedFontLoader(const FenwixFontRef& font, const std::string& path,
                                           int32_t tileWidth, int32_t tileHeight,
                                           int32_t spaceWidth, const std::string& charList,
                                           int32_t charSpacing);
  // Puts a transparent space glyph of that width into slot 0.
  static int32_t CreateSpace(const FenwixFontRef& font, int32_t width);
  // A modal message box "FenwixFont @ <ms> > ERROR: <message>".
  static int32_t Error(const std::string& message);
};

// The module's loader in the platform's chain. The class variables hold the
// values of the last entry-point call.
class TFenwixFontLoader : public plat::TFontLoader {
 public:
  static std::string CharList;  // strip: its characters; metrics font: the metrics path
  static int32_t charspacing;
  static int32_t SpaceSize;
  static int32_t ImageFlags;
  static int32_t Flags;
  static int32_t TileHeight;

  plat::FontRef LoadFont(const std::string& path, int size, int style) override;
};

// Adds the module's loader to the platform's chain; later calls do nothing.
void InitBmpFont();

// A glyph-strip image font (flags: 0 proportional, 1 monospaced), or nullptr.
plat::ImageFontRef LoadBitmapFont(const std::string& url, int32_t tileWidth, int32_t tileHeight,
                                  int32_t spaceSize, const std::string& charList,
                                  int32_t charSpacing, int32_t flags);

// ---------------------------------------------------------------- kept interface
// Part of the game's documented interface; nothing in the game calls it yet
// (the tests do).
// An image font from a glyph sheet and the ".suc" or ".dat" file beside it.
plat::ImageFontRef LoadSucoFont(const std::string& url, int32_t style, int32_t charSpacing);
plat::ImageFontRef LoadCandyFont(const std::string& url, int32_t style, int32_t charSpacing);
