// The process's owner: its set-up in the order main() calls it, and its end
// (the store, the end hooks, the exit, the end when memory runs out).
#include "platform/process.h"

#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "front/front.h"
#include "process/desktop_bus.h"
#include "process/shader_cache.h"

namespace plat {

TProcess::TProcess(int argc, char** argv) : argc_(argc), argv_(argv) {}

bool TProcess::StartedAsBox() const {
  return argc_ >= 1 && argv_ && argv_[0] && std::strcmp(argv_[0], kBoxName) == 0;
}

void TProcess::SetEnvironment() {
  // A frame has a few hundred vertices: the software rasteriser's vertex
  // compiler costs a third of start-up and saves nothing per frame. Other
  // drivers ignore the variable.
  setenv("DRAW_USE_LLVM", "0", 0);
  process::KeepShaderCacheOffAFullDisk();
  // The C library gives each of the rasteriser's twenty-odd threads an arena
  // of 64 MiB of address space: under a limit of 1 GiB of it (ulimit -v) the
  // driver found none left for its context and crashed. A few arenas serve
  // as well.
  if (!std::getenv("MALLOC_ARENA_MAX")) mallopt(M_ARENA_MAX, 4);
  // SDL's start would wait for a bus that does not answer without end,
  // before any window; the game needs none.
  process::KeepOffSilentBuses();
}

void TProcess::SetSignals() {
  // A write to a pipe whose reader has gone (standard error into a closed
  // pager or `| head`) or beyond a file-size limit (ulimit -f) would end the
  // game by a signal, and the play since the start would be lost. Ignored,
  // such a write fails with an error, as on a full disk, and the settings'
  // save reports it. Only the default action is changed: a handler that a
  // preloaded tool installed stays. The programs the game starts get the
  // defaults back (StartHelper).
  for (const int sig : {SIGPIPE, SIGXFSZ}) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) ||
        old.sa_handler != SIG_DFL)
      continue;
    struct sigaction now {};
    now.sa_handler = SIG_IGN;
    sigemptyset(&now.sa_mask);
    sigaction(sig, &now, nullptr);
  }
}

void TProcess::OpenClosedStandardDescriptors() {
  // A game started with `2>&-` would otherwise write its standard error into
  // the next file it opens (the settings, the driver's caches).
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor, so this one: those below are open.
    const int null = open("/dev/null", O_RDWR);
    if (null < 0) return;  // nothing better to put there
    if (null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
}

// ---------------------------------------------------------------- the end

namespace {

struct Ending {
  std::function<void()> store;
  std::vector<std::function<void()>> hooks;
  bool system_gone = false;  // see EndWithoutSystem
};
Ending& E() {
  static Ending e;
  return e;
}

// The store first, then the hooks, last registered first; each runs once
// even if it ends again.
void RunEndHooks() {
  auto& e = E();
  if (auto store = std::exchange(e.store, nullptr)) store();
  while (!e.hooks.empty()) {
    auto hook = std::move(e.hooks.back());
    e.hooks.pop_back();
    hook();
  }
}

}  // namespace

void detail::ResetEnd() { E() = Ending(); }

void StoreAtEnd(std::function<void()> store) { E().store = std::move(store); }

void OnEnd(std::function<void()> hook) {
  if (hook) E().hooks.push_back(std::move(hook));
}

void End(int status) {
  RunEndHooks();
  detail::Current().Shutdown();
  std::exit(status);
}

bool detail::SystemGone() { return E().system_gone; }

void detail::EndWithoutSystem() {
  E().system_gone = true;
  RunEndHooks();
}

// ---------------------------------------------------------------- memory

namespace {

// The thread that runs the game: the one that loads the program. Only its
// own object is set here.
const std::thread::id g_game_thread = std::this_thread::get_id();
thread_local int t_soft_allocations = 0;
// Given back when the memory runs out, so that the end hooks can still save.
void* g_reserve = nullptr;

void OnOutOfMemory() {
  if (t_soft_allocations > 0) throw std::bad_alloc();
  EndOutOfMemory();
}

}  // namespace

bool detail::OnGameThread() { return std::this_thread::get_id() == g_game_thread; }

void TProcess::ReserveMemory() {
  if (!g_reserve) g_reserve = std::malloc(4 << 20);
  std::set_new_handler(OnOutOfMemory);
}

void EndOutOfMemory() {
  static std::atomic<bool> ending{false};
  constexpr char kLine[] = "vudivudover: out of memory\n";
  if (ending.exchange(true)) _exit(EXIT_FAILURE);  // again, in the hooks or another thread
  std::free(g_reserve);
  g_reserve = nullptr;
  [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, kLine, sizeof kLine - 1);
  // The hooks touch the game's state, which only its own thread may.
  if (detail::OnGameThread()) detail::EndWithoutSystem();
  _exit(EXIT_FAILURE);
}

detail::SoftAllocations::SoftAllocations() { ++t_soft_allocations; }
detail::SoftAllocations::~SoftAllocations() { --t_soft_allocations; }

}  // namespace plat
