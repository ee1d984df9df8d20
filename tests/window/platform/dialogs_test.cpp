// Message boxes answered from outside (xdotool), and the file requester with
// a stand-in zenity that records how it was started.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "front/front.h"
#include "platform/platform.h"
#include "sdl_window.h"
#include "test_home.h"

namespace {

// Runs a program and gives its standard output. The output goes through a
// file, not a pipe: SDL shows its boxes from a forked child that would keep
// a pipe open for as long as the box stands.
std::string Capture(const std::vector<std::string>& argv) {
  static std::atomic<int> serial{0};
  child::Options to_file;
  to_file.outPath = TestHome() + "/capture." + std::to_string(serial++);
  const std::string& path = to_file.outPath;
  child::WaitFor(child::Spawn(argv, {}, to_file).pid, 30);
  std::ifstream f(path, std::ios::binary);
  std::string out((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  unlink(path.c_str());
  return out;
}

// The X windows titled exactly so.
std::set<std::string> WindowsTitled(const std::string& title) {
  std::set<std::string> ids;
  std::istringstream in(Capture({"xwininfo", "-root", "-tree"}));
  std::string line;
  const std::string quoted = " \"" + title + "\"";
  while (std::getline(in, line)) {
    const size_t id = line.find("0x");
    if (id == std::string::npos) continue;
    const size_t end = line.find(' ', id);
    if (line.compare(end, quoted.size(), quoted) == 0) ids.insert(line.substr(id, end - id));
  }
  return ids;
}

// Waits in the background for a new window with the title and acts on it
// once, as a player (or the desktop) would, until the window has gone.
class BoxAnswer {
 public:
  using Act = std::function<void(const std::string& box)>;
  BoxAnswer(const std::string& title, const std::string& key) : BoxAnswer(title, Press(key)) {}
  BoxAnswer(const std::string& title, const Act& act) {
    const std::set<std::string> before = WindowsTitled(title);
    thread_ = std::thread([this, title, act, before] {
      for (int i = 0; i < 300; ++i) {
        std::string box;
        for (const std::string& id : WindowsTitled(title))
          if (!before.contains(id)) box = id;
        if (box.empty()) {
          if (answered_) return;  // it was there and has gone
        } else if (!answered_ &&
                   Capture({"xwininfo", "-id", box}).find("IsViewable") != std::string::npos) {
          act(box);
          answered_ = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    });
  }
  ~BoxAnswer() {
    if (thread_.joinable()) thread_.join();
  }
  // Whether a box came and was answered.
  bool Found() {
    if (thread_.joinable()) thread_.join();
    return answered_;
  }
  static Act Press(const std::string& key) {
    return [key](const std::string& box) {
      Capture({"timeout", "5", "xdotool", "windowfocus", "--sync", box});
      Capture({"timeout", "5", "xdotool", "key", "--clearmodifiers", key});
    };
  }
  // The desktop's close request at logout.
  static void Terminate(const std::string&) { kill(getpid(), SIGTERM); }

 private:
  std::atomic<bool> answered_{false};
  std::thread thread_;
};

// The boxes and keys of these tests go to an X server of their own, where
// the windows of tests that run beside them can't cover theirs or take their
// keys. It ends when its last client leaves: with the window's connection,
// when the process ends (also when the watchdog kills it).
void OwnDisplay() {
  static child::Child xvfb;
  static const std::string display = child::StartXvfb("1280x1024x24", xvfb, {"-terminate"});
  if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
}

// An unanswered box blocks for good and ignores SIGTERM: kill the test.
void Watchdog(int seconds) {
  std::thread([seconds] {
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    fprintf(stderr, "dialog test hung: killed\n");
    kill(getpid(), SIGKILL);
  }).detach();
}

class Dialogs : public testing::Test {
 protected:
  void SetUp() override {
    OwnDisplay();
    if (InstallSdlOnce(kTitle)) Watchdog(60);
    plat::SetAppTitle(kTitle);
  }
  static bool HaveX() {
    const char* d = getenv("DISPLAY");
    return d && *d && !child::FindProgram("xdotool").empty() &&
           !child::FindProgram("xwininfo").empty();
  }
  static constexpr const char* kTitle = "VudivUdover dialog";
};

TEST_F(Dialogs, ConfirmAnsweredOkWithReturnAndCancelWithEscape) {
  if (!HaveX()) GTEST_SKIP() << "needs an X display with xdotool";
  ASSERT_TRUE(plat::Graphics(200, 150));  // the game's window carries the same title
  {
    BoxAnswer answer(kTitle, "Return");
    EXPECT_TRUE(plat::Confirm("Do you really want to close?", plat::Unshown::Cancel));
    EXPECT_TRUE(answer.Found());
  }
  {
    BoxAnswer answer(kTitle, "Escape");
    EXPECT_FALSE(plat::Confirm("Do you really want to close?", plat::Unshown::Cancel));
    EXPECT_TRUE(answer.Found());
  }
  {
    BoxAnswer answer(kTitle, "Return");
    plat::Notify("There is no puzzle yet!");
    EXPECT_TRUE(answer.Found());
  }
}

// A close request while a box stands closes it as though dismissed and
// stays pending; the text of a message it closed goes to standard error.
TEST_F(Dialogs, CloseRequestClosesAnOpenBox) {
  if (!HaveX()) GTEST_SKIP() << "needs an X display with xdotool";
  ASSERT_TRUE(plat::Graphics(200, 150));
  for (bool question : {true, false}) {
    SCOPED_TRACE(question ? "question" : "message");
    plat::detail::ResetInput();  // the close request of the round before
    BoxAnswer answer(kTitle, BoxAnswer::Terminate);
    testing::internal::CaptureStderr();
    if (question)
      EXPECT_FALSE(plat::Confirm("Do you really want to close?", plat::Unshown::Cancel));
    else
      plat::Notify("There is no puzzle yet!");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(answer.Found());  // and it has gone
    EXPECT_TRUE(plat::AppTerminate());
    EXPECT_EQ(err.find("vudivudover: There is no puzzle yet!\n") != std::string::npos, !question)
        << err;
  }
}

// A box that opens while a button is held on the window shows and answers:
// the pointer grab of the held button does not get in its way.
TEST_F(Dialogs, BoxOpensWhileAButtonIsHeld) {
  if (!HaveX()) GTEST_SKIP() << "needs an X display with xdotool";
  ASSERT_TRUE(plat::Graphics(200, 150));
  const std::set<std::string> windows = WindowsTitled(kTitle);
  ASSERT_EQ(windows.size(), 1u);
  const std::string window = *windows.begin();
  Capture({"timeout", "5", "xdotool", "windowfocus", "--sync", window});
  // The press comes once the window has seen the pointer over it. Each
  // input is sent again now and then until it is seen, within one
  // generous limit for both.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  auto seen = [&end](const std::vector<std::string>& input, const std::function<bool()>& done) {
    while (!done() && std::chrono::steady_clock::now() < end) {
      Capture(input);
      const auto again = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
      while (!done() && std::chrono::steady_clock::now() < again)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  };
  ASSERT_TRUE(seen({"timeout", "5", "xdotool", "mousemove", "--window", window, "100", "75"},
                   [] { return plat::MouseX() == 100 && plat::MouseY() == 75; }));
  struct Release {
    ~Release() { Capture({"timeout", "5", "xdotool", "mouseup", "1"}); }
  } release;
  // SDL drops a click that comes right after the window got the focus:
  // pressed again then.
  ASSERT_TRUE(seen({"timeout", "5", "xdotool", "mouseup", "1", "mousedown", "1"},
                   [] { return plat::MouseDown(1); }));
  BoxAnswer answer(kTitle, "Return");
  EXPECT_TRUE(plat::Confirm("Do you really want to close?", plat::Unshown::Cancel));
  EXPECT_TRUE(answer.Found());
}

// The box process of this program (argv[0] "vudivudover-box"); 0 for none.
pid_t BoxProcess() {
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream children(task.path() / "children");
    for (pid_t pid; children >> pid;) {
      std::ifstream cmdline("/proc/" + std::to_string(pid) + "/cmdline");
      std::string argv0;
      std::getline(cmdline, argv0, '\0');
      if (argv0 == "vudivudover-box") return pid;
    }
  }
  return 0;
}

// The name a process goes by in ps and top.
std::string ProcessName(pid_t pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

// A box carries the game's icon at its embedded sizes and the game's window
// class, as the game's window does, so that a desktop shows it as the
// game's; its process, and the child of SDL's that draws the box, go by the
// box's name, not "exe" after /proc/self/exe.
TEST_F(Dialogs, ABoxShowsAsTheGamesAndItsProcessByItsName) {
  if (!HaveX()) GTEST_SKIP() << "needs an X display with xdotool";
  ASSERT_TRUE(plat::Graphics(200, 150));
  std::string icon, window_class;
  std::vector<std::string> names;
  BoxAnswer answer(kTitle, [&](const std::string& box) {
    // The box process gives the window its icon once SDL's child has made
    // and named it: it may come just after the window shows.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    do {
      icon = Capture({"xprop", "-id", box, "_NET_WM_ICON"});
    } while (icon.find("Icon (64 x 64)") == std::string::npos &&
             std::chrono::steady_clock::now() < end);
    window_class = Capture({"xprop", "-id", box, "-notype", "WM_CLASS"});
    if (const pid_t pid = BoxProcess()) {
      names.push_back(ProcessName(pid));
      std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                             "/children");
      for (pid_t c; children >> c;) names.push_back(ProcessName(c));
    }
    BoxAnswer::Press("Return")(box);
  });
  plat::Notify("There is no puzzle yet!");
  ASSERT_TRUE(answer.Found());
  for (const char* size : {"16 x 16", "32 x 32", "48 x 48", "64 x 64"})
    EXPECT_NE(icon.find(std::string("Icon (") + size + ")"), std::string::npos) << size << icon;
  EXPECT_EQ(window_class, "WM_CLASS = \"vudivudover\", \"vudivudover\"\n");
  EXPECT_EQ(names, std::vector<std::string>(2, "vudivudover-box"));
}

// The box's window killed from outside (a window manager's force-quit,
// xkill), or its process killed outright (whose SDL child, which shows the
// box, lives on): the box counts as dismissed, with the question's safe
// answer not taken, and the game goes on at once, its box gone.
TEST_F(Dialogs, ABoxWhoseClientOrProcessIsKilledCountsAsDismissed) {
  if (!HaveX() || child::FindProgram("xkill").empty()) GTEST_SKIP() << "needs xkill";
  ASSERT_TRUE(plat::Graphics(200, 150));
  for (const bool client : {true, false}) {
    SCOPED_TRACE(client ? "xkill" : "SIGKILL");
    std::chrono::steady_clock::time_point killed;
    BoxAnswer answer(kTitle, [&killed, client](const std::string& box) {
      if (client)
        Capture({"timeout", "10", "xkill", "-id", box});
      else if (const pid_t pid = BoxProcess())
        kill(pid, SIGKILL);
      killed = std::chrono::steady_clock::now();
    });
    EXPECT_FALSE(plat::Confirm("Do you really want to close?", plat::Unshown::Ok));
    const auto back = std::chrono::steady_clock::now();
    ASSERT_TRUE(answer.Found());  // and it has gone
    // Well under a second on a quiet machine; the limit leaves room for load.
    EXPECT_LT(back - killed, std::chrono::seconds(15));
    EXPECT_FALSE(plat::AppTerminate());
  }
}

// A megabyte of path in a message: the box shows, shortened, and answers.
TEST_F(Dialogs, AVeryLongTextShowsShortened) {
  if (!HaveX()) GTEST_SKIP() << "needs an X display with xdotool";
  ASSERT_TRUE(plat::Graphics(200, 150));
  std::string width;
  BoxAnswer answer(kTitle, [&width](const std::string& box) {
    const std::string info = Capture({"xwininfo", "-id", box});
    const size_t at = info.find("Width: ");
    if (at != std::string::npos) width = info.substr(at + 7, info.find('\n', at) - at - 7);
    BoxAnswer::Press("Return")(box);
  });
  plat::Notify("This file wasn't found:\n\"/tmp/" + std::string(1 << 20, 'a') + ".png\"");
  ASSERT_TRUE(answer.Found());
  EXPECT_GT(std::stoi(width), 0);
  EXPECT_LT(std::stoi(width), 1280);
}

// A display that takes the box's connection but never answers: after a few
// seconds the box counts as dismissed, and the game goes on.
TEST_F(Dialogs, ABoxThatDoesNotShowCountsAsDismissed) {
  if (!HaveX()) GTEST_SKIP() << "needs an X display with xdotool";
  ASSERT_TRUE(plat::Graphics(200, 150));
  // The X library tries the abstract socket of a display number first.
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  int number = 0;
  for (int n = 4000 + getpid() % 1000; n < 6000 && !number; ++n) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string name = "/tmp/.X11-unix/X" + std::to_string(n);
    std::memcpy(addr.sun_path + 1, name.data(), name.size());
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr),
             static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size())) == 0)
      number = n;
  }
  ASSERT_NE(number, 0);
  ASSERT_EQ(listen(fd, 8), 0);
  const std::string display = getenv("DISPLAY");
  setenv("DISPLAY", (":" + std::to_string(number)).c_str(), 1);  // for the box only
  testing::internal::CaptureStderr();
  const auto asked = std::chrono::steady_clock::now();
  EXPECT_FALSE(plat::Confirm("Do you really want to close?", plat::Unshown::Cancel));
  const auto back = std::chrono::steady_clock::now();
  const std::string err = testing::internal::GetCapturedStderr();
  setenv("DISPLAY", display.c_str(), 1);
  close(fd);
  EXPECT_GT(back - asked, std::chrono::seconds(3));
  EXPECT_LT(back - asked, std::chrono::seconds(20));
  EXPECT_NE(err.find("did not show"), std::string::npos) << err;
  EXPECT_FALSE(plat::AppTerminate());
}

