// The interface pictures, the font strip and the sounds under medien/: each
// one decoded from the compiled-in bytes through the platform's loaders and
// checked for the name, format, size and frame layout the game relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/embedded.h"
#include "platform/platform.h"
#include "platform/testing.h"

namespace {

// Prefix that makes the platform's loaders read a name registered in SetUp instead of a file on
// disk.
const std::string kIncbin = "incbin::";

class UiAssets : public ::testing::Test {
 protected:
  // Installs a fresh headless platform before each test, then registers every named embedded file
  // so that loads through kIncbin resolve; entries without a name are skipped.
  void SetUp() override {
    plat::test::Install();
    for (const plat::EmbeddedFile& f : plat::EmbeddedFiles())
      if (f.name) plat::RegisterResource(f.name, f.data, f.size);
  }

  // Linear search of the embedded table by exact name, for tests that read raw header bytes;
  // nullptr when nothing matches.
  static const plat::EmbeddedFile* Find(const std::string& name) {
    for (const plat::EmbeddedFile& f : plat::EmbeddedFiles())
      if (f.name && name == f.name) return &f;
    return nullptr;
  }
};

// The first frame marker of a JPEG: 0xC0 for baseline DCT.
int JpegFrameMarker(const plat::EmbeddedFile& f) {
  // Starts after the two start-of-image bytes. Each segment is 0xFF, a marker byte and a
  // big-endian length that counts itself but not the marker, hence the step of 2 plus length.
  size_t i = 2;
  while (i + 4 <= f.size && f.data[i] == 0xFF) {
    const uint8_t m = f.data[i + 1];
    // The SOF markers run from 0xC0 to 0xCF except 0xC4, 0xC8 and 0xCC, which are other segment
    // kinds.
    if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) return m;
    i += 2 + (size_t(f.data[i + 2]) << 8 | f.data[i + 3]);
  }
  // Reached when the data ends or the walk meets a byte other than 0xFF, such as the entropy-coded
  // data after the scan header.
  return -1;
}

struct Picture {
  const char* name;
  bool jpeg;
  int width, height;
  bool alpha;
  // The sheet layout the loader must accept. For example, the font strip's width of 3588 is 39
  // cells of 92, and MenuSymbols holds 3 x 3 cells of 180 x 184, giving 9.
  int frame_width, frame_height, frames;  // how the game cuts it
};

const Picture kPictures[] = {
    {"medien/etc/Background.jpg", true, 800, 600, false, 800, 600, 1},
    {"medien/etc/Congratulationsbackground.png", false, 440, 140, true, 440, 140, 1},
    {"medien/etc/MenuTable.png", false, 640, 268, true, 640, 268, 1},
    {"medien/etc/bitmapfont.png", false, 3588, 95, true, 92, 95, 39},
    {"medien/etc/MenuSymbols.png", false, 540, 552, true, 180, 184, 9},
    {"medien/etc/MenuTitels.png", false, 540, 552, true, 180, 184, 9},
    {"medien/etc/HorizontalBarButton3.png", false, 28, 28, true, 28, 28, 1},
    {"medien/etc/HorizontalBar.png", false, 432, 29, true, 432, 29, 1},
    {"medien/etc/ProgressBar.png", false, 320, 24, true, 320, 24, 1},
    {"medien/etc/ProgressStripe.png", false, 300, 12, true, 6, 12, 50},
    {"medien/etc/AppleFensterecke.png", false, 78, 11, false, 78, 11, 1},
    {"medien/etc/MiniScreen.jpg", true, 412, 312, false, 412, 312, 1},
    {"medien/etc/MiniWindow.jpg", true, 375, 282, false, 375, 282, 1},
    {"medien/etc/OKButton.png", false, 160, 120, true, 160, 120, 1},
    {"medien/etc/CancelButton.png", false, 160, 120, true, 160, 120, 1},
};

