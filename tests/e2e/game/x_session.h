// An X server of the test's own (Xvfb) and the programs that run on it:
// the game, xdotool for the player's hands and import for screenshots.
// Every child is started with an argument vector and waited for with a
// deadline, after which it is killed.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "board_vision.h"

class XSession {
 public:
  XSession();  // starts Xvfb 1024 x 768 x 24; Ready() tells whether it did
  ~XSession();
  bool Ready() const { return !display_.empty(); }

  // Starts a program on the display with HOME set to home.
  pid_t Start(const std::vector<std::string>& argv, const std::string& home);
  // The program's exit status, or -1 when it did not end in time (it is
  // killed then).
  static int Wait(pid_t pid, double seconds);

  // stdout of a command on the display, "" when it failed or hung.
  std::string Output(const std::vector<std::string>& argv, double seconds = 20) const;
  bool Xdotool(const std::vector<std::string>& args) const;
  // The window's content, empty when it could not be read.
  FloatImage Screenshot(const std::string& window, int w, int h) const;

 private:
  pid_t xvfb_ = -1;
  std::string display_;
  std::string home_;
};
