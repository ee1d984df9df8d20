// Time from SIGTERM to the end of the real game while a message box is due.
//
// Four cases, each run N times under one Xvfb of the bench's own (1024 x 768):
//
//   plain      SIGTERM in the menu, no box: the reference.
//   question   the menu is open and Escape has opened the quit question; the
//              box stands when SIGTERM comes.
//   home-file  HOME is a regular file, so the settings can't be saved; SIGTERM
//              comes in the menu, and the failed save at the end is due.
//   xkill      the quit question stands and its X client is killed (xkill -id,
//              as a window manager's force-quit does); the time runs until
//              the game asks again while Escape is held (its next box process
//              starts), not until an end; the note gives when the killed box's
//              process ended.
//
// Each run prints the seconds from SIGTERM until the process has ended, or
// that it still ran after --cap seconds (it is killed then, with its boxes),
// whether a box of the game still stood then, and whether the settings were
// saved or, with HOME a file, the failed save was reported on stderr; then
// each case's median. --game names another build's game; --cores pins Xvfb
// and the game (taskset's list syntax).
//
//   close_bench [--game PATH] [--runs N] [--cap SECONDS] [--cores LIST] [--cases LIST]
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../support/bench_util.h"

namespace {

namespace fs = std::filesystem;
using Env = std::vector<std::string>;
using child::Output;

const char* const kMessage = "The ini-file with your personal configuration couldn't be saved.";

// Ids of the viewable X windows with exactly this title.
std::set<std::string> WindowsTitled(const std::string& title, const Env& env) {
  std::set<std::string> ids;
  std::istringstream tree(Output({"xwininfo", "-root", "-tree"}, env));
  const std::string quoted = " \"" + title + "\"";
  for (std::string line; std::getline(tree, line);) {
    const size_t id = line.find("0x"), end = line.find(' ', id);
    if (id == std::string::npos || line.compare(end, quoted.size(), quoted) != 0) continue;
    const std::string w = line.substr(id, end - id);
    if (Output({"xwininfo", "-id", w}, env).find("IsViewable") != std::string::npos) ids.insert(w);
  }
  return ids;
}

// The pids of a process's children, read from /proc (no helper program).
std::set<std::string> Children(pid_t pid) {
  std::set<std::string> kids;
  std::error_code ec;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream in(task.path() / "children");
    for (std::string kid; in >> kid;) kids.insert(kid);
  }
  return kids;
}

// The seconds to the end (to the answer), none when it did not come within the cap.
struct Result {
  std::optional<double> seconds;
  std::string note;
};

// Seconds from killing the box's client to the game's next box (it asks
// again as Escape is held), and to the end of the killed box's process; both
// read from /proc, so that no slow helper program gets in the way. Escape is
// pressed once that process has ended, as a player would press it once the
// box is gone: a press before the game has taken the box's end is dropped
// with the input that the closed box leaves.
Result AnswerAfterXkill(pid_t game, const std::string& box, const Env& env, double cap) {
  const std::set<std::string> killed = Children(game);
  Output({"xkill", "-id", box}, env);
  const double t0 = bench::NowMs();  // the client is killed once xkill has returned
  auto since = [&] { return (bench::NowMs() - t0) / 1000; };
  auto children = [&](bool among_killed) {  // how many of the game's are among the killed, or not
    int n = 0;
    for (const std::string& kid : Children(game)) n += killed.count(kid) == among_killed;
    return n;
  };
  while (children(true) > 0 && since() < cap) bench::Sleep(2);
  char ended[64] = "the box's process still ran";
  if (since() < cap)
    std::snprintf(ended, sizeof ended, "the box's process ended after %.3f s", since());
  while (since() < cap) {
    Output({"xdotool", "keydown", "Escape"}, env);
    bool asked = false;
    for (const double end = bench::NowMs() + 500; bench::NowMs() < end && !asked; bench::Sleep(2))
      asked = children(false) > 0;
    Output({"xdotool", "keyup", "Escape"}, env);
    if (asked) return {since(), std::string("asked again; ") + ended};
  }
  return {std::nullopt, std::string("Escape not answered; ") + ended};
}

