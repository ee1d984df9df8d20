/*
 * Implements the bitmap glyph and font classes for the platform's font interface, and the loader
 * and entry points that feed them. An entry point stores its arguments in TFenwixFontLoader's
 * class variables and calls plat::LoadImageFont; the loader InitBmpFont added to the chain gets
 * only path, size and style, reads the rest from those variables and hands all to
 * TFenwixFont::Load, which picks the format loader by Flags. The variables keep the last call's
 * values until the next call or a program reset.
 */
#include "font/fenwix_font.h"

#include "core/program_reset.h"
#include "fenwix_internal.h"

using fenwix::CheckFontFile;
using fenwix::GetFileExtension;

// ---------------------------------------------------------------- glyph

plat::PixmapRef TFenwixFontGlyph::Pixels() { return G_Pixmap; }

float TFenwixFontGlyph::Advance() { return G_Advance; }

void TFenwixFontGlyph::GetRect(int& x, int& y, int& width, int& height) {
  x = G_X;
  y = G_Y;
  width = G_Width;
  height = G_Height;
}

// ---------------------------------------------------------------- font

namespace {
constexpr int kSlots = 255;  // slots 223..254 are never mapped and stay empty
constexpr int kFirstCode = 32;
constexpr int kLastCode = 254;
}  // namespace

TFenwixFont::TFenwixFont() : NullGlyph(std::make_shared<TFenwixFontGlyph>()) {}

int TFenwixFont::Style() {
  // SUCO wins over CANDY, and CANDY over the monospaced strip, when several bits are set.
  if (Flags & FENWIX_SUCO) return FENWIX_SUCO;
  if (Flags & FENWIX_CANDY) return FENWIX_CANDY;
  if (Flags & FENWIX_MONOSPACED) return FENWIX_STRIP | FENWIX_MONOSPACED;
  return FENWIX_STRIP;
}

int TFenwixFont::Height() { return FontHeight; }

int TFenwixFont::CountGlyphs() { return static_cast<int>(Glyphs.size()); }

int TFenwixFont::CharToGlyph(int char_code) {
  // Code 32 lands in slot 0, where CreateSpace puts the space.
  if (char_code < kFirstCode || char_code > kLastCode) return -1;
  return char_code - kFirstCode;
}

plat::GlyphRef TFenwixFont::LoadGlyph(int index) {
  // The null glyph has no picture and advance 0, so an unmapped or empty character draws nothing
  // and doesn't move the pen.
  if (index < 0 || index >= CountGlyphs() || !Glyphs[index]) return NullGlyph;
  return Glyphs[index];
}

FenwixFontRef TFenwixFont::Load(const std::string& path, int32_t tileWidth, int32_t tileHeight,
                                int32_t spaceWidth, const std::string& charList,
                                int32_t charSpacing, int32_t imageFlags, int32_t flags) {
  // CheckFontFile reports a missing file as the string failed; the error box is shown and no font
  // is made.
  if (CheckFontFile(path) == "failed") {
    Error("File " + path + " Not found...");
    return nullptr;
  }
  auto font = std::make_shared<TFenwixFont>();
  // Every slot starts empty, so a character the format loader never fills answers NullGlyph.
  font->Glyphs.assign(kSlots, nullptr);
  font->ImageFlags = imageFlags;
  font->Flags = flags;
  // The strip bit wins over the metrics formats, which must match exactly.
  if (font->Flags & FENWIX_STRIP)
    return AutoSizedFontLoader(font, path, tileWidth, tileHeight, spaceWidth, charList,
                               charSpacing);
  if (font->Flags == FENWIX_SUCO) return SucoFontLoader(font, path, charList, charSpacing);
  if (font->Flags == FENWIX_CANDY) return FontCandyLoader(font, path, charList, charSpacing);
  // Flags naming no format give a font whose slots are all empty.
  return font;
}

int32_t TFenwixFont::CreateSpace(const FenwixFontRef& font, int32_t width) {
  auto space = std::make_shared<TFenwixFontGlyph>();
  space->G_Advance = static_cast<float>(width);
  space->G_Width = width;
  space->G_Height = 1;
  // No pixmap of no or negative width: such a space only moves the pen.
  if (width > 0) {
    // Width 8 makes an 8 by 1 fully transparent picture with advance 8.
    space->G_Pixmap = plat::TPixmap::Create(width, 1, plat::PixFormat::RGBA8888);
    space->G_Pixmap->ClearPixels(0x00000000);
  }
  // at() throws std::out_of_range if the slots haven't been assigned yet, as Load does first.
  font->Glyphs.at(0) = space;
  return 0;
}

