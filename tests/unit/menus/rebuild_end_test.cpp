// The program ending inside a rebuild of the board, as when the display goes
// away while a picture is cut: the settings keep the last whole state, never
// the half-built board. Each rebuild is ended at the first and at the last
// progress frame of its cut, with the real puzzle files and settings.
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "menu_fixture.h"
#include "storage/puzzle_file.h"
#include "storage/settings.h"

namespace {

class RebuildEndTest : public MenuTest {
 protected:
  static std::string Ini() { return TestHome() + "/.VudivUdover.ini"; }
  static std::string ReadIni() {
    std::ifstream in(Ini(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The settings as an end right now stores them.
  static std::string Stored() {
    SaveIniFile();
    return ReadIni();
  }

  // A played 4-piece puzzle of the preview's motif; `shift` moves every
  // piece, so that two plays store differently.
  void PlayedPuzzle(float shift) {
    SetHorizontalBarValue(0, 0.5f);
    GridForMotif();
    WithoutPlayer([] { CutPreviewMotif(); });
    TPuzzle& p = *Puzzle;
    ASSERT_EQ(p.Spalten * p.Reihen, 4);
    for (int i = 0; i < p.Spalten; ++i)
      for (int j = 0; j < p.Reihen; ++j) {
        p.Puzzleteil_X[i][j] = 150.5f + 300 * i + shift;
        p.Puzzleteil_Y[i][j] = 120.25f + 250 * j;
        p.Puzzleteil_Drehwinkel[i][j] = 30.0f * (2 * i + j) + shift;
      }
    p.Verbund = {""};
  }

  // Ends the program at the n-th progress frame of a cut from here on.
  static std::function<bool()> EndAtCutFrame(int n) {
    auto seen = std::make_shared<int>(0);
    return [=] {
      for (const auto& c : plat::test::CallsOf(plat::test::DrawCall::Text))
        if (c.text == "CREATING" && ++*seen == n) plat::End();
      plat::test::ClearCalls();
      return false;
    };
  }
};

// A 4-piece cut draws a progress frame per piece and one at its end.
constexpr int kCutFrames[] = {1, 5};

TEST_F(RebuildEndTest, ANewPuzzleFromTheMenu) {
  for (int at : kCutFrames) {
    SCOPED_TRACE(at);
    NewProgram(959, 719);
    PlayedPuzzle(0);
    const std::string before = Stored();
    Command(1);
    WaitUntil(EndAtCutFrame(at));
    EXPECT_FALSE(RunMenu());
    EXPECT_EQ(ReadIni(), before);
  }
}

TEST_F(RebuildEndTest, APuzzleFileOpened) {
  const std::string saved = TestHome() + "/rebuild.png";
  for (int at : kCutFrames) {
    SCOPED_TRACE(at);
    NewProgram(959, 719);
    PlayedPuzzle(0);
    plat::test::ScriptRequestFile({saved});
    WithoutPlayer([] { SavePuzzle(); });
    ASSERT_TRUE(std::filesystem::exists(saved));
    PlayedPuzzle(7);
    const std::string before = Stored();
    plat::test::ScriptRequestFile({saved});
    Command(2);
    WaitUntil(EndAtCutFrame(at));
    EXPECT_FALSE(RunMenu());
    EXPECT_EQ(ReadIni(), before);
  }
}

// From 959 x 719 to the 960 x 720 the menu offers on a 1024 x 768 desktop.
TEST_F(RebuildEndTest, AWindowSizeChange) {
  for (int at : kCutFrames) {
    SCOPED_TRACE(at);
    NewProgram(0, 0, 1024, 768);
    ASSERT_EQ(WindowWidth, 959);
    PlayedPuzzle(0);
    const std::string before = Stored();
    Command(5);
    Click(static_cast<int>(GlobalXScale * 630), static_cast<int>(GlobalYSCale * 810));  // OK
    WaitUntil(EndAtCutFrame(at));
    EXPECT_FALSE(RunMenu());
    EXPECT_EQ(ReadIni(), before);
  }
}

// At start-up the stored puzzle is rebuilt before anything else: an end
// there leaves the file as it was.
TEST_F(RebuildEndTest, TheStoredPuzzleResumedAtStartUp) {
  PlayedPuzzle(0);
  const std::string stored = Stored();
  for (int at : kCutFrames) {
    SCOPED_TRACE(at);
    plat::test::Install();
    plat::test::SetRaster(false);
    ResetProgramGlobals();
    plat::test::SetDesktop(2000, 1500);
    std::ofstream(Ini(), std::ios::binary) << stored;
    plat::AddFontLoader(std::make_shared<TFenwixFontLoader>());
    const std::function<bool()> end = EndAtCutFrame(at);
    plat::test::OnFlip([&](int) { end(); });
    EXPECT_THROW(StartUp(), plat::test::ProgramEnded);
    EXPECT_EQ(ReadIni(), stored);
  }
}

}  // namespace
