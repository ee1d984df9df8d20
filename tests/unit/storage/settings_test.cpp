// The settings file: its layout at the end of the program, the restore at
// the next start, the result codes, the refusal of damaged files and the
// whole-or-nothing write.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include "compound_grab.h"
#include "core/shared.h"
#include "puzzle/compound.h"
#include "storage/state_text.h"
#include "storage_fixture.h"

namespace {

namespace fs = std::filesystem;

// Writes beyond this many bytes fail with EFBIG, as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit r = old_;
    r.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &r);
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }

 private:
  rlimit old_;
};

class Settings : public StorageTest {
 protected:
  // The settings file after its window size.
  static std::string Rest() {
    const std::string text = ReadFile(SettingsFile());
    return text.substr(text.find("\r\n", text.find("\r\n") + 2) + 2);
  }
  static std::string PictureFile(const std::string& name, int w, int h) {
    auto pm = plat::TPixmap::Create(w, h);
    pm->ClearPixels(0xFF336699u);
    EXPECT_TRUE(plat::SavePixmapPNG(pm, Home(name)));
    return Home(name);
  }
  // A fresh program on a dw x dh desktop with these settings bytes; with
  // pictures from files short of memory where asked.
  static void StartOn(int dw, int dh, const std::string& settings, bool shortOfMemory = false) {
    WriteFile(SettingsFile(), settings);
    Restart(dw, dh, shortOfMemory);
  }
  // Every loose piece and every compound has a centre inside the window.
  static bool AllWithinReach() {
    const TPuzzle& p = *Puzzle;
    auto inside = [&](int i, int j) {
      const float x = p.Puzzleteil_X[i][j], y = p.Puzzleteil_Y[i][j];
      return x >= 0 && x <= WindowWidth && y >= 0 && y <= WindowHeight;
    };
    for (int i = 0; i < p.Spalten; ++i)
      for (int j = 0; j < p.Reihen; ++j) {
        const std::string key = TPuzzle::PieceKey(i, j);
        const auto in = std::find_if(p.Verbund.begin(), p.Verbund.end(), [&](const std::string& v) {
          return v.find(key) != std::string::npos;
        });
        if (in == p.Verbund.end() && !inside(i, j)) return false;
        if (in != p.Verbund.end()) {
          bool some = false;
          for (int m : CompoundMembers(*in, p.Spalten, p.Reihen))
            some = some || inside(m / p.Reihen, m % p.Reihen);
          if (!some) return false;
        }
      }
    return true;
  }
  // A picture file of the player's own, shown in the menu for the next puzzle.
  static std::string MenuShowsOwnPicture(const std::string& name, int w, int h) {
    std::string own = PictureFile(name, w, h);
    MemoImagePath[0] = own;
    LoadMotif(own);
    return own;
  }
  // A puzzle played on a picture of the player's own, the menu back on the
  // rose; the picture's path.
  static std::string PlayedOnOwnPicture(int w, int h) {
    std::string own = MenuShowsOwnPicture("own.png", w, h);
    CreatePuzzle(7.5f);
    Play();
    MemoImagePath[0] = kRose;
    LoadMotif(kRose);
    GridForMotif();
    return own;
  }
  static bool PartFileLeft() {
    for (const auto& e : fs::directory_iterator(TestHome()))
      if (e.path().filename().string().find(".part") != std::string::npos) return true;
    return false;
  }
  static const std::string kNotSaved;
};
const std::string Settings::kNotSaved =
    "The ini-file with your personal\nconfiguration couldn't be saved.";

TEST_F(Settings, LayoutOfA2x2Puzzle) {
  CreatePuzzle(0.5f);
  TPuzzle& p = *Puzzle;
  p.Verbund.clear();
  p.fertig = 2;
  const float values[4][3] = {{812.5f, 0.0f, -0.5f},
                              {1024.0f, 0.1f, 1.0f / 3.0f},
                              {0.00001f, 123456792.0f, 1234567936.0f},
                              {37.84375f, 0.0f, 0.0f}};
  for (int k = 0; k < 4; ++k) {
    p.Puzzleteil_X[k / 2][k % 2] = values[k][0];
    p.Puzzleteil_Y[k / 2][k % 2] = values[k][1];
    p.Puzzleteil_Drehwinkel[k / 2][k % 2] = values[k][2];
  }
  AtEnd();
  const std::string text = ReadFile(SettingsFile());
  const std::vector<std::string> lines = SplitLines(text);
  ASSERT_EQ(lines.size(), 69u);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 69);  // every line ends in CR LF
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 9),
            (std::vector<std::string>{"800", "600", "0", "4", "4", "2", "2", "2", "2"}));
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(lines[9 + k], std::to_string((*p.Reihenfolge)[k]));
    EXPECT_EQ(lines[13 + k], std::to_string((*GitterPreview->Reihenfolge)[k]));
  }
  // Nodes column by column, x before y: (0, 0), (0, 2) and (2, 0).
  EXPECT_EQ(lines[17], "0.00000000");
  EXPECT_EQ(lines[22], "480.000000");
  EXPECT_EQ(lines[29], "640.000000");
  EXPECT_EQ(lines[35], kRose);
  EXPECT_EQ(lines[36], kRose);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 37, lines.begin() + 49),
            (std::vector<std::string>{"812.500000", "0.00000000", "-0.500000000", "1024.00000",
                                      "0.100000001", "0.333333343", "9.99999975e-06", "123456792.",
                                      "1.23456794e+09", "37.8437500", "0.00000000", "0.00000000"}));
  // The preview shows the grid that the board was cut along.
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 49, lines.begin() + 67),
            std::vector<std::string>(lines.begin() + 17, lines.begin() + 35));
  EXPECT_EQ(lines[67], "0");
  EXPECT_EQ(lines[68], "2");
}

