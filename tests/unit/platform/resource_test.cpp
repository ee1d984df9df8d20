// Embedded resources behind "incbin::" names.
#include "fixture.h"

namespace {

// Four bytes spelling "jpeg"; later checks compare this array's address, so the registry must hand
// back these very bytes.
const uint8_t kBytes[] = {'j', 'p', 'e', 'g'};
// One byte, so a lookup that returned it instead of kBytes would show up in the size check.
const uint8_t kOther[] = {'x'};

class Resources : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // Runs before every test in this fixture, so each one starts with this name registered.
    plat::RegisterResource("medien/etc/Background.jpg", kBytes, sizeof kBytes);
  }
};

// Only the "incbin::" prefix ignores case; a single colon or extra leading text is refused, and
// the name after it must match exactly.
TEST_F(Resources, AddressedByKindInAnyCaseAndNameExactly) {
  const struct {
    const char* url;
    bool opens;
  } cases[] = {
      {"incbin::medien/etc/Background.jpg", true},
      {"INCBIN::medien/etc/Background.jpg", true},
      {"Incbin::medien/etc/Background.jpg", true},
      {"incbin::medien/etc/background.jpg", false},  // the name keeps its case
      {"incbin::medien/etc/Nothing.jpg", false},
      {"incbin:medien/etc/Background.jpg", false},
      {"xincbin::medien/etc/Background.jpg", false},
      {"medien/etc/Background.jpg", false},  // not a file on disk either
  };
  for (const auto& c : cases) {
    auto s = plat::ReadStream(c.url);
    EXPECT_EQ(s != nullptr, c.opens) << c.url;
    if (!s) continue;
    EXPECT_EQ(s->Size(), 4);
    char got[4];
    EXPECT_EQ(s->Read(got, 4), 4u);
    EXPECT_EQ(std::string(got, 4), "jpeg");
    EXPECT_TRUE(s->Eof());
  }
}

TEST_F(Resources, ReadOnly) {
  const std::string url = "incbin::medien/etc/Background.jpg";
  EXPECT_FALSE(plat::WriteStream(url));
  // Only the open with its third argument false succeeds here.
  EXPECT_FALSE(plat::OpenStream(url, true, true));
  EXPECT_FALSE(plat::OpenStream(url, false, true));
  EXPECT_TRUE(plat::OpenStream(url, true, false));
  auto s = plat::ReadStream(url);
  // A write on a read stream stores nothing, returns 0 and marks the stream failed.
  EXPECT_EQ(s->Write("z", 1), 0u);
  EXPECT_TRUE(s->Failed());
  EXPECT_FALSE(plat::SavePixmapPNG(plat::TPixmap::Create(1, 1), url));
}

TEST_F(Resources, FirstRegistrationStaysAndInstallKeepsThem) {
  // Registering the same name again does not replace it, and Install after that leaves the first
  // registration in place.
  plat::RegisterResource("medien/etc/Background.jpg", kOther, sizeof kOther);
  plat::test::Install();
  const uint8_t* data = nullptr;
  size_t size = 0;
  ASSERT_TRUE(plat::FindResource("medien/etc/Background.jpg", data, size));
  EXPECT_EQ(data, kBytes);
  EXPECT_EQ(size, sizeof kBytes);
  EXPECT_EQ(plat::ReadAllBytes("Incbin::medien/etc/Background.jpg").size(), 4u);
}

TEST(IsResourceUrl, SplitsAtTheFirstSeparator) {
  std::string name;
  // The prefix ends at the first "::", so later "::" stay in the name, and "incbin::" alone yields
  // an empty name.
  EXPECT_TRUE(plat::IsResourceUrl("iNcBiN::a::b", &name));
  EXPECT_EQ(name, "a::b");
  EXPECT_TRUE(plat::IsResourceUrl("incbin::", &name));
  EXPECT_EQ(name, "");
  EXPECT_FALSE(plat::IsResourceUrl("file::incbin::a"));
  EXPECT_FALSE(plat::IsResourceUrl("/home/user/incbin::a"));
}

}  // namespace