int32_t TFenwixFont::Error(const std::string& message) {
  plat::Notify("FenwixFont @ " + std::to_string(plat::Millisecs()) + " > ERROR: " + message);
  return 0;
}

// ---------------------------------------------------------------- loader

std::string TFenwixFontLoader::CharList;
int32_t TFenwixFontLoader::charspacing = 0;
int32_t TFenwixFontLoader::SpaceSize = 0;
int32_t TFenwixFontLoader::ImageFlags = 0;
int32_t TFenwixFontLoader::Flags = 0;
int32_t TFenwixFontLoader::TileHeight = 0;

namespace {

// The class variables as they were before the first entry-point call.
void ResetClassVariables() {
  TFenwixFontLoader::CharList.clear();
  TFenwixFontLoader::charspacing = 0;
  TFenwixFontLoader::SpaceSize = 0;
  TFenwixFontLoader::ImageFlags = 0;
  TFenwixFontLoader::Flags = 0;
  TFenwixFontLoader::TileHeight = 0;
}

}  // namespace

plat::FontRef TFenwixFontLoader::LoadFont(const std::string& path, int size, int style) {
  if (path.empty()) return nullptr;
  std::string ext = GetFileExtension(path);
  // Case matters: ".PNG" or ".jpeg" are not this loader's.
  if (ext != ".png" && ext != ".bmp" && ext != ".tga" && ext != ".jpg") return nullptr;
  // The size argument carries the tile width LoadBitmapFont passed as plat::LoadImageFont's size;
  // the metrics entry points pass 0.
  return TFenwixFont::Load(path, size, TileHeight, SpaceSize, CharList, charspacing, ImageFlags,
                           Flags);
}

// ---------------------------------------------------------------- entry points

void InitBmpFont() {
  static bool done = false;
  if (done) return;
  done = true;
  // The decoders and the drawing layer are part of the platform and need no
  // set-up of their own; only the loader has to join the chain.
  plat::AddFontLoader(std::make_shared<TFenwixFontLoader>());
}

plat::ImageFontRef LoadBitmapFont(const std::string& url, int32_t tileWidth, int32_t tileHeight,
                                  int32_t spaceSize, const std::string& charList,
                                  int32_t charSpacing, int32_t flags) {
  // Registering on every call adds the reset only once; a program reset then clears the values set
  // below.
  OnProgramReset(ResetClassVariables);
  TFenwixFontLoader::CharList = charList;
  TFenwixFontLoader::SpaceSize = spaceSize;
  TFenwixFontLoader::TileHeight = tileHeight;
  TFenwixFontLoader::ImageFlags = plat::MASKEDIMAGE | plat::FILTEREDIMAGE | plat::MIPMAPPEDIMAGE;
  // The strip bit is always added, so Load takes the glyph-strip path whatever flags the caller
  // gives.
  TFenwixFontLoader::Flags = flags | FENWIX_STRIP;
  TFenwixFontLoader::charspacing = charSpacing;
  return plat::LoadImageFont(url, tileWidth, plat::SMOOTHFONT);
}

namespace {

plat::ImageFontRef LoadMetricsFont(const std::string& url, int32_t style, int32_t charSpacing,
                                   const std::string& ext, int32_t flags) {
  OnProgramReset(ResetClassVariables);
  std::string metrics = fenwix::MetricsPath(url, ext);
  // For a metrics font CharList carries the metrics path, which Load passes on to the SUCO or
  // candy loader.
  TFenwixFontLoader::CharList = metrics;
  // The metrics file is looked at before the picture.
  if (CheckFontFile(metrics) == "failed") {
    TFenwixFont::Error("File " + metrics + " Not found...");
    return nullptr;
  }
  // Only the SMOOTHFONT bit of style chooses filtering and mipmaps; without it the glyphs are only
  // masked.
  TFenwixFontLoader::ImageFlags =
      (style & plat::SMOOTHFONT) ? plat::MASKEDIMAGE | plat::FILTEREDIMAGE | plat::MIPMAPPEDIMAGE
                                 : plat::MASKEDIMAGE;
  TFenwixFontLoader::Flags = flags;
  TFenwixFontLoader::charspacing = charSpacing;
  return plat::LoadImageFont(url, 0, style);
}

}  // namespace

plat::ImageFontRef LoadSucoFont(const std::string& url, int32_t style, int32_t charSpacing) {
  return LoadMetricsFont(url, style, charSpacing, ".suc", FENWIX_SUCO);
}

plat::ImageFontRef LoadCandyFont(const std::string& url, int32_t style, int32_t charSpacing) {
  return LoadMetricsFont(url, style, charSpacing, ".dat", FENWIX_CANDY);
}
