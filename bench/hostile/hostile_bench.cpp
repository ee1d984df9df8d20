// How late the real game answers a close request while it decodes a hostile
// picture, and how much memory it takes: each file below is named as the
// menu's picture in the settings, which start-up decodes right after the
// first frame. The game gets SIGTERM as soon as that frame is presented; the
// bench prints the median (min-max) of the time from SIGTERM to the game's
// exit and of its peak resident memory over the runs. With --load it lets
// start-up read the picture instead, and prints the time from the first
// frame to the intro's first (the first of three presented one after the
// other, once the settings are read) and the peak memory by then: what the
// file costs; and how many frames the game ran between the two (presented,
// or left out as like the last presented one), with the longest interval
// between them but for the first and the last, which hold start-up's own
// loading before and after the picture: how long the window went without a
// frame while the picture was read ("-" where no interval lies wholly
// within the read: it took less than a frame, or no frame came at all).
//
//   hostile_bench [--runs N] [--cores LIST] [--display N] [--only NAME,...]
//                 [--after MS] [--load] [--game PATH]...
//
// The files, made here in a temporary folder (about 4.1 GiB with all of them)
// that is removed at the end; the PNGs carry the same 1000 x 1000 picture
// (0.1 MiB):
//   plain   the picture alone, the reference
//   ztxt    250 zTXt chunks of 7.9 MB of text each before it (2.0 MiB)
//   itxt    the same as compressed iTXt chunks (2.0 MiB)
//   text    60 tEXt chunks of 7.9 MB (452 MiB)
//   zeros   4 GiB of zeros in the pixel stream after the last row (4.2 MiB)
//   idat    40 million empty pixel-data chunks before the stream (458 MiB)
//   chunks  60 000 uncompressed tEXt chunks of 8000 bytes (458 MiB)
//   nought  500 MB of zeros, no picture at all (477 MiB)
// and two pictures at the size cap, 8192 x 8192 with 24 bits a pixel:
//   bmp     a bottom-up BMP (192 MiB)
//   tga     an uncompressed TGA (192 MiB)
// and one column more than the cap, 8193 x 8192, which is refused:
//   bigbmp  the same BMP (192 MiB)
//   bigtga  the same TGA (192 MiB)
// and run-length coded at the cap, every pixel a run of its own:
//   rlebmp  a BMP of 8 bits with a grey palette (128 MiB)
//   cuttga  the picture of tga without its last run, which is refused (256 MiB)
// and JPEGs, around the game's 800 x 600 background picture (0.1 MiB):
//   appn    7560 application segments of 64 KiB before it (473 MiB)
//   junk    500 MB of junk after the start marker, no picture (477 MiB)
// and the picture of bmp as JPEGs written by ImageMagick (quality 92, colour
// at full resolution), whose decoding takes the time and memory:
//   jpeg    baseline, one scan (0.8 MiB), the reference for the two below
//   prog    progressive, 10 scans (0.9 MiB)
//   cut     prog cut right after its first scan (0.5 MiB)
// and progressive photographs as editors write them, which the game opens
// (support/photo_jpegs.h): p444, p422, pgrey and pcmyk.
// --after MS sends SIGTERM MS milliseconds after the first frame instead of
// at it, so that it comes while the picture is being read.
// --game may be given more than once (e.g. an older build): the games take
// turns on every file, so that a change in the machine's load meets all alike.
// --cores pins the X server and the game (taskset's list syntax, e.g. 6,7);
// --display picks the Xvfb display number (default: the first free one).
// Each run has a fresh temporary HOME holding the settings, written once by
// the game's own storage code on the test backend.
#include <sys/resource.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../support/bench_util.h"
#include "../support/photo_jpegs.h"
#include "app/startup.h"
#include "core/globals.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "png_bytes.h"
#include "storage/settings.h"