TEST_F(Settings, BeforeAnyPuzzle) {
  AtEnd();
  const std::vector<std::string> lines = SplitLines(ReadFile(SettingsFile()));
  ASSERT_EQ(lines.size(), 107u);  // 2 + 1 + 6 + 24 orders + 2 paths + 70 nodes + 2
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 9),
            (std::vector<std::string>{"800", "600", "7", "12", "24", "0", "6", "0", "4"}));
  EXPECT_EQ(lines[33], "");
  EXPECT_EQ(lines[34], kRose);
  EXPECT_EQ(lines[105], "0");
  EXPECT_EQ(lines[106], "0");
}

TEST_F(Settings, NextStartRebuildsThePuzzle) {
  for (uint8_t flag : {0, 2}) {
    StartProgram(800, 600);
    CreatePuzzle(7.5f);
    Play();
    SetFinished(flag);
    Snapshot before = Snapshot::Take();
    AtEnd();
    // Lines after the finished flag are not read.
    StartProgram(800, 600, Rest() + "junk\r\n5\r\n");
    EXPECT_EQ(IniFileFound, 1);
    EXPECT_EQ(file, nullptr);
    Snapshot after = Snapshot::Take();
    ASSERT_NE(after.Bild, nullptr);
    EXPECT_EQ(after.Bild, after.PreviewImage);  // one picture for both
    after.Bild = before.Bild;
    after.PreviewImage = before.PreviewImage;
    before.Slider = 7.0f;  // the line holds the index
    EXPECT_EQ(after, before);
    EXPECT_EQ(Puzzle->Puzzleteil.size(), 6u);
    EXPECT_NE(Puzzle->Reihenfolge, GitterPreview->Reihenfolge);
  }
}

// Rows change the two picture paths of a stored 2 x 2 puzzle.
TEST_F(Settings, ResultCodes) {
  const std::string own = PictureFile("own.png", 700, 500);
  CreatePuzzle(0.5f);
  AtEnd();
  std::vector<std::string> rest = SplitLines(Rest());
  ASSERT_EQ(rest[33], kRose);
  const std::string nope = "incbin::medien/Reihe1/Nope.jpg";
  const struct {
    std::string puzzle, menu;
    uint8_t result;
    std::string memo1, memo0;
  } rows[] = {
      {kRose, kRose, 1, kRose, kRose},
      {own, kRose, 1, own, kRose},
      {kRose, own, 1, kRose, own},
      {nope, kRose, 2, "", kRose},  // a built-in name without a picture
      {Home("gone.jpg"), kRose, 2, "", kRose},
      {TestHome(), kRose, 2, "", kRose},
      {"Incbin::medien/Reihe1/Rose.jpg", kRose, 2, "", kRose},
      {"incbin::medie", kRose, 2, "", kRose},
      {"", kRose, 3, "", kRose},
      {kRose, Home("gone.jpg"), 1, kRose, kRose},
      {kRose, nope, 1, kRose, kRose},
  };
  for (const auto& r : rows) {
    rest[33] = r.puzzle;
    rest[34] = r.menu;
    StartProgram(800, 600, JoinLines(rest));
    EXPECT_EQ(IniFileFound, r.result) << r.puzzle << " " << r.menu;
    EXPECT_EQ(MemoImagePath, (std::vector<std::string>{r.memo0, r.memo1}));
    EXPECT_EQ(Puzzle->Bild != nullptr, r.result == 1) << r.puzzle;
    // A puzzle kept for its picture is not on the board.
    EXPECT_EQ(Puzzle->Spalten, r.result == 2 ? 0 : 2);
    EXPECT_EQ(Puzzle->Puzzleteil_X.size(), r.result == 2 ? 0u : 2u);
    EXPECT_NE(ImagePreview->Image, nullptr);
    EXPECT_EQ(ImagePreview->OriginalImageWidth, r.memo0 == own ? 700 : 1200);
  }
  // A usable path without a board to cut.
  StartProgram(800, 600);
  AtEnd();
  rest = SplitLines(Rest());
  ASSERT_EQ(rest[31], "");
  rest[31] = kRose;
  StartProgram(800, 600, JoinLines(rest));
  EXPECT_EQ(IniFileFound, 2);
  EXPECT_EQ(Puzzle->Bild, nullptr);
}

// A puzzle resumes only from a picture of the size it was cut from; the
// small drift that window-size changes leave between grid and picture is no
// other size.
TEST_F(Settings, APuzzlePictureOfAnotherSizeIsNotResumed) {
  const std::string own = MenuShowsOwnPicture("own.png", 700, 500);
  CreatePuzzle(0.5f);
  ASSERT_EQ(plat::ImageWidth(Puzzle->Bild), 640);
  AtEnd();
  const std::vector<std::string> stored = SplitLines(Rest());
  ASSERT_EQ(stored[33], own);
  const struct {
    int width, height;  // of the file at the next start
    float drift;        // the board's grid as a window-size change may leave it
    uint8_t result;
  } rows[] = {
      {700, 500, 1.0f, 1}, {700, 500, 1.03f, 1}, {700, 500, 0.97f, 1},
      {500, 700, 1.0f, 2}, {350, 250, 1.0f, 2},  {700, 600, 1.0f, 2},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.width) + "x" + std::to_string(r.height) + " drift " +
                 std::to_string(r.drift));
    PictureFile("own.png", r.width, r.height);
    std::vector<std::string> lines = stored;
    for (size_t k = 15; k < 33; ++k)
      lines[k] = plat::FloatToText(r.drift * plat::ParseFloat(lines[k]));
    StartProgram(800, 600, JoinLines(lines));
    EXPECT_EQ(IniFileFound, r.result);
    EXPECT_EQ(Puzzle->Bild != nullptr, r.result == 1);
    EXPECT_EQ(MemoImagePath[1], r.result == 1 ? own : "");
    EXPECT_EQ(MemoImagePath[0], own);  // still the menu's picture
  }
}

