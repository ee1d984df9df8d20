// Whole-file writes: saves stopped half-way, folders the user may not write.
#include <grp.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "fixture.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A save whose `write` puts the text into the file it is given.
bool Save(const std::string& path, const std::string& text) {
  return plat::WriteFileWhole(path, [&](const std::string& temp) {
    plat::StreamRef out = plat::WriteStream(temp);
    if (!out) return false;
    out->Write(text.data(), text.size());
    out->Close();
    return !out->Failed();
  });
}

std::set<std::string> NamesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// Runs `f` in a child process, as an ordinary user when the tests run as
// root (root may write any folder); its exit status, 77 when it could not
// become that user.
int AsOrdinaryUser(const std::function<bool()>& f) {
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

// A system call that fails with `error` in this process from now on, when
// its argument `arg` (if one is named) has the low 32 bits `value`.
struct Refusal {
  int call;
  int error;
  int arg = -1;
  uint32_t value = 0;
};

// Installs the refusals with a seccomp filter: the way to see a file system
// without fallocate or a disk that fails a write, with no such disk at hand.
bool Refuse(const std::vector<Refusal>& refusals) {
#if defined(__x86_64__)
  std::vector<sock_filter> f = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
  };
  for (const Refusal& r : refusals) {
    const uint8_t rest = r.arg < 0 ? 1 : 3;  // instructions after the first jump
    f.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
    f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, uint32_t(r.call), 0, rest));
    if (r.arg >= 0) {
      f.push_back(
          BPF_STMT(BPF_LD | BPF_W | BPF_ABS, uint32_t(offsetof(seccomp_data, args) + 8 * r.arg)));
      f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, r.value, 0, 1));
    }
    f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | uint32_t(r.error)));
  }
  f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  sock_fprog prog{static_cast<unsigned short>(f.size()), f.data()};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &prog) == 0;
#else
  (void)refusals;
  return false;
#endif
}

class WholeFile : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    folder_ = TestHome() + "/whole/";
    fs::remove_all(folder_);
    fs::create_directory(folder_);
  }
  std::string folder_;
};

