// Numbers and lines as the game's text files hold them.
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include <unistd.h>

#include "child_process.h"
#include "fixture.h"

namespace {

TEST(ParseInt, FollowsTheTextFileRules) {
  const struct {
    const char* text;
    int32_t value;
  } cases[] = {
      {"42", 42},
      {"  -17", -17},
      {"\t+8", 8},
      {"$FF", 255},
      {"$ff", 255},
      {"-$10", -16},
      {"%1011", 11},
      {"%102", 2},
      {"812.5", 812},
      {"12abc", 12},
      {"", 0},
      {"abc", 0},
      {"-", 0},
      {"$", 0},
      {" 3 4", 3},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      // Overflow wraps around modulo 2^32.
      {"2147483648", INT32_MIN},
      {"4294967297", 1},
      {"$FFFFFFFF", -1},
      {"99999999999999999999", 1661992959},
      // Leading blanks are the C library's: space and \t to \r, nothing else.
      {"\n\v\f\r -12", -12},
      {"\x0e"
       "5",
       0},
      {"\x08"
       "5",
       0},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::ParseInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(ParseFloat, ReadsDecimalTextOnly) {
  const struct {
    const char* text;
    float value;
  } cases[] = {
      {"812.5", 812.5f},
      {"  -0.25", -0.25f},
      {"+3", 3.0f},
      {".5", 0.5f},
      {"5.", 5.0f},
      {"1.5e3", 1500.0f},
      {"2E-2", 0.02f},
      {"1.5e", 1.5f},
      {"7.50000000", 7.5f},
      {"0.639999986", 0.64f},
      {"1.17359412", 1.17359412f},
      {"12abc", 12.0f},
      {"", 0.0f},
      {"abc", 0.0f},
      {".", 0.0f},
      {"inf", 0.0f},
      {"nan", 0.0f},
      {"0x10", 0.0f},
      {"$10", 0.0f},
      {"1e-60", 0.0f},
      {"3.4028235e38", 3.4028235e38f},
      {"\n\v\f\r 1.5", 1.5f},
      {"\x0e"
       "5",
       0.0f},
      {"3.40282356e38", 3.4028235e38f},
      // Through a double first: the text lies just off a midpoint between two
      // floats and the double on it, so the tie goes to the even float.
      {"1.0000000596046447753906250001", 1.0f},
      {"1.0000001788139343261718749999", 0x1.000004p0f},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::ParseFloat(c.text), c.value) << '"' << c.text << '"';
  EXPECT_EQ(plat::ParseFloat("1e60"), INFINITY);
  EXPECT_EQ(plat::ParseFloat("-1e60"), -INFINITY);
  EXPECT_EQ(plat::ParseFloat("3.4028236e38"), INFINITY);  // past the halfway point
}

TEST(FloatToText, MatchesTheCLibrarysHashPoint9g) {
  std::vector<float> values = {0.0f,        -0.0f,        0.64f, 7.5f,       812.5f,
                               1.17359412f, 1.0f,         -1.0f, 100.0f,     1e-4f,
                               1e-5f,       123456789.0f, 1e9f,  1e10f,      3.4028235e38f,
                               1.4e-45f,    9.99999999f,  0.1f,  1.0f / 3.0f};
  uint32_t bits = 12345;
  for (int i = 0; i < 2000; ++i) {  // random finite floats of every magnitude
    bits = bits * 1664525u + 1013904223u;
    float f;
    std::memcpy(&f, &bits, 4);
    if (std::isfinite(f)) values.push_back(f);
  }
  for (float v : values) {
    char expected[64];
    std::snprintf(expected, sizeof expected, "%#.9g", static_cast<double>(v));
    EXPECT_EQ(plat::FloatToText(v), expected);
  }
  EXPECT_EQ(plat::FloatToText(0.64f), "0.639999986");
  EXPECT_EQ(plat::FloatToText(7.5f), "7.50000000");
  EXPECT_EQ(plat::FloatToText(INFINITY), "inf");
}

// A locale with a decimal comma, compiled from the system's locale sources
// into the build folder on first use, so the check needs no locale installed
// and leaves the machine's own settings alone. The folder for LOCPATH, or ""
// with the reason in `why`.
std::string CommaLocalePath(std::string& why) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(VUD_BINARY_DIR) / "test-locales";
  const fs::path made = root / "de_DE.UTF-8";
  if (fs::exists(made / "LC_NUMERIC")) return root.string();
  // Compiled beside its place and moved there whole: test processes running
  // at once never load half a locale.
  std::error_code ec;
  const fs::path work = root / ("making-" + std::to_string(getpid()));
  fs::remove_all(work, ec);
  if (!fs::create_directories(work, ec)) {
    why = "cannot write " + root.string();
    return "";
  }
  child::Child c = child::Spawn(
      {"localedef", "-i", "de_DE", "-f", "UTF-8", (work / "de_DE.UTF-8").string()}, {}, true);
  if (c.pid > 0) child::ReadAll(c.out);
  const int status = c.pid > 0 ? child::WaitFor(c.pid, 60) : -1;
  if (status == 0) fs::rename(work / "de_DE.UTF-8", made, ec);  // another process may be first
  fs::remove_all(work, ec);
  if (fs::exists(made / "LC_NUMERIC")) return root.string();
  why = c.pid <= 0 ? "localedef is missing (Debian package libc-bin)"
                   : "localedef could not make de_DE.UTF-8 (exit " + std::to_string(status) +
                         "; its sources come with the Debian package locales)";
  return "";
}

// Puts the C numbers and LOCPATH back however the test ends.
class NumericLocaleRestorer {
 public:
  NumericLocaleRestorer() {
    if (const char* v = std::getenv("LOCPATH")) locpath_ = v;
  }
  ~NumericLocaleRestorer() {
    std::setlocale(LC_NUMERIC, "C");
    if (locpath_)
      setenv("LOCPATH", locpath_->c_str(), 1);
    else
      unsetenv("LOCPATH");
  }

 private:
  std::optional<std::string> locpath_;
};

TEST(FloatToText, IgnoresTheUsersLocale) {
  std::string why;
  const std::string path = CommaLocalePath(why);
  if (path.empty()) GTEST_SKIP() << "no locale with a decimal comma: " << why;
  const NumericLocaleRestorer restorer;
  setenv("LOCPATH", path.c_str(), 1);  // read by setlocale each time it loads a locale
  ASSERT_TRUE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) << "made in " << path;
  char library[16];
  std::snprintf(library, sizeof library, "%.1f", 812.5);
  ASSERT_STREQ(library, "812,5");  // the C library itself now writes a comma
  EXPECT_EQ(plat::FloatToText(812.5f), "812.500000");
  EXPECT_EQ(plat::ParseFloat("812.5"), 812.5f);
  EXPECT_EQ(plat::ParseFloat("812,5"), 812.0f);  // a comma ends the number
}

TEST(IntToText, Decimal) {
  EXPECT_EQ(plat::IntToText(-2147483648LL), "-2147483648");
  EXPECT_EQ(plat::IntToText(0), "0");
}

class Streams : public PlatformTest {
 protected:
  std::string Path(const std::string& name) { return TestHome() + "/" + name; }
  void WriteRaw(const std::string& path, const std::string& bytes) {
    auto s = plat::WriteStream(path);
    ASSERT_TRUE(s);
    s->Write(bytes.data(), bytes.size());
    s->Close();
  }
};

TEST_F(Streams, WriteLineEndsWithCrLf) {
  const std::string path = Path("out.txt");
  {
    auto s = plat::WriteStream(path);
    ASSERT_TRUE(s);
    s->WriteLine("a\xE9");
    s->WriteLine("");
    s->Close();
    EXPECT_FALSE(s->Failed());
  }
  const auto bytes = plat::ReadAllBytes(path);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "a\xE9\r\n\r\n");
}

