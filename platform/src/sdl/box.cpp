#include "box.h"

#include <SDL.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>

#include "platform/process.h"
#include "sdl_backend.h"
#include "window_icon.h"

namespace plat::sdl {

namespace {

// A number in decimal digits only, at most `max`.
bool ReadNumber(const char* s, unsigned long long max, unsigned long long& out) {
  if (!s || !*s) return false;
  unsigned long long v = 0;
  for (; *s; ++s) {
    if (*s < '0' || *s > '9') return false;
    const unsigned digit = static_cast<unsigned>(*s - '0');
    if (digit > max || v > (max - digit) / 10) return false;
    v = v * 10 + digit;
  }
  out = v;
  return true;
}

// Fields of the argument vector before the buttons.
constexpr int kGameAt = 1, kParentAt = 2, kReturnAt = 3, kEscapeAt = 4, kTitleAt = 5, kTextAt = 6,
              kButtonsAt = 7;

// SDL shows the box from a child of its own; both go, as the box's process
// group that the game started.
void EndGroup(int) {
  kill(0, SIGKILL);
  _exit(1);
}

// How the child that SDL shows the box from ended (si_code and si_status
// of its SIGCHLD; 0 while none did). SDL only says that the box failed: a
// child that ended by itself with status 0 had found that it could not
// show the box, one killed or failed had stood (its X client killed).
volatile sig_atomic_t g_child_code = 0, g_child_status = 0;

void NoteChild(int, siginfo_t* info, void*) {
  g_child_code = info->si_code;
  g_child_status = info->si_status;
}

void Say(const char* line) {
  std::puts(line);
  std::fflush(stdout);
}

// The box process: it shares no threads, no display connection and no
// allocator state with the running game, and whatever becomes of it (an X
// error, a killed connection) ends only the box. Standard output gets
// "shown" once the display answers, then the index of the button hit (-1
// when the box was closed otherwise), each on a line of its own; "unshown"
// instead of the index, or alone, when no display takes the box.
[[noreturn]] void RunBoxProcess(const BoxCall& call) {
  // A game that goes away (killed outright) takes its box along.
  struct sigaction sa {};
  sa.sa_handler = EndGroup;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != call.game) EndGroup(0);
  struct sigaction child {};
  child.sa_sigaction = NoteChild;
  child.sa_flags = SA_SIGINFO | SA_RESTART | SA_NOCLDSTOP;
  sigemptyset(&child.sa_mask);
  sigaction(SIGCHLD, &child, nullptr);

  // Only drivers that show a window, as for the game's own: on one that
  // shows nothing the box would answer unseen.
  if (!SDL_GetHint(SDL_HINT_VIDEODRIVER)) {
    const std::string shown = ShowingVideoDrivers();
    if (!shown.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, shown.c_str());
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "vudivudover: no display for a message box: %s\n", SDL_GetError());
    Say("unshown");
    _exit(1);
  }
  // The game's window, for the window manager to keep the box above it and
  // for SDL to centre the box on it. SDL only reads it.
  SDL_Window* parent =
      call.parent
          ? SDL_CreateWindowFrom(reinterpret_cast<void*>(static_cast<uintptr_t>(call.parent)))
          : nullptr;

  const BoxDescription& box = call.box;
  std::vector<SDL_MessageBoxButtonData> buttons(box.buttons.size());
  for (size_t i = 0; i < buttons.size(); ++i) {
    buttons[i].buttonid = static_cast<int>(i);
    buttons[i].text = box.buttons[i].c_str();
    if (buttons[i].buttonid == box.return_button)
      buttons[i].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    if (buttons[i].buttonid == box.escape_button)
      buttons[i].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
  }
  SDL_MessageBoxData data{};
  data.flags = SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
  data.window = parent;
  data.title = box.title.c_str();
  data.message = box.text.c_str();
  data.numbuttons = static_cast<int>(buttons.size());
  data.buttons = buttons.data();

  MarkBoxWindow(box.title, call.parent);
  Say("shown");
  int hit = -1;
  if (SDL_ShowMessageBox(&data, &hit) != 0) {
    std::fprintf(stderr, "vudivudover: no message box: %s\n", SDL_GetError());
    const bool stood = g_child_code != 0 && (g_child_code != CLD_EXITED || g_child_status != 0);
    if (!stood) Say("unshown");
    _exit(1);
  }
  std::printf("%d\n", hit);
  std::fflush(stdout);
  // Nothing to tidy: the display connection goes with the process.
  _exit(0);
}

}  // namespace

BoxDescription DescribeBox(const std::string& title, const std::string& text,
                           const std::vector<std::string>& buttons) {
  BoxDescription box{title, text, buttons};
  box.return_button = 0;
  box.escape_button = buttons.empty() ? 0 : static_cast<int>(buttons.size()) - 1;
  return box;
}

std::vector<std::string> BoxArgs(const BoxDescription& box, pid_t game, unsigned long parent) {
  std::vector<std::string> argv = {kBoxName,
                                   std::to_string(game),
                                   std::to_string(parent),
                                   std::to_string(box.return_button),
                                   std::to_string(box.escape_button),
                                   box.title,
                                   box.text};
  argv.insert(argv.end(), box.buttons.begin(), box.buttons.end());
  return argv;
}

bool ReadBoxArgs(int argc, const char* const* argv, BoxCall& call) {
  if (argc <= kButtonsAt || !argv) return false;
  for (int i = 0; i < argc; ++i)
    if (!argv[i]) return false;
  const int count = argc - kButtonsAt;
  unsigned long long game, parent, ret, esc;
  if (!ReadNumber(argv[kGameAt], INT_MAX, game) || game == 0 ||
      !ReadNumber(argv[kParentAt], ULONG_MAX, parent) ||
      !ReadNumber(argv[kReturnAt], static_cast<unsigned>(count - 1), ret) ||
      !ReadNumber(argv[kEscapeAt], static_cast<unsigned>(count - 1), esc))
    return false;
  BoxCall read;
  read.game = static_cast<pid_t>(game);
  read.parent = static_cast<unsigned long>(parent);
  read.box.title = argv[kTitleAt];
  read.box.text = argv[kTextAt];
  read.box.buttons.assign(argv + kButtonsAt, argv + argc);
  read.box.return_button = static_cast<int>(ret);
  read.box.escape_button = static_cast<int>(esc);
  call = std::move(read);
  return true;
}

}  // namespace plat::sdl

namespace plat {

// The box process ends here: the game's code never runs in it.
void ShowBoxProcess(int argc, char** argv) {
  // Started through /proc/self/exe, it is "exe" to ps and top: the name
  // the process list shows is its argv[0] again.
  prctl(PR_SET_NAME, sdl::kBoxName);
  sdl::BoxCall call;
  if (!sdl::ReadBoxArgs(argc, argv, call)) {
    std::fputs("vudivudover: a box process needs the arguments the game gives it\n", stderr);
    _exit(2);
  }
  sdl::RunBoxProcess(call);
}

}  // namespace plat