TEST_F(UiAssets, PicturesDecodeWithTheirFormatSizeAndFrames) {
  for (const Picture& p : kPictures) {
    SCOPED_TRACE(p.name);
    const plat::EmbeddedFile* f = Find(p.name);
    ASSERT_NE(f, nullptr) << "not embedded";
    if (p.jpeg) {
      ASSERT_GE(f->size, 4u);
      EXPECT_EQ(f->data[0], 0xFF);
      EXPECT_EQ(f->data[1], 0xD8);
      EXPECT_EQ(JpegFrameMarker(*f), 0xC0) << "not a baseline JPEG";
    } else {
      // Bytes 24 and 25 hold the IHDR bit depth and colour type, so 26 bytes are needed.
      ASSERT_GE(f->size, 26u);
      EXPECT_EQ(std::memcmp(f->data, "\x89PNG\r\n\x1a\n", 8), 0);
      EXPECT_EQ(f->data[24], 8) << "bits per channel";
      // In PNG, colour type 6 is RGBA and 2 is RGB.
      EXPECT_EQ(f->data[25], p.alpha ? 6 : 2) << "PNG colour type";
    }
    plat::PixmapRef pix = plat::LoadPixmap(kIncbin + p.name);
    ASSERT_NE(pix, nullptr);
    EXPECT_EQ(pix->Width(), p.width);
    EXPECT_EQ(pix->Height(), p.height);
    EXPECT_EQ(plat::HasAlpha(pix->Format()), p.alpha);

    plat::ImageRef img =
        plat::LoadAnimImage(kIncbin + p.name, p.frame_width, p.frame_height, 0, p.frames);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(plat::ImageFrames(img), p.frames);
    EXPECT_EQ(plat::ImageWidth(img), p.frame_width);
    EXPECT_EQ(plat::ImageHeight(img), p.frame_height);
    // Asking for one frame more must fail. The strip's 40 cells of 92 would need 3680 columns, not
    // 3588, which shows the picture holds exactly the frames the game cuts.
    EXPECT_EQ(plat::LoadAnimImage(kIncbin + p.name, p.frame_width, p.frame_height, 0, p.frames + 1),
              nullptr)
        << "holds more frames than the game cuts";
  }
}

