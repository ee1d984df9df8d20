#include "x_session.h"

#include <thread>

#include "child_process.h"
#include "test_home.h"

XSitzung::XSitzung() {
  home_ = TestHome() + "/x";
  child::Child xvfb;
  display_ = child::StartXvfb("1024x768x24", xvfb);
  xvfb_ = xvfb.pid;
}

XSitzung::~XSitzung() {
  child::Child xvfb{xvfb_, -1};
  child::Stop(xvfb);
}

pid_t XSitzung::Starte(const std::vector<std::string>& argv, const std::string& home) {
  return child::Spawn(argv, child::GameEnv(display_, home), false).pid;
}

int XSitzung::Warte(pid_t pid, double sekunden) { return child::WaitFor(pid, sekunden); }

std::string XSitzung::Ausgabe(const std::vector<std::string>& argv, double sekunden) const {
  child::Child c = child::Spawn(argv, child::GameEnv(display_, home_), true);
  if (c.pid < 0) return "";
  // Read on a thread, so that a hung command is killed on time and its
  // pipe closes.
  std::string out;
  std::thread leser([&] { out = child::ReadAll(c.out); });
  const int rc = child::WaitFor(c.pid, sekunden);
  leser.join();
  return rc == 0 ? out : "";
}

bool XSitzung::Xdotool(const std::vector<std::string>& args) const {
  std::vector<std::string> argv = {"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  const pid_t pid = child::Spawn(argv, child::GameEnv(display_, home_), false).pid;
  return pid > 0 && child::WaitFor(pid, 10) == 0;
}

Bild XSitzung::Bildschirm(const std::string& fenster, int w, int h) const {
  const std::string rgb =
      Ausgabe({"import", "-display", display_, "-window", fenster, "-depth", "8", "rgb:-"});
  if (rgb.size() != static_cast<size_t>(w) * h * 3) return {};
  return Bild::AusRgb(rgb, w, h);
}
