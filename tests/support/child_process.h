// Child processes for the tests and the benches that drive a program from
// outside: started with an argument vector (never a shell, plat::SpawnProgram
// as the game starts its own helpers), optionally
// pinned to cores, waited for with a time limit, and an Xvfb of the caller's
// own. Every wait ends at its limit, and at once when what it waits for can
// no longer come (the child has ended, its pipe has closed).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// The platform's own start of a program, which the game's dialogs use too;
// by its path, as some test programs link none of the platform.
#include "../../platform/include/platform/spawn.h"

namespace child {

using Clock = std::chrono::steady_clock;

struct Child {
  pid_t pid = -1;
  int out = -1;  // its stdout when captured
};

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

// How a child starts besides its arguments and environment.
struct Options {
  bool capture = false;              // its stdout into Child::out, a pipe
  int keepFd = -1;                   // becomes the child's fd 3
  std::string errPath;               // its stderr into this file (truncated), when named;
                                     // also its stdout when outPath names the same file
  int errFd = -1;                    // else its stderr onto this descriptor, when given
  std::string outPath;               // its stdout into this file (truncated), when named
  const cpu_set_t* cores = nullptr;  // pinned to these
  bool ownSession = false;           // a session and process group of its own, which
                                     // killpg takes down with all it started
  bool closeStandard = false;        // descriptors 0, 1 and 2 closed (before the above)
};

// The given variables (NAME=value) replace the inherited ones of the same name.
// The child starts with every signal at its default action and none blocked,
// whatever the test's runner ignores.
inline Child Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                   const Options& o) {
  if (argv.empty()) return {};
  std::vector<std::string> envStrings = env;
  for (char** e = environ; *e; ++e) {
    const std::string var(*e);
    bool replaced = false;
    for (const std::string& mine : env)
      replaced = replaced || var.compare(0, mine.find('=') + 1, mine, 0, mine.find('=') + 1) == 0;
    if (!replaced) envStrings.push_back(var);
  }
  std::vector<char*> envp;
  for (const std::string& e : envStrings) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  int pipeFds[2] = {-1, -1};
  if (o.capture && pipe2(pipeFds, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (o.closeStandard)
    for (int fd = 0; fd <= 2; ++fd) posix_spawn_file_actions_addclose(&actions, fd);
  if (o.capture) posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  if (o.keepFd >= 0) posix_spawn_file_actions_adddup2(&actions, o.keepFd, 3);
  constexpr int kWrite = O_WRONLY | O_CREAT | O_TRUNC;
  if (!o.outPath.empty())
    posix_spawn_file_actions_addopen(&actions, 1, o.outPath.c_str(), kWrite, 0600);
  if (!o.errPath.empty() && o.errPath == o.outPath)
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  else if (!o.errPath.empty())
    posix_spawn_file_actions_addopen(&actions, 2, o.errPath.c_str(), kWrite, 0600);
  else if (o.errFd >= 0)
    posix_spawn_file_actions_adddup2(&actions, o.errFd, 2);
  // The child takes the affinity of the thread that starts it.
  cpu_set_t before;
  const bool pin = o.cores && sched_getaffinity(0, sizeof before, &before) == 0 &&
                   sched_setaffinity(0, sizeof(cpu_set_t), o.cores) == 0;
  Child c;
  const int rc =
      plat::SpawnProgram(c.pid, argv.empty() ? "" : argv[0], argv, envp.data(), &actions,
                         o.ownSession ? plat::SpawnGroup::OwnSession : plat::SpawnGroup::Same);
  if (pin) sched_setaffinity(0, sizeof before, &before);
  posix_spawn_file_actions_destroy(&actions);
  if (o.capture) {
    close(pipeFds[1]);
    c.out = pipeFds[0];
  }
  if (rc != 0) {
    if (c.out >= 0) close(c.out);
    return {};
  }
  return c;
}

// keepFd becomes the child's fd 3; stderr goes to the file errPath when one
// is named, else to errFd when one is given.
inline Child Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                   bool capture, int keepFd = -1, const std::string& errPath = "", int errFd = -1) {
  Options o;
  o.capture = capture;
  o.keepFd = keepFd;
  o.errPath = errPath;
  o.errFd = errFd;
  return Spawn(argv, env, o);
}

// The path of an executable on PATH, as a shell's `command -v` finds it; ""
// when there is none.
inline std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  for (size_t start = 0; start <= dirs.size();) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = end > start ? dirs.substr(start, end - start) : ".";
    std::string candidate = dir;
    candidate += "/";
    candidate += name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

inline std::string ReadAll(int fd) {
  std::string s;
  char buf[65536];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) s.append(buf, n);
  close(fd);
  return s;
}

inline Clock::time_point Deadline(double seconds) {
  return Clock::now() +
         std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}
// The time left until `end`, for poll(2): at least 0 ms, rounded up.
inline int MsLeft(Clock::time_point end) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
}

