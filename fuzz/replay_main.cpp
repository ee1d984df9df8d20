// Replays inputs through a fuzz target without libFuzzer: every regular file
// of each folder given (in name order), or the files themselves. Each input
// gets a watchdog, since a reader must also finish in bounded time.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

const char* g_current = "";

void OnAlarm(int) {
  const char msg[] = "fuzz replay: input took too long: ";
  [[maybe_unused]] ssize_t r = write(2, msg, sizeof msg - 1);
  r = write(2, g_current, std::strlen(g_current));
  r = write(2, "\n", 1);
  _exit(3);
}

}  // namespace

int main(int argc, char** argv) {
  unsigned limit = 20;  // seconds per input
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("-timeout=", 0) == 0) {
      limit = static_cast<unsigned>(std::atoi(a.c_str() + 9));
      continue;
    }
    if (std::filesystem::is_directory(a)) {
      std::vector<std::string> in;
      for (const auto& e : std::filesystem::directory_iterator(a))
        if (e.is_regular_file()) in.push_back(e.path().string());
      std::sort(in.begin(), in.end());
      files.insert(files.end(), in.begin(), in.end());
    } else {
      files.push_back(a);
    }
  }
  if (files.empty()) {
    std::fprintf(stderr, "usage: %s [-timeout=SECONDS] CORPUS_DIR_OR_FILE...\n", argv[0]);
    return 2;
  }
  signal(SIGALRM, OnAlarm);
  for (const std::string& f : files) {
    std::ifstream in(f, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    if (!in.eof() && in.fail()) {
      std::fprintf(stderr, "fuzz replay: cannot read %s\n", f.c_str());
      return 2;
    }
    std::fprintf(stderr, "fuzz replay: %s (%zu bytes)\n", f.c_str(), bytes.size());
    g_current = f.c_str();
    alarm(limit);
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    alarm(0);
  }
  std::fprintf(stderr, "fuzz replay: %zu inputs passed\n", files.size());
  return 0;
}
