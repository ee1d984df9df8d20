// Times LoadPixmap on each picture file given: the median of the wall time
// and of this thread's CPU time, and whether the file was refused. With
// --photos DIR, the progressive photographs of support/photo_jpegs.h too,
// made in DIR where they are not there yet.
//
//   decode_bench [-n repetitions] [--photos DIR] file...
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../support/bench_util.h"
#include "../support/photo_jpegs.h"
#include "platform/platform.h"
#include "platform/testing.h"

int main(int argc, char** argv) {
  int reps = 3;
  std::vector<std::string> files;
  for (int k = 1; k < argc; ++k) {
    const std::string a = argv[k];
    if (a == "-n" && k + 1 < argc) {
      reps = std::max(1, std::atoi(argv[++k]));
    } else if (a == "--photos" && k + 1 < argc) {
      const std::string dir = argv[++k];
      for (const std::string& name : bench::PhotoNames()) {
        std::string path = dir + "/";
        path += name + ".jpg";
        if (plat::FileType(path) != plat::FILE_REGULAR && !bench::WritePhoto(name, path)) {
          std::fprintf(stderr, "decode_bench: %s was not written\n", path.c_str());
          return 1;
        }
        files.push_back(path);
      }
    } else {
      files.push_back(a);
    }
  }
  if (files.empty()) {
    std::fprintf(stderr, "usage: %s [-n repetitions] [--photos DIR] file...\n", argv[0]);
    return 2;
  }
  plat::test::Install();
  std::printf("%-40s %12s %10s %10s\n", "file", "result", "wall ms", "cpu ms");
  for (const std::string& file : files) {
    std::vector<double> wall, cpu;
    std::string result;
    for (int r = 0; r < reps; ++r) {
      const double w0 = bench::Now(CLOCK_MONOTONIC), c0 = bench::Now(CLOCK_THREAD_CPUTIME_ID);
      const auto p = plat::LoadPixmap(file);
      wall.push_back(bench::Now(CLOCK_MONOTONIC) - w0);
      cpu.push_back(bench::Now(CLOCK_THREAD_CPUTIME_ID) - c0);
      if (p)
        result = std::to_string(p->Width()) + "x" + std::to_string(p->Height());
      else
        result = plat::LastLoadTooLarge() ? "too large" : "refused";
    }
    const size_t slash = file.rfind('/');
    std::printf("%-40s %12s %10.0f %10.0f\n", file.substr(slash + 1).c_str(), result.c_str(),
                bench::Quantile(wall, 0.5), bench::Quantile(cpu, 0.5));
  }
  return 0;
}