namespace {

namespace fs = std::filesystem;
using png_bytes::Bytes;
using png_bytes::Put32BE;
using png_bytes::ZlibStream;

constexpr int kSide = 1000;
constexpr size_t kTextBytes = 7900000;

// A PNG written chunk by chunk, so that the large ones never sit in memory.
class PngFile {
 public:
  explicit PngFile(const std::string& path) : out_(path, std::ios::binary) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Write(kSignature, 8);
    Bytes ihdr;
    Put32BE(ihdr, kSide);
    Put32BE(ihdr, kSide);
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, not interlaced
    Chunk("IHDR", {ihdr});
  }
  // One chunk whose data is the given parts one after the other.
  void Chunk(const char* type, const std::vector<Bytes>& parts) {
    size_t n = 0;
    for (const Bytes& p : parts) n += p.size();
    Bytes head;
    Put32BE(head, uint32_t(n));
    head.insert(head.end(), type, type + 4);
    Write(head.data(), head.size());
    uLong crc = crc32(0, head.data() + 4, 4);
    for (const Bytes& p : parts) {
      Write(p.data(), p.size());
      crc = crc32(crc, p.data(), uInt(p.size()));
    }
    Bytes tail;
    Put32BE(tail, uint32_t(crc));
    Write(tail.data(), tail.size());
  }
  // The pixel stream in IDAT chunks of 1 MiB, and the end chunk.
  bool Finish(const Bytes& stream) {
    for (size_t at = 0; at < stream.size(); at += 1 << 20)
      Chunk("IDAT",
            {Bytes(stream.begin() + at, stream.begin() + std::min(stream.size(), at + (1 << 20)))});
    Chunk("IEND", {});
    out_.close();
    return !out_.fail();
  }

 private:
  void Write(const uint8_t* p, size_t n) { out_.write(reinterpret_cast<const char*>(p), n); }
  std::ofstream out_;
};

// The picture's rows, unfiltered: squares of two colours that shade across.
Bytes Rows() {
  Bytes raw;
  raw.reserve(size_t(kSide) * (3 * kSide + 1));
  for (int y = 0; y < kSide; ++y) {
    raw.push_back(0);
    for (int x = 0; x < kSide; ++x) {
      const bool dark = ((x / 50) + (y / 50)) % 2 != 0;
      raw.insert(raw.end(), {uint8_t(dark ? 40 : 220), uint8_t(y / 4), uint8_t(x / 4)});
    }
  }
  return raw;
}

Bytes Head(const char* text, size_t n) { return Bytes(text, text + n); }

// A raw picture of 24 bits a pixel, written row by row: at the size cap, or
// one column more.
bool WriteCapPicture(const std::string& path, bool bmp, bool over) {
  constexpr uint32_t kCap = 8192;
  const uint32_t width = kCap + (over ? 1 : 0);
  const uint32_t stride = (width * 3 + 3) / 4 * 4;
  std::ofstream out(path, std::ios::binary);
  Bytes head;
  const auto le = [&](uint32_t v, int n) {
    for (int k = 0; k < n; ++k) head.push_back(uint8_t(v >> (8 * k)));
  };
  const uint32_t row_bytes = bmp ? stride : width * 3;
  const uint32_t pixels = row_bytes * kCap;
  if (bmp) {
    head = {'B', 'M'};
    le(54 + pixels, 4), le(0, 4), le(54, 4);
    le(40, 4), le(width, 4), le(kCap, 4), le(1, 2), le(24, 2), le(0, 4), le(pixels, 4);
    le(2835, 4), le(2835, 4), le(0, 4), le(0, 4);
  } else {
    head = {0, 0, 2};
    le(0, 2), le(0, 2), head.push_back(0);
    le(0, 2), le(0, 2), le(width, 2), le(kCap, 2), head.push_back(24), head.push_back(0);
  }
  out.write(reinterpret_cast<const char*>(head.data()), std::streamsize(head.size()));
  Bytes row(row_bytes);
  for (uint32_t y = 0; y < kCap; ++y) {
    for (uint32_t x = 0; x < width; ++x)
      row[3 * x] = uint8_t(x >> 5), row[3 * x + 1] = uint8_t(y >> 5), row[3 * x + 2] = 128;
    out.write(reinterpret_cast<const char*>(row.data()), std::streamsize(row.size()));
  }
  out.close();
  return !out.fail();
}