// A menu picture replaced by a file too small to cut since the last run
// gives way to the default motif, as the load-image command would refuse it;
// the puzzle made next comes back at the start after.
TEST_F(Settings, AMenuPictureThatBecameTooSmallGivesWayToTheDefaultMotif) {
  const struct {
    int width, height;
    bool kept;
  } rows[] = {{600, 1, false}, {300, 199, false}, {1, 600, false}, {250, 200, true}};
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.width) + "x" + std::to_string(r.height));
    StartProgram(800, 600);
    const std::string own = MenuShowsOwnPicture("own.png", 700, 500);
    AtEnd();
    PictureFile("own.png", r.width, r.height);
    StartProgram(800, 600, Rest());
    EXPECT_EQ(MemoImagePath[0], r.kept ? own : kRose);
    EXPECT_EQ(ImagePreview->OriginalImageWidth, r.kept ? r.width : 1200);

    CreatePuzzle(7.5f);
    Snapshot before = Snapshot::Take();
    AtEnd();
    StartProgram(800, 600, Rest());
    EXPECT_EQ(IniFileFound, 1);
    Snapshot after = Snapshot::Take();
    after.Bild = before.Bild;
    after.PreviewImage = before.PreviewImage;
    before.Slider = 7.0f;  // the line holds the index
    EXPECT_EQ(after, before);
  }
}

// The wheel turns a piece on for good without its angle leaving what the
// settings take back: more steps one way than 10 000 000 degrees.
TEST_F(Settings, APieceTurnedByTheWheelWithoutEndIsResumed) {
  CreatePuzzle(0.5f);
  TPuzzle& p = *Puzzle;
  p.Puzzleteil_X[0][0] = 200.0f;
  p.Puzzleteil_Y[0][0] = 200.0f;
  p.Puzzleteil_Drehwinkel[0][0] = 0.0f;
  auto frame = [] {
    Puzzle->verwenden();
    plat::Flip();
  };
  plat::test::MouseMove(200, 200);
  frame();  // hovered
  ASSERT_EQ(p.Aktiv_Sensor, 1);
  for (int burst = 0; burst < 400; ++burst) {
    plat::test::Wheel(5000);
    frame();
  }
  plat::test::Wheel(1);
  frame();
  // 2 000 001 steps of 5 degrees counter-clockwise: 10 000 005 = 27 777 turns + 285.
  EXPECT_EQ(p.Puzzleteil_Drehwinkel[0][0], -285.0f);
  const Snapshot before = Snapshot::Take();
  AtEnd();
  StartProgram(800, 600, Rest());
  EXPECT_EQ(IniFileFound, 1);
  EXPECT_EQ(Puzzle->Puzzleteil_Drehwinkel, before.W);
}

// The stored grid preview stays as stored while it fits the menu's picture;
// after the fall-back to the default motif it is computed afresh.
TEST_F(Settings, GridPreviewFollowsTheMenuPicture) {
  for (bool removed : {false, true}) {
    StartProgram(800, 600);
    const std::string own = MenuShowsOwnPicture("wide.png", 500, 300);
    GitterPreview->Gitter_berechnen(PieceCountIndex(), 500, 300);
    const std::vector<std::vector<float>> gx = GitterPreview->x;
    AtEnd();
    if (removed) fs::remove(own);
    StartProgram(800, 600, Rest());
    EXPECT_EQ(IniFileFound, 3);
    const TGitterPreview& g = *GitterPreview;
    EXPECT_EQ(MemoImagePath[0], removed ? kRose : own);
    EXPECT_EQ(g.x[g.Spalten][0], removed ? 640.0f : 500.0f);
    EXPECT_EQ(g.y[0][g.Reihen], removed ? 480.0f : 300.0f);
    if (!removed) {
      EXPECT_EQ(g.x, gx);
    }
  }
}

TEST_F(Settings, DamagedFileStartsAsAFirstRun) {
  CreatePuzzle(0.5f);
  Play();
  AtEnd();
  const std::vector<std::string> rest = SplitLines(Rest());
  ASSERT_EQ(rest.size(), 69u);
  const struct {
    size_t line;
    std::string text;
    size_t keep;  // lines kept
  } rows[] = {
      {3, "2147483647", 69},  // columns
      {65, "100000000", 69},  // compounds
      {27, "900", 69},        // a node beyond the 800 pixels of the window
      {0, "", 40},            // cut short
  };
  for (const auto& r : rows) {
    std::vector<std::string> lines = rest;
    if (!r.text.empty()) lines[r.line] = r.text;
    lines.resize(r.keep);
    StartProgram(800, 600, JoinLines(lines));
    const std::string refused = ReadFile(SettingsFile());
    EXPECT_EQ(IniFileFound, 0) << r.line;
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(HorizontalBar[0]->Value, 7.5f);
    EXPECT_EQ(MemoImagePath, (std::vector<std::string>{kRose, ""}));
    EXPECT_EQ(Puzzle->Spalten, 0);
    EXPECT_EQ(Puzzle->Summe, 12);
    EXPECT_EQ(GitterPreview->Summe, 24);
    // The end keeps the refused file aside, byte for byte.
    AtEnd();
    EXPECT_EQ(ReadFile(SettingsFile() + ".refused"), refused) << r.line;
  }
}

