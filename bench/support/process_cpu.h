// The CPU time a process has taken, from its own accounting: the user and
// system time of all its threads, living and ended, in /proc/PID/stat.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

namespace bench {

// Seconds, in steps of a clock tick (10 ms on most systems); nothing when
// the process is gone.
inline std::optional<double> CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(in)), {});
  // The command name may hold spaces and brackets: fields count from the
  // last ')'. Field 3 (the state) follows it; utime and stime are 14 and 15.
  const size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos) return std::nullopt;
  std::istringstream fields(stat.substr(name_end + 1));
  std::string skipped;
  for (int field = 3; field < 14; ++field) fields >> skipped;
  long long utime = 0, stime = 0;
  const long hz = sysconf(_SC_CLK_TCK);
  if (!(fields >> utime >> stime) || hz <= 0) return std::nullopt;
  return static_cast<double>(utime + stime) / static_cast<double>(hz);
}

}  // namespace bench
