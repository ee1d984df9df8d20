// The process's owner: what the program does to its own process, from the
// first statement of main() to its exit. One TProcess lives in main(); what
// it sets up, it does in the order main() calls it, and nothing of it runs
// before main. Programs without one (tests, benches) run with the process
// as it was started, and plat::End still ends them.
#pragma once

namespace plat {

// argv[0] of a message box's process: the program's own executable started
// again (/proc/self/exe) to show one box and end (the SDL backend's box.h).
constexpr const char* kBoxName = "vudivudover-box";

class TProcess {
 public:
  TProcess(int argc, char** argv);
  ~TProcess() = default;
  TProcess(const TProcess&) = delete;
  TProcess& operator=(const TProcess&) = delete;

  // Whether this process was started as a message box: then nothing of the
  // program's own may run in it, only ShowBoxProcess.
  bool StartedAsBox() const;

  // The environment that the drivers read, set before any thread starts (a
  // change under a thread that reads it can crash that thread); a value the
  // user set stays: the software rasteriser without its vertex compiler,
  // Mesa's shader cache off on a full disk, a few allocator arenas. A
  // session or system bus that does not answer within 2 s is turned off
  // ("disabled:"), for the program and what it starts.
  void SetEnvironment();
  // A write to a reader that has gone, or beyond a file-size limit, fails
  // with an error instead of ending the program (SIGPIPE and SIGXFSZ
  // ignored where their action is the default one).
  void SetSignals();
  // A reserve of memory for the end hooks, and the end when memory runs out
  // (EndOutOfMemory).
  void ReserveMemory();
  // /dev/null on each of descriptors 0, 1 and 2 that is closed.
  void OpenClosedStandardDescriptors();

  // The display's probe, its waits and the display-loss handler come when
  // the backend connects (ReachDisplay in backend.h); the end is plat::End,
  // plat::EndOutOfMemory and what storage registers with plat::StoreAtEnd.

 private:
  int argc_;
  char** argv_;
};

// The message box that the argument vector of a box process describes,
// shown by the backend the program links; ends the process.
[[noreturn]] void ShowBoxProcess(int argc, char** argv);

}  // namespace plat
