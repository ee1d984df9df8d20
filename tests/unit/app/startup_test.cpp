#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/startup.h"
#include "core/globals.h"
#include "platform/embedded.h"
#include "program_fixture.h"

namespace {

TEST(WindowRuleTest, DesktopsWithoutAcceptedSettings) {
  const struct {
    int32_t dw, dh;
    float s;
    int32_t w, h;
  } rows[] = {
      {800, 600, 0.5f, 750, 562},          {1024, 768, 0.63999999f, 959, 719},
      {1280, 800, 0.66666669f, 1000, 750}, {1280, 1024, 0.80000001f, 1200, 900},
      {1366, 768, 0.63999999f, 959, 719},  {1440, 900, 0.75f, 1125, 843},
      {1680, 1050, 0.875f, 1312, 984},     {1920, 1080, 0.89999998f, 1349, 1012},
      {1920, 1200, 1.0f, 1500, 1125},      {3840, 2160, 1.0f, 1500, 1125},
  };
  for (const auto& r : rows) {
    const WindowChoice c = DesktopWindow(r.dw, r.dh);
    EXPECT_EQ(c.XScale, r.s) << r.dw << "x" << r.dh;
    EXPECT_EQ(c.YScale, r.s);
    EXPECT_EQ(c.Width, r.w) << r.dw << "x" << r.dh;
    EXPECT_EQ(c.Height, r.h) << r.dw << "x" << r.dh;
  }
}

TEST(WindowRuleTest, StoredSizes) {
  const struct {
    int32_t w, h, dw, dh;
    bool accepted;
    float sx, sy;
  } rows[] = {
      {960, 720, 1024, 768, true, 0.63999999f, 0.63999999f},
      {961, 720, 1024, 768, false, 0, 0},
      {960, 721, 1024, 768, false, 0, 0},
      {959, 719, 1024, 768, true, 0.63933331f, 0.6391111f},
      {1000, 600, 1920, 1200, true, 0.66666669f, 0.53333336f},
      // Too small to play in: the smallest window the game offers is 400 x 300.
      {0, 0, 1024, 768, false, 0, 0},
      {-800, 600, 1024, 768, false, 0, 0},
      {800, -1, 1024, 768, false, 0, 0},
      {399, 300, 1024, 768, false, 0, 0},
      {400, 299, 1024, 768, false, 0, 0},
      {400, 300, 1024, 768, true, 0.26666668f, 0.26666668f},
      // A desktop too small for that takes back the window it gave itself.
      {300, 225, 320, 240, true, 0.2f, 0.2f},
      {299, 225, 320, 240, false, 0, 0},
  };
  for (const auto& r : rows) {
    WindowChoice c;
    EXPECT_EQ(AcceptStoredWindow(r.w, r.h, r.dw, r.dh, c), r.accepted) << r.w << "x" << r.h;
    if (!r.accepted) continue;
    EXPECT_EQ(c.Width, r.w);
    EXPECT_EQ(c.Height, r.h);
    EXPECT_EQ(c.XScale, r.sx) << r.w << "x" << r.h;
    EXPECT_EQ(c.YScale, r.sy) << r.w << "x" << r.h;
  }
  EXPECT_EQ(DesktopWindow(320, 240).Width, 300);
}

TEST(ResourceTableTest, FiftySixNamesInRegistrationOrder) {
  EXPECT_STREQ(kResourceNames.front(), "medien/etc/Background.jpg");
  EXPECT_STREQ(kResourceNames[18], "medien/Reihe1/Rose.jpg");
  EXPECT_STREQ(kResourceNames[46], "medien/Sounds/IntroMusic.ogg");
  EXPECT_STREQ(kResourceNames.back(), "medien/etc/CancelButton.png");
  for (size_t i = 0; i < kResourceNames.size(); ++i)
    for (size_t j = i + 1; j < kResourceNames.size(); ++j)
      EXPECT_STRNE(kResourceNames[i], kResourceNames[j]);
}

using StartUpTest = ProgramTest;

TEST_F(StartUpTest, RegistersWhatTheBuildEmbedded) {
  StartAndEnd();
  for (const char* name : kResourceNames) {
    bool built = false;
    for (const plat::EmbeddedFile& f : plat::EmbeddedFiles())
      built = built || (f.name && std::strcmp(f.name, name) == 0);
    EXPECT_EQ(Embedded(name), built) << name;
  }
}

TEST_F(StartUpTest, FirstRunOnASmallDesktop) {
  StartAndEnd();
  EXPECT_EQ(plat::AppTitle(), "VudivUdover");
  EXPECT_EQ(WindowWidth, 959);
  EXPECT_EQ(WindowHeight, 719);
  EXPECT_EQ(GlobalXScale, 0.64f);
  EXPECT_EQ(GlobalYSCale, 0.64f);
  EXPECT_EQ(IniFileFound, 0);
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(MemoImagePath, (std::vector<std::string>{"incbin::medien/Reihe1/Rose.jpg", ""}));
  EXPECT_EQ(Button.size(), 2u);
  EXPECT_EQ(ButtonSound.size(), 3u);
  EXPECT_EQ(GetSelectedFrame, (std::vector<int32_t>{0, 0, 0}));
  ASSERT_EQ(HorizontalBar.size(), 1u);
  EXPECT_NE(Puzzle, nullptr);
  EXPECT_NE(ImagePreview, nullptr);
  EXPECT_NE(GitterPreview, nullptr);
  EXPECT_EQ(plat::CurrentDrawState().blend, plat::ALPHABLEND);
  EXPECT_EQ(ReadSettings().rfind("959\r\n719\r\n", 0), 0u);
}

TEST_F(StartUpTest, FirstFrameIsTheBackgroundStretchedOverTheWindow) {
  StartUp();
  const auto images = plat::test::CallsOf(plat::test::DrawCall::Image);
  const auto flips = plat::test::CallsOf(plat::test::DrawCall::Flip);
  ASSERT_FALSE(flips.empty());
  if (!Embedded("medien/etc/Background.jpg")) GTEST_SKIP() << "Background.jpg not embedded yet";
  ASSERT_NE(Background, nullptr);
  // Nothing is cleared first; the first picture drawn is the background.
  EXPECT_EQ(plat::test::Calls().front().kind, plat::test::DrawCall::Image);
  EXPECT_EQ(images.front().image, Background);
  EXPECT_EQ(images.front().x, 0);
  EXPECT_EQ(images.front().y, 0);
  ASSERT_EQ(BackgroundZoom.size(), 2u);
  EXPECT_EQ(BackgroundZoom[0], 1.19875f);
  EXPECT_EQ(BackgroundZoom[1], 1.1983334f);
  EXPECT_EQ(images.front().state.scale_x, BackgroundZoom[0]);
  EXPECT_EQ(images.front().state.scale_y, BackgroundZoom[1]);
}

// The two size lines are read as hand edits leave them, up to the first
// character that is no digit; a file whose lines hold no size is kept aside
// before the end writes over it. A size alone holds nothing more to keep.
TEST_F(StartUpTest, StoredSizesAcceptedOrRejected) {
  const struct {
    int32_t dw, dh;
    std::string settings;
    int32_t w, h;
    float sx, sy;
    bool refused;
  } rows[] = {
      {1024, 768, "960\r\n720\r\n", 960, 720, 0.64f, 0.64f, false},
      {1024, 768, "961\r\n720\r\n", 959, 719, 0.64f, 0.64f, false},
      {1024, 768, "960\r\n721\r\n", 959, 719, 0.64f, 0.64f, false},
      {1024, 768, "959\r\n719\r\n", 959, 719, 0.63933331f, 0.6391111f, false},
      {1920, 1200, "1000\r\n600\r\n", 1000, 600, 0.66666669f, 0.53333336f, false},
      {1280, 1024, " 800\t\r\n600\r\n", 800, 600, 0.53333336f, 0.53333336f, false},
      {1280, 1024, "800\n600", 800, 600, 0.53333336f, 0.53333336f, false},
      // The byte-order mark an editor may put first.
      {1280, 1024,
       "\xEF\xBB\xBF"
       "800\r\n600\r\n",
       800, 600, 0.53333336f, 0.53333336f, false},
      {1024, 768, " 800px\r\n600.7\r\n", 800, 600, 0.53333336f, 0.53333336f, false},
      {1920, 1200, "1500\r\n1125.0\r\n", 1500, 1125, 1.0f, 1.0f, false},
      {1280, 1024, "\v800\r\n\f+600\r\n", 800, 600, 0.53333336f, 0.53333336f, false},
      {1280, 1024, "$320\r\n%1001011000 \r\n", 800, 600, 0.53333336f, 0.53333336f, false},
      {1280, 1024, "000800\r\n600 by 800\r\n", 800, 600, 0.53333336f, 0.53333336f, false},
      // Below the smallest window the game offers, 400 x 300, or beyond 32
      // bits (not wrapped around to 800): the desktop's window.
      {1024, 768, "375\r\n281\r\n", 959, 719, 0.64f, 0.64f, false},
      {1024, 768, "12\r\n9\r\n", 959, 719, 0.64f, 0.64f, false},
      {1024, 768, "4294968096\r\n600\r\n", 959, 719, 0.64f, 0.64f, false},
      {1024, 768, "800\r\n99999999999999999999999999\r\n", 959, 719, 0.64f, 0.64f, false},
      // No size at all.
      {1024, 768, "", 959, 719, 0.64f, 0.64f, false},
      {1024, 768, "\r\n\r\n", 959, 719, 0.64f, 0.64f, true},
      {1024, 768, "800\r\n", 959, 719, 0.64f, 0.64f, true},
      {1024, 768, "px800\r\n600\r\n", 959, 719, 0.64f, 0.64f, true},
      {1024, 768, "800\r\n0\r\n", 959, 719, 0.64f, 0.64f, true},
      {1024, 768, "-800\r\n600\r\n", 959, 719, 0.64f, 0.64f, true},
      {1024, 768, "-4294966496\r\n600\r\n", 959, 719, 0.64f, 0.64f, true},
      {1024, 768, "+-800\r\n600\r\n", 959, 719, 0.64f, 0.64f, true},
      {1024, 768, "0x320\r\n600\r\n", 959, 719, 0.64f, 0.64f, true},
      // A line of the longest length the settings take, and one byte more.
      {1280, 1024, "800" + std::string(4093, ' ') + "\r\n600\r\n", 800, 600, 0.53333336f,
       0.53333336f, false},
      {1280, 1024, "800" + std::string(4094, ' ') + "\r\n600\r\n", 1200, 900, 0.8f, 0.8f, true},
      {1280, 1024, "800\r\n600" + std::string(4094, ' ') + "\r\n", 1200, 900, 0.8f, 0.8f, true},
  };
  const std::string aside = SettingsPath() + ".refused";
  for (const auto& r : rows) {
    SCOPED_TRACE(r.settings.substr(0, 16));
    SetUp();
    std::filesystem::remove(aside);
    plat::test::SetDesktop(r.dw, r.dh);
    WriteSettings(r.settings);
    StartAndEnd();
    EXPECT_EQ(WindowWidth, r.w);
    EXPECT_EQ(WindowHeight, r.h);
    EXPECT_EQ(GlobalXScale, r.sx);
    EXPECT_EQ(GlobalYSCale, r.sy);
    // Two lines hold no game state: the game starts as without settings.
    EXPECT_EQ(IniFileFound, 0);
    // The end writes the window that opened.
    EXPECT_EQ(ReadSettings().rfind(std::to_string(r.w) + "\r\n" + std::to_string(r.h) + "\r\n", 0),
              0u);
    EXPECT_EQ(std::filesystem::exists(aside), r.refused);
    if (r.refused) {
      std::ifstream in(aside, std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), r.settings);
    }
  }
}

