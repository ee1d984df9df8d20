#include "dialogs.h"

#include <SDL.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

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

// The descriptors this process holds, listed before a fork.
std::vector<int> OpenDescriptors() {
  std::vector<int> fds;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (const dirent* e = readdir(dir))
      if (std::isdigit(static_cast<unsigned char>(e->d_name[0]))) fds.push_back(std::atoi(e->d_name));
    closedir(dir);
  } else {
    for (int fd = 0; fd < 1024; ++fd)
      if (fcntl(fd, F_GETFD) != -1) fds.push_back(fd);
  }
  return fds;
}

void NoBox(const char* why, const std::string& text) {
  std::fprintf(stderr, "vudivudover: no message box (%s): %s\n", why, text.c_str());
}

// The box's child: the button hit as SDL stores it, where it goes, and the
// game that asked.
constexpr int kNoHitYet = INT_MIN;
int g_box_hit = kNoHitYet;
int g_box_answer = -1;
pid_t g_box_game = -1;

// Sends the hit once SDL has it and ends the child. A game that went away
// without taking the box down (killed) takes it along: the child leads the
// box's process group.
void AnswerOnceHit(int) {
  if (getppid() != g_box_game) {
    if (getpgrp() == getpid()) kill(0, SIGKILL);
    _exit(1);
  }
  const int hit = *static_cast<volatile int*>(&g_box_hit);
  if (hit == kNoHitYet) return;
  if (write(g_box_answer, &hit, sizeof hit) != static_cast<ssize_t>(sizeof hit)) _exit(1);
  _exit(0);
}

// Shows the box and writes back the button hit (-1 for none).
[[noreturn]] void BoxChild(const SDL_MessageBoxData& box, const std::vector<int>& fds,
                           int answer, pid_t game) {
  setpgid(0, 0);
  g_box_game = game;
  // The box opens a connection of its own to the display, but SDL still
  // talks on the copy of the game's connection around it: it writes before
  // the box and asks a question after it (whether the window to raise is
  // mapped). Any byte from here would break the game's stream, so every
  // inherited descriptor but stdio and the answer becomes a socket that
  // takes writes and never answers; the number stays taken, so the box's
  // own connection can't land on it.
  int sink[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, sink) != 0) _exit(1);
  for (int fd : fds)
    if (fd > STDERR_FILENO && fd != answer && fd != sink[0] && fd != sink[1]) dup2(sink[0], fd);
  // The question after the box then waits for good: the hit is sent from a
  // timer as soon as SDL has stored it.
  g_box_answer = answer;
  struct sigaction sa {};
  sa.sa_handler = AnswerOnceHit;
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGALRM, &sa, nullptr);
  const itimerval every{{0, 50000}, {0, 50000}};
  setitimer(ITIMER_REAL, &every, nullptr);
  const bool shown = SDL_ShowMessageBox(&box, &g_box_hit) == 0;
  sigset_t alarm;
  sigemptyset(&alarm);
  sigaddset(&alarm, SIGALRM);
  sigprocmask(SIG_BLOCK, &alarm, nullptr);
  if (!shown) {
    NoBox(SDL_GetError(), box.message);
    g_box_hit = -1;
  }
  if (g_box_hit == kNoHitYet) g_box_hit = -1;
  AnswerOnceHit(0);
  _exit(1);
}

