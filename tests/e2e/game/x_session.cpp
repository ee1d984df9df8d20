/*
 * Owns one Xvfb for the object's lifetime and runs programs on its display with the game
 * environment. Output, Xdotool and Screenshot wait for their programs with a deadline, while Start
 * leaves the wait to Wait.
 */
#include "x_session.h"

#include <thread>

#include "child_process.h"
#include "test_home.h"

XSession::XSession() {
  home_ = TestHome() + "/x";
  child::Child xvfb;
  // display_ stays "" when Xvfb did not start.
  display_ = child::StartXvfb("1024x768x24", xvfb);
  xvfb_ = xvfb.pid;
}

XSession::~XSession() {
  // Only the pid is kept, so a Child is rebuilt around it; Stop does nothing when the pid is -1.
  child::Child xvfb{xvfb_, -1};
  child::Stop(xvfb);
}

pid_t XSession::Start(const std::vector<std::string>& argv, const std::string& home) {
  return child::Spawn(argv, child::GameEnv(display_, home), false).pid;
}

int XSession::Wait(pid_t pid, double seconds) { return child::WaitFor(pid, seconds); }

std::string XSession::Output(const std::vector<std::string>& argv, double seconds) const {
  child::Child c = child::Spawn(argv, child::GameEnv(display_, home_), true);
  if (c.pid < 0) return "";
  // Read on a thread, so that a hung command is killed on time and its
  // pipe closes.
  std::string out;
  std::thread reader([&] { out = child::ReadAll(c.out); });
  const int rc = child::WaitFor(c.pid, seconds);
  reader.join();
  // A killed, hung command gives -1 here, so it yields "" just as a failed one does.
  return rc == 0 ? out : "";
}

bool XSession::Xdotool(const std::vector<std::string>& args) const {
  std::vector<std::string> argv = {"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  const pid_t pid = child::Spawn(argv, child::GameEnv(display_, home_), false).pid;
  return pid > 0 && child::WaitFor(pid, 10) == 0;
}

FloatImage XSession::Screenshot(const std::string& window, int w, int h) const {
  const std::string rgb =
      Output({"import", "-display", display_, "-window", window, "-depth", "8", "rgb:-"});
  // For 1024 x 768, an RGB shot is 2359296 bytes; any other size gives an empty image.
  if (rgb.size() != static_cast<size_t>(w) * h * 3) return {};
  return FloatImage::FromRgb(rgb, w, h);
}
