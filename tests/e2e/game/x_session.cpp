#include "x_session.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "test_home.h"

extern char** environ;

namespace {

// posix_spawnp with the given variables in place of inherited ones of the
// same name; fd `ausgabe` becomes stdout and `drei` becomes fd 3 when set.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            int ausgabe, int drei) {
  std::vector<std::string> vars = env;
  for (char** e = environ; *e; ++e) {
    const std::string v(*e);
    const std::string name = v.substr(0, v.find('=') + 1);
    bool ersetzt = false;
    for (const std::string& m : env) ersetzt = ersetzt || m.rfind(name, 0) == 0;
    if (!ersetzt) vars.push_back(v);
  }
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  for (const std::string& v : vars) envp.push_back(const_cast<char*>(v.c_str()));
  args.push_back(nullptr);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (ausgabe >= 0) posix_spawn_file_actions_adddup2(&fa, ausgabe, 1);
  if (drei >= 0) posix_spawn_file_actions_adddup2(&fa, drei, 3);
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

}  // namespace

XSitzung::XSitzung() {
  home_ = TestHome() + "/x";
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  xvfb_ = Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
                {}, -1, fds[1]);
  close(fds[1]);
  // Xvfb writes its display number once it takes clients; a server that
  // dies closes the pipe. The read is bounded by the deadline of the test.
  std::string nummer;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') nummer += c;
  close(fds[0]);
  if (xvfb_ > 0 && !nummer.empty()) display_ = ":" + nummer;
}

XSitzung::~XSitzung() {
  if (xvfb_ > 0) {
    kill(xvfb_, SIGTERM);
    Warte(xvfb_, 10);
  }
}

std::vector<std::string> XSitzung::Umgebung(const std::string& home) const {
  return {"DISPLAY=" + display_, "HOME=" + home, "SDL_AUDIODRIVER=dummy",
          "XDG_RUNTIME_DIR=" + home, "MESA_SHADER_CACHE_DIR=" + home};
}

pid_t XSitzung::Starte(const std::vector<std::string>& argv, const std::string& home) {
  return Spawn(argv, Umgebung(home), -1, -1);
}

int XSitzung::Warte(pid_t pid, double sekunden) {
  using Uhr = std::chrono::steady_clock;
  const auto ende = Uhr::now() + std::chrono::duration<double>(sekunden);
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid)
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (Uhr::now() > ende) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::string XSitzung::Ausgabe(const std::vector<std::string>& argv, double sekunden) const {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return "";
  const pid_t pid = Spawn(argv, Umgebung(home_), fds[1], -1);
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return "";
  }
  // Read on a thread so a hung command is killed on time.
  std::string out;
  std::thread leser([&] {
    char buf[65536];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, n);
  });
  const int rc = Warte(pid, sekunden);
  leser.join();
  close(fds[0]);
  return rc == 0 ? out : "";
}

bool XSitzung::Xdotool(const std::vector<std::string>& args) const {
  std::vector<std::string> argv = {"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  const pid_t pid = Spawn(argv, Umgebung(home_), -1, -1);
  return pid > 0 && Warte(pid, 10) == 0;
}

Bild XSitzung::Bildschirm(const std::string& fenster, int w, int h) const {
  const std::string rgb =
      Ausgabe({"import", "-display", display_, "-window", fenster, "-depth", "8", "rgb:-"});
  if (rgb.size() != static_cast<size_t>(w) * h * 3) return {};
  return Bild::AusRgb(rgb, w, h);
}
