// Running the real game from a bench: core lists, child processes started
// with an argument vector, waits with a deadline, an Xvfb of the bench's own
// and the present_log shim's frame times.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_util.h"

namespace bench {

inline double NowMs() { return Now(CLOCK_MONOTONIC); }
inline void Sleep(double ms) {
  std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms));
}

// taskset's list syntax: "6,7", "0-3,6".
inline std::optional<cpu_set_t> ParseCores(const std::string& list) {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::stringstream in(list);
  std::string part;
  while (std::getline(in, part, ',')) {
    int a = 0, b = 0;
    if (std::sscanf(part.c_str(), "%d-%d", &a, &b) == 2) {
    } else if (std::sscanf(part.c_str(), "%d", &a) == 1) {
      b = a;
    } else {
      return std::nullopt;
    }
    if (a < 0 || b < a || b >= CPU_SETSIZE) return std::nullopt;
    for (int c = a; c <= b; ++c) CPU_SET(c, &set);
  }
  return set;
}

struct Child {
  std::vector<std::string> argv;
  std::vector<std::string> env;  // NAME=value, added to ours
  const cpu_set_t* cores = nullptr;
  std::string output;             // stdout and stderr go here when set
};

inline pid_t Spawn(const Child& c) {
  std::vector<char*> args;
  for (const std::string& a : c.argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (c.cores) sched_setaffinity(0, sizeof(cpu_set_t), c.cores);
  for (const std::string& e : c.env) putenv(const_cast<char*>(e.c_str()));
  if (!c.output.empty()) {
    const int fd = open(c.output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
      close(fd);
    }
  }
  execvp(args[0], args.data());
  _exit(127);
}

// The exit status, or -1 when it did not end within the deadline (it is
// killed then). `usage` receives the child's resource use when given.
inline int WaitFor(pid_t pid, double ms, rusage* usage = nullptr, double poll_ms = 5) {
  const double end = NowMs() + ms;
  for (;;) {
    int status = 0;
    const pid_t r = wait4(pid, &status, WNOHANG, usage);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    if (r < 0) return -1;
    if (NowMs() > end) {
      kill(pid, SIGKILL);
      wait4(pid, &status, 0, usage);
      return -1;
    }
    Sleep(poll_ms);
  }
}

// An Xvfb of our own with a 1920 x 1200 screen; its display name, or "" when
// it did not start.
inline std::string StartX(const std::optional<int>& number, const cpu_set_t* cores, pid_t& pid) {
  int fds[2];
  if (pipe(fds) != 0) return "";
  Child c;
  c.argv = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1920x1200x24",
            "-nolisten", "tcp"};
  if (number) c.argv.insert(c.argv.begin() + 1, ":" + std::to_string(*number));
  c.cores = cores;
  c.output = "/dev/null";
  pid = Spawn(c);
  close(fds[1]);
  // The server writes its display number once it takes connections.
  std::string digits;
  const double end = NowMs() + 20000;
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  while (NowMs() < end) {
    char ch;
    const ssize_t n = read(fds[0], &ch, 1);
    if (n == 1 && ch == '\n') break;
    if (n == 1) digits += ch;
    if (n == 0) break;
    if (n < 0) Sleep(10);
  }
  close(fds[0]);
  return digits.empty() ? "" : ":" + digits;
}

// Present times (ms) between t0 and t1 from the shim's log; other lines are skipped.
inline std::vector<double> Presents(const std::string& log, double t0, double t1) {
  std::ifstream in(log);
  std::vector<double> out;
  std::string line;
  while (std::getline(in, line)) {
    char* end = nullptr;
    const long long ns = std::strtoll(line.c_str(), &end, 10);
    if (end == line.c_str() || *end != '\0') continue;
    const double ms = static_cast<double>(ns) / 1e6;
    if (ms >= t0 && ms <= t1) out.push_back(ms);
  }
  return out;
}

}  // namespace bench