// A refused file is moved aside once, before the first write over it, the
// newest in place of an older one, and standard error names both paths;
// through a link, the file the link leads to. Where the write then fails, it
// is put back; where it can't be moved, nothing is written and the player is
// told.
TEST_F(Settings, ARefusedFileIsKeptAside) {
  CreatePuzzle(7.5f);
  Play();
  AtEnd();
  std::vector<std::string> lines = SplitLines(ReadFile(SettingsFile()));
  lines.back() = "7";  // a finished flag that no game writes
  const std::string refused = JoinLines(lines);
  auto refusedAt = [&](const std::string& settings) {
    StartOn(2000, 1500, refused);
    EXPECT_EQ(IniFileFound, kNoSettings);
    EXPECT_EQ(ReadFile(settings), refused);  // nothing written at the start
    testing::internal::CaptureStderr();
    AtEnd();
    return testing::internal::GetCapturedStderr();
  };

  const std::string aside = SettingsFile() + ".refused";
  WriteFile(aside, "an older refused file");
  EXPECT_EQ(refusedAt(SettingsFile()), "vudivudover: the settings file \"" + SettingsFile() +
                                           "\" could not be used and is kept as \"" + aside +
                                           "\"\n");
  EXPECT_EQ(ReadFile(aside), refused);
  const std::string written = ReadFile(SettingsFile());
  EXPECT_EQ(SplitLines(written).size(), 107u);
  // Once: what the end wrote is the game's own, and the start after takes it.
  testing::internal::CaptureStderr();
  AtEnd();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(ReadFile(aside), refused);
  StartOn(2000, 1500, written);
  EXPECT_EQ(IniFileFound, kNoPuzzlePicture);
  fs::remove(aside);

  fs::remove(SettingsFile());
  fs::create_directory(Home("folder"));
  fs::create_symlink("folder/real.ini", SettingsFile());
  EXPECT_NE(refusedAt(Home("folder/real.ini")).find(Home("folder/real.ini.refused")),
            std::string::npos);
  EXPECT_TRUE(fs::is_symlink(SettingsFile()));
  EXPECT_EQ(ReadFile(Home("folder/real.ini.refused")), refused);
  EXPECT_EQ(ReadFile(Home("folder/real.ini")), written);
  EXPECT_FALSE(fs::exists(aside));
  fs::remove(SettingsFile());

  // A full disk half-way through the write: the refused file is back in its
  // place, and the end after, with room, moves it aside.
  StartOn(2000, 1500, refused);
  {
    FileSizeLimit limit(100);
    testing::internal::CaptureStderr();
    AtEnd();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
  EXPECT_EQ(ReadFile(SettingsFile()), refused);
  EXPECT_FALSE(fs::exists(aside));
  EXPECT_EQ(Notices(), std::vector<std::string>{kNotSaved});
  testing::internal::CaptureStderr();
  AtEnd();
  EXPECT_NE(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(ReadFile(aside), refused);
  fs::remove(aside);

  // A folder in the way of the move.
  fs::create_directories(aside + "/in the way");
  EXPECT_EQ(refusedAt(SettingsFile()),
            "vudivudover: the settings file \"" + SettingsFile() +
                "\" could not be used nor moved to \"" + aside +
                "\": it stays as it is, and these settings are not saved\n");
  EXPECT_EQ(ReadFile(SettingsFile()), refused);
  EXPECT_EQ(Notices(), std::vector<std::string>{kNotSaved});
  fs::remove_all(aside);
}

// Two games started on one refused file: the one that ends first moves it
// aside and writes its own. The end moves aside only the file its start
// refused, still holding the bytes it read then, whatever its time stamp;
// another one (the other game's, or the refused file mended by hand) leaves
// the file aside as it is, and standard error claims nothing.
TEST_F(Settings, OnlyTheFileThisStartRefusedIsMovedAside) {
  CreatePuzzle(7.5f);
  Play();
  AtEnd();
  const std::string own = ReadFile(SettingsFile());
  std::vector<std::string> lines = SplitLines(own);
  lines.back() = "7";  // a finished flag that no game writes
  const std::string refused = JoinLines(lines);
  const std::string aside = SettingsFile() + ".refused";
  const std::string kept = "vudivudover: the settings file \"" + SettingsFile() +
                           "\" could not be used and is kept as \"" + aside + "\"\n";
  const struct {
    const char* what;
    std::function<void()> meanwhile;
    std::string left_aside;
    bool told;
  } rows[] = {
      {"left as it was", [] {}, refused, true},
      {"written again with the same bytes", [&] { WriteFile(SettingsFile(), refused); }, refused,
       true},
      {"moved aside by another game, which wrote its own",
       [&] {
         fs::rename(SettingsFile(), aside);
         WriteFile(SettingsFile(), own);
       },
       refused, false},
      {"mended by hand", [&] { WriteFile(SettingsFile(), own); }, "an older refused file", false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    WriteFile(aside, "an older refused file");
    StartOn(2000, 1500, refused);
    ASSERT_EQ(IniFileFound, kNoSettings);
    r.meanwhile();
    testing::internal::CaptureStderr();
    AtEnd();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), r.told ? kept : "");
    EXPECT_EQ(ReadFile(aside), r.left_aside);
    EXPECT_EQ(SplitLines(ReadFile(SettingsFile())).size(), 107u);  // this game's own
    EXPECT_EQ(Notices(), std::vector<std::string>{});
  }
}

// A stored puzzle whose picture is there at the size its grid names, but
// which that grid does not fit, is damaged: the player is told, the board
// stays empty, the rest of the settings is used, and the end keeps the file
// aside. The start after says nothing more.
TEST_F(Settings, ADamagedPuzzleBesideItsPictureIsToldAndKeptAside) {
  const std::string own = MenuShowsOwnPicture("own.png", 700, 500);
  CreatePuzzle(7.5f);
  Play();
  Puzzle->Verbund.clear();  // loose pieces, whatever their grid
  AtEnd();
  const std::vector<std::string> stored = SplitLines(ReadFile(SettingsFile()));
  // The board grid from line 57, 7 x 5 nodes; x(0, 0) left of x(1, 0) by
  // more than 40 pixels, x(6, 2) on the right edge.
  ASSERT_EQ(stored[57], "0.00000000");
  ASSERT_GT(plat::ParseFloat(stored[57 + 2 * 5]), 40.0f);
  ASSERT_EQ(stored[57 + 2 * (6 * 5 + 2)], "640.000000");
  const struct {
    const char* what;
    size_t line;
    const char* text;
  } rows[] = {{"x(0, 0) at 40", 57, "4e1"},
              {"x(6, 2) beyond the picture", 57 + 2 * (6 * 5 + 2), "760"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    std::vector<std::string> lines = stored;
    lines[r.line] = r.text;
    StartOn(2000, 1500, JoinLines(lines));
    EXPECT_EQ(IniFileFound, kPuzzleNotRebuilt);
    EXPECT_EQ(Puzzle->Bild, nullptr);
    EXPECT_EQ(Puzzle->Spalten, 0);
    EXPECT_EQ(MemoImagePath, (std::vector<std::string>{own, ""}));
    EXPECT_EQ(Notices(), std::vector<std::string>{"The datas of your last puzzle are damaged!\n"
                                                  "The puzzle will not be resumed!"});
    AtEnd();
    EXPECT_EQ(ReadFile(SettingsFile() + ".refused"), JoinLines(lines));
    StartOn(2000, 1500, ReadFile(SettingsFile()));
    EXPECT_EQ(IniFileFound, kNoPuzzlePicture);
    EXPECT_EQ(MemoImagePath[0], own);
    EXPECT_EQ(Notices(), std::vector<std::string>{});
  }
}

// A puzzle played in a 959 x 719 window whose window lines were edited to
// 800 x 600: the 800 x 600 window opens and reduces its picture to
// 640 x 480, which the 767 x 575 grid does not fit. A built-in picture never
// comes back in another size, and one of the player's that can give the
// grid's size is the very picture, so the puzzle itself is damaged and the
// file goes aside; only a picture that is away keeps the puzzle for a later
// start, as stored.
TEST_F(Settings, APuzzleWhoseWindowLinesDisagreeWithItsStateIsDamaged) {
  const std::string damaged =
      "The datas of your last puzzle are damaged!\nThe puzzle will not be resumed!";
  const struct {
    const char* what;
    bool own;             // played on a 1000 x 750 picture of the player's
    bool away;            // that picture moved away before the start
    const char* picture;  // a hand edit of the stored picture path, or none
    bool edited;          // the window lines edited to 800 x 600
    bool kept;
  } rows[] = {
      {"the rose", false, false, nullptr, true, false},
      {"the player's picture, there", true, false, nullptr, true, false},
      {"the player's picture, away", true, true, nullptr, true, true},
      {"a built-in name of no picture", false, false, "incbin::medien/Reihe1/Gone.jpg", false,
       false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    fs::remove(Home("own.png"));
    StartOn(1024, 768, "");
    ASSERT_EQ(WindowWidth, 959);
    const std::string own = r.own ? PlayedOnOwnPicture(1000, 750) : "";
    if (!r.own) {
      CreatePuzzle(7.5f);
      Play();
    }
    AtEnd();
    std::vector<std::string> lines = SplitLines(ReadFile(SettingsFile()));
    const size_t path = 2 + 7 + 48 + 2 * 7 * 5;
    ASSERT_EQ(lines[path], r.own ? own : kRose);
    if (r.picture) lines[path] = r.picture;
    if (r.edited) {
      lines[0] = "800";
      lines[1] = "600";
    }
    const std::string stored = JoinLines(lines);
    WriteFile(SettingsFile(), stored);
    int32_t w, h;
    TPuzzleState before;
    ASSERT_TRUE(ReadSettingsFile(w, h, before));
    if (r.away) fs::remove(own);
    StartOn(r.edited ? 2000 : 1024, r.edited ? 1500 : 768, stored);
    ASSERT_EQ(WindowWidth, r.edited ? 800 : 959);
    EXPECT_EQ(IniFileFound, kPuzzleNotRebuilt);
    EXPECT_EQ(Puzzle->Bild, nullptr);
    EXPECT_EQ(Notices(), std::vector<std::string>{
                             r.kept ? "The picture of your last puzzle\n\"" + own +
                                          "\"\ncan't be found.\nThe puzzle is kept until its "
                                          "picture is back."
                                    : damaged});
    testing::internal::CaptureStderr();
    AtEnd();
    const std::string told = testing::internal::GetCapturedStderr();
    if (r.kept) {
      // The menu's grid preview is made afresh for this window.
      TPuzzleState after;
      ASSERT_TRUE(ReadSettingsFile(w, h, after));
      EXPECT_EQ(w, 800);
      EXPECT_EQ(after.x, before.x);
      EXPECT_EQ(after.X, before.X);
      EXPECT_EQ(after.PuzzlePicture, own);
      EXPECT_FALSE(fs::exists(SettingsFile() + ".refused"));
      EXPECT_EQ(told, "");
    } else {
      EXPECT_EQ(ReadFile(SettingsFile() + ".refused"), stored);
      EXPECT_NE(told.find("is kept as"), std::string::npos) << told;
      StartOn(2000, 1500, ReadFile(SettingsFile()));
      EXPECT_EQ(IniFileFound, kNoPuzzlePicture);
      EXPECT_EQ(Notices(), std::vector<std::string>{});
      fs::remove(SettingsFile() + ".refused");
    }
  }
}

// A puzzle whose picture this start can't have is kept as it was read, and
// the player is told once; the start after, with the picture back, resumes
// it. The menu shows a built-in motif, so nothing of the file may change.
TEST_F(Settings, APuzzleWhosePictureIsAwayIsKeptForTheNextStart) {
  const std::string own = PlayedOnOwnPicture(700, 500);
  const Snapshot played = Snapshot::Take();
  AtEnd();
  const std::string stored = ReadFile(SettingsFile());
  ASSERT_EQ(SplitLines(stored)[2 + 7 + 48 + 2 * 7 * 5], own);

  const struct {
    const char* what;
    std::function<void()> away;
    const char* told;
    bool shortOfMemory;
  } rows[] = {
      {"moved away", [&] { fs::rename(own, Home("elsewhere.png")); }, "can't be found.", false},
      {"a folder in its place",
       [&] {
         fs::remove(own);
         fs::create_directory(own);
       },
       "can't be found.", false},
      {"not a picture", [&] { WriteFile(own, "not a picture"); },
       "can't be read as the picture it was cut from.", false},
      {"another picture", [&] { PictureFile("own.png", 500, 700); },
       "can't be read as the picture it was cut from.", false},
      {"short of memory", [] {}, "can't be loaded: there is not enough memory for it.", true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    fs::remove_all(own);
    fs::remove(Home("elsewhere.png"));
    PictureFile("own.png", 700, 500);
    r.away();
    StartOn(2000, 1500, stored, r.shortOfMemory);
    EXPECT_EQ(IniFileFound, kPuzzleNotRebuilt);
    EXPECT_EQ(Puzzle->Bild, nullptr);
    EXPECT_EQ(Notices(),
              std::vector<std::string>{"The picture of your last puzzle\n\"" + own + "\"\n" +
                                       r.told + "\nThe puzzle is kept until its picture is back."});
    AtEnd();
    EXPECT_EQ(ReadFile(SettingsFile()), stored);
    EXPECT_FALSE(fs::exists(SettingsFile() + ".refused"));
    // Once more without it: still kept.
    StartOn(2000, 1500, ReadFile(SettingsFile()), r.shortOfMemory);
    AtEnd();
    EXPECT_EQ(ReadFile(SettingsFile()), stored);
  }

  fs::remove_all(own);
  PictureFile("own.png", 700, 500);
  StartOn(2000, 1500, stored);
  EXPECT_EQ(IniFileFound, kPuzzleRebuilt);
  EXPECT_EQ(Notices(), std::vector<std::string>{});
  Snapshot resumed = Snapshot::Take();
  resumed.Bild = played.Bild;
  resumed.PreviewImage = played.PreviewImage;
  Snapshot want = played;
  want.Slider = 7.0f;  // the line holds the index
  EXPECT_EQ(resumed, want);
}

// A window made larger while a kept puzzle waits for its picture: what the
// end stores beside the puzzle fits the window stored with it, so the next
// start keeps the puzzle, and the start after, with the picture back,
// resumes it.
TEST_F(Settings, AWindowSizeChangeBesideAKeptPuzzleKeepsIt) {
  const struct {
    int first_dw, first_dh, w, h, dw, dh, larger_w;
  } rows[] = {{1024, 768, 959, 719, 1920, 1200, 1500}, {800, 600, 750, 562, 1024, 768, 960}};
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.w) + " to " + std::to_string(r.larger_w));
    StartOn(r.first_dw, r.first_dh, "");
    ASSERT_EQ(WindowWidth, r.w);
    const std::string own = PlayedOnOwnPicture(1000, 750);
    AtEnd();
    const std::string stored = ReadFile(SettingsFile());
    int32_t w, h;
    TPuzzleState before, after;
    ASSERT_TRUE(ReadSettingsFile(w, h, before));

    fs::rename(own, Home("away.png"));
    StartOn(r.dw, r.dh, stored);
    ASSERT_EQ(WindowWidth, r.w);
    ASSERT_EQ(IniFileFound, kPuzzleNotRebuilt);
    ChangeWindow(static_cast<int>(GlobalXScale * 950.0f));
    ASSERT_EQ(WindowWidth, r.larger_w);
    AtEnd();
    const std::vector<std::string> kept = SplitLines(ReadFile(SettingsFile()));
    EXPECT_EQ(kept.size(), SplitLines(stored).size());
    EXPECT_EQ(kept[0], std::to_string(r.w));

    StartOn(r.dw, r.dh, ReadFile(SettingsFile()));
    EXPECT_EQ(WindowWidth, r.w);
    EXPECT_EQ(IniFileFound, kPuzzleNotRebuilt);
    EXPECT_EQ(Notices().size(), 1u);
    AtEnd();
    ASSERT_TRUE(ReadSettingsFile(w, h, after));
    EXPECT_EQ(after.X, before.X);
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.Verbund, before.Verbund);

    fs::rename(Home("away.png"), own);
    StartOn(r.dw, r.dh, ReadFile(SettingsFile()));
    EXPECT_EQ(IniFileFound, kPuzzleRebuilt);
    EXPECT_EQ(Notices(), std::vector<std::string>{});
    EXPECT_EQ(Puzzle->Puzzleteil_X, before.X);
  }
}

