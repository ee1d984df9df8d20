// Starting a program afresh with an argument vector, never through a shell:
// the game's message boxes and file requester, and the programs that the
// tests and benches drive (tests/support/child_process.h). Header-only, so
// that a test program that links none of the platform can use it too.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/types.h>

#include <cerrno>
#include <string>
#include <vector>

namespace plat {

enum class SpawnGroup {
  Same,        // the caller's process group
  OwnGroup,    // a process group of its own, which killpg takes down with all it started
  OwnSession,  // a session and process group of its own
};

// Starts `program` (found on PATH unless it holds a slash) with the argument
// vector `argv` (argv[0] as it is, which may differ from `program`), the
// environment `envp` and the descriptors as `files` arranges them (nullptr:
// the caller's). Signals that the caller blocks, handles or ignores are the
// program's own again: every one at its default action, none blocked. 0 and
// the program's pid in `pid`, else posix_spawnp's error.
inline int SpawnProgram(pid_t& pid, const std::string& program,
                        const std::vector<std::string>& argv, char* const* envp,
                        const posix_spawn_file_actions_t* files, SpawnGroup group) {
  if (argv.empty()) return EINVAL;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (group == SpawnGroup::OwnGroup) flags |= POSIX_SPAWN_SETPGROUP;
  if (group == SpawnGroup::OwnSession) flags |= POSIX_SPAWN_SETSID;
  posix_spawnattr_setflags(&attr, flags);
  posix_spawnattr_setpgroup(&attr, 0);
  const int err = posix_spawnp(&pid, program.c_str(), files, &attr, args.data(), envp);
  posix_spawnattr_destroy(&attr);
  return err;
}

}  // namespace plat
