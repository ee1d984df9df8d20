// The window-size menu with the real puzzle files and settings: the sizes it
// offers, its ways out, and a new window with the board, the grid preview and
// the motif preview fitted to it.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "compound_grab.h"
#include "menu_fixture.h"
#include "storage/settings.h"

namespace {

struct Offer {
  int dw, dh;
  const char* atOpening;  // the size written above the miniature
  float value;            // the slider when the menu opens
  const char* left;       // the knob dragged to the left end
  const char* middle;     //                 to the middle
  const char* right;      //                 to the right end
  float r;                // the miniature desktop's stretch
};

class WindowSizeTest : public MenuTest {
 protected:
  // Whole pixels as the widgets store them: the exact product, truncated.
  static int Px(int x) { return static_cast<int>(static_cast<double>(GlobalXScale) * x); }
  static int Py(int y) { return static_cast<int>(static_cast<double>(GlobalYSCale) * y); }

  // The menu's result, -1 when the program ended inside it.
  static int RunWindowSizeMenu() {
    try {
      return WindowSizeMenu();
    } catch (const plat::test::ProgramEnded&) {
      return -1;
    }
  }
  void Ok() { Click(Px(630), Py(810)); }
  void Cancel() { Click(Px(870), Py(810)); }
  void Miniature() { Click(Px(750), Py(410)); }
  // Drags the knob to window x `target` (taken when the step runs).
  void Drag(const std::function<int()>& target) {
    Do([] {
      plat::test::MouseMove(static_cast<int>(GlobalXScale * HorizontalBar[0]->ButtonCentralX),
                            Py(650));
    });
    Do([] { plat::test::MousePress(1); });
    Do([=] { plat::test::MouseMove(target(), Py(650)); });
    Do([] { plat::test::MouseRelease(1); });
  }
  void DragToRightEnd() {
    Drag([] { return WindowWidth - 1; });
  }

  // The size shown in the latest frame, as "width x height".
  static std::string ShownSize() {
    const auto texts = plat::test::CallsOf(plat::test::DrawCall::Text);
    for (size_t k = texts.size(); k-- > 1;)
      if (texts[k].text.rfind(" x ", 0) == 0) return texts[k - 1].text + texts[k].text;
    return "";
  }
  // The red of the miniature desktop's highlight drawn since the last clear, 0 for none.
  static int HighlightRed() {
    int red = 0;
    for (const auto& c : plat::test::CallsOf(plat::test::DrawCall::Rect))
      if (c.state.green == 0 && c.state.blue == 0) red = c.state.red;
    return red;
  }
  static bool TextDrawn(const std::string& t) {
    for (const auto& c : plat::test::CallsOf(plat::test::DrawCall::Text))
      if (c.text == t) return true;
    return false;
  }
  static const plat::test::DrawCall* LastImageOfSize(int w, int h) {
    static plat::test::DrawCall found;
    const auto images = plat::test::CallsOf(plat::test::DrawCall::Image);
    for (size_t k = images.size(); k-- > 0;)
      if (images[k].image && images[k].image->width == w && images[k].image->height == h) {
        found = images[k];
        return &found;
      }
    return nullptr;
  }

  // A puzzle of 24 pieces of the preview's motif, with moved and turned
  // pieces and one compound beside a merged-away entry, laid out as play
  // lays it.
  void Puzzle24(uint8_t finished = 0) {
    SetHorizontalBarValue(0, 7.5f);
    GridForMotif();
    MemoImagePath[1] = MemoImagePath[0];
    Puzzle->Gitter_importieren();
    WithoutPlayer([] { Puzzle->importieren(); });
    TPuzzle& p = *Puzzle;
    for (int i = 0; i < p.Spalten; ++i)
      for (int j = 0; j < p.Reihen; ++j) {
        p.Puzzleteil_X[i][j] = 101.3f + 37 * i;
        p.Puzzleteil_Y[i][j] = 57.7f + 41 * j;
        p.Puzzleteil_Drehwinkel[i][j] = 5.0f * (i + j);
      }
    p.Verbund = {TPuzzle::PieceKey(0, 0) + "1/0,", ""};
    p.Abgehandelter_Verbund = TPuzzle::PieceKey(0, 0);
    p.Verbund_positionieren(0, 0, 0);
    p.fertig = finished;
  }

