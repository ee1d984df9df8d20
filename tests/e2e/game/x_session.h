// An X server of the test's own (Xvfb) and the programs that run on it:
// the game, xdotool for the player's hands and import for screenshots.
// Every child is started with an argument vector and waited for with a
// deadline, after which it is killed.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "board_vision.h"

class XSitzung {
 public:
  XSitzung();  // starts Xvfb 1024 x 768 x 24; Bereit() tells whether it did
  ~XSitzung();
  bool Bereit() const { return !display_.empty(); }

  // Starts a program on the display with HOME set to home.
  pid_t Starte(const std::vector<std::string>& argv, const std::string& home);
  // The program's exit status, or -1 when it did not end in time (it is
  // killed then).
  static int Warte(pid_t pid, double sekunden);

  // stdout of a command on the display, "" when it failed or hung.
  std::string Ausgabe(const std::vector<std::string>& argv, double sekunden = 20) const;
  bool Xdotool(const std::vector<std::string>& args) const;
  // The window's content, empty when it could not be read.
  Bild Bildschirm(const std::string& fenster, int w, int h) const;

 private:
  pid_t xvfb_ = -1;
  std::string display_;
  std::string home_;
};
