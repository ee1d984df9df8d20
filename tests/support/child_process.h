// Child processes for tests that drive a program from outside: started with
// an argument vector (never a shell), waited for with a time limit, and an
// Xvfb of the test's own.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace child {

using Clock = std::chrono::steady_clock;

struct Child {
  pid_t pid = -1;
  int out = -1;  // its stdout when captured
};

// The given variables replace the inherited ones of the same name. keepFd
// becomes the child's fd 3; stderr goes to the file errPath when one is named,
// else to errFd when one is given. The child starts with every signal at its
// default action and none blocked, whatever the test's runner ignores.
inline Child Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                   bool capture, int keepFd = -1, const std::string& errPath = "",
                   int errFd = -1) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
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

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int pipeFds[2] = {-1, -1};
  if (capture) {
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  }
  if (keepFd >= 0) posix_spawn_file_actions_adddup2(&actions, keepFd, 3);
  if (!errPath.empty())
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
  else if (errFd >= 0)
    posix_spawn_file_actions_adddup2(&actions, errFd, 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  Child c;
  const int rc = posix_spawnp(&c.pid, args[0], &actions, &attr, args.data(), envp.data());
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (capture) {
    close(pipeFds[1]);
    c.out = pipeFds[0];
  }
  if (rc != 0) c.pid = -1;
  return c;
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
    const std::string candidate = dir + "/" + name;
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

// Waits up to `seconds` for the child; its exit status, or -1 when it hung
// (it is then killed).
inline int WaitFor(pid_t pid, double seconds) {
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid)
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (Clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// A command's stdout, or "" when it failed.
inline std::string Output(const std::vector<std::string>& argv,
                          const std::vector<std::string>& env) {
  Child c = Spawn(argv, env, true);
  if (c.pid < 0) return "";
  std::string out = ReadAll(c.out);
  return WaitFor(c.pid, 30) == 0 ? out : "";
}

// An Xvfb of its own with the given screen and further options; its display
// (":N") once it accepts clients, "" when it did not start.
inline std::string StartXvfb(const std::string& screen, Child& xvfb,
                             const std::vector<std::string>& options = {}) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return "";
  std::vector<std::string> argv = {"Xvfb", "-displayfd", "3", "-screen", "0", screen,
                                   "-nolisten", "tcp"};
  argv.insert(argv.end(), options.begin(), options.end());
  xvfb = Spawn(argv, {}, false, fds[1]);
  close(fds[1]);
  // Xvfb writes its display number and a newline once it accepts clients.
  std::string number;
  char ch;
  while (xvfb.pid > 0 && read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
  close(fds[0]);
  return number.empty() ? "" : ":" + number;
}

// The environment of a game started in a test's own display: its own HOME
// and caches, silent audio.
inline std::vector<std::string> GameEnv(const std::string& display, const std::string& home) {
  return {"DISPLAY=" + display, "HOME=" + home, "SDL_AUDIODRIVER=dummy",
          "XDG_RUNTIME_DIR=" + home, "MESA_SHADER_CACHE_DIR=" + home};
}

inline void Stop(Child& c) {
  if (c.pid <= 0) return;
  kill(c.pid, SIGTERM);
  WaitFor(c.pid, 10);
  c.pid = -1;
}

}  // namespace child