  static std::vector<std::string> SettingsLines() {
    std::ifstream in(TestHome() + "/.VudivUdover.ini", std::ios::binary);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line.substr(0, line.find('\r')));
    return out;
  }
};

// On each desktop the menu offers 4:3 sizes with widths in steps of 4, from
// 400 x 300 up to the largest that the next start still accepts.
TEST_F(WindowSizeTest, SizesOfferedForTheDesktop) {
  const Offer offers[] = {
      {1024, 768, "960 x 720", 24.0f, "400 x 300", "680 x 510", "960 x 720", 1.0f},
      // Rounding 750 gives 752, wider than 15/16 of the desktop.
      {800, 600, "748 x 561", 24.0f, "400 x 300", "576 x 432", "748 x 561", 1.0f},
      {1280, 1024, "1200 x 900", 24.0f, "400 x 300", "800 x 600", "1200 x 900", 0.9375f},
      {2560, 1440, "1500 x 1125", 18.857143f, "400 x 300", "1100 x 825", "1800 x 1350", 1.3333334f},
      // Desktops without room for a range: the slider offers one size.
      {427, 320, "400 x 300", 0.0f, "400 x 300", "400 x 300", "400 x 300", 1.0007813f},
      {320, 240, "300 x 225", 0.0f, "300 x 225", "300 x 225", "300 x 225", 1.0f},
  };
  for (const Offer& a : offers) {
    SCOPED_TRACE(std::to_string(a.dw) + " x " + std::to_string(a.dh));
    NewProgram(0, 0, a.dw, a.dh);
    const int width = WindowWidth;
    SetHorizontalBarValue(0, 5.5f);
    std::vector<std::string> shown;
    float value = 0;
    float stretch = 0;
    Do([&] {
      shown.push_back(ShownSize());
      value = HorizontalBar[0]->Value;
      if (const auto* m = LastImageOfSize(412, 312)) stretch = m->state.scale_x / GlobalXScale;
    });
    Drag([] { return 0; });
    Do([&] { shown.push_back(ShownSize()); });
    Drag([] { return Px(750); });
    Do([&] { shown.push_back(ShownSize()); });
    DragToRightEnd();
    Do([&] { shown.push_back(ShownSize()); });
    Cancel();
    EXPECT_EQ(RunWindowSizeMenu(), 0);
    EXPECT_EQ(shown, (std::vector<std::string>{a.atOpening, a.left, a.middle, a.right}));
    EXPECT_NEAR(value, a.value, 0.0001f);
    EXPECT_FLOAT_EQ(stretch, a.r);
    EXPECT_EQ(WindowWidth, width);
    EXPECT_EQ(HorizontalBar[0]->Value, 5.5f);
  }
}

// The miniature window follows the chosen size: at 680 x 510 on a 1024 x 768
// desktop it is 680/960 of its size at the largest window.
TEST_F(WindowSizeTest, MiniatureWindowFollowsTheSize) {
  NewProgram(0, 0, 1024, 768);
  float width = 0, height = 0, title = 0;
  Drag([] { return Px(750); });
  Do([&] {
    ASSERT_EQ(ShownSize(), "680 x 510");
    const auto* m = LastImageOfSize(375, 282);
    ASSERT_NE(m, nullptr);
    width = m->corners[2] - m->corners[0];
    height = m->corners[5] - m->corners[3];
    for (const auto& c : plat::test::CallsOf(plat::test::DrawCall::Rect))
      if (c.state.red == 221) title = c.corners[2] - c.corners[0];
  });
  Cancel();
  EXPECT_EQ(RunWindowSizeMenu(), 0);
  EXPECT_NEAR(width, 170.0f, 0.01f);
  EXPECT_NEAR(height, 127.84f, 0.01f);
  EXPECT_NEAR(title, 170.0f, 0.01f);
}