// Without its own pictures the menu would be broken: the start ends as a
// shortage of memory does, and the stored settings stay as they were.
TEST_F(StartUpTest, OwnPicturesShortOfMemoryEndTheStart) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string settings = "800\r\n600\r\nwhat the end would overwrite\r\n";
  WriteSettings(settings);
  EXPECT_EXIT(
      {
        plat::test::SetPicturesShortOfMemory(true, true);
        StartUp();
      },
      testing::ExitedWithCode(1), "^vudivudover: out of memory\n$");
  EXPECT_EQ(ReadSettings(), settings);
}

TEST_F(StartUpTest, SizeHoldsStartAfterStart) {
  for (int run = 0; run < 3; ++run) {
    ResetProgramGlobals();
    plat::test::Install();
    plat::test::SetDesktop(1024, 768);
    StartAndEnd();
    EXPECT_EQ(WindowWidth, 959);
    EXPECT_EQ(WindowHeight, 719);
  }
  EXPECT_EQ(GlobalXScale, 0.63933331f);
  EXPECT_EQ(GlobalYSCale, 0.6391111f);
}

TEST_F(StartUpTest, SettingsFolderInsteadOfAFileCountsAsNone) {
  std::filesystem::create_directory(SettingsPath());
  plat::test::SetDesktop(1280, 1024);
  StartUp();
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(WindowWidth, 1200);
  std::filesystem::remove(SettingsPath());
}