// One run of the case in `home`; the game ran as `pid`, its stderr in `err`.
Result Measure(const std::string& which, pid_t pid, const Env& env, const std::string& home,
               const std::string& err, double cap) {
  std::istringstream found(
      Output({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^VudivUdover$"}, env, 20));
  std::string wid;
  if (!(found >> wid)) return {std::nullopt, "no game window"};
  Output({"xdotool", "windowfocus", "--sync", wid}, env);
  // A typed character ends the intro: the menu.
  Output({"xdotool", "mousemove", "--window", wid, "700", "20", "type", "a"}, env);
  bench::Sleep(2000);
  // The box is a window of its own with the game's title.
  const std::set<std::string> before = WindowsTitled("VudivUdover", env);
  auto box = [&]() -> std::string {
    for (const std::string& w : WindowsTitled("VudivUdover", env))
      if (!before.contains(w)) return w;
    return "";
  };
  std::string asked;
  if (which == "question" || which == "xkill") {
    // The game asks while Escape is held at one of its frames.
    Output({"xdotool", "keydown", "Escape"}, env);
    for (const double end = bench::NowMs() + 10000; asked.empty() && bench::NowMs() < end;
         bench::Sleep(50))
      asked = box();
    Output({"xdotool", "keyup", "Escape"}, env);
    if (asked.empty()) return {std::nullopt, "no quit question"};
    bench::Sleep(300);
  }
  if (which == "xkill") return AnswerAfterXkill(pid, asked, env, cap);
  const double t0 = bench::NowMs();
  kill(pid, SIGTERM);
  const bool ended = child::EndsWithin(pid, cap);
  const double seconds = (bench::NowMs() - t0) / 1000;
  std::string note = box().empty() ? "" : "a box still stood, ";
  std::ifstream in(err);
  const std::string said(std::istreambuf_iterator<char>(in), {});
  if (which == "home-file")
    note += said.find(kMessage) != std::string::npos ? "message on stderr" : "no message on stderr";
  else
    note += fs::exists(home + "/.VudivUdover.ini") ? "settings saved" : "settings not saved";
  return {ended ? std::optional<double>(seconds) : std::nullopt, note};
}

Result OneRun(const std::string& which, const std::string& game, const std::string& display,
              const cpu_set_t* cores, double cap) {
  const std::string tmp = bench::TempDir("vud-close-bench-");
  if (tmp.empty()) return {std::nullopt, "no temporary folder"};
  const std::string home = tmp + "/home", err = tmp + "/stderr";
  if (which == "home-file")
    std::ofstream(home) << "not a folder\n";
  else
    fs::create_directory(home);
  const Env env = {"DISPLAY=" + display, "HOME=" + home, "SDL_AUDIODRIVER=dummy",
                   "XDG_RUNTIME_DIR=" + tmp, "MESA_SHADER_CACHE_DIR=" + tmp};
  child::Options how;
  how.errPath = err;
  how.cores = cores;
  how.ownSession = true;  // killing its group takes any box it left along
  const pid_t pid = child::Spawn({game}, env, how).pid;
  Result r = Measure(which, pid, env, home, err, cap);
  if (pid > 0) killpg(pid, SIGKILL);  // whatever it left behind
  child::WaitFor(pid, 10);
  std::error_code ec;
  fs::remove_all(tmp, ec);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  std::string game = VUD_GAME, cases = "plain,question,home-file,xkill";
  int runs = 3;
  double cap = 10;
  std::optional<cpu_set_t> cores;
  for (int k = 1; k < argc; ++k) {
    const std::string a = argv[k];
    const char* v = k + 1 < argc ? argv[++k] : nullptr;
    if (a == "--game" && v) {
      game = v;
    } else if (a == "--runs" && v) {
      runs = std::max(1, std::atoi(v));
    } else if (a == "--cap" && v) {
      cap = std::atof(v);
    } else if (a == "--cores" && v && (cores = child::ParseCores(v))) {
    } else if (a == "--cases" && v) {
      cases = v;
    } else {
      std::fprintf(stderr, "usage: close_bench [--game PATH] [--runs N] [--cap SECONDS] "
                           "[--cores LIST] [--cases LIST]\n");
      return 2;
    }
  }
  if (access(game.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "close_bench: no game at %s\n", game.c_str());
    return 1;
  }
  const cpu_set_t* pin = cores ? &*cores : nullptr;
  child::Child xvfb;
  const std::string display =
      bench::StartX(std::nullopt, pin, xvfb, "1024x768x24", {"-auth", "/dev/null", "-noreset"});
  if (display.empty()) {
    std::fprintf(stderr, "close_bench: Xvfb did not start\n");
    return 1;
  }
  std::istringstream list(cases);
  for (std::string which; std::getline(list, which, ',');) {
    const char* name = which.c_str();
    const bool xkill = which == "xkill";
    std::vector<double> ended;
    int counted = 0;
    for (int k = 1; k <= runs; ++k, std::fflush(stdout)) {
      const Result r = OneRun(which, game, display, pin, cap);
      if (!r.seconds && (r.note == "no game window" || r.note == "no quit question")) {
        std::printf("%-9s run %d: %s\n", name, k, r.note.c_str());
        continue;
      }
      ++counted;
      if (r.seconds) ended.push_back(*r.seconds);
      char shown[64];
      std::snprintf(shown, sizeof shown, "%.3f s", r.seconds.value_or(0));
      if (!r.seconds)
        std::snprintf(shown, sizeof shown,
                      xkill ? "not answered after %.0f s" : "still running after %.0f s (killed)",
                      cap);
      std::printf("%-9s run %d: %s; %s\n", name, k, shown, r.note.c_str());
    }
    const int missing = counted - static_cast<int>(ended.size());
    if (counted > 0 && missing == 0)
      std::printf("%-9s median %.3f s %s\n", name, bench::Median(ended),
                  xkill ? "from xkill to Escape answered" : "from SIGTERM to the end");
    else if (counted > 0)
      std::printf("%-9s %d of %d runs did not %s within %.0f s\n", name, missing, counted,
                  xkill ? "answer Escape" : "end", cap);
  }
  child::Stop(xvfb);
  return 0;
}