// OK or the miniature with the width unchanged, or Cancel after the slider
// moved: no new window, the piece count back, the input dropped.
TEST_F(WindowSizeTest, LeavingWithoutAChange) {
  enum Way { kOk, kMiniature, kCancel };
  for (Way way : {kOk, kMiniature, kCancel}) {
    SCOPED_TRACE(way);
    NewProgram(0, 0, 1280, 1024);  // 1200 x 900, the size the menu opens with
    const plat::ImageFontRef font = Font;
    SetHorizontalBarValue(0, 3.25f);
    bool labelled = false;
    if (way == kCancel) Drag([] { return 0; });
    Do([] { plat::test::MouseMove(Px(750), Py(410)); });
    Do([&] { labelled = TextDrawn("CHANGE") || TextDrawn("SIZE"); });
    if (way == kOk) Ok();
    if (way == kMiniature) Miniature();
    if (way == kCancel) Cancel();
    GetKey = 7;
    EXPECT_EQ(RunWindowSizeMenu(), 0);
    EXPECT_EQ(way == kCancel, labelled);
    EXPECT_EQ(WindowWidth, 1200);
    EXPECT_EQ(Font, font);
    EXPECT_EQ(HorizontalBar[0]->Value, 3.25f);
    EXPECT_EQ(GetKey, 0);
  }
}

// A press that leaves the miniature desktop is cancelled; coming back with
// the button held shows nothing until the button is up again.
TEST_F(WindowSizeTest, PressThatLeavesTheMiniatureIsCancelled) {
  NewProgram(0, 0, 1024, 768);
  std::vector<int> reds;
  auto record = [&] {
    reds.push_back(HighlightRed());
    plat::test::ClearCalls();
  };
  Do([&] {
    plat::test::ClearCalls();
    plat::test::MouseMove(Px(750), Py(410));
  });
  Do([&] {
    record();
    plat::test::MousePress(1);
  });
  Do([&] {
    record();
    plat::test::MouseMove(Px(750), Py(100));
  });
  Do([&] {
    record();
    plat::test::MouseRelease(1);
  });
  Do([&] {
    record();
    plat::test::MousePress(1);
  });
  Do([&] {
    record();
    plat::test::MouseMove(Px(750), Py(410));
  });
  Do([&] {
    record();
    plat::test::MouseRelease(1);
  });
  Do([&] {
    record();
    plat::test::MousePress(1);
  });
  Do([&] { record(); });
  Do([&] {
    record();
    plat::test::MouseMove(Px(750), Py(100));
  });
  Do([] { plat::test::MouseRelease(1); });
  Cancel();
  EXPECT_EQ(RunWindowSizeMenu(), 0);
  EXPECT_EQ(WindowWidth, 959);
  // hover, armed, off, off, off (held), back but held, up again: hover,
  // armed, pressed inside
  EXPECT_EQ(reds, (std::vector<int>{180, 180, 0, 0, 0, 0, 180, 180, 255}));
}

// 959 x 719 to 960 x 720 with a puzzle: the picture is loaded again at
// 768 x 576, and one factor, 768 / 766 by the rescale rule, carries the grid,
// the loose pieces and the grid preview; the compound is laid out anew as
// play lays it, near its scaled place, so that a grab moves none of its
// members; angles, compounds, the finished state, the drawing order and the
// piece count stay.
TEST_F(WindowSizeTest, NewSizeRescalesTheRunningPuzzle) {
  for (uint8_t finished : {0, 2}) {
    SCOPED_TRACE(static_cast<int>(finished));
    NewProgram(0, 0, 1024, 768);
    ASSERT_EQ(WindowWidth, 959);
    Puzzle24(finished);
    ASSERT_EQ(plat::ImageWidth(Puzzle->Bild), 766);
    ASSERT_EQ(plat::ImageHeight(Puzzle->Bild), 575);
    const TPuzzle before = *Puzzle;
    const TGitterPreview grid = *GitterPreview;
    Rec() = Recording{};
    plat::test::ClearCalls();
    Ok();
    EXPECT_EQ(RunWindowSizeMenu(), 1);

    EXPECT_EQ(WindowWidth, 960);
    EXPECT_EQ(WindowHeight, 720);
    EXPECT_EQ(GlobalXScale, 0.64f);
    EXPECT_EQ(GlobalYSCale, GlobalXScale);
    ASSERT_NE(Font, nullptr);
    EXPECT_EQ(plat::GetImageFont(), Font);
    EXPECT_EQ(HorizontalBar[0]->Value, 7.5f);
    EXPECT_EQ(plat::GetBlend(), plat::ALPHABLEND);

    const TPuzzle& p = *Puzzle;
    EXPECT_EQ(p.Bild, ImagePreview->Image);
    EXPECT_EQ(plat::ImageWidth(p.Bild), 768);
    EXPECT_EQ(plat::ImageHeight(p.Bild), 576);
    const float f = 768.0f / 766.0f;
    for (int i = 0; i <= p.Spalten; ++i)
      for (int j = 0; j <= p.Reihen; ++j) {
        EXPECT_EQ(p.x[i][j], f * before.x[i][j]);
        EXPECT_EQ(p.y[i][j], f * before.y[i][j]);
        EXPECT_EQ(GitterPreview->x[i][j], f * grid.x[i][j]);
        EXPECT_EQ(GitterPreview->y[i][j], f * grid.y[i][j]);
      }
    for (int i = 0; i < p.Spalten; ++i)
      for (int j = 0; j < p.Reihen; ++j) {
        const bool joined = j == 0 && i < 2;
        const float x = f * before.Puzzleteil_X[i][j], y = f * before.Puzzleteil_Y[i][j];
        EXPECT_NEAR(p.Puzzleteil_X[i][j], x, joined ? 2.0f : 0.0f);
        EXPECT_NEAR(p.Puzzleteil_Y[i][j], y, joined ? 2.0f : 0.0f);
        EXPECT_EQ(p.Puzzleteil_Drehwinkel[i][j], before.Puzzleteil_Drehwinkel[i][j]);
        ASSERT_NE(p.Puzzleteil[i][j], nullptr);
      }
    EXPECT_LE(LargestMoveOfAGrab(p), 0.05);
    EXPECT_EQ(p.Verbund, before.Verbund);
    EXPECT_EQ(p.fertig, finished);
    EXPECT_EQ(p.Summe, 24);
    EXPECT_EQ(*p.Reihenfolge, *before.Reihenfolge);
    EXPECT_EQ(p.Reihenfolge, GitterPreview->Reihenfolge);
    // Cut again frame by frame in the new window; no congratulations again.
    EXPECT_TRUE(TextDrawn("CREATING"));
    EXPECT_EQ(plat::test::BackBuffer()->Width(), 960);
    EXPECT_EQ(Rec().Calls, std::vector<std::string>{});
  }
}

