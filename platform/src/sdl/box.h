// A message box as the game describes it and as its box process shows it.
// The box stands in a process of its own: the game's own executable started
// afresh (/proc/self/exe, which can't go missing while the game runs) with
// kBoxName as argv[0], which makes main() show the box instead of the game
// (ShowBoxProcess).
// The description travels as that process's argument vector; both ends read
// and write it here only.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/process.h"

namespace plat::sdl {

// argv[0] of a box process, and the name it shows in the process list.
using plat::kBoxName;

struct BoxDescription {
  std::string title, text;
  std::vector<std::string> buttons;  // left to right, at least one
  int return_button = 0;             // the button that Return gives
  int escape_button = 0;             // the button that Escape gives
};

// The game's boxes: Return gives the first button, Escape the last.
BoxDescription DescribeBox(const std::string& title, const std::string& text,
                           const std::vector<std::string>& buttons);

// The argument vector of a box process for the game `game`, standing above
// the X window `parent` (0 for none):
//   kBoxName GAME_PID PARENT_WINDOW RETURN ESCAPE TITLE TEXT BUTTON...
std::vector<std::string> BoxArgs(const BoxDescription& box, pid_t game, unsigned long parent);

struct BoxCall {
  BoxDescription box;
  pid_t game = 0;
  unsigned long parent = 0;
};
// The box an argument vector asks for; false when it is not one that
// BoxArgs writes (each number in decimal digits only, the buttons in range).
bool ReadBoxArgs(int argc, const char* const* argv, BoxCall& call);

}  // namespace plat::sdl
