// The game's message box as a program of its own. The game starts it afresh
// for every box: it shares no threads, no display connection and no
// allocator state with the running game, and whatever becomes of it (an X
// error, a killed connection) ends only the box.
//
//   vudivudover-box GAME_PID PARENT_WINDOW TITLE TEXT BUTTON...
//
// PARENT_WINDOW is the X window the box belongs to (0 for none). The first
// button answers Return, the last Escape. Standard output gets "shown" once
// the display answers, then the index of the button hit (-1 when the box was
// closed otherwise), each on a line of its own.
#include <SDL.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// SDL shows the box from a child of its own; both go, as the box's process
// group that the game started.
void EndGroup(int) {
  kill(0, SIGKILL);
  _exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fputs("usage: vudivudover-box GAME_PID PARENT_WINDOW TITLE TEXT BUTTON...\n", stderr);
    return 2;
  }
  // A game that goes away (killed outright) takes its box along.
  struct sigaction sa {};
  sa.sa_handler = EndGroup;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != static_cast<pid_t>(std::strtol(argv[1], nullptr, 10))) EndGroup(0);

  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "vudivudover: no display for a message box: %s\n", SDL_GetError());
    return 1;
  }
  // The game's window, for the window manager to keep the box above it and
  // for SDL to centre the box on it. SDL only reads it.
  const unsigned long parent_id = std::strtoul(argv[2], nullptr, 0);
  SDL_Window* parent =
      parent_id ? SDL_CreateWindowFrom(reinterpret_cast<void*>(static_cast<uintptr_t>(parent_id)))
                : nullptr;

  const int count = argc - 5;
  std::vector<SDL_MessageBoxButtonData> buttons(count);
  for (int i = 0; i < count; ++i) {
    buttons[i].buttonid = i;
    buttons[i].text = argv[5 + i];
    if (i == 0) buttons[i].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    if (i == count - 1) buttons[i].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
  }
  SDL_MessageBoxData box{};
  box.flags = SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
  box.window = parent;
  box.title = argv[3];
  box.message = argv[4];
  box.numbuttons = count;
  box.buttons = buttons.data();

  std::puts("shown");
  std::fflush(stdout);
  int hit = -1;
  if (SDL_ShowMessageBox(&box, &hit) != 0) {
    std::fprintf(stderr, "vudivudover: no message box: %s\n", SDL_GetError());
    _exit(1);
  }
  std::printf("%d\n", hit);
  std::fflush(stdout);
  // Nothing to tidy: the display connection goes with the process.
  _exit(0);
}
