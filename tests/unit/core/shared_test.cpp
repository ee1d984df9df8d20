/*
 * Tests three helpers. CreatePermutation builds a permutation of 0..n-1 seeded from the platform
 * clock. Umgebung returns a folder for a few exact kind names, always with a trailing slash.
 * ConvertUnixString encodes with mode 0 and decodes with any other mode. The seed and draw logs of
 * the test platform show how often the generator is seeded and over which ranges it draws.
 */
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/shared.h"
#include "platform/testing.h"
#include "test_home.h"

namespace fs = std::filesystem;

namespace {

using Perm = std::vector<int32_t>;

class PermutationTest : public testing::Test {
 protected:
  void SetUp() override { plat::test::Install(); }
};

// Non-positive lengths return the single element 0 and never touch the generator.
TEST_F(PermutationTest, NoLengthGivesZeroWithoutSeeding) {
  for (int32_t n : {0, -1, -100000}) EXPECT_EQ(CreatePermutation(n), Perm{0});
  EXPECT_TRUE(plat::test::SeedLog().empty());
  EXPECT_TRUE(plat::test::RandLog().empty());
}

// n=1 seeds with the clock value, but the draw loop, which runs k from n-1 down to 1, has no
// steps.
TEST_F(PermutationTest, OneIsSeededButDrawsNothing) {
  plat::test::SetTime(31337);
  EXPECT_EQ(CreatePermutation(1), Perm{0});
  EXPECT_EQ(plat::test::SeedLog(), Perm{31337});
  EXPECT_TRUE(plat::test::RandLog().empty());
}

// The expected results follow from taking the element at the drawn index and moving it to position
// k, shifting those between. Worked case for n=5 from [0,1,2,3,4]: k=4 draw 1 gives [0,2,3,4,1].
// Then k=3 draw 3 changes nothing, k=2 draw 0 gives [2,3,0,4,1], and k=1 draw 1 changes nothing.
TEST_F(PermutationTest, ScriptedDrawsMoveTheChosenElement) {
  const struct {
    int32_t n;
    std::vector<int> draws;
    Perm result;
  } cases[] = {
      {2, {0}, {1, 0}},
      {2, {1}, {0, 1}},
      {4, {0, 0, 0}, {3, 2, 1, 0}},
      {4, {3, 2, 1}, {0, 1, 2, 3}},
      // An exchange would give 3, 4, 0, 2, 1 for these draws.
      {5, {1, 3, 0, 1}, {2, 3, 0, 4, 1}},
  };
  for (const auto& c : cases) {
    // Reinstalling clears the seed and draw logs, so each case checks only its own calls.
    plat::test::Install();
    plat::test::SetTime(90 + c.n);
    plat::test::ScriptRand(c.draws);
    EXPECT_EQ(CreatePermutation(c.n), c.result) << "n=" << c.n;
    EXPECT_EQ(plat::test::SeedLog(), Perm{90 + c.n});
    const auto& log = plat::test::RandLog();
    ASSERT_EQ(log.size(), c.draws.size());
    for (size_t i = 0; i < log.size(); ++i) {
      EXPECT_EQ(log[i].lo, 0);
      EXPECT_EQ(log[i].hi, c.n - 1 - static_cast<int>(i));  // k from n - 1 down to 1
    }
  }
}

// The seed is the clock reading, so two calls in the same millisecond repeat the order. Sorting
// shows the result holds each of 0..99 once.
TEST_F(PermutationTest, SameMillisecondSameOrder) {
  plat::test::SetTime(5000);
  const Perm a = CreatePermutation(100);
  const Perm b = CreatePermutation(100);
  EXPECT_EQ(a, b);
  Perm sorted = a;
  std::sort(sorted.begin(), sorted.end());
  for (int32_t i = 0; i < 100; ++i) ASSERT_EQ(sorted[i], i);
}

// ---------------------------------------------------------------- Umgebung

// Sets an environment variable for one scope and puts the old value back.
class EnvVar {
 public:
  // A null value unsets the variable. The old value is copied into old_, and the destructor
  // restores it, or unsets the variable if there was none. name_ keeps only the pointer, so the
  // name must outlive the object; string literals do.
  EnvVar(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~EnvVar() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Each test gets an empty environment folder under the test home, so files from earlier runs can't
// change the result.
class UmgebungTest : public testing::Test {
 protected:
  void SetUp() override {
    plat::test::Install();
    dir_ = TestHome() + "/environment";
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  std::string dir_;
};

// One slash is appended even when the value already ends in one, and a relative HOME is kept as
// given.
TEST_F(UmgebungTest, HomeUserFontsAndUnknownKinds) {
  {
    EnvVar home("HOME", "/home/player");
    EnvVar user("USER", "player");
    EXPECT_EQ(Umgebung("Home"), "/home/player/");
    EXPECT_EQ(Umgebung("User"), "player/");
  }
  {
    EnvVar home("HOME", "/home/player/");
    EXPECT_EQ(Umgebung("Home"), "/home/player//");
  }
  {
    EnvVar home("HOME", "relative/home");  // taken as it is
    EXPECT_EQ(Umgebung("Home"), "relative/home/");
  }
  // Without HOME, or with an empty one, the home folder is the user
  // database's, as for the shells (nothing is written there).
  const passwd* entry = getpwuid(getuid());
  // The expected fallback is the user database's home folder when it is absolute, else the empty
  // string, which yields just "/".
  const std::string database =
      entry && entry->pw_dir && entry->pw_dir[0] == '/' ? entry->pw_dir : "";
  for (const char* value : {static_cast<const char*>(nullptr), ""}) {
    EnvVar home("HOME", value);
    EnvVar user("USER", nullptr);
    EXPECT_EQ(Umgebung("Home"), database + "/") << (value ? "empty" : "unset");
    EXPECT_EQ(Umgebung("User"), "/");
  }
  EXPECT_EQ(Umgebung("Fonts"), "/lib/fonts/");
  // Kind names match only exactly and case-sensitively; anything else, including a trailing space,
  // returns the empty string.
  for (const char* kind : {"home", "HOME", "temp", "TEMP", "", "Windows", "System", "Fonts "})
    EXPECT_EQ(Umgebung(kind), "") << kind;
  EXPECT_TRUE(plat::test::Dialogs().empty());
}

// A writable TMPDIR is returned with a slash, and the write probe leaves the folder empty.
TEST_F(UmgebungTest, TempTakesAWritableTmpdirAndLeavesNothing) {
  EnvVar tmpdir("TMPDIR", dir_.c_str());
  EXPECT_EQ(Umgebung("Temp"), dir_ + "/");
  EXPECT_TRUE(fs::is_empty(dir_));
  EXPECT_TRUE(plat::test::Dialogs().empty());
}

// The probe's name is filewritingtest. An existing file of that name keeps its contents, and a
// symlink of that name keeps pointing at the untouched target. The linked folder still holds only
// the link afterwards.
TEST_F(UmgebungTest, TempProbeLeavesPlantedFilesAlone) {
  // A file and a link under the probe's name must survive the probe unchanged.
  const std::string target = TestHome() + "/environment-target";
  std::ofstream(target) << "keep me";
  std::ofstream(dir_ + "/filewritingtest") << "mine";
  const std::string linkdir = dir_ + "/linked";
  fs::create_directories(linkdir);
  fs::create_symlink(target, linkdir + "/filewritingtest");
  for (const std::string& d : {dir_, linkdir}) {
    EnvVar tmpdir("TMPDIR", d.c_str());
    EXPECT_EQ(Umgebung("Temp"), d + "/");
  }
  auto read = [](const std::string& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(read(target), "keep me");
  EXPECT_EQ(read(dir_ + "/filewritingtest"), "mine");
  EXPECT_TRUE(fs::is_symlink(linkdir + "/filewritingtest"));
  EXPECT_EQ(std::distance(fs::directory_iterator(linkdir), fs::directory_iterator()), 1);
}

// Each unusable TMPDIR value makes the call fall back to /tmp without showing a dialog.
TEST_F(UmgebungTest, TempSkipsUnusableCandidates) {
  const std::string plain = dir_ + "/plain-file";
  std::ofstream(plain) << "x";
  // Unset, a file, a folder that takes no files, a missing folder: all fall through to /tmp.
  for (const char* value :
       {static_cast<const char*>(nullptr), "", plain.c_str(), "/proc", "/no/such/folder"}) {
    EnvVar tmpdir("TMPDIR", value);
    EXPECT_EQ(Umgebung("Temp"), "/tmp/") << (value ? value : "(unset)");
  }
  EXPECT_TRUE(plat::test::Dialogs().empty());
}

// ---------------------------------------------------------------- ConvertUnixString

std::string Bytes(std::initializer_list<int> codes) {
  // Each code is cast to char, so values above 127 become the matching raw byte.
  std::string s;
  for (int c : codes) s += static_cast<char>(c);
  return s;
}

// An empty input gives an empty output in both directions. Mode 0 turns each of the seven listed
// single bytes into a two-byte pair, and mode 1 reverses it. All other bytes, NUL included, pass
// through unchanged.
TEST(ConvertUnixStringTest, EncodesTheSevenLetters) {
  EXPECT_EQ(ConvertUnixString("", 0), "");
  EXPECT_EQ(ConvertUnixString("", 1), "");
  const std::string latin1 = Bytes({'G', 'r', 0xF6, 0xDF, 'e'});
  const std::string utf8 = Bytes({'G', 'r', 0xC3, 0xB6, 0xC3, 0x9F, 'e'});
  EXPECT_EQ(ConvertUnixString(latin1, 0), utf8);
  EXPECT_EQ(ConvertUnixString(utf8, 1), latin1);
  EXPECT_EQ(
      ConvertUnixString(Bytes({0xC4, 0xE4, 0xD6, 0xF6, 0xDC, 0xFC, 0xDF}), 0),
      Bytes({0xC3, 0x84, 0xC3, 0xA4, 0xC3, 0x96, 0xC3, 0xB6, 0xC3, 0x9C, 0xC3, 0xBC, 0xC3, 0x9F}));
  // Mac Roman codes and everything else pass the encoder untouched.
  const std::string other = Bytes({0x80, 0x8A, 0x9F, 'a', 0xC3, 0xE9, 0x00, 0xFF});
  EXPECT_EQ(ConvertUnixString(other, 0), other);
}

// Mode 7 decodes like mode 1, so any non-zero mode decodes. A complete pair is tried before the
// single-byte table, and a lead byte that starts no known pair is kept as it is.
TEST(ConvertUnixStringTest, DecodesPairsAndMacRoman) {
  const struct {
    std::string in, out;
  } cases[] = {
      {Bytes({0xC3, 0x9F}), Bytes({0xDF})},  // the pair wins over Mac Roman 0x9F
      {Bytes({0x9F}), Bytes({0xFC})},
      {Bytes({0xC3, 0x80}), Bytes({0xC3, 0xC4})},  // 0xC3 stays, 0x80 is Mac Roman
      {Bytes({'a', 0xC3}), Bytes({'a', 0xC3})},
      {Bytes({0x80, 0x8A, 0x85, 0x9A, 0x86, 0x9F, 0xA7}),
       Bytes({0xC4, 0xE4, 0xD6, 0xF6, 0xDC, 0xFC, 0xDF})},
      {Bytes({0xC3, 0xC3, 0xA4}), Bytes({0xC3, 0xE4})},
      {Bytes({'x', 0x00, 0xE9, 0xFF}), Bytes({'x', 0x00, 0xE9, 0xFF})},
  };
  for (const auto& c : cases) EXPECT_EQ(ConvertUnixString(c.in, 7), c.out);
  // Encoding leaves 0x9F alone but expands 0xFC, so decoding the result maps both to 0xFC and the
  // round trip is not the identity.
  EXPECT_EQ(ConvertUnixString(Bytes({0x9F, 0xFC}), 0), Bytes({0x9F, 0xC3, 0xBC}));
  EXPECT_EQ(ConvertUnixString(ConvertUnixString(Bytes({0x9F, 0xFC}), 0), 1), Bytes({0xFC, 0xFC}));
}

}  // namespace
