// Times LoadPixmap on each picture file given: the median of the wall time
// and of this thread's CPU time, and whether the file was refused.
//
//   decode_bench [-n repetitions] file...
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../support/bench_util.h"
#include "platform/platform.h"
#include "platform/testing.h"

int main(int argc, char** argv) {
  int reps = 3, first = 1;
  if (argc > 2 && std::strcmp(argv[1], "-n") == 0) reps = std::max(1, std::atoi(argv[2])), first = 3;
  if (first >= argc) {
    std::fprintf(stderr, "usage: %s [-n repetitions] file...\n", argv[0]);
    return 2;
  }
  plat::test::Install();
  std::printf("%-40s %12s %10s %10s\n", "file", "result", "wall ms", "cpu ms");
  for (int f = first; f < argc; ++f) {
    std::vector<double> wall, cpu;
    std::string result;
    for (int r = 0; r < reps; ++r) {
      const double w0 = bench::Now(CLOCK_MONOTONIC), c0 = bench::Now(CLOCK_THREAD_CPUTIME_ID);
      const auto p = plat::LoadPixmap(argv[f]);
      wall.push_back(bench::Now(CLOCK_MONOTONIC) - w0);
      cpu.push_back(bench::Now(CLOCK_THREAD_CPUTIME_ID) - c0);
      result = p ? std::to_string(p->Width()) + "x" + std::to_string(p->Height()) : "refused";
    }
    const char* name = std::strrchr(argv[f], '/');
    std::printf("%-40s %12s %10.0f %10.0f\n", name ? name + 1 : argv[f], result.c_str(),
                bench::Quantile(wall, 0.5), bench::Quantile(cpu, 0.5));
  }
  return 0;
}