// A menu picture that the memory can't hold gives way to the default motif,
// and standard error says why.
TEST_F(Settings, AMenuPictureDroppedForMemoryIsReported) {
  const std::string own = MenuShowsOwnPicture("own.png", 700, 500);
  AtEnd();
  testing::internal::CaptureStderr();
  StartOn(2000, 1500, ReadFile(SettingsFile()), true);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "vudivudover: the menu's picture \"" + own +
                "\" was left out: there is not enough memory for it\n");
  EXPECT_EQ(MemoImagePath[0], kRose);
  EXPECT_EQ(Notices(), std::vector<std::string>{});
}

// The kept puzzle gives way to the next one the player makes; the menu's
// own settings of the kept run are stored along with it.
TEST_F(Settings, TheKeptPuzzleGivesWayToANewOne) {
  const std::string own = MenuShowsOwnPicture("own.png", 700, 500);
  CreatePuzzle(7.5f);
  AtEnd();
  fs::remove(own);
  StartOn(2000, 1500, ReadFile(SettingsFile()));
  ASSERT_EQ(IniFileFound, kPuzzleNotRebuilt);
  SetHorizontalBarValue(0, 2.5f);
  AtEnd();
  const std::vector<std::string> kept = SplitLines(ReadFile(SettingsFile()));
  EXPECT_EQ(kept[2], "2");
  EXPECT_EQ(kept[3], "24");
  EXPECT_EQ(kept[2 + 7 + 48 + 70], own);

  CreatePuzzle(0.5f);
  AtEnd();
  const std::vector<std::string> replaced = SplitLines(ReadFile(SettingsFile()));
  EXPECT_EQ(replaced[3], "4");
  EXPECT_EQ(replaced[2 + 7 + 8 + 18], kRose);
}

