// Whole-file writes: saves stopped half-way, folders the user may not write.
#include <grp.h>
#include <signal.h>
#include <sys/file.h>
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

// No temporary name fits beside a name of nearly the longest length.
TEST_F(WholeFile, NameTooLongForATemporaryName) {
  const std::string name(252, 'p');
  Schreiben(ordner_ + name, "alt");
  ASSERT_TRUE(Speichern(ordner_ + name, "neu"));
  EXPECT_EQ(Lesen(ordner_ + name), "neu");
  EXPECT_EQ(Namen(ordner_), std::set<std::string>{name});
}

}  // namespace
