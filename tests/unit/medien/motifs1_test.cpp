// The sixteen motifs of series 1 and their thumbnail sheet Motive1.png, decoded
// from the compiled-in bytes through the platform's loaders: names, formats and
// sizes as the game opens them, and each thumbnail frame the reduced motif of
// its position.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "platform/embedded.h"
#include "platform/platform.h"
#include "platform/testing.h"

namespace {

// Position n of series 1 shows this file (the left motif icon bar's order).
const char* const kSeries1[16] = {
    "Rose.jpg",      "Biene.jpg",  "Eiswald.jpg", "Nebellandschaft.jpg",
    "Haflinger.jpg", "Strandszene.jpg", "Robbe.jpg", "Fische.jpg",
    "Riff.jpg",      "Steinbock.jpg", "Baer.jpg", "Zebras.jpg",
    "Nashorn.jpg",   "Giraffen.jpg", "Loewe.jpg", "Elefant.jpg"};
const std::string kDir = "medien/Reihe1/";
constexpr int kThumbW = 200, kThumbH = 150;
constexpr int kBevel = 3;  // the grey border the sheet builder draws

class Motifs1 : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::test::Install();
    for (const plat::EmbeddedFile& f : plat::EmbeddedFiles())
      if (f.name) plat::RegisterResource(f.name, f.data, f.size);
  }
};

// The bytes registered under a name; empty when there are none.
std::span<const uint8_t> Bytes(const std::string& name) {
  const uint8_t* data = nullptr;
  size_t size = 0;
  if (!plat::FindResource(name, data, size)) return {};
  return {data, size};
}

struct JpegFrame {
  int marker = -1, width = 0, height = 0, components = 0;
};

// The first start-of-frame segment of a JPEG file.
JpegFrame FirstFrame(std::span<const uint8_t> d) {
  JpegFrame out;
  for (size_t i = 2; i + 4 <= d.size() && d[i] == 0xFF; i += 2 + (size_t(d[i + 2]) << 8 | d[i + 3])) {
    const uint8_t m = d[i + 1];
    const bool sof = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
    if (!sof) continue;
    if (i + 10 <= d.size())
      out = {m, d[i + 7] << 8 | d[i + 8], d[i + 5] << 8 | d[i + 6], d[i + 9]};
    break;
  }
  return out;
}

int Channel(plat::Argb c, int shift) { return int((c >> shift) & 0xFF); }

// Motif reduced to 200 x 150 by averaging each 6 x 6 block, red/green/blue.
std::vector<float> Reduced(const plat::TPixmap& p) {
  std::vector<float> out(size_t(kThumbW) * kThumbH * 3, 0.0f);
  for (int y = 0; y < p.Height(); ++y)
    for (int x = 0; x < p.Width(); ++x) {
      const plat::Argb c = p.ReadPixel(x, y);
      float* o = &out[(size_t(y / 6) * kThumbW + x / 6) * 3];
      o[0] += Channel(c, 16), o[1] += Channel(c, 8), o[2] += Channel(c, 0);
    }
  for (float& v : out) v /= 36.0f;
  return out;
}

// Mean absolute difference over the frame inside the bevel.
double InteriorDifference(const plat::TPixmap& frame, const std::vector<float>& reduced) {
  double sum = 0;
  int n = 0;
  for (int y = kBevel; y < kThumbH - kBevel; ++y)
    for (int x = kBevel; x < kThumbW - kBevel; ++x) {
      const plat::Argb c = frame.ReadPixel(x, y);
      const float* r = &reduced[(size_t(y) * kThumbW + x) * 3];
      sum += std::fabs(Channel(c, 16) - r[0]) + std::fabs(Channel(c, 8) - r[1]) +
             std::fabs(Channel(c, 0) - r[2]);
      n += 3;
    }
  return sum / n;
}

TEST_F(Motifs1, MotifsAreBaselineColourJpegsOf1200By900WithinTheirBudgetAndFreeOfMagenta) {
  for (const char* file : kSeries1) {
    SCOPED_TRACE(file);
    const std::span<const uint8_t> bytes = Bytes(kDir + file);
    ASSERT_GE(bytes.size(), 4u) << "not embedded";
    EXPECT_LE(bytes.size(), 450000u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8);
    const JpegFrame sof = FirstFrame(bytes);
    EXPECT_EQ(sof.marker, 0xC0) << "not a baseline JPEG";
    EXPECT_EQ(sof.components, 3) << "not a colour JPEG";
    EXPECT_EQ(sof.width, 1200);
    EXPECT_EQ(sof.height, 900);

    plat::PixmapRef pix = plat::LoadPixmap("incbin::" + kDir + file);
    ASSERT_NE(pix, nullptr);
    EXPECT_EQ(pix->Width(), 1200);
    EXPECT_EQ(pix->Height(), 900);
    // The motif preview loads photographs with magenta as the mask colour:
    // not one decoded pixel may be exactly magenta.
    int magenta = 0;
    for (int y = 0; y < pix->Height(); ++y)
      for (int x = 0; x < pix->Width(); ++x) magenta += (pix->ReadPixel(x, y) & 0xFFFFFF) == 0xFF00FF;
    EXPECT_EQ(magenta, 0);
  }
}