// Pictures without alpha are loaded masked: the background under black, the
// window-size menu's pictures under magenta. None may lose a pixel to it.
TEST_F(UiAssets, PicturesWithoutAlphaLoseNoPixelToTheirMask) {
  struct Case {
    const char* name;
    int r, g, b;
  };
  const Case cases[] = {{"medien/etc/Background.jpg", 0, 0, 0},
                        {"medien/etc/AppleFensterecke.png", 255, 0, 255},
                        {"medien/etc/MiniScreen.jpg", 255, 0, 255},
                        {"medien/etc/MiniWindow.jpg", 255, 0, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before each load, since the mask applies to the pictures loaded after it.
    plat::SetMaskColor(c.r, c.g, c.b);
    plat::ImageRef img = plat::LoadImage(kIncbin + c.name);
    ASSERT_NE(img, nullptr);
    ASSERT_EQ(img->frames.size(), 1u);
    const plat::TPixmap& px = *img->frames[0];
    int masked = 0;
    for (int y = 0; y < px.Height(); ++y)
      for (int x = 0; x < px.Width(); ++x)
        if ((px.ReadPixel(x, y) >> 24) != 255) ++masked;
    EXPECT_EQ(masked, 0);
  }
}

// The glyph strip as the game's strip loader measures it: a pixel counts when
// its alpha is above 0; a glyph's advance is its rightmost counting column
// minus its leftmost one.
TEST_F(UiAssets, FontStripGivesEachGlyphItsAdvanceAndRows) {
  const std::string charlist = "HAVEFUNWITKROPZLBDGCSMY0123456789(,)Jx.";
  // One advance per character of charlist, in the same order (39 each).
  const int advances[] = {51, 52, 53, 36, 35, 48, 51, 75, 21, 48, 48, 48, 51,
                          41, 48, 37, 40, 48, 48, 48, 38, 62, 46, 44, 27, 36,
                          37, 43, 35, 41, 39, 40, 40, 29, 22, 29, 34, 44, 19};
  // Rows that each glyph's solid strokes (alpha 255) keep within.
  auto solid_rows = [](char c) -> std::pair<int, int> {
    if (std::strchr("012", c)) return {26, 66};
    if (std::strchr("34579", c)) return {26, 71};
    if (std::strchr("68", c)) return {21, 66};
    switch (c) {
      case 'J': return {20, 78};
      case '(':
      case ')': return {21, 82};
      case ',': return {59, 74};
      case '.': return {60, 66};
      case 'x': return {32, 66};
      default: return {20, 67};  // the other capitals
    }
  };
  plat::ImageRef strip =
      plat::LoadAnimImage(kIncbin + "medien/etc/bitmapfont.png", 92, 95, 0, 39, 7);
  ASSERT_NE(strip, nullptr);
  ASSERT_EQ(plat::ImageFrames(strip), 39);
  int width_pieces = 0;
  for (int k = 0; k < 39; ++k) {
    const char c = charlist[k];
    SCOPED_TRACE(std::string("glyph ") + c);
    const plat::TPixmap& t = *strip->frames[k];
    ASSERT_EQ(t.Width(), 92);
    ASSERT_EQ(t.Height(), 95);
    // Extents start past the cell so that an empty glyph fails the checks below. left, right, top
    // and bottom cover any alpha above 0; the s-prefixed values cover only alpha 255.
    int left = 92, right = -1, top = 95, bottom = -1, stop = 95, sbottom = -1, sleft = 92;
    for (int y = 0; y < 95; ++y)
      for (int x = 0; x < 92; ++x) {
        const uint32_t a = t.ReadPixel(x, y) >> 24;
        if (a > 0) {
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
        if (a == 255)
          stop = std::min(stop, y), sbottom = std::max(sbottom, y), sleft = std::min(sleft, x);
      }
    EXPECT_EQ(right - left, advances[k]);
    // Every visible pixel must stay inside columns 4 to 79 and rows 12 to 84 of the 92 x 95 cell.
    EXPECT_GE(left, 4);
    EXPECT_LE(right, 79);
    EXPECT_GE(top, 12);
    EXPECT_LE(bottom, 84);
    const auto [lo, hi] = solid_rows(c);
    EXPECT_GE(stop, lo);
    EXPECT_LE(sbottom, hi);
    // Together with the two checks above, the solid rows must begin within lo to lo + 2 and end
    // within hi - 2 to hi.
    EXPECT_LE(stop, lo + 2) << "solid strokes start too low";
    EXPECT_GE(sbottom, hi - 2) << "solid strokes end too high";
    // The faint shade: about 11 columns left of the strokes and 8 rows above.
    EXPECT_NEAR(sleft - left, 11, 2);
    EXPECT_NEAR(stop - top, 8, 2);
  }
  // "PIECES" measures 220 and "W" 75 with these advances.
  for (char c : std::string("PIECES")) width_pieces += advances[charlist.find(c)];
  // Traced: P 41 + I 21 + E 36 + C 48 + E 36 + S 38 = 220.
  EXPECT_EQ(width_pieces, 220);
}

TEST_F(UiAssets, CaptionsAreWhiteAndStayInTheTopFortyRows) {
  plat::ImageRef titles =
      plat::LoadAnimImage(kIncbin + "medien/etc/MenuTitels.png", 180, 184, 0, 9);
  ASSERT_NE(titles, nullptr);
  for (int k = 0; k < 9; ++k) {
    SCOPED_TRACE(k);
    const plat::TPixmap& f = *titles->frames[k];
    int below = 0, white = 0;
    for (int y = 0; y < 184; ++y)
      for (int x = 0; x < 180; ++x) {
        const uint32_t p = f.ReadPixel(x, y);
        // Below row 40 every pixel must be fully transparent. Above it, a count of opaque
        // pure-white pixels shows the caption is present.
        if (y >= 40 && (p >> 24) != 0) ++below;
        if (y < 40 && (p >> 24) == 255 && (p & 0xFFFFFF) == 0xFFFFFF) ++white;
      }
    EXPECT_EQ(below, 0);
    EXPECT_GT(white, 100);
  }
}

// Channels and rate come from the Vorbis identification header, the length
// from the platform's decoder.
TEST_F(UiAssets, SoundsDecodeWithTheirChannelsRateAndLength) {
  struct Sound {
    const char* name;
    int channels;
    double seconds;
  };
  const Sound sounds[] = {{"medien/Sounds/CongratulationsMusic.ogg", 2, 11.49},
                          {"medien/Sounds/HelpMusic.ogg", 2, 18.01},
                          {"medien/Sounds/CreditsClickSound.ogg", 1, 0.07},
                          {"medien/Sounds/CreditsFallSound.ogg", 2, 5.29},
                          {"medien/Sounds/IntroMusic.ogg", 1, 15.02},
                          {"medien/Sounds/PuzzleVerbund.ogg", 1, 0.19},
                          {"medien/Sounds/FlyIn.ogg", 1, 1.44}};
  for (const Sound& s : sounds) {
    SCOPED_TRACE(s.name);
    const plat::EmbeddedFile* f = Find(s.name);
    ASSERT_NE(f, nullptr) << "not embedded";
    // Needs the 27-byte page header, one lacing value and the 30-byte identification header.
    ASSERT_GE(f->size, 58u);
    ASSERT_EQ(std::memcmp(f->data, "OggS", 4), 0);
    // The first packet starts after the 27-byte header and the segment table, whose length is byte
    // 26.
    const uint8_t* ident = f->data + 27 + f->data[26];
    ASSERT_EQ(std::memcmp(ident + 1, "vorbis", 6), 0);
    // Within the identification header, byte 0 is the packet type and bytes 1 to 6 the codec name.
    // Bytes 7 to 10 are the version, byte 11 the channel count, and bytes 12 to 15 the
    // little-endian sample rate.
    EXPECT_EQ(int(ident[11]), s.channels);
    const uint32_t rate = ident[12] | ident[13] << 8 | ident[14] << 16 | uint32_t(ident[15]) << 24;
    EXPECT_EQ(rate, 44100u);

    plat::SoundRef snd = plat::LoadSound(kIncbin + s.name);
    ASSERT_NE(snd, nullptr);
    // Allows 2 percent of the expected length, so 11.49 s accepts 11.26 to 11.72 s.
    EXPECT_NEAR(plat::SoundLength(snd), s.seconds, 0.02 * s.seconds);
  }
}

}  // namespace