// A puzzle stored in a window too large for this desktop (a smaller screen
// than the last one), or below the smallest window the game offers (the
// window of a tiny screen), resumes in the desktop's window, scaled as a
// puzzle file opened there is, its compound laid out anew so that a grab
// moves none of its members; the end then stores it there, whole.
TEST_F(Settings, APuzzleFromAnotherScreenResumesScaled) {
  const struct {
    int first_dw, first_dh, w, h, dw, dh, now_w, now_h;
  } rows[] = {{1920, 1200, 1500, 1125, 1024, 768, 959, 719},
              {1024, 768, 959, 719, 800, 600, 750, 562},
              {400, 300, 375, 281, 1024, 768, 959, 719}};
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.w) + "x" + std::to_string(r.h));
    StartOn(r.first_dw, r.first_dh, "");
    ASSERT_EQ(WindowWidth, r.w);
    ASSERT_EQ(WindowHeight, r.h);
    CreatePuzzle(23.5f);
    ASSERT_EQ(Puzzle->Summe, 100);
    // The pieces where the fly-in put them, one compound laid out as play
    // lays it out.
    TPuzzle& p = *Puzzle;
    p.Verbund = {"", ",0/0,1/0,0/1,"};
    p.Abgehandelter_Verbund = TPuzzle::PieceKey(0, 0);
    p.Verbund_positionieren(0, 0, 1);
    const TPuzzle::Field X = Puzzle->Puzzleteil_X, D = Puzzle->Puzzleteil_Drehwinkel;
    const std::vector<std::string> compounds = Puzzle->Verbund;
    AtEnd();
    const size_t lines = SplitLines(ReadFile(SettingsFile())).size();
    const float f = std::min(float(r.now_w) / r.w, float(r.now_h) / r.h);

    StartOn(r.dw, r.dh, ReadFile(SettingsFile()));
    EXPECT_EQ(WindowWidth, r.now_w);
    EXPECT_EQ(WindowHeight, r.now_h);
    ASSERT_EQ(IniFileFound, kPuzzleRebuilt);
    EXPECT_NE(Puzzle->Bild, nullptr);
    EXPECT_EQ(Notices(), std::vector<std::string>{});
    EXPECT_NEAR(Puzzle->Puzzleteil_X[3][2], X[3][2] * f, X[3][2] * f * 0.01f);
    EXPECT_EQ(Puzzle->Puzzleteil_Drehwinkel, D);
    EXPECT_EQ(Puzzle->Verbund, compounds);
    EXPECT_LE(LargestMoveOfAGrab(*Puzzle), 0.05);
    EXPECT_TRUE(AllWithinReach());
    AtEnd();
    const std::vector<std::string> now = SplitLines(ReadFile(SettingsFile()));
    EXPECT_EQ(now.size(), lines);
    EXPECT_EQ(now[0], std::to_string(r.now_w));
    EXPECT_EQ(now[1], std::to_string(r.now_h));
    // The start after takes it as it is.
    StartOn(r.dw, r.dh, ReadFile(SettingsFile()));
    EXPECT_EQ(IniFileFound, kPuzzleRebuilt);
  }
}