// The picture of WriteCapPicture, every pixel a run of its own: a BMP of 8
// bits, its palette grey, or a TGA of 24 bits cut before its last run.
bool WriteCapRuns(const std::string& path, bool bmp) {
  constexpr uint32_t kCap = 8192;
  std::ofstream out(path, std::ios::binary);
  Bytes head;
  const auto le = [&](uint32_t v, int n) {
    for (int k = 0; k < n; ++k) head.push_back(uint8_t(v >> (8 * k)));
  };
  const uint32_t data = bmp ? (kCap * 2 + 2) * kCap : kCap * kCap * 4 - 4;
  if (bmp) {
    head = {'B', 'M'};
    le(54 + 1024 + data, 4), le(0, 4), le(54 + 1024, 4);
    le(40, 4), le(kCap, 4), le(kCap, 4), le(1, 2), le(8, 2), le(1, 4), le(data, 4);
    le(2835, 4), le(2835, 4), le(256, 4), le(0, 4);
    for (uint32_t i = 0; i < 256; ++i) le(i * 0x010101, 4);
  } else {
    head = {0, 0, 10};
    le(0, 2), le(0, 2), head.push_back(0);
    le(0, 2), le(0, 2), le(kCap, 2), le(kCap, 2), head.push_back(24), head.push_back(0);
  }
  out.write(reinterpret_cast<const char*>(head.data()), std::streamsize(head.size()));
  Bytes row;
  for (uint32_t y = 0; y < kCap; ++y) {
    row.clear();
    for (uint32_t x = 0; x < kCap && (bmp || y + 1 < kCap || x + 1 < kCap); ++x) {
      if (bmp)
        row.insert(row.end(), {1, uint8_t((x + y) >> 5)});
      else
        row.insert(row.end(), {0x80, uint8_t(x >> 5), uint8_t(y >> 5), 128});
    }
    if (bmp) row.insert(row.end(), {0, 0});
    out.write(reinterpret_cast<const char*>(row.data()), std::streamsize(row.size()));
  }
  out.close();
  return !out.fail();
}

// n bytes of `block` over and over.
void WriteRepeated(std::ofstream& out, const Bytes& block, size_t n) {
  for (size_t at = 0; at < n; at += block.size())
    out.write(reinterpret_cast<const char*>(block.data()),
              std::streamsize(std::min(block.size(), n - at)));
}

// The JPEGs around the background picture: application segments in front of
// it, or junk after the start marker and nothing else.
bool WriteJpeg(const std::string& path, bool appn) {
  RegisterEmbeddedResources();
  const Bytes picture = plat::ReadAllBytes("incbin::medien/etc/Background.jpg");
  if (picture.size() < 4) return false;
  std::ofstream out(path, std::ios::binary);
  if (appn) {
    Bytes segment = {0xFF, 0xE1, 0xFF, 0xFF};
    segment.resize(2 + 0xFFFF, 'a');
    out.write("\xFF\xD8", 2);
    WriteRepeated(out, segment, segment.size() * 7560);
    out.write(reinterpret_cast<const char*>(picture.data() + 2),
              std::streamsize(picture.size() - 2));
  } else {
    // 0xFF 0x00 is no marker: junk to the decoder, like the zeros after it.
    out.write("\xFF\xD8\xFF\x00", 4);
    WriteRepeated(out, Bytes(1 << 20, 0), 500000000);
  }
  out.close();
  return !out.fail();
}

// The picture at the size cap as a JPEG by ImageMagick, made from a BMP of
// it in `dir` (written once): baseline or progressive.
bool WriteCapJpeg(const std::string& dir, const std::string& path, bool progressive) {
  const std::string convert = child::FindProgram("convert");
  const std::string source = dir + "/cap-source.bmp";
  if (convert.empty() || (plat::FileType(source) != 1 && !WriteCapPicture(source, true, false)))
    return false;
  std::vector<std::string> argv = {convert, source, "-quality", "92", "-sampling-factor", "1x1"};
  if (progressive) argv.insert(argv.end(), {"-interlace", "JPEG"});
  argv.push_back(path);
  return child::Run(argv, {}, 600) == 0;
}

// The JPEG at `from` cut right after the data of its first scan: its
// segments up to the first scan's header, then the data up to the next
// marker (neither a stuffed 0xFF nor a restart marker).
bool WriteFirstScan(const std::string& from, const std::string& path) {
  const Bytes j = plat::ReadAllBytes(from);
  const auto segment_end = [&](size_t at) { return at + 2 + (size_t(j[at + 2]) << 8 | j[at + 3]); };
  size_t at = 2;
  while (at + 4 <= j.size() && j[at] == 0xFF && j[at + 1] != 0xDA) at = segment_end(at);
  if (at + 4 > j.size()) return false;
  for (at = segment_end(at); at + 1 < j.size(); ++at)
    if (j[at] == 0xFF && j[at + 1] != 0 && (j[at + 1] & 0xF8) != 0xD0) break;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(j.data()), std::streamsize(std::min(at, j.size())));
  out.close();
  return !out.fail();
}

bool IsCapJpeg(const std::string& name) {
  return name == "jpeg" || name == "prog" || name == "cut";
}

