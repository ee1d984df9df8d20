#include "dialogs.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>

extern char** environ;

namespace plat::sdl {

namespace {

int ShowBox(SDL_Window* parent, const std::string& title, const std::string& text,
            const SDL_MessageBoxButtonData* buttons, int count) {
  SDL_MessageBoxData box{};
  box.flags = SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
  box.window = parent;
  box.title = title.c_str();
  box.message = text.c_str();
  box.numbuttons = count;
  box.buttons = buttons;
  int hit = -1;
  if (SDL_ShowMessageBox(&box, &hit) < 0) {
    std::fprintf(stderr, "vudivudover: no message box (%s): %s\n", SDL_GetError(), text.c_str());
    return -1;
  }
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

void ShowNotify(SDL_Window* parent, const std::string& title, const std::string& text) {
  const SDL_MessageBoxButtonData ok = {
      SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1, "OK"};
  ShowBox(parent, title, text, &ok, 1);
}

bool ShowConfirm(SDL_Window* parent, const std::string& title, const std::string& text) {
  const SDL_MessageBoxButtonData buttons[2] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "OK"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Cancel"},
  };
  return ShowBox(parent, title, text, buttons, 2) == 1;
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

ProgramResult RunProgram(const std::vector<std::string>& argv, const std::function<void()>& idle) {
  ProgramResult r;
  if (argv.empty()) return r;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return r;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int err = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(fds[1]);
  if (err != 0) {
    close(fds[0]);
    return r;
  }
  r.started = true;
  char buf[4096];
  bool open = true;
  while (open) {
    pollfd p{fds[0], POLLIN, 0};
    const int n = poll(&p, 1, 20);
    if (n > 0) {
      const ssize_t got = read(fds[0], buf, sizeof buf);
      if (got > 0)
        r.out.append(buf, static_cast<size_t>(got));
      else if (got == 0 || (errno != EINTR && errno != EAGAIN))
        open = false;
    } else if (n < 0 && errno != EINTR) {
      open = false;
    }
    if (idle) idle();
  }
  close(fds[0]);
  int status = 0;
  for (;;) {
    const pid_t w = waitpid(pid, &status, WNOHANG);
    if (w == pid) break;
    if (w < 0 && errno != EINTR) {
      status = -1;
      break;
    }
    if (idle) idle();
    SDL_Delay(10);
  }
  r.status = (status >= 0 && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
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
