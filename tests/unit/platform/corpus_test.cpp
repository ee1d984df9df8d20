// Every file of the public decoder suites (../shared/corpus, README.md
// there): the valid ones open, the broken ones are refused, none takes long,
// and what opens has the pixels of the suite's own rendering (the BMP
// Suite's reference/), else of an independent decoder: libpng's simplified
// API for a PNG, djpeg for a JPEG (its output made once into data/corpus/ by
// tools/make_jpeg_references.sh).
#include <png.h>
#include <time.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "fixture.h"

namespace corpus_check {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

struct Picture {
  int w = 0, h = 0;
  std::vector<plat::Argb> argb;
  int tolerance = 0;  // in each channel, where the reading rounds
};

Picture FromPixmap(const plat::TPixmap& p) {
  Picture out{p.Width(), p.Height(), {}};
  out.argb.reserve(size_t(out.w) * size_t(out.h));
  for (int y = 0; y < out.h; ++y)
    for (int x = 0; x < out.w; ++x) out.argb.push_back(p.ReadPixel(x, y));
  return out;
}

uint32_t Be32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// The PNG without its colour chunks (gamma, chromaticities, sRGB intent,
// profile): the game shows a file's samples as they are, while the
// simplified API would correct them for the file's gamma.
Bytes WithoutColourChunks(const Bytes& png) {
  if (png.size() < 8) return png;
  Bytes out(png.begin(), png.begin() + 8);
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint64_t end = at + 12 + uint64_t{Be32(&png[at])};
    if (end > png.size()) return png;
    const std::string type(png.begin() + std::ptrdiff_t(at + 4),
                           png.begin() + std::ptrdiff_t(at + 8));
    if (type != "gAMA" && type != "cHRM" && type != "sRGB" && type != "iCCP")
      out.insert(out.end(), png.begin() + std::ptrdiff_t(at), png.begin() + std::ptrdiff_t(end));
    at = size_t(end);
  }
  return out;
}

