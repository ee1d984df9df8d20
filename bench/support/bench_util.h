// Small helpers the benchmark programs share: clocks, quantiles, a picture
// with detail in every pixel, an X server of the bench's own and the
// present_log shim's frame times.
#pragma once

#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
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

inline double NowMs() { return Now(CLOCK_MONOTONIC); }
inline void Sleep(double ms) {
  std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms));
}

inline double Quantile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(q * (v.size() - 1))];
}
// The middle value; of an even count, the mean of the two middle ones.
inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Gradients with noise in the blue channel.
inline plat::ImageRef Picture(int w, int h, uint32_t seed) {
  auto pm = plat::TPixmap::Create(w, h, plat::PixFormat::RGBA8888);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      seed = seed * 1664525u + 1013904223u;
      pm->WritePixel(x, y,
                     0xFF000000u | ((x * 255 / w) << 16) | ((y * 255 / h) << 8) | (seed >> 24));
    }
  return plat::LoadImage(pm);
}

// A fresh folder /tmp/<prefix>XXXXXX; "" when none could be made.
inline std::string TempDir(const std::string& prefix) {
  std::string name = "/tmp/" + prefix + "XXXXXX";
  return mkdtemp(name.data()) ? name : "";
}

// An Xvfb of the bench's own, silent, on display `number` (the first free one
// when none is given) and pinned to `cores`; its display name, or "" when it
// did not start.
inline std::string StartX(const std::optional<int>& number, const cpu_set_t* cores,
                          child::Child& xvfb, const std::string& screen = "1920x1200x24",
                          std::vector<std::string> options = {}) {
  if (number) options.push_back(":" + std::to_string(*number));
  child::Options how;
  how.errPath = how.outPath = "/dev/null";
  how.cores = cores;
  return child::StartXvfb(screen, xvfb, options, how);
}

// Present times (ms) between t0 and t1 from the shim's log; other lines are
// skipped. With `left_out`, also the frames the game ran without presenting
// them ("same <ns>": they showed what the window showed).
inline std::vector<double> Presents(const std::string& log, double t0, double t1,
                                    bool left_out = false) {
  std::ifstream in(log);
  std::vector<double> out;
  std::string line;
  while (std::getline(in, line)) {
    if (left_out && line.rfind("same ", 0) == 0) line.erase(0, 5);
    char* end = nullptr;
    const long long ns = std::strtoll(line.c_str(), &end, 10);
    if (end == line.c_str() || *end != '\0') continue;
    const double ms = static_cast<double>(ns) / 1e6;
    if (ms >= t0 && ms <= t1) out.push_back(ms);
  }
  return out;
}

// When the game went to sleep until input came (ms, between t0 and t1): it
// ran no frame from there to its next one, which an interval across it
// does not time.
inline std::vector<double> Sleeps(const std::string& log, double t0, double t1) {
  std::ifstream in(log);
  std::vector<double> out;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("sleep ", 0) != 0) continue;
    const double ms = static_cast<double>(std::strtoll(line.c_str() + 6, nullptr, 10)) / 1e6;
    if (ms >= t0 && ms <= t1) out.push_back(ms);
  }
  return out;
}
// Whether one of `sleeps` (in order) lies between the frames at a and b.
inline bool SleptBetween(const std::vector<double>& sleeps, double a, double b) {
  const auto it = std::lower_bound(sleeps.begin(), sleeps.end(), a);
  return it != sleeps.end() && *it < b;
}

}  // namespace bench