TEST_F(StartUpTest, CharacterTypedDuringStartUpIsTaken) {
  plat::test::TypeChar(0x141);  // only the low 8 bits count
  StartUp();
  EXPECT_EQ(GetKey, 0x41);
  EXPECT_EQ(plat::GetChar(), 0);
}

// A close request that comes while start-up reads the settings stops the
// reading of their picture, and the file stays as it was: what was restored
// up to then is not written over it.
TEST_F(StartUpTest, ACloseRequestDuringStartUpLeavesTheSettingsAsTheyWere) {
  StartAndEnd();
  const auto picture = plat::TPixmap::Create(800, 600, plat::PixFormat::RGB888);
  const std::string path = TestHome() + "/menu picture.png";
  ASSERT_TRUE(plat::SavePixmapPNG(picture, path));
  std::string settings = ReadSettings();
  const std::string rose = "incbin::medien/Reihe1/Rose.jpg";
  const size_t at = settings.rfind(rose);
  ASSERT_NE(at, std::string::npos);
  settings.replace(at, rose.size(), path);
  WriteSettings(settings);

  ResetProgramGlobals();
  plat::test::Install();
  plat::test::SetDesktop(1024, 768);
  plat::test::RequestClose();
  EXPECT_THROW(StartUp(), plat::test::ProgramEnded);
  EXPECT_EQ(ReadSettings(), settings);
}

}  // namespace