std::string FileName(const std::string& name) {
  if (name == "bmp" || name == "bigbmp" || name == "rlebmp") return name + ".bmp";
  if (name == "tga" || name == "bigtga" || name == "cuttga") return name + ".tga";
  if (name == "appn" || name == "junk" || IsCapJpeg(name) || bench::IsPhoto(name))
    return name + ".jpg";
  return name + ".png";
}

// The files by name; false when one could not be written.
bool MakeFiles(const std::string& dir, const std::vector<std::string>& names,
               std::map<std::string, std::string>& paths) {
  const Bytes rows = Rows();
  const Bytes stream = ZlibStream(rows, 0);
  const Bytes letters(kTextBytes, 'a');
  const Bytes squeezed = png_bytes::Compressed(letters, 9);
  for (const std::string& name : names) {
    const std::string path = dir + "/" + FileName(name);
    paths[name] = path;
    if (name == "bmp" || name == "tga" || name == "bigbmp" || name == "bigtga") {
      if (!WriteCapPicture(path, name.find("bmp") != std::string::npos, name.rfind("big", 0) == 0))
        return false;
      continue;
    }
    if (name == "rlebmp" || name == "cuttga") {
      if (!WriteCapRuns(path, name == "rlebmp")) return false;
      continue;
    }
    if (name == "appn" || name == "junk") {
      if (!WriteJpeg(path, name == "appn")) return false;
      continue;
    }
    if (bench::IsPhoto(name)) {
      if (!bench::WritePhoto(name, path)) return false;
      continue;
    }
    if (IsCapJpeg(name)) {
      const std::string progressive = name == "cut" ? dir + "/cut-source.jpg" : path;
      if (!WriteCapJpeg(dir, progressive, name != "jpeg") ||
          (name == "cut" && !WriteFirstScan(progressive, path)))
        return false;
      continue;
    }
    if (name == "nought") {
      std::ofstream out(path, std::ios::binary);
      WriteRepeated(out, Bytes(1 << 20, 0), 500000000);
      out.close();
      if (out.fail()) return false;
      continue;
    }
    PngFile png(path);
    if (name == "ztxt") {
      for (int i = 0; i < 250; ++i) png.Chunk("zTXt", {Head("Comment\0\0", 9), squeezed});
    } else if (name == "itxt") {
      for (int i = 0; i < 250; ++i) png.Chunk("iTXt", {Head("Comment\0\1\0\0\0", 12), squeezed});
    } else if (name == "text") {
      for (int i = 0; i < 60; ++i) png.Chunk("tEXt", {Head("Comment\0", 8), letters});
    } else if (name == "chunks") {
      const Bytes few(8000 - 8, 'a');
      for (int i = 0; i < 60000; ++i) png.Chunk("tEXt", {Head("Comment\0", 8), few});
    } else if (name == "idat") {
      for (int i = 0; i < 40000000; ++i) png.Chunk("IDAT", {});
    }
    if (!png.Finish(name == "zeros" ? ZlibStream(rows, 4ull << 30) : stream)) return false;
  }
  return true;
}

// One settings file per picture, as the game writes them on a 1920 x 1200
// desktop, in `dir` as NAME.ini.
bool WriteSettings(const std::string& home, const std::map<std::string, std::string>& paths,
                   const std::string& dir) {
  setenv("HOME", home.c_str(), 1);
  plat::test::Install();
  plat::test::SetDesktop(1920, 1200);
  StartUp();
  for (const auto& [name, path] : paths) {
    MemoImagePath[0] = path;
    SaveIniFile();
    std::error_code ec;
    fs::copy_file(home + "/.VudivUdover.ini", fs::path(dir) / (name + ".ini"),
                  fs::copy_options::overwrite_existing, ec);
    if (ec) return false;
  }
  return true;
}

struct Run {
  // SIGTERM to exit, or with --load the first frame to the intro's; -1 when
  // the game did not answer
  double ms = -1;
  double peak_mb = -1;
  double reading_ms = -1;  // with --load: the longest interval while the picture was read
  double between = -1;     // with --load: the frames between the first and the intro's
};

