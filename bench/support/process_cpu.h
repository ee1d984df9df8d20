// The CPU time a process has taken, from its own accounting: the user and
// system time of all its threads, living and ended, in /proc/PID/stat; and
// that of each living thread.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>

namespace bench {

// Seconds, in steps of a clock tick (10 ms on most systems); nothing when
// the process is gone.
// Of the file /proc/PID/stat or /proc/PID/task/TID/stat.
inline std::optional<double> CpuSecondsOf(const std::string& stat_path) {
  std::ifstream in(stat_path);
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

inline std::optional<double> CpuSeconds(pid_t pid) {
  return CpuSecondsOf("/proc/" + std::to_string(pid) + "/stat");
}

// The living threads' CPU seconds, summed by thread name; a thread that has
// ended is in CpuSeconds only.
inline std::map<std::string, double> ThreadCpuSeconds(pid_t pid) {
  std::map<std::string, double> by_name;
  std::error_code ec;
  const std::string task = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& t : std::filesystem::directory_iterator(task, ec)) {
    std::ifstream comm(t.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (const auto s = CpuSecondsOf(t.path() / "stat")) by_name[name] += *s;
  }
  return by_name;
}

}  // namespace bench