TEST_F(Streams, LittleEndianNumbersZeroFilledPastTheEnd) {
  const std::string path = Path("bin");
  {
    auto s = plat::WriteStream(path);
    s->WriteInt(-2);
    s->WriteFloat(1.5f);
    s->Write("\x01\x02", 2);
  }
  const auto bytes = plat::ReadAllBytes(path);
  ASSERT_EQ(bytes.size(), 10u);
  EXPECT_EQ(bytes[0], 0xFE);
  EXPECT_EQ(bytes[3], 0xFF);
  auto s = plat::ReadStream(path);
  EXPECT_EQ(s->ReadInt(), -2);
  EXPECT_EQ(s->ReadFloat(), 1.5f);
  EXPECT_EQ(s->ReadInt(), 0x0201);  // two bytes left
  EXPECT_EQ(s->ReadInt(), 0);
  EXPECT_EQ(s->ReadByte(), 0);
  EXPECT_TRUE(s->Eof());
}

TEST_F(Streams, OpenModes) {
  const std::string path = Path("modes.txt");
  EXPECT_FALSE(plat::OpenStream(path, true, true));  // must exist
  WriteRaw(path, "hello world");
  {
    auto rw = plat::OpenStream(path, true, true);
    ASSERT_TRUE(rw);
    EXPECT_EQ(rw->Size(), 11);  // not truncated
    ASSERT_TRUE(rw->Seek(6));
    rw->Write("W", 1);
    char c[4] = {};
    EXPECT_EQ(rw->Read(c, 4), 4u);
    EXPECT_EQ(std::string(c, 4), "orld");
    EXPECT_TRUE(rw->Seek(0));
    char all[11] = {};
    EXPECT_EQ(rw->Read(all, 11), 11u);
    EXPECT_EQ(std::string(all, 11), "hello World");
  }
  EXPECT_EQ(plat::FileSize(path), 11);
  WriteRaw(path, "x");  // writing truncates
  EXPECT_EQ(plat::FileSize(path), 1);

  auto ro = plat::ReadStream(path);
  EXPECT_EQ(ro->Write("y", 1), 0u);
  EXPECT_TRUE(ro->Failed());
}

TEST_F(Streams, FilesAndFolders) {
  const std::string path = Path("f.txt");
  EXPECT_EQ(plat::FileType(path), 0);
  EXPECT_EQ(plat::FileSize(path), -1);
  WriteRaw(path, "abc");
  EXPECT_EQ(plat::FileType(path), 1);
  EXPECT_EQ(plat::FileType(TestHome()), 2);
  EXPECT_EQ(plat::FileType(""), 0);
  EXPECT_FALSE(plat::ReadStream(TestHome()));  // a folder is no file
  EXPECT_TRUE(plat::DeleteFile(path));
  EXPECT_EQ(plat::FileType(path), 0);
  EXPECT_FALSE(plat::DeleteFile(path));
  EXPECT_FALSE(plat::DeleteFile(TestHome()));
  EXPECT_EQ(plat::GetEnv("HOME"), TestHome());
  EXPECT_EQ(plat::GetEnv("VUD_SURELY_UNSET_VARIABLE"), "");
  EXPECT_FALSE(plat::CurrentDir().empty());
}

TEST_F(Streams, WriteErrorsAreReported) {
  // A full device: opening it for writing is refused outright, since only
  // regular files open.
  EXPECT_FALSE(plat::WriteStream("/dev/full"));
  EXPECT_FALSE(plat::WriteStream(TestHome() + "/no/such/folder/file"));
}

}  // namespace