TEST_F(WholeFile, SavesStoppedHalfWayBlockNoLaterSave) {
  const std::string target = folder_ + "game.ini";
  WriteFile(target, "old");
  // What earlier versions left: one save failed for good after these.
  WriteFile(folder_ + "game.ini.part", "x");
  for (int k = 1; k < 100; ++k) WriteFile(folder_ + "game.ini.part" + std::to_string(k), "x");
  const std::set<std::string> before = NamesIn(folder_);

  // Saves killed in the middle of their write.
  for (int k = 0; k < 3; ++k) {
    const pid_t pid = fork();
    if (pid == 0) {
      plat::WriteFileWhole(target, [](const std::string& temp) {
        WriteFile(temp, "half");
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
  EXPECT_EQ(NamesIn(folder_).size(), before.size() + 1);
  EXPECT_EQ(ReadFile(target), "old");

  // The next save succeeds and takes its own leftovers away; the names of
  // earlier versions are not surely ours (".part" is also a download's).
  ASSERT_TRUE(Save(target, "new"));
  EXPECT_EQ(ReadFile(target), "new");
  EXPECT_EQ(NamesIn(folder_), before);
}

TEST_F(WholeFile, OnlyOurOwnLeftoversAreRemoved) {
  const std::string target = folder_ + "p.png";
  const std::string stem = folder_ + ".p.png.part-";
  // Names of another target, of another length, a folder, a link and a file
  // that a running save holds locked.
  for (const std::string name : {".q.png.part-abcdef", ".p.png.part-abcde", ".p.png.part-abcdefg",
                                 ".p.png.part-abc.ef", "p.png.part-abcdef"})
    WriteFile(folder_ + name, "other");
  fs::create_directory(stem + "Folder");
  WriteFile(folder_ + "real", "real");
  fs::create_symlink(folder_ + "real", stem + "Link00");
  WriteFile(stem + "Open00", "running");
  const int locked = ::open((stem + "Open00").c_str(), O_RDONLY);
  ASSERT_EQ(flock(locked, LOCK_EX), 0);
  WriteFile(stem + "Stale0", "old");
  std::set<std::string> kept = NamesIn(folder_);

  ASSERT_TRUE(Save(target, "new"));
  kept.erase(".p.png.part-Stale0");
  kept.insert("p.png");
  EXPECT_EQ(NamesIn(folder_), kept);
  EXPECT_EQ(ReadFile(folder_ + "real"), "real");
  close(locked);
}

// Root writes every folder, so the folder is made unwritable for a child
// that runs as an ordinary user.
TEST_F(WholeFile, FolderTheUserMayNotWrite) {
  const std::string target = folder_ + "game.ini";
  WriteFile(target, "old");
  chmod(target.c_str(), 0666);
  chmod(folder_.c_str(), 0555);
  chmod(TestHome().c_str(), 0755);
  const int saved = AsOrdinaryUser([&] { return Save(target, "new"); });
  // A failed write in place is still reported.
  const int failed = AsOrdinaryUser(
      [&] { return !plat::WriteFileWhole(target, [](const std::string&) { return false; }); });
  // A file the user may not write either keeps its content.
  chmod(target.c_str(), 0444);
  const int readOnly = AsOrdinaryUser([&] { return !Save(target, "other"); });
  chmod(TestHome().c_str(), 0700);
  chmod(folder_.c_str(), 0755);
  if (saved == 77) GTEST_SKIP() << "no ordinary user to run as";
  EXPECT_EQ(saved, 0);
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(readOnly, 0);
  EXPECT_EQ(ReadFile(target), "new");
  EXPECT_EQ(NamesIn(folder_), std::set<std::string>{"game.ini"});
}

constexpr int kNoFilter = 79;  // a child's exit status: no seccomp filter here
const Refusal kNoFallocate{SYS_fallocate, EOPNOTSUPP};

// A save in place on a full disk: a small file system of its own, in a mount
// namespace of the child, filled up beside the settings file; the folder is
// closed to the ordinary user the child then becomes. With fallocate, and
// with a file system that has none (glibc's stand-in for it failed there).
TEST_F(WholeFile, SaveInPlaceOnAFullDiskKeepsTheOldContent) {
  const std::string disk = folder_ + "disk/";
  const std::string target = disk + "game.ini";
  const std::string old(1000, 'o');
  enum : int { kNoDisk = 78, kNotReported = 2, kOldContentLost = 3, kSmallerNotWritten = 4 };
  for (const bool fallocate : {true, false}) {
    SCOPED_TRACE(fallocate ? "fallocate" : "no fallocate");
    const pid_t pid = fork();
    if (pid == 0) {
      fs::create_directory(disk);
      if (geteuid() != 0 || unshare(CLONE_NEWNS) != 0 ||
          mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
        _exit(kNoDisk);
      WriteFile(target, old);
      chmod(target.c_str(), 0666);
      const int filler = ::open((disk + "filler").c_str(), O_WRONLY | O_CREAT, 0600);
      const std::string page(4096, 'f');
      while (::write(filler, page.data(), page.size()) > 0) {
      }
      ::close(filler);
      chmod(disk.c_str(), 0555);
      chmod(folder_.c_str(), 0755);
      chmod(TestHome().c_str(), 0755);
      if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(kNoDisk);
      if (!fallocate && !Refuse({kNoFallocate})) _exit(kNoFilter);
      // The new content needs one block more than the disk has left.
      if (Save(target, std::string(5000, 'n'))) _exit(kNotReported);
      if (ReadFile(target) != old) _exit(kOldContentLost);
      // A shorter content fits and leaves nothing of the old behind it.
      if (!Save(target, "short") || ReadFile(target) != "short") _exit(kSmallerNotWritten);
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    chmod(TestHome().c_str(), 0700);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kNoDisk) GTEST_SKIP() << "no small file system of our own here";
    if (WEXITSTATUS(status) == kNoFilter) GTEST_SKIP() << "no seccomp filter here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

// A save in place where the file system has no fallocate succeeds; where a
// write fails, before the old bytes are overwritten or after, the old content
// is there whole afterwards and the failure is reported.
TEST_F(WholeFile, SaveInPlaceWithoutFallocateOrWithAFailingWrite) {
  const std::string target = folder_ + "game.ini";
  std::string old, longer, shorter;
  for (int k = 0; k < 3000; ++k) old.push_back(char('a' + k % 26));
  for (int k = 0; k < 5000; ++k) longer.push_back(char('A' + k % 23));
  shorter = longer.substr(0, 700);
  // Cutting the file to the new content's length.
  const Refusal cut{SYS_ftruncate, EIO, 1, uint32_t(longer.size())};
  const struct {
    const char* name;
    std::vector<Refusal> refusals;
    bool saved;
  } cases[] = {
      {"no fallocate", {kNoFallocate}, true},
      {"no fallocate, the sync of the part beyond the old end finds the disk full",
       {kNoFallocate, {SYS_fdatasync, ENOSPC}},
       false},
      {"no fallocate, a failure after the overwrite", {kNoFallocate, cut}, false},
      {"fallocate, a failure after the overwrite", {cut}, false},
  };
  chmod(folder_.c_str(), 0555);
  chmod(TestHome().c_str(), 0755);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(target, old);
    chmod(target.c_str(), 0666);
    const int status = AsOrdinaryUser([&] {
      if (!Refuse(c.refusals)) _exit(kNoFilter);
      if (!c.saved) return !Save(target, longer) && ReadFile(target) == old;
      return Save(target, longer) && ReadFile(target) == longer && Save(target, shorter) &&
             ReadFile(target) == shorter && Save(target, old) && ReadFile(target) == old;
    });
    if (status == 77 || status == kNoFilter) {
      chmod(TestHome().c_str(), 0700);
      chmod(folder_.c_str(), 0755);
      GTEST_SKIP() << (status == 77 ? "no ordinary user to run as" : "no seccomp filter here");
    }
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(ReadFile(target) == old) << "the old content is not there whole";
  }
  chmod(TestHome().c_str(), 0700);
  chmod(folder_.c_str(), 0755);
  EXPECT_EQ(NamesIn(folder_), std::set<std::string>{"game.ini"});
}

// A file is moved aside only when it is the one `same` read: another program
// may move it aside and write its own in its place between that reading and
// the rename (as another game ending on the same home folder does), and then
// the file aside stays as that program left it. With and without a file
// system that renames without replacing.
TEST_F(WholeFile, MoveAsideTakesOnlyTheFileItRead) {
  const std::string target = folder_ + "game.ini", aside = target + ".refused";
  auto readAll = [](plat::TStream& in) {
    std::string bytes(4096, '\0');
    bytes.resize(in.Read(bytes.data(), bytes.size()));
    return bytes;
  };
  const struct {
    const char* what;
    std::function<void()> meanwhile;  // another program, right after the reading
    const char* accepted;             // the bytes `same` takes for the file it refused
    plat::AsideResult result;
    const char* there;  // at the target afterwards, nullptr for nothing
    const char* kept;   // aside afterwards
  } rows[] = {
      {"the file read", [] {}, "refused", plat::AsideResult::Moved, nullptr, "refused"},
      {"another file", [] {}, "other", plat::AsideResult::NotThere, "refused", "older"},
      {"moved aside and replaced",
       [&] {
         fs::rename(target, aside);
         WriteFile(target, "its own");
       },
       "refused", plat::AsideResult::NotThere, "its own", "refused"},
      {"moved aside", [&] { fs::rename(target, aside); }, "refused", plat::AsideResult::NotThere,
       nullptr, "refused"},
      {"a folder in the way",
       [&] {
         fs::remove(aside);
         fs::create_directories(aside + "/in the way");
       },
       "refused", plat::AsideResult::Failed, "refused", nullptr},
  };
  for (const bool noReplace : {true, false}) {
    for (const auto& r : rows) {
      SCOPED_TRACE(std::string(r.what) + (noReplace ? "" : ", renameat2 unsupported"));
      fs::remove_all(aside);
      WriteFile(target, "refused");
      WriteFile(aside, "older");
      // In a child of its own: a seccomp filter stays for the process.
      const pid_t pid = fork();
      if (pid == 0) {
        if (!noReplace && !Refuse({{SYS_renameat2, EINVAL}})) _exit(kNoFilter);
        std::string moved;
        const plat::AsideResult result =
            plat::MoveAside(target, ".refused", moved, [&](plat::TStream& in) {
              const bool same = readAll(in) == r.accepted;
              r.meanwhile();
              return same;
            });
        _exit(result == r.result && moved == aside ? 0 : 1);
      }
      int status = 0;
      waitpid(pid, &status, 0);
      if (WIFEXITED(status) && WEXITSTATUS(status) == kNoFilter)
        GTEST_SKIP() << "no seccomp filter here";
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      EXPECT_EQ(fs::exists(target), r.there != nullptr);
      if (r.there) {
        EXPECT_EQ(ReadFile(target), r.there);
      }
      if (r.kept) {
        EXPECT_EQ(ReadFile(aside), r.kept);
      }
      // Nothing of the name the file passes through is left.
      std::set<std::string> names = {"game.ini.refused"};
      if (r.there) names.insert("game.ini");
      EXPECT_EQ(NamesIn(folder_), names);
    }
  }
}

// No temporary name fits beside a name of nearly the longest length.
TEST_F(WholeFile, NameTooLongForATemporaryName) {
  const std::string name(252, 'p');
  WriteFile(folder_ + name, "old");
  ASSERT_TRUE(Save(folder_ + name, "new"));
  EXPECT_EQ(ReadFile(folder_ + name), "new");
  EXPECT_EQ(NamesIn(folder_), std::set<std::string>{name});
}

}  // namespace
