// Time from SIGTERM to the end of the real game while a message box is due.
//
// Four cases, each run N times under one Xvfb of the bench's own (1024 x 768):
//
//   plain      SIGTERM in the menu, no box: the reference.
//   question   the menu is open and Escape has opened the quit question; the
//              box stands when SIGTERM comes.
//   home-file  HOME is a regular file, so the settings can't be saved; SIGTERM
//              comes in the menu, and the failed save at the end is due.
//
//   xkill      the quit question stands and its X client is killed (xkill -id,
//              as a window manager's force-quit does); the time runs until
//              the game asks again while Escape is held (its next box process
//              starts), not until an end; the note gives when the killed box's
//              process ended.
//
// For each run it prints the seconds from SIGTERM until the process has ended
// (seen the moment it ends), or that it still ran after --cap seconds (it is
// killed then, with its boxes), whether a box of the game still stood then,
// and whether the settings were saved or, with HOME a file, the failed save
// was reported on stderr; then the median of each case. The game is this
// build's unless --game names another build; --cores pins Xvfb and the game
// (taskset's list syntax).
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
#include "child_process.h"

namespace {

namespace fs = std::filesystem;
using Env = std::vector<std::string>;

const char* const kMessage = "The ini-file with your personal configuration couldn't be saved.";

std::string Run(const std::vector<std::string>& argv, const Env& env, double seconds = 10) {
  return child::Output(argv, env, seconds);
}

// Ids of the viewable X windows with exactly this title.
std::set<std::string> WindowsTitled(const std::string& title, const Env& env) {
  std::set<std::string> ids;
  std::istringstream tree(Run({"xwininfo", "-root", "-tree"}, env));
  const std::string quoted = " \"" + title + "\"";
  for (std::string line; std::getline(tree, line);) {
    const size_t id = line.find_first_not_of(' '), end = line.find(' ', id);
    if (id == std::string::npos || line.compare(id, 2, "0x") != 0 ||
        line.compare(end, quoted.size(), quoted) != 0)
      continue;
    const std::string w = line.substr(id, end - id);
    if (Run({"xwininfo", "-id", w}, env).find("IsViewable") != std::string::npos) ids.insert(w);
  }
  return ids;
}

void KillGroup(pid_t pid) {
  killpg(pid, SIGKILL);
  child::WaitFor(pid, 10);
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

struct Result {
  std::optional<double> seconds;  // none: not ended (not answered) within the cap
  std::string note;
};

// Seconds from killing the box's client to the game's next box (it asks
// again as Escape is held), and to the end of the killed box's process; both
// read from /proc, so that no slow helper program gets in the way.
Result AnswerAfterXkill(pid_t game, const std::string& box, const Env& env, double cap) {
  const std::set<std::string> killed = Children(game);
  Run({"xkill", "-id", box}, env);
  const double t0 = bench::NowMs();  // the client is killed once xkill has returned
  std::optional<double> freed;
  auto since = [&] { return (bench::NowMs() - t0) / 1000; };
  char text[96];
  while (since() < cap) {
    Run({"xdotool", "keydown", "Escape"}, env);
    const double end = bench::NowMs() + 500;
    bool asked = false;
    while (bench::NowMs() < end && !asked) {
      bool left = true;
      for (const std::string& kid : Children(game)) {
        const bool old = killed.count(kid) > 0;
        left = left && !old;
        asked = asked || !old;
      }
      if (!freed && left) freed = since();
      bench::Sleep(2);
    }
    Run({"xdotool", "keyup", "Escape"}, env);
    if (asked) {
      std::snprintf(text, sizeof text, "asked again; the box's process ended after %.3f s",
                    freed.value_or(-1));
      return {since(), text};
    }
  }
  std::snprintf(text, sizeof text, "the box's process ended after %.3f s", freed.value_or(-1));
  return {std::nullopt, "Escape not answered; " + std::string(freed ? text : "the box's process still ran")};
}

Result OneRun(const std::string& which, const std::string& game, const std::string& display,
              const cpu_set_t* cores, double cap) {
  char tmpl[] = "/tmp/vud-close-bench-XXXXXX";
  if (!mkdtemp(tmpl)) return {std::nullopt, "no temporary folder"};
  const std::string tmp = tmpl, home = tmp + "/home", err = tmp + "/stderr";
  if (which == "home-file")
    std::ofstream(home) << "not a folder\n";
  else
    fs::create_directory(home);
  const Env env = {"DISPLAY=" + display, "HOME=" + home, "SDL_AUDIODRIVER=dummy",
                   "XDG_RUNTIME_DIR=" + tmp, "MESA_SHADER_CACHE_DIR=" + tmp};
  child::Options how;
  how.outPath = "/dev/null";
  how.errPath = err;
  how.cores = cores;
  how.ownSession = true;  // killing its group takes any box it left along
  const pid_t pid = child::Spawn({game}, env, how).pid;
  Result r = [&]() -> Result {
    std::istringstream found(
        Run({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^VudivUdover$"}, env, 20));
    std::string wid;
    if (!(found >> wid)) return {std::nullopt, "no game window"};
    Run({"xdotool", "windowfocus", "--sync", wid}, env);
    // A typed character ends the intro: the menu.
    Run({"xdotool", "mousemove", "--window", wid, "700", "20", "type", "a"}, env);
    bench::Sleep(2000);
    // The box is a window of its own with the game's title.
    const std::set<std::string> before = WindowsTitled("VudivUdover", env);
    auto box = [&]() -> std::string {
      for (const std::string& w : WindowsTitled("VudivUdover", env))
        if (!before.count(w)) return w;
      return "";
    };
    std::string asked;
    if (which == "question" || which == "xkill") {
      // The game asks while Escape is held at one of its frames.
      Run({"xdotool", "keydown", "Escape"}, env);
      for (const double end = bench::NowMs() + 10000; asked.empty() && bench::NowMs() < end;
           bench::Sleep(50))
        asked = box();
      Run({"xdotool", "keyup", "Escape"}, env);
      if (asked.empty()) return {std::nullopt, "no quit question"};
      bench::Sleep(300);
    }
    if (which == "xkill") return AnswerAfterXkill(pid, asked, env, cap);
    const double t0 = bench::NowMs();
    kill(pid, SIGTERM);
    const bool ended = child::EndsWithin(pid, cap);
    const double seconds = (bench::NowMs() - t0) / 1000;
    std::vector<std::string> note;
    if (!box().empty()) note.push_back("a box still stood");
    std::ifstream in(err);
    const bool reported =
        std::string(std::istreambuf_iterator<char>(in), {}).find(kMessage) != std::string::npos;
    if (which == "home-file")
      note.push_back(reported ? "message on stderr" : "no message on stderr");
    else
      note.push_back(fs::exists(home + "/.VudivUdover.ini") ? "settings saved"
                                                             : "settings not saved");
    std::string text;
    for (const std::string& n : note) text += (text.empty() ? "" : ", ") + n;
    return {ended ? std::optional<double>(seconds) : std::nullopt, text};
  }();
  if (pid > 0) KillGroup(pid);  // whatever it left behind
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
    const bool xkill = which == "xkill";
    std::vector<double> ended;
    int counted = 0;
    for (int k = 0; k < runs; ++k) {
      const Result r = OneRun(which, game, display, pin, cap);
      const char* name = which.c_str();
      if (!r.seconds && (r.note == "no game window" || r.note == "no quit question")) {
        std::printf("%-9s run %d: %s\n", name, k + 1, r.note.c_str());
        continue;
      }
      ++counted;
      if (r.seconds) {
        ended.push_back(*r.seconds);
        std::printf("%-9s run %d: %.3f s; %s\n", name, k + 1, *r.seconds, r.note.c_str());
      } else {
        std::printf("%-9s run %d: %s after %.0f s%s; %s\n", name, k + 1,
                    xkill ? "not answered" : "still running", cap, xkill ? "" : " (killed)",
                    r.note.c_str());
      }
      std::fflush(stdout);
    }
    if (counted > 0 && static_cast<int>(ended.size()) == counted)
      std::printf("%-9s median %.3f s %s\n", which.c_str(), bench::Median(ended),
                  xkill ? "from xkill to Escape answered" : "from SIGTERM to the end");
    else if (counted > 0)
      std::printf("%-9s %d of %d runs did not %s within %.0f s\n", which.c_str(),
                  counted - static_cast<int>(ended.size()), counted,
                  xkill ? "answer Escape" : "end", cap);
  }
  child::Stop(xvfb);
  return 0;
}