// libpng's own reading of a PNG as 8-bit RGBA. A file of 16 bits is read
// as 16 (libpng's reading of an interlaced one as 8 mixes up its passes,
// pnggroup/libpng#853): taken as linear light and given out so, its samples
// stay as they are, but with the colour times alpha, undone here; then cut
// to 8 bits as the game does.
std::optional<Picture> ReadWithLibpng(const Bytes& file) {
  const Bytes png = WithoutColourChunks(file);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return std::nullopt;
  const bool sixteen = (image.format & PNG_FORMAT_FLAG_LINEAR) != 0;
  image.format = sixteen ? PNG_FORMAT_LINEAR_RGB_ALPHA : PNG_FORMAT_RGBA;
  std::vector<png_uint_16> wide(sixteen ? PNG_IMAGE_SIZE(image) / 2 : 0);
  Bytes rgba(sixteen ? 0 : PNG_IMAGE_SIZE(image));
  void* buffer = sixteen ? static_cast<void*>(wide.data()) : rgba.data();
  if (!png_image_finish_read(&image, nullptr, buffer, 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  for (size_t i = 0; i + 3 < wide.size(); i += 4) {
    const uint32_t a = wide[i + 3];
    for (size_t c = i; c < i + 3; ++c)
      wide[c] = png_uint_16(a ? std::min<uint32_t>(65535, (wide[c] * 65535u + a / 2) / a) : 0);
    for (size_t c = i; c < i + 4; ++c) rgba.push_back(uint8_t(wide[c] >> 8));
  }
  // Colour times alpha rounds: undone, it may be one level off.
  Picture out{int(image.width), int(image.height), {}, sixteen ? 1 : 0};
  for (size_t i = 0; i + 3 < rgba.size(); i += 4)
    out.argb.push_back(plat::Argb{rgba[i + 3]} << 24 | plat::Argb{rgba[i]} << 16 |
                       plat::Argb{rgba[i + 1]} << 8 | rgba[i + 2]);
  return out;
}

// djpeg's rendering: a gzipped binary PPM of 8 bits.
std::optional<Picture> ReadPpmGz(const std::string& path) {
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) return std::nullopt;
  Bytes ppm;
  uint8_t block[1 << 16];
  for (int n; (n = gzread(f, block, sizeof block)) > 0;) ppm.insert(ppm.end(), block, block + n);
  gzclose(f);
  int w = 0, h = 0, max = 0, head = 0;
  if (std::sscanf(reinterpret_cast<const char*>(ppm.data()), "P6 %d %d %d%n", &w, &h, &max,
                  &head) != 3 ||
      max != 255 || ppm.size() != size_t(head) + 1 + size_t(w) * size_t(h) * 3)
    return std::nullopt;
  Picture out{w, h, {}};
  for (size_t i = size_t(head) + 1; i < ppm.size(); i += 3)
    out.argb.push_back(0xFF000000u | plat::Argb{ppm[i]} << 16 | plat::Argb{ppm[i + 1]} << 8 |
                       ppm[i + 2]);
  return out;
}

// Where `got` parts from `want` by more than `tolerance` in a channel (two
// transparent pixels are alike whatever their colour); empty when nowhere.
std::string Difference(const Picture& got, const Picture& want, int tolerance = 0) {
  if (got.w != want.w || got.h != want.h)
    return std::to_string(got.w) + "x" + std::to_string(got.h) + " where the reference is " +
           std::to_string(want.w) + "x" + std::to_string(want.h);
  size_t differing = 0, first = 0;
  for (size_t i = 0; i < got.argb.size(); ++i) {
    const plat::Argb a = got.argb[i], b = want.argb[i];
    if ((a >> 24) == 0 && (b >> 24) == 0) continue;
    for (int shift = 0; shift < 32; shift += 8)
      if (std::abs(int(a >> shift & 255) - int(b >> shift & 255)) > tolerance) {
        if (differing++ == 0) first = i;
        break;
      }
  }
  if (differing == 0) return "";
  char at[160];
  std::snprintf(
      at, sizeof at, "%zu pixels differ, the first at %zu,%zu: %08X where the reference has %08X",
      differing, first % size_t(got.w), first / size_t(got.w), got.argb[first], want.argb[first]);
  return at;
}

enum class Want { kOpen, kRefuse, kEither };

// What a file should give, and the renderings that may show it.
struct Expectation {
  Want want = Want::kRefuse;
  std::vector<std::string> references;  // any one of them, compared with libpng
  std::string djpeg;                    // djpeg's rendering, for a JPEG
  int tolerance = 0;
  bool libpng_may_refuse = false;  // and leave nothing to compare with
};

// Files of the BMP Suite that show the picture of another one, whose
// rendering they are compared with.
const std::map<std::string, std::string> kBmpTwins = {
    {"pal1wb", "pal1"},
    {"pal4rle", "pal4"},
    {"pal8-0", "pal8"},
    {"pal8os2", "pal8"},
    {"pal8rle", "pal8"},
    {"pal8topdown", "pal8"},
    {"pal8v4", "pal8"},
    {"pal8v5", "pal8"},
    {"pal8nonsquare", "pal8nonsquare-e"},
    {"rgb16-565pal", "rgb16-565"},
    {"rgb16bfdef", "rgb16"},
    {"rgb24pal", "rgb24"},
    {"rgb32", "rgb24"},
    {"rgb32bf", "rgb24"},
    {"rgb32bfdef", "rgb24"},
    // questionable/
    {"pal8offs", "pal8"},
    {"pal8os2-hs", "pal8"},
    {"pal8os2-sz", "pal8"},
    {"pal8os2sp", "pal8"},
    {"pal8os2v2", "pal8"},
    {"pal8os2v2-40sz", "pal8"},
    {"pal8os2v2-sz", "pal8"},
    {"rgb16faketrns", "rgb16"},
    {"rgb24largepal", "rgb24"},
    {"rgb24lprof", "rgb24"},
    {"rgb24prof", "rgb24"},
    {"rgb32-111110", "rgb24"},
    {"rgb32-xbgr", "rgb24"},
    {"rgb32fakealpha", "rgb24"},
    {"rgb32h52", "rgb24"},
    {"rgba32-1", "rgba32"},
    {"rgba32-2", "rgba32"},
    {"rgba32abf", "rgba32"},
    {"rgba32h56", "rgba32"},
    // bad/, where the fault lies in a field that decoding does not need
    {"badbitssize", "pal1"},
    {"baddens1", "pal1"},
    {"baddens2", "pal1"},
    {"badfilesize", "pal1"},
    {"badheadersize", "pal1"},
};

// Files of bad/ that the decoder shows all the same: those of the table
// above; runs past the picture's edge, which are clipped to it; an index
// past the palette, which shows black; and bit fields of 8-8-0 bits, which
// the suite renders too.
const std::set<std::string> kBadButShown = {
    "badbitssize", "baddens1",     "baddens2",   "badfilesize", "badheadersize",
    "badrle",      "badrle4",      "badrle4bis", "badrle4ter",  "badrlebis",
    "badrleter",   "pal8badindex", "rgb16-880",
};

Expectation Expect(const fs::path& relative, const std::string& corpus) {
  Expectation e;
  const std::string folder = relative.parent_path().string();
  const std::string stem = relative.stem().string(), ext = relative.extension().string();
  const std::string refs = corpus + "/bmp/reference/";
  if (ext == ".png") {
    // Every PNG but the crashers is valid. A crasher may open where its
    // damage does not touch the picture, and then shows what libpng reads;
    // libpng refuses one whose last chunk has a wrong checksum, which the
    // game does not read once the last row is in.
    e.want = folder == "png/testpngs/crashers" ? Want::kEither : Want::kOpen;
    e.references = {corpus + "/" + relative.string()};
    e.libpng_may_refuse = e.want == Want::kEither;
  } else if (ext == ".bmp") {
    // Questionable files may be refused; what opens must look right, but
    // for their bit fields of unusual widths, which the suite's renderings
    // scale in a way of their own.
    if (folder == "bmp/good" || folder == "jpeg") {
      e.want = Want::kOpen;
    } else if (folder == "bmp/questionable") {
      e.want = Want::kEither;
      e.tolerance = 1;
    } else {
      e.want = kBadButShown.contains(stem) ? Want::kEither : Want::kRefuse;
    }
    const std::string shown = kBmpTwins.contains(stem) ? kBmpTwins.at(stem) : stem;
    for (const std::string& name : {shown, shown + "-0", shown + "-b"})
      if (fs::exists(refs + name + ".png")) e.references.push_back(refs + name + ".png");
  } else if (ext == ".jpg") {
    // 12 bits a sample is a variant the game does not decode (nor djpeg).
    e.want = stem == "monkey12" ? Want::kRefuse : Want::kOpen;
    e.djpeg = std::string(VUD_SOURCE_DIR) + "/tests/unit/platform/data/corpus/" + stem + ".ppm.gz";
  }
  // Everything else (notes, licences, a PPM) is no picture the game reads.
  return e;
}

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

class Corpus : public PlatformTest {};

TEST_F(Corpus, ValidFilesOpenWithTheirReferencePixelsAndBrokenOnesAreRefusedQuickly) {
  const std::string corpus = VUD_CORPUS_DIR;
  if (!fs::is_directory(corpus))
    GTEST_SKIP() << "the public decoder suites are not there: " << corpus
                 << " (../shared/corpus beside the project) is missing";
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(corpus))
    if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), corpus));
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());
  int opened = 0, refused = 0, matched = 0, unmatched = 0;
  for (const fs::path& relative : files) {
    SCOPED_TRACE(relative.string());
    const std::string path = corpus + "/" + relative.string();
    const Expectation e = Expect(relative, corpus);
    // As the game loads a file, and once more from memory: alike.
    const double t0 = ThreadSeconds();
    const plat::PixmapRef streamed = plat::LoadPixmap(path);
    const double t1 = ThreadSeconds();
    const Bytes bytes = plat::ReadAllBytes(path);
    const double t2 = ThreadSeconds();
    const plat::PixmapRef in_memory = plat::LoadPixmapFromMemory(bytes.data(), bytes.size());
    const double t3 = ThreadSeconds();
    // A bound against a hang or a runaway loop, far above the milliseconds
    // these small files take.
    EXPECT_LT(t1 - t0, 1.0);
    EXPECT_LT(t3 - t2, 1.0);
    ASSERT_EQ(bool(streamed), bool(in_memory));
    if (e.want == Want::kOpen) {
      EXPECT_TRUE(streamed) << "a valid file is refused";
    } else if (e.want == Want::kRefuse) {
      EXPECT_FALSE(streamed) << "a broken file opens";
    }
    if (!streamed) {
      ++refused;
      continue;
    }
    ++opened;
    const Picture got = FromPixmap(*streamed);
    EXPECT_EQ(Difference(FromPixmap(*in_memory), got), "") << "from memory";
    std::vector<std::string> differences;
    for (const std::string& ref : e.references) {
      const std::optional<Picture> want = ReadWithLibpng(plat::ReadAllBytes(ref));
      if (!want) {
        if (!e.libpng_may_refuse) differences.push_back("libpng can't read it");
        continue;
      }
      differences.push_back(Difference(got, *want, std::max(e.tolerance, want->tolerance)));
      if (differences.back().empty()) break;
    }
    if (!e.djpeg.empty()) {
      const std::optional<Picture> want = ReadPpmGz(e.djpeg);
      ASSERT_TRUE(want) << e.djpeg << ": no rendering of djpeg's; tools/make_jpeg_references.sh";
      differences.push_back(Difference(got, *want));
    }
    if (differences.empty()) continue;
    if (differences.back().empty()) {
      ++matched;
    } else {
      ++unmatched;
      for (size_t i = 0; i < differences.size(); ++i)
        ADD_FAILURE() << "unlike " << (i < e.references.size() ? e.references[i] : e.djpeg) << ": "
                      << differences[i];
    }
  }
  std::printf("corpus: %zu files, %d opened (%d matching their reference, %d not), %d refused\n",
              files.size(), opened, matched, unmatched, refused);
}

}  // namespace corpus_check