// A box that no display takes (an X server at its client limit refuses
// every new client; here a display where nothing listens, for the box
// only): it says so on standard error with its text, on one line, and a
// question takes the answer its caller names as the one that loses nothing.
TEST_F(Dialogs, ABoxThatCantBeShownSaysSoAndTakesTheSafeAnswer) {
  if (!HaveX()) GTEST_SKIP() << "needs an X display with xdotool";
  ASSERT_TRUE(plat::Graphics(200, 150));
  // A display number with no socket of either kind.
  int number = 4000 + getpid() % 1000;
  bool unused = false;
  for (int tries = 0; tries < 1000 && !unused; ++tries) {
    ++number;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string name = "/tmp/.X11-unix/X" + std::to_string(number);
    std::memcpy(addr.sun_path + 1, name.data(), name.size());
    const bool listened =
        connect(fd, reinterpret_cast<sockaddr*>(&addr),
                static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size())) == 0;
    close(fd);
    struct stat st;
    unused = !listened && stat(name.c_str(), &st) != 0;
  }
  ASSERT_TRUE(unused) << "no free display number";
  const std::string display = getenv("DISPLAY");
  setenv("DISPLAY", (":" + std::to_string(number)).c_str(), 1);
  const std::string question = "Do you really want to close?";
  std::string err[3];
  bool answers[2];
  for (int k = 0; k < 2; ++k) {
    testing::internal::CaptureStderr();
    answers[k] = plat::Confirm(question, k == 0 ? plat::Unshown::Ok : plat::Unshown::Cancel);
    err[k] = testing::internal::GetCapturedStderr();
  }
  testing::internal::CaptureStderr();
  plat::Notify("There is no puzzle yet!\nSo nothing is saved.");
  err[2] = testing::internal::GetCapturedStderr();
  setenv("DISPLAY", display.c_str(), 1);
  EXPECT_TRUE(answers[0]);
  EXPECT_FALSE(answers[1]);
  const std::string said = "vudivudover: no message box (no display takes it): ";
  EXPECT_NE(err[0].find(said + question + "\n"), std::string::npos) << err[0];
  EXPECT_NE(err[1].find(said + question + "\n"), std::string::npos) << err[1];
  EXPECT_NE(err[2].find(said + "There is no puzzle yet! So nothing is saved.\n"), std::string::npos)
      << err[2];
  EXPECT_FALSE(plat::AppTerminate());
}

