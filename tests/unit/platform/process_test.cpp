// The process's owner: its set-up steps and the order of the end.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "backend.h"
#include "fixture.h"
#include "platform/process.h"

namespace {

namespace t = plat::test;

using Process = PlatformTest;

TEST_F(Process, TheStoreRunsFirstAndOnceThenTheHooksLastFirst) {
  std::vector<std::string> ran;
  plat::OnEnd([&] { ran.push_back("first hook"); });
  plat::StoreAtEnd([&] { ran.push_back("replaced store"); });
  plat::StoreAtEnd([&] { ran.push_back("store"); });
  plat::OnEnd([&] { ran.push_back("second hook"); });
  EXPECT_THROW(plat::End(), t::ProgramEnded);
  EXPECT_EQ(ran, (std::vector<std::string>{"store", "second hook", "first hook"}));
  EXPECT_THROW(plat::End(), t::ProgramEnded);
  EXPECT_EQ(ran.size(), 3u);
}

// The display lost or memory short: the same store and hooks, in the same order.
TEST_F(Process, AnEndWithoutTheSystemStoresToo) {
  std::vector<std::string> ran;
  plat::OnEnd([&] { ran.push_back("hook"); });
  plat::StoreAtEnd([&] { ran.push_back("store"); });
  plat::detail::EndWithoutSystem();
  EXPECT_EQ(ran, (std::vector<std::string>{"store", "hook"}));
}

TEST_F(Process, OnlyTheBoxsOwnNameMakesABox) {
  const struct {
    std::vector<const char*> argv;
    bool box;
  } cases[] = {
      {{"vudivudover-box", "1", "0", "0", "0", "T", "text", "OK"}, true},
      {{"vudivudover-box"}, true},  // its arguments are the box's to check
      {{"vudivudover"}, false},
      {{"/usr/bin/vudivudover-box"}, false},
      {{"vudivudover", "vudivudover-box"}, false},
      {{""}, false},
      {{}, false},
  };
  for (const auto& c : cases) {
    std::vector<char*> argv;
    for (const char* a : c.argv) argv.push_back(const_cast<char*>(a));
    argv.push_back(nullptr);
    const plat::TProcess process(static_cast<int>(c.argv.size()), argv.data());
    EXPECT_EQ(process.StartedAsBox(), c.box) << (c.argv.empty() ? "no argv[0]" : c.argv[0]);
  }
  EXPECT_FALSE(plat::TProcess(1, nullptr).StartedAsBox());
}

// Set up in a child of its own, which answers by its exit status.
int InChild(void (*run)()) {
  const pid_t pid = fork();
  if (pid == 0) {
    run();
    _exit(0);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

bool Ignored(int sig) {
  struct sigaction now {};
  return sigaction(sig, nullptr, &now) == 0 && !(now.sa_flags & SA_SIGINFO) &&
         now.sa_handler == SIG_IGN;
}

void Untouched(int) {}

TEST_F(Process, WritesFailInsteadOfEndingButAHandlerStays) {
  EXPECT_EQ(InChild([] {
              signal(SIGPIPE, SIG_DFL);
              signal(SIGXFSZ, Untouched);
              plat::TProcess(0, nullptr).SetSignals();
              struct sigaction xfsz {};
              sigaction(SIGXFSZ, nullptr, &xfsz);
              if (!Ignored(SIGPIPE)) _exit(1);
              if (xfsz.sa_handler != Untouched) _exit(2);
              // A write to a pipe whose reader has gone fails instead.
              int fds[2];
              if (pipe(fds) != 0) _exit(3);
              close(fds[0]);
              if (write(fds[1], "x", 1) != -1 || errno != EPIPE) _exit(4);
            }),
            0);
}

TEST_F(Process, TheDriversEnvironmentKeepsWhatTheUserSet) {
  EXPECT_EQ(InChild([] {
              unsetenv("DRAW_USE_LLVM");
              plat::TProcess(0, nullptr).SetEnvironment();
              const char* v = std::getenv("DRAW_USE_LLVM");
              if (!v || std::string(v) != "0") _exit(1);
              setenv("DRAW_USE_LLVM", "1", 1);
              plat::TProcess(0, nullptr).SetEnvironment();
              if (std::string(std::getenv("DRAW_USE_LLVM")) != "1") _exit(2);
            }),
            0);
}

// A step of the window's opening that never returns ends the process, with
// a line that names what it waits for; one that returns in time ends
// nothing.
TEST_F(Process, AStartStepThatNeverReturnsEndsTheProcessNamingIt) {
  int err[2];
  ASSERT_EQ(pipe(err), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(err[1], STDERR_FILENO);
    { const plat::detail::StartWatch quick("the quick one", 100); }
    const plat::detail::StartWatch held("the silent thing", 200);
    sleep(10);
    _exit(0);
  }
  close(err[1]);
  std::string said;
  char buf[256];
  for (ssize_t n; (n = read(err[0], buf, sizeof buf)) > 0;)
    said.append(buf, static_cast<size_t>(n));
  close(err[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_EQ(said,
            "vudivudover: the window did not open: no answer from the silent thing in 0.2 s\n");
}

TEST_F(Process, ClosedStandardDescriptorsGetDevNull) {
  EXPECT_EQ(InChild([] {
              close(STDIN_FILENO);
              close(STDERR_FILENO);
              plat::TProcess(0, nullptr).OpenClosedStandardDescriptors();
              for (const int fd : {STDIN_FILENO, STDERR_FILENO})
                if (fcntl(fd, F_GETFD) == -1) _exit(1);
              // The next file opened takes a descriptor above them.
              const int next = open("/dev/null", O_RDONLY);
              if (next <= STDERR_FILENO) _exit(2);
            }),
            0);
}

}  // namespace
