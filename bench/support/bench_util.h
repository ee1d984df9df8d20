// Small helpers the benchmark programs share: clocks, quantiles and a
// picture with detail in every pixel.
#pragma once

#include <time.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace bench {

// Milliseconds on `clock`; CLOCK_THREAD_CPUTIME_ID gives the calling
// thread's CPU time: the game's own work, without the waits for the software
// rasteriser and without its threads.
inline double Now(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

inline double Quantile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(q * (v.size() - 1))];
}

// Gradients with noise in the blue channel.
inline plat::ImageRef Picture(int w, int h, uint32_t seed) {
  auto pm = plat::TPixmap::Create(w, h, plat::PixFormat::RGBA8888);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      seed = seed * 1664525u + 1013904223u;
      pm->WritePixel(x, y, 0xFF000000u | ((x * 255 / w) << 16) | ((y * 255 / h) << 8) |
                               (seed >> 24));
    }
  return plat::LoadImage(pm);
}

}  // namespace bench
