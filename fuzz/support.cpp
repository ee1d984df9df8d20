/*
 * Prepares what each fuzz run works in. FuzzHome makes one temporary folder per process on its
 * first call, points HOME and the XDG folders into it, and removes it at exit. FuzzFile writes
 * input bytes into that folder. FuzzFail, reached through FUZZ_CHECK, prints the failed condition
 * and aborts. CheckPixmap touches each pixmap row's ends so that a short buffer shows.
 */
#include "support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {
// mkdtemp replaces the XXXXXX in place, so the template needs writable storage.
char g_home[64];  // plain storage: it must outlive the static strings at exit
}

const std::string& FuzzHome() {
  // The lambda runs only on the first call; later calls return the same string.
  static const std::string home = [] {
    std::snprintf(g_home, sizeof g_home, "/tmp/vud-fuzz-XXXXXX");
    if (!mkdtemp(g_home)) FuzzFail("mkdtemp", __FILE__, __LINE__);
    const std::string h = g_home;
    for (const char* var : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
      std::filesystem::create_directories(h + "/" + var);
      setenv(var, (h + "/" + var).c_str(), 1);
    }
    setenv("HOME", h.c_str(), 1);
    // The handler removes by g_home rather than by h, because h is gone by then.
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(g_home, ec);
    });
    return h + "/";
  }();
  return home;
}

std::string FuzzFile(const std::string& name, const uint8_t* data, size_t size) {
  std::string path = FuzzHome() + name;
  // The file is truncated, so a path reused for every input (such as "block") holds only the
  // current bytes.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) FuzzFail("writing the input file", __FILE__, __LINE__);
  return path;
}

void FuzzFail(const char* what, const char* where, int line) {
  std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", what, where, line);
  std::abort();
}

void CheckPixmap(const plat::PixmapRef& pm) {
  if (!pm) return;
  FUZZ_CHECK(pm->Width() > 0 && pm->Height() > 0);
  // The product is taken in 64 bits so that two large int sides cannot overflow before the cap is
  // compared.
  FUZZ_CHECK(int64_t{pm->Width()} * pm->Height() <= plat::kMaxDecodePixels);
  const int bpp = plat::BytesPerPixel(pm->Format());
  FUZZ_CHECK(pm->Pitch() >= pm->Width() * bpp);
  // Reads the first and last byte of each row; volatile keeps the reads.
  volatile uint8_t sink = 0;
  for (int y = 0; y < pm->Height(); ++y) {
    const uint8_t* row = pm->Pixels() + size_t(y) * size_t(pm->Pitch());
    // Width * bpp - 1 is the last pixel byte of the row, which lies within the pitch checked
    // above.
    sink = sink + row[0] + row[size_t(pm->Width()) * bpp - 1];
  }
  (void)sink;
}