// Whether every pixel of the window is (r, g, b) now, or becomes so within
// `seconds` (`is` false: stops being so).
bool WindowBecomes(const std::string& window, bool is, int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  const char want[3] = {static_cast<char>(200), 30, 40};
  do {
    const std::string rgb = Capture({"import", "-window", window, "-depth", "8", "rgb:-"});
    bool all = !rgb.empty() && rgb.size() % 3 == 0;
    for (size_t i = 0; all && i < rgb.size(); i += 3) all = rgb.compare(i, 3, want, 3) == 0;
    if (!rgb.empty() && all == is) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

// Without a window manager nothing keeps a covered window's content: a box
// moved over the game's window and away, or closed over it, would leave its
// traces there until the next frame. The window shows its last frame again.
TEST_F(Dialogs, TheWindowShowsItsLastFrameAgainUnderABox) {
  if (!HaveX() || child::FindProgram("import").empty()) GTEST_SKIP() << "needs import";
  ASSERT_TRUE(plat::Graphics(200, 150));
  const std::set<std::string> windows = WindowsTitled(kTitle);
  ASSERT_EQ(windows.size(), 1u);
  const std::string window = *windows.begin();
  plat::SetClsColor(200, 30, 40);
  plat::Cls();
  plat::Flip();
  ASSERT_TRUE(WindowBecomes(window, true, 10));
  std::string at;  // the window's place on the screen, "x y"
  {
    std::istringstream info(Capture({"xwininfo", "-id", window}));
    int x = -1, y = -1;
    for (std::string line; std::getline(info, line);) {
      if (line.find("Absolute upper-left X:") != std::string::npos) x = std::stoi(line.substr(24));
      if (line.find("Absolute upper-left Y:") != std::string::npos) y = std::stoi(line.substr(24));
    }
    ASSERT_GE(x, 0);
    at = std::to_string(x) + " " + std::to_string(y);
  }
  auto over = [&at](const std::string& box) {
    std::istringstream xy(at);
    std::string x, y;
    xy >> x >> y;
    Capture({"timeout", "5", "xdotool", "windowmove", "--sync", box, x, y});
  };
  // A box closed over the window, and no frame before the next one.
  bool covered = false;
  {
    BoxAnswer answer(kTitle, [&](const std::string& box) {
      over(box);
      covered = WindowBecomes(window, false, 5);
      BoxAnswer::Press("Return")(box);
    });
    plat::Notify("The first box");
    ASSERT_TRUE(answer.Found());
    ASSERT_TRUE(covered);
  }
  bool after_closed = false, after_moved = false;
  BoxAnswer answer(kTitle, [&](const std::string& box) {
    after_closed = WindowBecomes(window, true, 10);
    over(box);
    covered = WindowBecomes(window, false, 5);
    Capture({"timeout", "5", "xdotool", "windowmove", "--sync", box, "0", "0"});
    after_moved = WindowBecomes(window, true, 10);
    BoxAnswer::Press("Return")(box);
  });
  plat::Notify("The second box");
  ASSERT_TRUE(answer.Found());
  EXPECT_TRUE(after_closed) << "the closed box's traces stayed";
  EXPECT_TRUE(covered);
  EXPECT_TRUE(after_moved) << "the moved box's traces stayed";
}

class Requester : public Dialogs {
 protected:
  void SetUp() override {
    Dialogs::SetUp();
    bin_ = TestHome() + "/bin";
    mkdir(bin_.c_str(), 0755);
    log_ = TestHome() + "/zenity.args";
    const std::string script = bin_ + "/zenity";
    std::ofstream(script)
        << "#!/bin/sh\n"
           "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$FAKE_ZENITY_LOG\"\n"
           "sleep \"${FAKE_ZENITY_SLEEP:-0}\"\n"
           "printf '%s' \"$FAKE_ZENITY_ANSWER\"\n"
           "exit \"$FAKE_ZENITY_STATUS\"\n";
    chmod(script.c_str(), 0755);
    old_path_ = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", (bin_ + ":" + old_path_).c_str(), 1);
    setenv("FAKE_ZENITY_LOG", log_.c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", old_path_.c_str(), 1);
    unsetenv("FAKE_ZENITY_SLEEP");
  }
  std::vector<std::string> Args() {
    std::ifstream f(log_, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<std::string> out;
    size_t at = 0;
    while (at < all.size()) {
      const size_t nul = all.find('\0', at);
      out.push_back(all.substr(at, nul - at));
      at = nul + 1;
    }
    return out;
  }
  void Answer(const std::string& text, int status) {
    setenv("FAKE_ZENITY_ANSWER", text.c_str(), 1);
    setenv("FAKE_ZENITY_STATUS", std::to_string(status).c_str(), 1);
  }
  std::string bin_, log_, old_path_;
};

TEST_F(Requester, ArgumentsReachZenityVerbatim) {
  const std::string marker = TestHome() + "/pwned";
  const std::string title = "Load \"image\" $(touch " + marker + ") `touch " + marker + "` 'x'";
  Answer("/tmp/dir with space/Caf\xC3\xA9.JPG\n", 0);
  EXPECT_EQ(plat::RequestFile(title, "Image-files:jpg,png,bmp;", false),
            "/tmp/dir with space/Caf\xC3\xA9.JPG");
  EXPECT_EQ(Args(), (std::vector<std::string>{
                        "--file-selection", "--title=" + title,
                        "--file-filter=Image-files | *.[jJ][pP][gG] *.[jJ][pP][eE][gG] "
                        "*.[jJ][pP][eE] *.[jJ][fF][iI][fF] *.[pP][nN][gG] *.[bB][mM][pP] "
                        "*.[dD][iI][bB]"}));
  struct stat st;
  EXPECT_NE(stat(marker.c_str(), &st), 0) << "the title went through a shell";

  Answer("/home/p/new.png\n", 0);
  EXPECT_EQ(plat::RequestFile("Save puzzle", "PNG's + puzzle-datas:png", true, "/home/p/o ld.png"),
            "/home/p/new.png");
  EXPECT_EQ(Args(),
            (std::vector<std::string>{"--file-selection", "--title=Save puzzle", "--save",
                                      "--confirm-overwrite", "--filename=/home/p/o ld.png",
                                      "--file-filter=PNG's + puzzle-datas | *.[pP][nN][gG]"}));
}

TEST_F(Requester, CancelGivesAnEmptyPath) {
  Answer("", 1);
  EXPECT_EQ(plat::RequestFile("Open puzzle", "PNG's + puzzle-datas:png", false), "");
  Answer("/tmp/whatever\n", 5);  // zenity's time-out, or any failure
  EXPECT_EQ(plat::RequestFile("Open puzzle", "PNG's + puzzle-datas:png", false), "");
}

// A close request while the requester is open ends it: nothing is chosen
// and the close request stays pending.
TEST_F(Requester, CloseRequestEndsTheRequester) {
  Answer("/tmp/too-late.png\n", 0);
  setenv("FAKE_ZENITY_SLEEP", "30", 1);
  std::remove(log_.c_str());
  std::thread logout([this] {
    for (int k = 0; k < 500 && !std::ifstream(log_); ++k)  // once it runs
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    BoxAnswer::Terminate("");
  });
  EXPECT_EQ(plat::RequestFile("Open puzzle", "PNG's + puzzle-datas:png", false), "");
  logout.join();
  EXPECT_TRUE(plat::AppTerminate());
}

TEST_F(Requester, WithoutZenityTheBoxSaysSoAndNothingIsChosen) {
  if (!HaveX()) GTEST_SKIP() << "needs an X display with xdotool";
  // xwininfo and xdotool stay reachable; zenity is nowhere.
  std::string tools = TestHome() + "/tools";
  mkdir(tools.c_str(), 0755);
  for (const char* t : {"xwininfo", "xdotool", "timeout"}) {
    const std::string where = child::FindProgram(t);
    ASSERT_FALSE(where.empty()) << t;
    ASSERT_EQ(symlink(where.c_str(), (tools + "/" + t).c_str()), 0) << t;
  }
  setenv("PATH", tools.c_str(), 1);
  BoxAnswer answer(kTitle, "Return");
  EXPECT_EQ(plat::RequestFile("Load image", "Image-files:jpg,png,bmp;", false), "");
  EXPECT_TRUE(answer.Found()) << "no message box was shown";
}

}  // namespace