// Pieces stored far beyond the window, and window-size lines as a hand edit
// may leave them (a byte-order mark before them, or text after the number):
// the puzzle resumes, its pieces brought within reach as a puzzle file
// opened in a smaller window has them.
TEST_F(Settings, HandEditsThatResume) {
  CreatePuzzle(7.5f);
  Play();
  TPuzzle& p = *Puzzle;
  for (int i = 0; i < p.Spalten; ++i)
    for (int j = 0; j < p.Reihen; ++j) p.Puzzleteil_X[i][j] += 5000.0f;
  p.Puzzleteil_X[5][3] = 830.0f;  // a centre 30 pixels beyond the edge
  AtEnd();
  const std::string rest = Rest();
  for (const char* head :
       {"\xEF\xBB\xBF"
        "800\r\n600\r\n",
        " 800px\r\n600.7\r\n", "800.0\r\n600.000000\r\n", "\v+800\r\n$258\r\n"}) {
    SCOPED_TRACE(head);
    StartOn(2000, 1500, head + rest);
    EXPECT_EQ(WindowWidth, 800);
    EXPECT_EQ(WindowHeight, 600);
    EXPECT_EQ(IniFileFound, kPuzzleRebuilt);
    EXPECT_TRUE(AllWithinReach());
    EXPECT_EQ(Notices(), std::vector<std::string>{});
  }
}