// SDL waits for its box without a way out, so the box runs in a child of our
// own, in a process group of its own (SDL forks the box once more): a close
// request can then take the group down. `stop` is asked every 20 ms while the
// box stands; true closes it as though dismissed (-1).
int ShowBox(SDL_Window* parent, const std::string& title, const std::string& text,
            const SDL_MessageBoxButtonData* buttons, int count,
            const std::function<bool()>& stop) {
  SDL_MessageBoxData box{};
  box.flags = SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
  box.window = parent;
  box.title = title.c_str();
  box.message = text.c_str();
  box.numbuttons = count;
  box.buttons = buttons;

  // What SDL does around a box, done here where the game's connection is
  // live: held keys read released, a pointer grab of a held button (SDL's
  // auto capture) is let go, and the window comes back to the front
  // afterwards. In the child SDL then finds nothing of this to do.
  SDL_Window* focus = SDL_GetKeyboardFocus();
  SDL_ResetKeyboard();
  SDL_SetHintWithPriority(SDL_HINT_MOUSE_AUTO_CAPTURE, "0", SDL_HINT_OVERRIDE);
  int hit = -1;
  const std::vector<int> fds = OpenDescriptors();
  int answer[2];
  pid_t pid = -1;
  if (pipe2(answer, O_CLOEXEC) == 0) {
    const pid_t game = getpid();
    pid = fork();
    if (pid == 0) BoxChild(box, fds, answer[1], game);
    close(answer[1]);
    if (pid < 0) close(answer[0]);
  }
  if (pid > 0) {
    setpgid(pid, pid);  // the child does the same; whichever comes first
    std::string got;
    const bool answered = ReadToEnd(answer[0], got, stop);
    close(answer[0]);
    Reap(pid, !answered, nullptr);
    if (answered && got.size() == sizeof hit)
      std::memcpy(&hit, got.data(), sizeof hit);
    else if (answered)
      NoBox("its process ended without an answer", text);
  } else if (SDL_ShowMessageBox(&box, &hit) < 0) {
    // Without a child the box can't be closed from here, but it shows.
    NoBox(SDL_GetError(), text);
    hit = -1;
  }
  SDL_ResetHint(SDL_HINT_MOUSE_AUTO_CAPTURE);
  if (focus) SDL_RaiseWindow(focus);
  return hit;
}

std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

void ShowNotify(SDL_Window* parent, const std::string& title, const std::string& text,
                const std::function<bool()>& stop) {
  const SDL_MessageBoxButtonData ok = {
      SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1, "OK"};
  ShowBox(parent, title, text, &ok, 1, stop);
}

bool ShowConfirm(SDL_Window* parent, const std::string& title, const std::string& text,
                 const std::function<bool()>& stop) {
  const SDL_MessageBoxButtonData buttons[2] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "OK"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Cancel"},
  };
  return ShowBox(parent, title, text, buttons, 2, stop) == 1;
}

std::vector<std::string> ZenityArgs(const std::string& title, const std::string& filter,
                                    bool save, const std::string& initial) {
  std::vector<std::string> args = {"--file-selection", "--title=" + title};
  if (save) {
    args.push_back("--save");
    args.push_back("--confirm-overwrite");
  }
  if (!initial.empty()) args.push_back("--filename=" + initial);
  // "Description:ext,ext;" -> "Description | *.ext *.EXT ..."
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
        add("*." + Lower(ext));
        add("*." + Upper(ext));
      }
    }
    std::string patterns;
    for (const std::string& p : pats) patterns += (patterns.empty() ? "" : " ") + p;
    if (patterns.empty()) continue;
    if (desc.empty()) desc = patterns;
    // zenity splits name and patterns at '|'.
    for (char& c : desc)
      if (c == '|') c = '/';
    args.push_back("--file-filter=" + desc + " | " + patterns);
  }
  return args;
}

ProgramResult RunProgram(const std::vector<std::string>& argv, const std::function<bool()>& idle) {
  ProgramResult r;
  if (argv.empty()) return r;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return r;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // A group of its own, so that giving up ends whatever it started too.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int err = posix_spawnp(&pid, args[0], &fa, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  close(fds[1]);
  if (err != 0) {
    close(fds[0]);
    return r;
  }
  r.started = true;
  const bool ended = ReadToEnd(fds[0], r.out, idle);
  close(fds[0]);
  r.status = Reap(pid, !ended, idle);
  // The shell convention for "command not found" where exec failed late.
  if (r.status == 127 && r.out.empty()) r.started = false;
  return r;
}

std::string PathFromZenity(const ProgramResult& r) {
  if (!r.started || r.status != 0) return "";
  std::string out = r.out;
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

}  // namespace plat::sdl