// Without a puzzle the grid preview follows the menu's motif by the same
// rule: it keeps fitting a picture that grows less than the window (to
// 1200 x 900 the factor is 960 / 818, not 1200 / 1024) or not at all.
TEST_F(WindowSizeTest, WithoutAPuzzleTheGridPreviewFitsTheNewPicture) {
  struct Case {
    int w, h, dw, dh, newW, imageW;
    float f;
  };
  for (const Case& c : {Case{1024, 768, 1280, 1024, 1200, 960, 960.0f / 818.0f},
                        Case{0, 0, 2560, 1440, 1800, 1200, 1.0f}}) {
    SCOPED_TRACE(c.dw);
    NewProgram(c.w, c.h, c.dw, c.dh);
    ASSERT_EQ(Puzzle->Bild, nullptr);
    const TGitterPreview grid = *GitterPreview;
    DragToRightEnd();
    Do([&] { ASSERT_EQ(ShownSize().substr(0, 4), std::to_string(c.newW)); });
    Ok();
    EXPECT_EQ(RunWindowSizeMenu(), 1);
    EXPECT_EQ(WindowWidth, c.newW);
    EXPECT_EQ(plat::ImageWidth(ImagePreview->Image), c.imageW);
    const TGitterPreview& g = *GitterPreview;
    EXPECT_EQ(g.Reihenfolge, grid.Reihenfolge);  // the same grid, not a new one
    for (int i = 0; i <= g.Spalten; ++i)
      for (int j = 0; j <= g.Reihen; ++j) EXPECT_EQ(g.x[i][j], c.f * grid.x[i][j]);
    EXPECT_NEAR(g.x[g.Spalten][0], c.imageW, 1.0f);
    EXPECT_NEAR(g.y[0][g.Reihen], plat::ImageHeight(ImagePreview->Image), 1.0f);
    EXPECT_EQ(Puzzle->Bild, nullptr);
    EXPECT_EQ(MemoImagePath[0], kRose);
  }
}

