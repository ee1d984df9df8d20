// Checks shared by the tests of the two motif series: each motif a baseline
// colour JPEG of 1200 x 900 within its byte budget and free of the mask
// colour, each thumbnail sheet an RGBA PNG of sixteen bevelled frames, and
// frame n the reduced motif of position n. Everything is decoded from the
// compiled-in bytes through the platform's loaders.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "platform/embedded.h"
#include "platform/platform.h"
#include "platform/testing.h"

namespace motif_checks {

inline const std::string kDir = "medien/Reihe1/";
constexpr int kThumbW = 200, kThumbH = 150;
constexpr int kBevel = 3;  // the grey border the sheet builder draws

// The headless platform with every file under medien/ registered.
class Fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::test::Install();
    for (const plat::EmbeddedFile& f : plat::EmbeddedFiles())
      if (f.name) plat::RegisterResource(f.name, f.data, f.size);
  }
};

// The bytes registered under a name; empty when there are none.
inline std::span<const uint8_t> Bytes(const std::string& name) {
  const uint8_t* data = nullptr;
  size_t size = 0;
  if (!plat::FindResource(name, data, size)) return {};
  return {data, size};
}

struct JpegFrame {
  int marker = -1, width = 0, height = 0, components = 0;
};

// The first start-of-frame segment of a JPEG file.
inline JpegFrame FirstFrame(std::span<const uint8_t> d) {
  JpegFrame out;
  for (size_t i = 2; i + 4 <= d.size() && d[i] == 0xFF;
       i += 2 + (size_t(d[i + 2]) << 8 | d[i + 3])) {
    const uint8_t m = d[i + 1];
    const bool sof = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
    if (!sof) continue;
    if (i + 10 <= d.size()) out = {m, d[i + 7] << 8 | d[i + 8], d[i + 5] << 8 | d[i + 6], d[i + 9]};
    break;
  }
  return out;
}

inline int Channel(plat::Argb c, int shift) { return int((c >> shift) & 0xFF); }

// Motif reduced to 200 x 150 by averaging each 6 x 6 block, red/green/blue.
inline std::vector<float> Reduced(const plat::TPixmap& p) {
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
inline double InteriorDifference(const plat::TPixmap& frame, const std::vector<float>& reduced) {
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

// A motif as the motif choice opens it: a baseline colour JPEG of
// 1200 x 900 within 450000 bytes, with no decoded pixel of exactly the
// magenta that the motif preview masks.
inline void CheckMotif(const std::string& file) {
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
  int magenta = 0;
  for (int y = 0; y < pix->Height(); ++y)
    for (int x = 0; x < pix->Width(); ++x) magenta += (pix->ReadPixel(x, y) & 0xFFFFFF) == 0xFF00FF;
  EXPECT_EQ(magenta, 0);
}

// A thumbnail sheet: an 8-bit RGBA PNG of 800 x 600 that cuts into exactly
// sixteen frames of 200 x 150, each opaque inside a grey bevel (light top
// and left, dark bottom and right) with its four corner pixels transparent.
inline void CheckSheet(const std::string& sheet_file) {
  const std::span<const uint8_t> bytes = Bytes(kDir + sheet_file);
  ASSERT_GE(bytes.size(), 26u) << "not embedded";
  EXPECT_EQ(std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8), 0);
  EXPECT_EQ(bytes[24], 8) << "bits per channel";
  EXPECT_EQ(bytes[25], 6) << "PNG colour type";
  plat::PixmapRef pix = plat::LoadPixmap("incbin::" + kDir + sheet_file);
  ASSERT_NE(pix, nullptr);
  EXPECT_EQ(pix->Width(), 800);
  EXPECT_EQ(pix->Height(), 600);

  // Cut as the motif icon bar cuts it.
  plat::ImageRef sheet =
      plat::LoadAnimImage("incbin::" + kDir + sheet_file, kThumbW, kThumbH, 0, 16);
  ASSERT_NE(sheet, nullptr);
  ASSERT_EQ(plat::ImageFrames(sheet), 16);
  EXPECT_EQ(plat::LoadAnimImage("incbin::" + kDir + sheet_file, kThumbW, kThumbH, 0, 17), nullptr);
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
    EXPECT_GT(Channel(fr.ReadPixel(kThumbW / 2, 1), 8),
              Channel(fr.ReadPixel(kThumbW / 2, kThumbH - 2), 8));
    EXPECT_GT(Channel(fr.ReadPixel(1, kThumbH / 2), 8),
              Channel(fr.ReadPixel(kThumbW - 2, kThumbH / 2), 8));
  }
}

// Frame n of the sheet is motif n reduced: its inside matches that motif
// closely and every other motif of the series clearly worse.
inline void CheckFramesShowTheirMotifs(const std::string& sheet_file,
                                       const char* const (&files)[16]) {
  plat::ImageRef sheet =
      plat::LoadAnimImage("incbin::" + kDir + sheet_file, kThumbW, kThumbH, 0, 16);
  ASSERT_NE(sheet, nullptr);
  ASSERT_EQ(plat::ImageFrames(sheet), 16);
  std::vector<std::vector<float>> reduced;
  for (const char* file : files) {
    plat::PixmapRef pix = plat::LoadPixmap("incbin::" + kDir + file);
    ASSERT_NE(pix, nullptr) << file;
    ASSERT_EQ(pix->Width(), 1200);
    ASSERT_EQ(pix->Height(), 900);
    reduced.push_back(Reduced(*pix));
  }
  for (int n = 0; n < 16; ++n) {
    SCOPED_TRACE(std::string("frame ") + std::to_string(n) + " " + files[n]);
    const plat::TPixmap& fr = *sheet->frames[n];
    EXPECT_LT(InteriorDifference(fr, reduced[n]), 1.5) << "the frame is not this motif reduced";
    for (int m = 0; m < 16; ++m) {
      if (m == n) continue;
      EXPECT_GT(InteriorDifference(fr, reduced[m]), 10.0) << "looks like " << files[m];
    }
  }
}

}  // namespace motif_checks
