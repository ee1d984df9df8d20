#include "dialogs.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "box.h"
#include "platform/spawn.h"

namespace plat::sdl {

namespace {

// Reads fd to its end, polling every 20 ms; between polls `stop` may give up
// by returning true. False when it gave up.
bool ReadToEnd(int fd, std::string& out, const std::function<bool()>& stop) {
  char buf[4096];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    const int n = poll(&p, 1, 20);
    if (n > 0) {
      const ssize_t got = read(fd, buf, sizeof buf);
      if (got > 0)
        out.append(buf, static_cast<size_t>(got));
      else if (got == 0 || (errno != EINTR && errno != EAGAIN))
        return true;
    } else if (n < 0 && errno != EINTR) {
      return true;
    }
    if (stop && stop()) return false;
  }
}

// Whether the child has ended, without taking its exit status.
bool HasEnded(pid_t pid) {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == pid;
}

// Appends what fd holds now, without waiting for more.
void ReadWhatIsThere(int fd, std::string& out) {
  char buf[256];
  for (pollfd p{fd, POLLIN, 0}; out.size() <= 64 && poll(&p, 1, 0) > 0;) {
    const ssize_t got = read(fd, buf, sizeof buf);
    if (got <= 0) break;
    out.append(buf, static_cast<size_t>(got));
  }
}

// Waits for a child that leads a process group of its own; its exit status,
// -1 when a signal ended it. The whole group is killed at once when `kill_now`
// is set, or as soon as `stop` gives up.
int Reap(pid_t pid, bool kill_now, const std::function<bool()>& stop) {
  int status = 0;
  for (;;) {
    if (kill_now && kill(-pid, SIGKILL) != 0) kill(pid, SIGKILL);
    const pid_t w = waitpid(pid, &status, kill_now ? 0 : WNOHANG);
    if (w == pid) break;
    if (w < 0 && errno != EINTR) return -1;
    if (kill_now) continue;
    if (stop && stop())
      kill_now = true;
    else
      SDL_Delay(10);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One line, whatever the text's line breaks.
void NoBox(const std::string& why, const std::string& text) {
  Report("no message box (" + why + "): " + text);
}

// The X window of the game's window, for the box to stand above; 0 when
// there is none.
unsigned long XWindowOf(SDL_Window* window) {
  if (!window) return 0;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  return static_cast<unsigned long>(info.info.x11.window);
}

// A box that has not reached the display by then counts as dismissed.
constexpr Uint32 kShowWithinMs = 5000;

// Starts a helper program (found on PATH unless the name holds a slash) with
// the argument vector argv in a process group of its own, so that giving up
// ends whatever it started too. It gets nothing of the game's but its
// environment, standard error and a pipe as standard output, whose end to
// read is `out`. Its pid, -1 when it could not start (errno says why).
pid_t StartHelper(const std::string& program, const std::vector<std::string>& argv, int& out) {
  int fds[2];
  if (argv.empty() || pipe2(fds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&fa, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclosefrom_np(&fa, STDERR_FILENO + 1);
  // Signals the game blocks or handles are the helper's own again.
  pid_t pid = -1;
  const int err = SpawnProgram(pid, program, argv, environ, &fa, SpawnGroup::OwnGroup);
  posix_spawn_file_actions_destroy(&fa);
  close(fds[1]);
  if (err != 0) {
    close(fds[0]);
    errno = err;
    return -1;
  }
  out = fds[0];
  return pid;
}

// How a box ended when no button was hit: dismissed, or never shown.
constexpr int kDismissed = -1, kUnshown = -2;

// The game's own executable, which a box process runs (box.h). The kernel
// keeps it for as long as the game runs, also when its file is deleted or
// replaced meanwhile: no box program can go missing or come from another
// version of the game.
constexpr const char* kSelf = "/proc/self/exe";

// Runs one box to its end. `stop` is asked every 20 ms while it stands; true
// closes it as though dismissed. A box that does not show in time, or whose
// process ends without an answer, is dismissed too; one whose process finds
// no display that takes it, or can't start, is never shown.
int RunBox(SDL_Window* parent, const BoxDescription& box, const std::function<bool()>& stop) {
  int answer = -1;
  const pid_t pid = StartHelper(kSelf, BoxArgs(box, getpid(), XWindowOf(parent)), answer);
  if (pid < 0) {
    NoBox("its process could not start: " + std::string(std::strerror(errno)), box.text);
    return kUnshown;
  }
  const Uint32 started = SDL_GetTicks();
  std::string said;
  bool late = false, gone = false;
  const bool ended =
      ReadToEnd(answer, said,
                [&] {
                  if (said.size() > 64) return true;  // not our box
                  if (said.rfind("shown\n", 0) != 0 && SDL_GetTicks() - started > kShowWithinMs) {
                    late = true;
                    return true;
                  }
                  // The box process has ended, and the pipe may stay open: SDL's child,
                  // which shows the box, holds it too and outlives a box process killed
                  // outright. What the process said is all there is; its group, the box
                  // with it, goes below.
                  if (HasEnded(pid)) {
                    ReadWhatIsThere(answer, said);
                    gone = true;
                    return true;
                  }
                  return stop && stop();
                }) ||
      gone;
  close(answer);
  Reap(pid, true, nullptr);  // it has answered, or is given up
  int hit = kDismissed;
  const std::string shown = "shown\n";
  if (late) {
    NoBox("it did not show within 5 s", box.text);
  } else if (ended && (said == "unshown\n" || said == shown + "unshown\n")) {
    NoBox("no display takes it", box.text);
    hit = kUnshown;
  } else if (ended && said.rfind(shown, 0) == 0 && said.size() > shown.size() &&
             said.back() == '\n') {
    // The index of the button hit; -1 for a box closed otherwise.
    const std::string number = said.substr(shown.size(), said.size() - shown.size() - 1);
    for (size_t i = 0; i < box.buttons.size(); ++i)
      if (number == std::to_string(i)) hit = static_cast<int>(i);
  } else if (ended) {
    NoBox("its process ended without an answer", box.text);
  }
  return hit;
}

// The box stands in a process of its own (RunBox), so that a close request
// can take it down and nothing of its fate reaches the game. `stop` is asked
// every 20 ms while the box stands; true closes it as though dismissed (-1).
// The button hit, kDismissed or kUnshown.
int ShowBox(SDL_Window* parent, const std::string& title, const std::string& message,
            const std::vector<std::string>& buttons, const std::function<bool()>& stop) {
  const std::string text = BoxText(message);
  // What SDL does around a box of the window, done here where the window's
  // connection is: held keys read released, a pointer grab of a held button
  // (SDL's auto capture) is let go, and the window comes back to the front
  // afterwards.
  SDL_Window* focus = SDL_GetKeyboardFocus();
  SDL_ResetKeyboard();
  SDL_SetHintWithPriority(SDL_HINT_MOUSE_AUTO_CAPTURE, "0", SDL_HINT_OVERRIDE);
  const int hit = RunBox(parent, DescribeBox(title, text, buttons), stop);
  SDL_ResetHint(SDL_HINT_MOUSE_AUTO_CAPTURE);
  if (focus) SDL_RaiseWindow(focus);
  return hit;
}

// Cuts s to at most `keep` bytes by taking its middle out, at character
// boundaries of UTF-8.
std::string Middle(const std::string& s, size_t keep) {
  if (s.size() <= keep) return s;
  static const std::string dots = "...";
  size_t head = (keep - dots.size()) / 2;
  size_t tail = s.size() - (keep - dots.size() - head);
  auto inside = [&](size_t at) { return (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80; };
  while (head > 0 && inside(head)) --head;
  while (tail < s.size() && inside(tail)) ++tail;
  return s.substr(0, head) + dots + s.substr(tail);
}

std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The endings a file of a type is found under: a photo is as often
// "photo.jpeg" as "photo.jpg".
std::vector<std::string> EndingsOf(const std::string& ext) {
  static const std::vector<std::vector<std::string>> kKinds = {{"jpg", "jpeg", "jpe", "jfif"},
                                                               {"bmp", "dib"}};
  const std::string lower = Lower(ext);
  for (const auto& kind : kKinds)
    if (std::find(kind.begin(), kind.end(), lower) != kind.end()) return kind;
  return {lower};
}

// "*.jpg" in any case for zenity, whose patterns are globs matched case by
// case: "*.[jJ][pP][gG]". "" for an ending no pattern can hold: zenity
// splits its patterns at blanks, and a glob's own characters would not
// stand for themselves.
std::string AnyCasePattern(const std::string& ending) {
  std::string p = "*.";
  for (const char c : ending) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isspace(u) || std::strchr("|*?[]\\", c)) return "";
    if (std::isalpha(u)) {
      p += '[';
      p += static_cast<char>(std::tolower(u));
      p += static_cast<char>(std::toupper(u));
      p += ']';
    } else {
      p += c;
    }
  }
  return p;
}

}  // namespace

std::string BoxText(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0;;) {
    const size_t nl = text.find('\n', at);
    lines.push_back(Middle(text.substr(at, nl == std::string::npos ? nl : nl - at), kBoxLineMax));
    if (nl == std::string::npos) break;
    at = nl + 1;
  }
  if (lines.size() > kBoxLinesMax) {
    const size_t head = kBoxLinesMax / 2, tail = kBoxLinesMax - head - 1;
    lines.erase(lines.begin() + static_cast<long>(head), lines.end() - static_cast<long>(tail));
    lines.insert(lines.begin() + static_cast<long>(head), "...");
  }
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
  return out;
}

void ShowNotify(SDL_Window* parent, const std::string& title, const std::string& text,
                const std::function<bool()>& stop) {
  ShowBox(parent, title, text, {"OK"}, stop);
}

detail::BoxAnswer ShowConfirm(SDL_Window* parent, const std::string& title, const std::string& text,
                              const std::function<bool()>& stop) {
  const int hit = ShowBox(parent, title, text, {"OK", "Cancel"}, stop);
  return hit == 0          ? detail::BoxAnswer::Ok
         : hit == kUnshown ? detail::BoxAnswer::Unshown
                           : detail::BoxAnswer::Cancel;
}

std::vector<std::string> ZenityArgs(const std::string& title, const std::string& filter, bool save,
                                    const std::string& initial) {
  std::vector<std::string> args = {"--file-selection", "--title=" + title};
  if (save) {
    args.push_back("--save");
    args.push_back("--confirm-overwrite");
  }
  if (!initial.empty()) args.push_back("--filename=" + initial);
  // "Description:ext,ext;" -> "Description | *.[eE][xX][tT] ...", each
  // type under all of its endings.
  size_t start = 0;
  while (start < filter.size()) {
    size_t end = filter.find(';', start);
    if (end == std::string::npos) end = filter.size();
    const std::string group = filter.substr(start, end - start);
    start = end + 1;
    const size_t colon = group.find(':');
    std::string desc = Trim(colon == std::string::npos ? group : group.substr(0, colon));
    const std::string exts = colon == std::string::npos ? "" : group.substr(colon + 1);
    std::vector<std::string> pats;
    auto add = [&pats](const std::string& p) {
      if (std::find(pats.begin(), pats.end(), p) == pats.end()) pats.push_back(p);
    };
    size_t e = 0;
    while (e <= exts.size()) {
      size_t comma = exts.find(',', e);
      if (comma == std::string::npos) comma = exts.size();
      const std::string ext = Trim(exts.substr(e, comma - e));
      e = comma + 1;
      if (ext.empty()) continue;
      if (ext == "*") {
        add("*");
      } else {
        for (const std::string& ending : EndingsOf(ext))
          if (const std::string p = AnyCasePattern(ending); !p.empty()) add(p);
      }
    }
    std::string patterns;
    for (const std::string& p : pats) patterns += (patterns.empty() ? "" : " ") + p;
    if (patterns.empty()) continue;
    if (desc.empty()) desc = patterns;
    // zenity splits name and patterns at '|'.
    for (char& c : desc)
      if (c == '|') c = '/';
    desc += " | ";
    desc += patterns;
    args.push_back("--file-filter=" + desc);
  }
  return args;
}

ProgramResult RunProgram(const std::vector<std::string>& argv, const std::function<bool()>& idle) {
  ProgramResult r;
  int out = -1;
  const pid_t pid = StartHelper(argv.empty() ? "" : argv[0], argv, out);
  if (pid < 0) return r;
  r.started = true;
  const bool ended = ReadToEnd(out, r.out, idle);
  close(out);
  r.status = Reap(pid, !ended, idle);
  // The shell convention for "command not found" where exec failed late.
  if (r.status == 127 && r.out.empty()) r.started = false;
  return r;
}

std::string ShowFileRequester(SDL_Window* parent, const std::string& app_title,
                              const std::string& title, const std::string& filter, bool save,
                              const std::string& initial, const std::function<bool()>& stop) {
  std::vector<std::string> argv = {"zenity"};
  for (std::string& a : ZenityArgs(title.empty() ? app_title : title, filter, save, initial))
    argv.push_back(std::move(a));
  ProgramResult r = RunProgram(argv, stop);
  if (!r.started) {
    ShowNotify(parent, app_title,
               "No file requester is available.\nPlease install zenity to choose files.", stop);
    return "";
  }
  return PathFromZenity(r);
}

std::string PathFromZenity(const ProgramResult& r) {
  if (!r.started || r.status != 0) return "";
  std::string out = r.out;
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

}  // namespace plat::sdl