// Ending inside the window-size menu, which borrows the slider for a size.
TEST_F(Settings, ParkedPieceCountIsStored) {
  SetHorizontalBarValue(0, 24.0f);
  ParkPieceCountValue(14.5f);
  AtEnd();
  EXPECT_EQ(SplitLines(ReadFile(SettingsFile()))[2], "14");
  ReleasePieceCountValue();
  AtEnd();
  EXPECT_EQ(SplitLines(ReadFile(SettingsFile()))[2], "23");  // never beyond the piece counts
}

// What the settings carry between calls ends with the program: the next
// one in this process stores its own slider.
TEST_F(Settings, ParkedPieceCountEndsWithTheProgram) {
  ParkPieceCountValue(14.5f);
  Restart(2000, 1500);
  AtEnd();
  EXPECT_EQ(SplitLines(ReadFile(SettingsFile()))[2], "7");
}

// A close request while the quit question is open ends the program with the
// play saved, as a close request without the question does.
TEST_F(Settings, CloseRequestDuringTheQuitQuestionSavesThePlay) {
  CreatePuzzle(0.5f);
  Play();
  plat::test::KeyPress(plat::KEY_ESCAPE, 27);
  plat::test::CloseDuringDialog();
  EXPECT_THROW(ESCAPE_Control("Do you really want to close?"), plat::test::ProgramEnded);
  const std::string at_close = ReadFile(SettingsFile());
  AtEnd();
  EXPECT_EQ(at_close, ReadFile(SettingsFile()));
  EXPECT_EQ(Texts(plat::test::Dialog::Confirm),
            std::vector<std::string>{"Do you really want to close?"});
}

TEST_F(Settings, WrittenWholeOrNotAtAll) {
  const std::string old = ReadFile(SettingsFile());
  {
    FileSizeLimit limit(100);  // a full disk half-way through
    AtEnd();
  }
  EXPECT_EQ(Notices(), std::vector<std::string>{kNotSaved});
  EXPECT_EQ(ReadFile(SettingsFile()), old);
  EXPECT_FALSE(PartFileLeft());

  fs::remove(SettingsFile());
  fs::create_directory(SettingsFile());
  AtEnd();
  EXPECT_EQ(Notices().size(), 2u);
  EXPECT_TRUE(fs::is_directory(SettingsFile()));
  fs::remove(SettingsFile());

  // Through a link the linked file is replaced, and the link stays.
  WriteFile(Home("real.ini"), "old");
  fs::create_symlink(Home("real.ini"), SettingsFile());
  AtEnd();
  EXPECT_EQ(Notices().size(), 2u);
  EXPECT_TRUE(fs::is_symlink(SettingsFile()));
  EXPECT_EQ(ReadFile(Home("real.ini")).rfind("800\r\n600\r\n7\r\n", 0), 0u);
  EXPECT_FALSE(PartFileLeft());
  fs::remove(SettingsFile());

  // A link to a file not made yet, relative and through a second link: the
  // links stay and the file they end at is made.
  fs::create_directory(Home("folder"));
  fs::create_symlink("new.ini", Home("folder/between.ini"));
  fs::create_symlink("folder/between.ini", SettingsFile());
  AtEnd();
  EXPECT_EQ(Notices().size(), 2u);
  EXPECT_TRUE(fs::is_symlink(SettingsFile()));
  EXPECT_TRUE(fs::is_symlink(Home("folder/between.ini")));
  EXPECT_EQ(ReadFile(Home("folder/new.ini")).rfind("800\r\n600\r\n7\r\n", 0), 0u);
  EXPECT_EQ(std::distance(fs::directory_iterator(Home("folder")), fs::directory_iterator()), 2);
  fs::remove(SettingsFile());

  // A loop of links: nothing is written, and the player is told.
  fs::create_symlink(Home("loop.ini"), SettingsFile());
  fs::create_symlink(SettingsFile(), Home("loop.ini"));
  AtEnd();
  EXPECT_EQ(Notices().size(), 3u);
  EXPECT_TRUE(fs::is_symlink(SettingsFile()));
  EXPECT_TRUE(fs::is_symlink(Home("loop.ini")));
  EXPECT_FALSE(PartFileLeft());
  fs::remove(SettingsFile());
  fs::remove(Home("loop.ini"));
}

}  // namespace