inline int Status(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The exit status of a child that has ended, without taking it from a later
// WaitFor; nothing while it runs. -1 when it is no child of ours (any more).
inline std::optional<int> Ended(pid_t pid) {
  siginfo_t info{};
  if (pid <= 0 || waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
    return -1;
  if (info.si_pid != pid) return std::nullopt;
  return info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
}

// Whether the child ends within `seconds`, seen the moment it ends; it is
// neither killed nor taken, so that a WaitFor still gives its status. At
// once for what is no child of ours.
inline bool EndsWithin(pid_t pid, double seconds) {
  const Clock::time_point end = Deadline(seconds);
  // Readable once it has ended. (glibc 2.36's <sys/pidfd.h> is not usable
  // from C++: its declarations lack C linkage.)
  const int exited = pid > 0 ? static_cast<int>(syscall(SYS_pidfd_open, pid, 0)) : -1;
  bool ended;
  while (!(ended = Ended(pid).has_value()) && Clock::now() < end) {
    if (exited >= 0) {
      pollfd p{exited, POLLIN, 0};
      poll(&p, 1, MsLeft(end));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  if (exited >= 0) close(exited);
  return ended;
}

// Waits up to `seconds` for the child: its exit status (128 + the signal
// that ended it), or -1 when it hung (it is killed then) or is no child of
// ours. `usage` receives its resource use.
inline int WaitFor(pid_t pid, double seconds, rusage* usage = nullptr) {
  if (pid <= 0) return -1;
  const bool hung = !EndsWithin(pid, seconds);
  if (hung) kill(pid, SIGKILL);
  int status = 0;
  return wait4(pid, &status, 0, usage) == pid && !hung ? Status(status) : -1;
}

// Runs a command to its end: its exit status, -1 when it did not start or
// did not end within `seconds` (it is killed then).
inline int Run(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               double seconds = 30) {
  return WaitFor(Spawn(argv, env, false).pid, seconds);
}

// A command's stdout, or "" when it failed, did not end within `seconds`, or
// `hopeless` (asked every 20 ms while it runs) tells that it can't succeed
// any more; it is killed then. `how` says how it starts besides.
inline std::string Output(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                          double seconds = 30, Options how = {},
                          const std::function<bool()>& hopeless = {}) {
  how.capture = true;
  Child c = Spawn(argv, env, how);
  if (c.pid < 0) return "";
  const Clock::time_point end = Deadline(seconds);
  std::string out;
  char buf[65536];
  bool given_up = false;
  for (pollfd p{c.out, POLLIN, 0};;) {
    const int ready = poll(&p, 1, hopeless ? std::min(MsLeft(end), 20) : MsLeft(end));
    if (ready == 0 && Clock::now() < end && !(given_up = hopeless && hopeless())) continue;
    const ssize_t n = ready > 0 ? read(c.out, buf, sizeof buf) : 0;
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  close(c.out);
  const double left = std::chrono::duration<double>(end - Clock::now()).count();
  return WaitFor(c.pid, given_up ? 0 : std::max(0.0, left)) == 0 ? out : "";
}

// An Xvfb of its own with the given screen and further options (":N" names
// the display; the first free one otherwise), started as `how` says; its
// display (":N") once it accepts clients, "" when it did not start within
// 60 s (it is stopped then).
inline std::string StartXvfb(const std::string& screen, Child& xvfb,
                             const std::vector<std::string>& options = {}, Options how = {}) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return "";
  std::vector<std::string> argv = {"Xvfb", "-displayfd", "3",         "-screen",
                                   "0",    screen,       "-nolisten", "tcp"};
  argv.insert(argv.end(), options.begin(), options.end());
  how.capture = false;
  how.keepFd = fds[1];
  xvfb = Spawn(argv, {}, how);
  close(fds[1]);
  // Xvfb writes its display number and a newline once it accepts clients,
  // and the pipe closes when it ends.
  const Clock::time_point end = Deadline(60);
  std::string number;
  char ch = 0;
  for (pollfd p{fds[0], POLLIN, 0}; xvfb.pid > 0 && ch != '\n' && poll(&p, 1, MsLeft(end)) > 0;) {
    if (read(fds[0], &ch, 1) != 1) break;
    if (ch != '\n') number += ch;
  }
  close(fds[0]);
  if (ch != '\n' || number.empty()) {
    if (xvfb.pid > 0) {
      kill(xvfb.pid, SIGKILL);
      WaitFor(xvfb.pid, 10);
    }
    xvfb.pid = -1;
    return "";
  }
  return ":" + number;
}

// The environment of a game started in a test's own display: its own HOME
// and caches, silent audio.
inline std::vector<std::string> GameEnv(const std::string& display, const std::string& home) {
  return {"DISPLAY=" + display, "HOME=" + home, "SDL_AUDIODRIVER=dummy", "XDG_RUNTIME_DIR=" + home,
          "MESA_SHADER_CACHE_DIR=" + home};
}

inline void Stop(Child& c) {
  if (c.pid <= 0) return;
  kill(c.pid, SIGTERM);
  WaitFor(c.pid, 10);
  c.pid = -1;
}

}  // namespace child
