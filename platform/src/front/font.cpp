// The drawing layer's fonts: the loader chain, image fonts with their glyph
// cache, and text drawn and measured with the current image font.
#include <cmath>
#include <list>

#include "front/front.h"

namespace plat {

namespace {

// No font has more glyphs than there are 16-bit code units.
constexpr int kMaxGlyphs = 65536;

// Holds the loader chain, with each new loader pushed to the front so the most recently added one
// is tried first, and the chosen font, where null means the built-in one.
struct FontState {
  std::list<FontLoaderRef> loaders;  // newest first
  ImageFontRef current;
};
// The state is built on first use, and ResetFonts replaces it as a whole, which clears both the
// loaders and the chosen font.
FontState& F() {
  static FontState f;
  return f;
}

// The built-in font is built once with style 0, so its glyphs are not smoothed, and ResetFonts
// leaves it alone.
const ImageFontRef& DefaultImageFont() {
  static const ImageFontRef font = std::make_shared<TImageFont>(detail::MakeDefaultFont(), 0);
  return font;
}

const ImageFontRef& CurrentFont() {
  auto& f = F();
  return f.current ? f.current : DefaultImageFont();
}

}  // namespace

void detail::ResetFonts() { F() = FontState(); }

void AddFontLoader(const FontLoaderRef& loader) {
  if (loader) F().loaders.push_front(loader);
}

// The first loader that returns a font wins; if the chain is empty or every loader declines, the
// result is nullptr.
ImageFontRef LoadImageFont(const std::string& path, int size, int style) {
  // Copy the chain: a loader may add another while it runs.
  const auto loaders = F().loaders;
  for (const auto& loader : loaders)
    if (auto font = loader->LoadFont(path, size, style))
      return std::make_shared<TImageFont>(std::move(font), style);
  return nullptr;
}

void SetImageFont(const ImageFontRef& font) { F().current = font; }

ImageFontRef GetImageFont() { return CurrentFont(); }

TImageFont::TImageFont(FontRef src, int style) : src_(std::move(src)), style_(style) {
  const int n = src_ ? src_->CountGlyphs() : 0;
  // The glyph count is clamped to [0, kMaxGlyphs] to size the cache. A source that reports 70000
  // glyphs gets 65536 slots, and GetGlyph then answers higher indexes with the empty glyph.
  cache_.resize(static_cast<size_t>(n < 0 ? 0 : n > kMaxGlyphs ? kMaxGlyphs : n));
}

int TImageFont::Height() { return src_ ? src_->Height() : 0; }
int TImageFont::CountGlyphs() { return src_ ? src_->CountGlyphs() : 0; }
int TImageFont::CharToGlyph(int char_code) { return src_ ? src_->CharToGlyph(char_code) : -1; }

// Loads each glyph at most once. The slot is marked loaded before LoadGlyph runs, so a glyph that
// fails to load is not asked for again. An out-of-range index gets one shared empty glyph.
const TImageFont::Glyph& TImageFont::GetGlyph(int index) {
  static const Glyph kNone = [] {
    Glyph g;
    g.loaded = true;
    return g;
  }();
  if (index < 0 || index >= static_cast<int>(cache_.size())) return kNone;
  Glyph& g = cache_[index];
  if (g.loaded) return g;
  g.loaded = true;
  const GlyphRef src = src_->LoadGlyph(index);
  if (!src) return g;
  g.advance = src->Advance();
  src->GetRect(g.x, g.y, g.w, g.h);
  if (const auto pixels = src->Pixels())
    g.image = LoadImage(pixels, (style_ & SMOOTHFONT) ? FILTEREDIMAGE | MIPMAPPEDIMAGE : 0);
  return g;
}

void DrawText(const std::string& text, float x, float y) {
  const auto font = CurrentFont();
  const DrawState& s = CurrentDrawState();
  const auto t = detail::TransformOf(s.rotation, s.scale_x, s.scale_y);
  auto& backend = detail::Current();
  backend.NoteText(text, x, y, s);
  // The pen starts at x + origin minus the transformed handle, following the Transform rule with
  // (u, v) = (0, 0).
  float pen_x = x + s.origin_x - (s.handle_x * t.ix + s.handle_y * t.iy);
  float pen_y = y + s.origin_y - (s.handle_x * t.jx + s.handle_y * t.jy);
  // Each byte is looked up on its own as a code from 0 to 255, so a multibyte character becomes
  // several lookups.
  for (const unsigned char c : text) {
    const int index = font->CharToGlyph(c);
    if (index < 0) continue;
    const auto& g = font->GetGlyph(index);
    if (g.image && !g.image->frames.empty()) {
      const float gx = pen_x + g.x * t.ix + g.y * t.iy;
      const float gy = pen_y + g.x * t.jx + g.y * t.jy;
      const auto q = detail::QuadOf(t, gx, gy, 0, 0, static_cast<float>(g.image->width),
                                    static_cast<float>(g.image->height));
      // The scope sets the glyph's own image and position as the current call for the backend
      // while it is drawn.
      detail::CallScope call({g.image, 0, gx, gy, 0, 0, {}});
      backend.DrawImage(*g.image, 0, q, s, true);
    }
    // The advance steps along the transformed x axis, and glyphs without an image still move the
    // pen.
    pen_x += g.advance * t.ix;
    pen_y += g.advance * t.jx;
  }
}

int TextWidth(const std::string& text) {
  const auto font = CurrentFont();
  int width = 0;
  for (const unsigned char c : text) {
    const int index = font->CharToGlyph(c);
    if (index < 0) continue;
    // The sum is taken in double and truncated, then clamped to the int range. For example,
    // 2147483600 plus an advance of 100 gives 2147483647, and a NaN sum leaves the width as it
    // was.
    const double sum = std::trunc(width + static_cast<double>(font->GetGlyph(index).advance));
    // A broken font's NaN or huge advance must not make the conversion undefined.
    width = std::isnan(sum)        ? width
            : sum >= 2147483647.0  ? 2147483647
            : sum <= -2147483648.0 ? -2147483647 - 1
                                   : static_cast<int>(sum);
  }
  return width;
}

// The text is ignored: every string, including an empty one, reports the font's height.
int TextHeight(const std::string& text) { return CurrentFont()->Height(); }

}  // namespace plat