// With `all` the times of every frame the game ran and `presents` those it
// presented, the intro's first frame: the first of three presented one after
// the other (at the frame rate, nothing left out between them), after the
// first frame. The frames of a load beside them are left out as showing
// what the window showed, but for one after an expose. -1 before it came.
double IntroStart(const std::vector<double>& all, const std::vector<double>& presents) {
  size_t p = 1;  // into presents, in step with all
  for (size_t k = 1; k + 2 < all.size(); ++k) {
    while (p < presents.size() && presents[p] < all[k]) ++p;
    if (p + 2 < presents.size() && presents[p] == all[k] && presents[p + 1] == all[k + 1] &&
        presents[p + 2] == all[k + 2] && all[k + 2] - all[k] < 100)
      return all[k];
  }
  return -1;
}

// The longest interval between the frames from the first to the intro's,
// but for the first and the last interval; 0 when there are no others.
double LongestWhileReading(const std::vector<double>& all, double intro) {
  std::vector<double> gaps;
  for (size_t k = 1; k < all.size() && all[k] <= intro; ++k) gaps.push_back(all[k] - all[k - 1]);
  if (gaps.size() < 3) return 0;
  return *std::max_element(gaps.begin() + 1, gaps.end() - 1);
}

// One start of `game` on the settings file: SIGTERM at its first presented
// frame, then the time until it ends and its peak resident memory; with
// `load`, SIGTERM at the intro's first frame instead, and the frames until
// then.
Run RunOnce(const std::string& game, const std::string& settings, const std::string& shim,
            const std::string& display, const cpu_set_t* pin, double after_ms, bool load) {
  char tmpl[] = "/tmp/vud-hostile-run-XXXXXX";
  const char* made = mkdtemp(tmpl);
  if (!made) return {};
  const std::string home = made, log = home + "/present.log";
  Run run;
  std::error_code ec;
  fs::copy_file(settings, home + "/.VudivUdover.ini", ec);
  std::vector<std::string> env = child::GameEnv(display, home);
  env.insert(env.end(), {"LD_PRELOAD=" + shim, "VUD_PRESENT_LOG=" + log});
  child::Options how;
  how.errPath = how.outPath = home + "/game.log";
  how.cores = pin;
  const pid_t pid = ec ? -1 : child::Spawn({game}, env, how).pid;
  const double deadline = bench::NowMs() + 60000;
  std::vector<double> presents, all;
  double intro = -1;
  const auto arrived = [&] {
    presents = bench::Presents(log, 0, 1e300);
    if (!load) return !presents.empty();
    all = bench::Presents(log, 0, 1e300, true);
    return (intro = IntroStart(all, presents)) >= 0;
  };
  while (pid > 0 && !arrived() && bench::NowMs() < deadline && !child::Ended(pid)) bench::Sleep(1);
  if (after_ms > 0) bench::Sleep(after_ms);
  if (pid > 0 && kill(pid, SIGTERM) == 0) {
    const double sent = bench::NowMs();
    rusage usage{};
    if (child::WaitFor(pid, 600, &usage) >= 0 && !presents.empty() && (!load || intro >= 0)) {
      run.ms = load ? intro - presents[0] : bench::NowMs() - sent;
      run.peak_mb = double(usage.ru_maxrss) / 1024;
      if (load) {
        run.reading_ms = LongestWhileReading(all, intro);
        run.between =
            double(std::count_if(all.begin() + 1, all.end(), [&](double t) { return t < intro; }));
      }
    }
  }
  if (run.ms < 0) {
    // What the game said, to see why it gave no answer.
    std::ifstream in(home + "/game.log");
    std::fprintf(stderr, "hostile_bench: no answer from %s on %s; its output:\n%s", game.c_str(),
                 settings.c_str(), std::string(std::istreambuf_iterator<char>(in), {}).c_str());
  }
  fs::remove_all(home, ec);
  return run;
}