TEST_F(Motifs1, SheetIsAnRgbaPngOfSixteenFramesWithBevelAndClearCorners) {
  const std::span<const uint8_t> bytes = Bytes(kDir + "Motive1.png");
  ASSERT_GE(bytes.size(), 26u) << "not embedded";
  EXPECT_EQ(std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8), 0);
  EXPECT_EQ(bytes[24], 8) << "bits per channel";
  EXPECT_EQ(bytes[25], 6) << "PNG colour type";
  plat::PixmapRef pix = plat::LoadPixmap("incbin::" + kDir + "Motive1.png");
  ASSERT_NE(pix, nullptr);
  EXPECT_EQ(pix->Width(), 800);
  EXPECT_EQ(pix->Height(), 600);

  // Cut as the motif icon bar cuts it.
  plat::ImageRef sheet = plat::LoadAnimImage("incbin::" + kDir + "Motive1.png", kThumbW, kThumbH, 0, 16);
  ASSERT_NE(sheet, nullptr);
  ASSERT_EQ(plat::ImageFrames(sheet), 16);
  EXPECT_EQ(plat::LoadAnimImage("incbin::" + kDir + "Motive1.png", kThumbW, kThumbH, 0, 17), nullptr);
  for (int n = 0; n < 16; ++n) {
    SCOPED_TRACE("frame " + std::to_string(n));
    const plat::TPixmap& fr = *sheet->frames[n];
    ASSERT_EQ(fr.Width(), kThumbW);
    ASSERT_EQ(fr.Height(), kThumbH);
    int clear_corners = 0, opaque = 0, grey_border = 0, border = 0;
    for (int y = 0; y < kThumbH; ++y)
      for (int x = 0; x < kThumbW; ++x) {
        const plat::Argb c = fr.ReadPixel(x, y);
        const bool corner = (x == 0 || x == kThumbW - 1) && (y == 0 || y == kThumbH - 1);
        if (corner) {
          clear_corners += (c >> 24) == 0;
          continue;
        }
        opaque += (c >> 24) == 255;
        if (x < kBevel || y < kBevel || x >= kThumbW - kBevel || y >= kThumbH - kBevel) {
          ++border;
          grey_border += Channel(c, 16) == Channel(c, 8) && Channel(c, 8) == Channel(c, 0);
        }
      }
    EXPECT_EQ(clear_corners, 4);
    EXPECT_EQ(opaque, kThumbW * kThumbH - 4);
    EXPECT_EQ(grey_border, border) << "the bevel is not grey";
    // A light top-left face and a dark bottom-right one.
    EXPECT_GT(Channel(fr.ReadPixel(kThumbW / 2, 1), 8), Channel(fr.ReadPixel(kThumbW / 2, kThumbH - 2), 8));
    EXPECT_GT(Channel(fr.ReadPixel(1, kThumbH / 2), 8), Channel(fr.ReadPixel(kThumbW - 2, kThumbH / 2), 8));
  }
}

// Frame n is motif n reduced: its inside matches that motif closely and
// every other motif of the series clearly worse.
TEST_F(Motifs1, FrameNIsMotifNReduced) {
  plat::ImageRef sheet = plat::LoadAnimImage("incbin::" + kDir + "Motive1.png", kThumbW, kThumbH, 0, 16);
  ASSERT_NE(sheet, nullptr);
  ASSERT_EQ(plat::ImageFrames(sheet), 16);
  std::vector<std::vector<float>> reduced;
  for (const char* file : kSeries1) {
    plat::PixmapRef pix = plat::LoadPixmap("incbin::" + kDir + file);
    ASSERT_NE(pix, nullptr) << file;
    ASSERT_EQ(pix->Width(), 1200);
    ASSERT_EQ(pix->Height(), 900);
    reduced.push_back(Reduced(*pix));
  }
  for (int n = 0; n < 16; ++n) {
    SCOPED_TRACE(std::string("frame ") + std::to_string(n) + " " + kSeries1[n]);
    const plat::TPixmap& fr = *sheet->frames[n];
    const double own = InteriorDifference(fr, reduced[n]);
    EXPECT_LT(own, 1.5) << "the frame is not this motif reduced";
    for (int m = 0; m < 16; ++m) {
      if (m == n) continue;
      EXPECT_GT(InteriorDifference(fr, reduced[m]), 10.0) << "looks like " << kSeries1[m];
    }
  }
}

}  // namespace