// A motif chosen after the puzzle was made comes back into the preview,
// with its grid fitted to it, while the board is cut from its own picture.
TEST_F(WindowSizeTest, TheMenuMotifStaysInThePreview) {
  NewProgram(0, 0, 1024, 768);
  Puzzle24();
  Image_Selection(1, 1);
  const std::string motif = MemoImagePath[0];
  ASSERT_NE(motif, MemoImagePath[1]);
  Ok();
  EXPECT_EQ(RunWindowSizeMenu(), 1);
  EXPECT_EQ(MemoImagePath[0], motif);
  EXPECT_EQ(MemoImagePath[1], kRose);
  ASSERT_NE(ImagePreview->Image, nullptr);
  EXPECT_NE(ImagePreview->Image, Puzzle->Bild);
  EXPECT_EQ(plat::ImageWidth(Puzzle->Bild), 768);
  const TGitterPreview& g = *GitterPreview;
  EXPECT_NEAR(g.x[g.Spalten][0], plat::ImageWidth(ImagePreview->Image), 1.0f);
  EXPECT_NEAR(g.y[0][g.Reihen], plat::ImageHeight(ImagePreview->Image), 1.0f);
}

// A player's picture that is gone or was replaced by another size cannot be
// cut again: the window keeps its size and the puzzle stays as it was.
TEST_F(WindowSizeTest, PuzzlePictureNoLongerThere) {
  const std::string path = TestHome() + "/own.png";
  for (bool deleted : {true, false}) {
    SCOPED_TRACE(deleted);
    NewProgram(0, 0, 1024, 768);
    auto picture = plat::TPixmap::Create(900, 700);
    picture->ClearPixels(0xFF3366AA);
    ASSERT_TRUE(plat::SavePixmapPNG(picture, path));
    ImagePreview->Loading(path, 750, 410, 400, 400, 767, 575, {});
    MemoImagePath[0] = path;
    Puzzle24();
    const plat::ImageRef board = Puzzle->Bild;
    const TPuzzle::Field x = Puzzle->Puzzleteil_X;
    if (deleted)
      std::filesystem::remove(path);
    else
      ASSERT_TRUE(plat::SavePixmapPNG(plat::TPixmap::Create(800, 700), path));
    Ok();
    EXPECT_EQ(RunWindowSizeMenu(), 0);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find(path), std::string::npos);
    EXPECT_EQ(WindowWidth, 959);
    EXPECT_EQ(Puzzle->Bild, board);
    EXPECT_EQ(Puzzle->Puzzleteil_X, x);
    EXPECT_EQ(HorizontalBar[0]->Value, 7.5f);
  }
}

// However the program ends inside the menu, the settings store the piece
// count from before it and the old window size, never a size position.
TEST_F(WindowSizeTest, EndInsideTheMenuStoresThePieceCount) {
  for (bool escape : {true, false}) {
    SCOPED_TRACE(escape);
    NewProgram(0, 0, 1024, 768);
    SetHorizontalBarValue(0, 3.7f);
    DragToRightEnd();
    Do([] { ASSERT_GT(HorizontalBar[0]->Value, 23.0f); });
    if (escape) {
      plat::test::ScriptConfirm({true});
      Do([] { plat::test::KeyPress(plat::KEY_ESCAPE); });
    }
    // Without Escape the script's end closes the window.
    EXPECT_EQ(RunWindowSizeMenu(), -1);
    const auto lines = SettingsLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "959");
    EXPECT_EQ(lines[1], "719");
    EXPECT_EQ(lines[2], "3");
    EXPECT_EQ(SliderValueToStore(), HorizontalBar[0]->Value);  // nothing parked afterwards
  }
}

// Escape answered with Cancel goes on in the menu, and the wheel position
// follows the flush, so a hovered piece does not turn afterwards.
TEST_F(WindowSizeTest, EscapeCancelledGoesOn) {
  NewProgram(0, 0, 1024, 768);
  Puzzle24();
  plat::test::ScriptConfirm({false});
  Do([] { plat::test::Wheel(3); });
  Do([] {
    Puzzle->Mausradwert = plat::MouseZ();  // as the board takes it in play
    ASSERT_EQ(Puzzle->Mausradwert, 3);
    plat::test::KeyPress(plat::KEY_ESCAPE);
  });
  Do([] {
    plat::test::KeyRelease(plat::KEY_ESCAPE);
    EXPECT_EQ(plat::MouseZ(), 0);
    EXPECT_EQ(Puzzle->Mausradwert, 0);
  });
  Cancel();
  EXPECT_EQ(RunWindowSizeMenu(), 0);
  EXPECT_EQ(WindowWidth, 959);
  ASSERT_EQ(plat::test::Dialogs().size(), 1u);
  EXPECT_EQ(plat::test::Dialogs()[0].text, "Do you really want to close?");
}

}  // namespace
