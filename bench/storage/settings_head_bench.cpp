// Reads the window size at the head of a settings file whose first line is
// N bytes long, as start-up does: the wall time and the peak resident memory
// after it.
//
//   settings_head_bench [bytes of the first line]   (default 100 MB)
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "../support/bench_util.h"
#include "platform/platform.h"
#include "storage/state_text.h"

namespace {

double PeakMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
  const long long bytes = argc > 1 ? std::atoll(argv[1]) : 100000000LL;
  char tmpl[] = "/tmp/vud-bench-XXXXXX";
  const char* dir = mkdtemp(tmpl);
  if (!dir || bytes < 1) return 1;
  const std::string path = std::string(dir) + "/.VudivUdover.ini";
  {
    std::ofstream out(path, std::ios::binary);
    const std::string block(1 << 20, '8');
    for (long long left = bytes; left > 0; left -= static_cast<long long>(block.size()))
      out.write(block.data(),
                static_cast<std::streamsize>(std::min<long long>(left, block.size())));
    out << "\r\n600\r\n";
  }
  std::printf("first line of %lld bytes, peak memory before %.1f MB\n", bytes, PeakMb());

  const double t0 = bench::Now(CLOCK_MONOTONIC);
  {
    plat::StreamRef in = plat::ReadStream(path);
    int32_t w = 0, h = 0;
    const bool taken = in && ReadWindowSize(*in, w, h);
    std::printf("line reader: %8.1f ms, peak %.1f MB, %s\n", bench::Now(CLOCK_MONOTONIC) - t0,
                PeakMb(), taken ? "taken" : "rejected");
  }
  std::remove(path.c_str());
  rmdir(dir);
  return 0;
}