// The median (min-max); counts as whole numbers, and "-" for intervals
// where no run had one.
std::string Summary(std::vector<double> v, double scale, const char* unit) {
  if (std::any_of(v.begin(), v.end(), [](double x) { return x < 0; })) return "no answer";
  const bool count = std::strcmp(unit, "frames") == 0;
  if (!count && std::all_of(v.begin(), v.end(), [](double x) { return x == 0; })) return "-";
  char s[64];
  std::snprintf(s, sizeof s, count ? "%.0f %s (%.0f-%.0f)" : "%.2f %s (%.2f-%.2f)",
                bench::Quantile(v, 0.5) * scale, unit,
                *std::min_element(v.begin(), v.end()) * scale,
                *std::max_element(v.begin(), v.end()) * scale);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<cpu_set_t> cores;
  std::optional<int> display_number;
  int runs = 3;
  double after_ms = 0;
  bool load = false;
  std::vector<std::string> games;
  std::vector<std::string> names = {"plain",  "ztxt",   "itxt", "text",  "zeros",  "idat",
                                    "chunks", "nought", "bmp",  "tga",   "bigbmp", "bigtga",
                                    "rlebmp", "cuttga", "appn", "junk",  "jpeg",   "prog",
                                    "cut",    "p444",   "p422", "pgrey", "pcmyk"};
  for (int k = 1; k < argc; ++k) {
    const std::string a = argv[k];
    const char* v = k + 1 < argc ? argv[k + 1] : nullptr;
    if (a == "--load") {
      load = true;
      continue;
    }
    if (a == "--cores" && v && (cores = child::ParseCores(v))) {
    } else if (a == "--runs" && v) {
      runs = std::max(1, std::atoi(v));
    } else if (a == "--after" && v) {
      after_ms = std::max(0.0, std::atof(v));
    } else if (a == "--game" && v) {
      games.push_back(fs::absolute(v).string());
    } else if (a == "--display" && v) {
      display_number = std::atoi(v);
    } else if (a == "--only" && v) {
      names.clear();
      std::stringstream list(v);
      for (std::string n; std::getline(list, n, ',');) names.push_back(n);
    } else {
      std::fprintf(stderr, "usage: hostile_bench [--runs N] [--cores LIST] [--display N] "
                           "[--only NAME,...] [--after MS] [--load] [--game PATH]...\n");
      return 2;
    }
    ++k;
  }
  if (games.empty()) games.push_back(VUD_GAME);
  const std::string shim = VUD_PRESENT_LOG_LIB;
  for (const std::string& p : games)
    if (plat::FileType(p) != 1) {
      std::fprintf(stderr, "hostile_bench: no game at %s\n", p.c_str());
      return 1;
    }

  char tmpl[] = "/tmp/vud-hostile-XXXXXX";
  const char* made = mkdtemp(tmpl);
  if (!made) return 1;
  const std::string dir = made;
  const cpu_set_t* pin = cores ? &*cores : nullptr;
  int rc = 1;
  child::Child xvfb;
  do {
    std::map<std::string, std::string> paths;
    if (!MakeFiles(dir, names, paths) || !WriteSettings(dir, paths, dir)) {
      std::fprintf(stderr, "hostile_bench: the files were not written (in %s)\n", dir.c_str());
      break;
    }
    const std::string display = bench::StartX(display_number, pin, xvfb);
    if (display.empty()) {
      std::fprintf(stderr, "hostile_bench: Xvfb did not start\n");
      break;
    }
    std::printf("hostile_bench: %d runs, %s, cores %s, SIGTERM %.0f ms after the %s frame\n", runs,
                display.c_str(), pin ? "pinned" : "any", after_ms, load ? "intro's" : "first");
    for (size_t g = 0; g < games.size(); ++g)
      std::printf("  game %zu: %s\n", g + 1, games[g].c_str());
    std::printf("%-6s %-5s %9s  %-28s %-28s %s\n", "file", "game", "MiB",
                load ? "first frame to the intro's" : "SIGTERM to exit", "peak resident memory",
                load ? "frames between, longest interval" : "");
    for (const std::string& name : names) {
      std::vector<std::vector<Run>> results(games.size());
      const std::string ini = fs::path(dir) / (name + ".ini");
      for (int r = 0; r < runs; ++r)
        for (size_t g = 0; g < games.size(); ++g)
          results[g].push_back(RunOnce(games[g], ini, shim, display, pin, after_ms, load));
      for (size_t g = 0; g < games.size(); ++g) {
        std::vector<double> times, peak, reading, between;
        for (const Run& run : results[g]) {
          times.push_back(run.ms), peak.push_back(run.peak_mb);
          reading.push_back(run.reading_ms), between.push_back(run.between);
        }
        const std::string frames =
            load ? Summary(between, 1, "frames") + ", " + Summary(reading, 1, "ms") : "";
        std::printf("%-6s %-5zu %9.1f  %-28s %-28s %s\n", name.c_str(), g + 1,
                    double(plat::FileSize(paths[name])) / 1048576,
                    Summary(times, 1e-3, "s").c_str(), Summary(peak, 1, "MiB").c_str(),
                    frames.c_str());
        std::fflush(stdout);
      }
    }
    rc = 0;
  } while (false);

  child::Stop(xvfb);
  std::error_code ec;
  fs::remove_all(dir, ec);
  return rc;
}
