// Whole-file writes: saves stopped half-way, folders the user may not write.
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "fixture.h"

namespace {

namespace fs = std::filesystem;

std::string Lesen(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Schreiben(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A save whose `write` puts the text into the file it is given.
bool Speichern(const std::string& path, const std::string& text) {
  return plat::WriteFileWhole(path, [&](const std::string& temp) {
    plat::StreamRef out = plat::WriteStream(temp);
    if (!out) return false;
    out->Write(text.data(), text.size());
    out->Close();
    return !out->Failed();
  });
}

std::set<std::string> Namen(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// Runs `f` in a child process, as an ordinary user when the tests run as
// root (root may write any folder); its exit status, 77 when it could not
// become that user.
int AlsNutzer(const std::function<bool()>& f) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
      _exit(77);
    _exit(f() ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class WholeFile : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    ordner_ = TestHome() + "/ganz/";
    fs::remove_all(ordner_);
    fs::create_directory(ordner_);
  }
  std::string ordner_;
};

TEST_F(WholeFile, SavesStoppedHalfWayBlockNoLaterSave) {
  const std::string ziel = ordner_ + "spiel.ini";
  Schreiben(ziel, "alt");
  // What earlier versions left: one save failed for good after these.
  Schreiben(ordner_ + "spiel.ini.part", "x");
  for (int k = 1; k < 100; ++k) Schreiben(ordner_ + "spiel.ini.part" + std::to_string(k), "x");
  const std::set<std::string> vorher = Namen(ordner_);

  // Saves killed in the middle of their write.
  for (int k = 0; k < 3; ++k) {
    const pid_t pid = fork();
    if (pid == 0) {
      plat::WriteFileWhole(ziel, [](const std::string& temp) {
        Schreiben(temp, "halb");
        raise(SIGKILL);
        return true;
      });
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
  }
  // Each took away the one before it.
  EXPECT_EQ(Namen(ordner_).size(), vorher.size() + 1);
  EXPECT_EQ(Lesen(ziel), "alt");

  // The next save succeeds and takes its own leftovers away; the names of
  // earlier versions are not surely ours (".part" is also a download's).
  ASSERT_TRUE(Speichern(ziel, "neu"));
  EXPECT_EQ(Lesen(ziel), "neu");
  EXPECT_EQ(Namen(ordner_), vorher);
}

TEST_F(WholeFile, OnlyOurOwnLeftoversAreRemoved) {
  const std::string ziel = ordner_ + "p.png";
  const std::string stamm = ordner_ + ".p.png.part-";
  // Names of another target, of another length, a folder, a link and a file
  // that a running save holds locked.
  for (const std::string name : {".q.png.part-abcdef", ".p.png.part-abcde", ".p.png.part-abcdefg",
                                 ".p.png.part-abc.ef", "p.png.part-abcdef"})
    Schreiben(ordner_ + name, "fremd");
  fs::create_directory(stamm + "Ordner");
  Schreiben(ordner_ + "echt", "echt");
  fs::create_symlink(ordner_ + "echt", stamm + "Link00");
  Schreiben(stamm + "Offen0", "laeuft");
  const int offen = ::open((stamm + "Offen0").c_str(), O_RDONLY);
  ASSERT_EQ(flock(offen, LOCK_EX), 0);
  Schreiben(stamm + "Liegen", "alt");
  std::set<std::string> bleibt = Namen(ordner_);

  ASSERT_TRUE(Speichern(ziel, "neu"));
  bleibt.erase(".p.png.part-Liegen");
  bleibt.insert("p.png");
  EXPECT_EQ(Namen(ordner_), bleibt);
  EXPECT_EQ(Lesen(ordner_ + "echt"), "echt");
  close(offen);
}

// Root writes every folder, so the folder is made unwritable for a child
// that runs as an ordinary user.
TEST_F(WholeFile, FolderTheUserMayNotWrite) {
  const std::string ziel = ordner_ + "spiel.ini";
  Schreiben(ziel, "alt");
  chmod(ziel.c_str(), 0666);
  chmod(ordner_.c_str(), 0555);
  chmod(TestHome().c_str(), 0755);
  const int neu = AlsNutzer([&] { return Speichern(ziel, "neu"); });
  // A failed write in place is still reported.
  const int fehlschlag = AlsNutzer(
      [&] { return !plat::WriteFileWhole(ziel, [](const std::string&) { return false; }); });
  // A file the user may not write either keeps its content.
  chmod(ziel.c_str(), 0444);
  const int gesperrt = AlsNutzer([&] { return !Speichern(ziel, "anders"); });
  chmod(TestHome().c_str(), 0700);
  chmod(ordner_.c_str(), 0755);
  if (neu == 77) GTEST_SKIP() << "no ordinary user to run as";
  EXPECT_EQ(neu, 0);
  EXPECT_EQ(fehlschlag, 0);
  EXPECT_EQ(gesperrt, 0);
  EXPECT_EQ(Lesen(ziel), "neu");
  EXPECT_EQ(Namen(ordner_), std::set<std::string>{"spiel.ini"});
}

// A save in place on a full disk: a small file system of its own, in a mount
// namespace of the child, filled up beside the settings file; the folder is
// closed to the ordinary user the child then becomes.
TEST_F(WholeFile, SaveInPlaceOnAFullDiskKeepsTheOldContent) {
  const std::string disk = ordner_ + "disk/";
  const std::string target = disk + "game.ini";
  const std::string old(1000, 'o');
  enum : int { kNoDisk = 78, kNotReported = 2, kOldContentLost = 3, kSmallerNotWritten = 4 };
  const pid_t pid = fork();
  if (pid == 0) {
    fs::create_directory(disk);
    if (geteuid() != 0 || unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
      _exit(kNoDisk);
    Schreiben(target, old);
    chmod(target.c_str(), 0666);
    const int filler = ::open((disk + "filler").c_str(), O_WRONLY | O_CREAT, 0600);
    const std::string page(4096, 'f');
    while (::write(filler, page.data(), page.size()) > 0) {
    }
    ::close(filler);
    chmod(disk.c_str(), 0555);
    chmod(ordner_.c_str(), 0755);
    chmod(TestHome().c_str(), 0755);
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(kNoDisk);
    // The new content needs one block more than the disk has left.
    if (Speichern(target, std::string(5000, 'n'))) _exit(kNotReported);
    if (Lesen(target) != old) _exit(kOldContentLost);
    // A shorter content fits and leaves nothing of the old behind it.
    if (!Speichern(target, "short") || Lesen(target) != "short") _exit(kSmallerNotWritten);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  chmod(TestHome().c_str(), 0700);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == kNoDisk) GTEST_SKIP() << "no small file system of our own here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// No temporary name fits beside a name of nearly the longest length.
TEST_F(WholeFile, NameTooLongForATemporaryName) {
  const std::string name(252, 'p');
  Schreiben(ordner_ + name, "alt");
  ASSERT_TRUE(Speichern(ordner_ + name, "neu"));
  EXPECT_EQ(Lesen(ordner_ + name), "neu");
  EXPECT_EQ(Namen(ordner_), std::set<std::string>{name});
}

}  // namespace
