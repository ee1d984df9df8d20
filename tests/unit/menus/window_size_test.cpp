// The window-size menu with the real puzzle files and settings: the sizes it
// offers, its ways out, and a new window with the board, the grid preview and
// the motif preview fitted to it.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "menu_fixture.h"
#include "storage/settings.h"

namespace {

struct Angebot {
  int dw, dh;
  const char* beimOeffnen;  // the size written above the miniature
  float wert;               // the slider when the menu opens
  const char* links;        // the knob dragged to the left end
  const char* mitte;        //                 to the middle
  const char* rechts;       //                 to the right end
  float r;                  // the miniature desktop's stretch
};

class WindowSizeTest : public MenuTest {
 protected:
  // Whole pixels as the widgets store them: the exact product, truncated.
  static int Px(int x) { return static_cast<int>(static_cast<double>(GlobalXScale) * x); }
  static int Py(int y) { return static_cast<int>(static_cast<double>(GlobalYSCale) * y); }

  // The menu's result, -1 when the program ended inside it.
  static int Fenstermenue() {
    try {
      return WindowSizeMenu();
    } catch (const plat::test::ProgramEnded&) {
      return -1;
    }
  }
  void Ok() { Klick(Px(630), Py(810)); }
  void Abbrechen() { Klick(Px(870), Py(810)); }
  void Miniatur() { Klick(Px(750), Py(410)); }
  // Drags the knob to window x `ziel` (taken when the step runs).
  void Ziehen(std::function<int()> ziel) {
    Tue([] {
      plat::test::MouseMove(static_cast<int>(GlobalXScale * HorizontalBar[0]->ButtonCentralX),
                            Py(650));
    });
    Tue([] { plat::test::MousePress(1); });
    Tue([=] { plat::test::MouseMove(ziel(), Py(650)); });
    Tue([] { plat::test::MouseRelease(1); });
  }
  void GanzRechts() {
    Ziehen([] { return WindowWidth - 1; });
  }

  // The size shown in the latest frame, as "width x height".
  static std::string Gezeigt() {
    const auto texte = plat::test::CallsOf(plat::test::DrawCall::Text);
    for (size_t k = texte.size(); k-- > 1;)
      if (texte[k].text.rfind(" x ", 0) == 0) return texte[k - 1].text + texte[k].text;
    return "";
  }
  // The red of the miniature desktop's highlight drawn since the last clear, 0 for none.
  static int Hervorhebung() {
    int rot = 0;
    for (const auto& c : plat::test::CallsOf(plat::test::DrawCall::Rect))
      if (c.state.green == 0 && c.state.blue == 0) rot = c.state.red;
    return rot;
  }
  static bool TextGezeichnet(const std::string& t) {
    for (const auto& c : plat::test::CallsOf(plat::test::DrawCall::Text))
      if (c.text == t) return true;
    return false;
  }
  static const plat::test::DrawCall* BildMit(int w, int h) {
    static plat::test::DrawCall gefunden;
    const auto bilder = plat::test::CallsOf(plat::test::DrawCall::Image);
    for (size_t k = bilder.size(); k-- > 0;)
      if (bilder[k].image && bilder[k].image->width == w && bilder[k].image->height == h) {
        gefunden = bilder[k];
        return &gefunden;
      }
    return nullptr;
  }

  // A puzzle of 24 pieces of the preview's motif, with moved and turned
  // pieces and one compound beside a merged-away entry.
  void Puzzle24(uint8_t fertig = 0) {
    SetHorizontalBarValue(0, 7.5f);
    GitterPreview->Gitter_berechnen(PieceCountIndex(), plat::ImageWidth(ImagePreview->Image),
                                    plat::ImageHeight(ImagePreview->Image));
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
    p.fertig = fertig;
  }

  static std::vector<std::string> Einstellungszeilen() {
    std::ifstream in(TestHome() + "/.VudivUdover.ini", std::ios::binary);
    std::vector<std::string> out;
    for (std::string z; std::getline(in, z);) out.push_back(z.substr(0, z.find('\r')));
    return out;
  }
};

// On each desktop the menu offers 4:3 sizes with widths in steps of 4, from
// 400 x 300 up to the largest that the next start still accepts.
TEST_F(WindowSizeTest, SizesOfferedForTheDesktop) {
  const Angebot faelle[] = {
      {1024, 768, "960 x 720", 24.0f, "400 x 300", "680 x 510", "960 x 720", 1.0f},
      // Rounding 750 gives 752, wider than 15/16 of the desktop.
      {800, 600, "748 x 561", 24.0f, "400 x 300", "576 x 432", "748 x 561", 1.0f},
      {1280, 1024, "1200 x 900", 24.0f, "400 x 300", "800 x 600", "1200 x 900", 0.9375f},
      {2560, 1440, "1500 x 1125", 18.857143f, "400 x 300", "1100 x 825", "1800 x 1350", 1.3333334f},
      // Desktops without room for a range: the slider offers one size.
      {427, 320, "400 x 300", 0.0f, "400 x 300", "400 x 300", "400 x 300", 1.0007813f},
      {320, 240, "300 x 225", 0.0f, "300 x 225", "300 x 225", "300 x 225", 1.0f},
  };
  for (const Angebot& a : faelle) {
    SCOPED_TRACE(std::to_string(a.dw) + " x " + std::to_string(a.dh));
    Programm(0, 0, a.dw, a.dh);
    const int breite = WindowWidth;
    SetHorizontalBarValue(0, 5.5f);
    std::vector<std::string> gesehen;
    float wert = 0;
    float streckung = 0;
    Tue([&] {
      gesehen.push_back(Gezeigt());
      wert = HorizontalBar[0]->Value;
      if (const auto* m = BildMit(412, 312)) streckung = m->state.scale_x / GlobalXScale;
    });
    Ziehen([] { return 0; });
    Tue([&] { gesehen.push_back(Gezeigt()); });
    Ziehen([] { return Px(750); });
    Tue([&] { gesehen.push_back(Gezeigt()); });
    GanzRechts();
    Tue([&] { gesehen.push_back(Gezeigt()); });
    Abbrechen();
    EXPECT_EQ(Fenstermenue(), 0);
    EXPECT_EQ(gesehen, (std::vector<std::string>{a.beimOeffnen, a.links, a.mitte, a.rechts}));
    EXPECT_NEAR(wert, a.wert, 0.0001f);
    EXPECT_FLOAT_EQ(streckung, a.r);
    EXPECT_EQ(WindowWidth, breite);
    EXPECT_EQ(HorizontalBar[0]->Value, 5.5f);
  }
}

// The miniature window follows the chosen size: at 680 x 510 on a 1024 x 768
// desktop it is 680/960 of its size at the largest window.
TEST_F(WindowSizeTest, MiniatureWindowFollowsTheSize) {
  Programm(0, 0, 1024, 768);
  float breite = 0, hoehe = 0, titel = 0;
  Ziehen([] { return Px(750); });
  Tue([&] {
    ASSERT_EQ(Gezeigt(), "680 x 510");
    const auto* m = BildMit(375, 282);
    ASSERT_NE(m, nullptr);
    breite = m->corners[2] - m->corners[0];
    hoehe = m->corners[5] - m->corners[3];
    for (const auto& c : plat::test::CallsOf(plat::test::DrawCall::Rect))
      if (c.state.red == 221) titel = c.corners[2] - c.corners[0];
  });
  Abbrechen();
  EXPECT_EQ(Fenstermenue(), 0);
  EXPECT_NEAR(breite, 170.0f, 0.01f);
  EXPECT_NEAR(hoehe, 127.84f, 0.01f);
  EXPECT_NEAR(titel, 170.0f, 0.01f);
}

// OK or the miniature with the width unchanged, or Cancel after the slider
// moved: no new window, the piece count back, the input dropped.
TEST_F(WindowSizeTest, LeavingWithoutAChange) {
  enum Weg { kOk, kMiniatur, kAbbrechen };
  for (Weg weg : {kOk, kMiniatur, kAbbrechen}) {
    SCOPED_TRACE(weg);
    Programm(0, 0, 1280, 1024);  // 1200 x 900, the size the menu opens with
    const plat::ImageFontRef font = Font;
    SetHorizontalBarValue(0, 3.25f);
    bool beschriftet = false;
    if (weg == kAbbrechen) Ziehen([] { return 0; });
    Tue([] { plat::test::MouseMove(Px(750), Py(410)); });
    Tue([&] { beschriftet = TextGezeichnet("CHANGE") || TextGezeichnet("SIZE"); });
    if (weg == kOk) Ok();
    if (weg == kMiniatur) Miniatur();
    if (weg == kAbbrechen) Abbrechen();
    GetKey = 7;
    EXPECT_EQ(Fenstermenue(), 0);
    EXPECT_EQ(weg == kAbbrechen, beschriftet);
    EXPECT_EQ(WindowWidth, 1200);
    EXPECT_EQ(Font, font);
    EXPECT_EQ(HorizontalBar[0]->Value, 3.25f);
    EXPECT_EQ(GetKey, 0);
  }
}

// A press that leaves the miniature desktop is cancelled; coming back with
// the button held shows nothing until the button is up again.
TEST_F(WindowSizeTest, PressThatLeavesTheMiniatureIsCancelled) {
  Programm(0, 0, 1024, 768);
  std::vector<int> rot;
  auto merke = [&] {
    rot.push_back(Hervorhebung());
    plat::test::ClearCalls();
  };
  Tue([&] { plat::test::ClearCalls(); plat::test::MouseMove(Px(750), Py(410)); });
  Tue([&] { merke(); plat::test::MousePress(1); });
  Tue([&] { merke(); plat::test::MouseMove(Px(750), Py(100)); });
  Tue([&] { merke(); plat::test::MouseRelease(1); });
  Tue([&] { merke(); plat::test::MousePress(1); });
  Tue([&] { merke(); plat::test::MouseMove(Px(750), Py(410)); });
  Tue([&] { merke(); plat::test::MouseRelease(1); });
  Tue([&] { merke(); plat::test::MousePress(1); });
  Tue([&] { merke(); });
  Tue([&] { merke(); plat::test::MouseMove(Px(750), Py(100)); });
  Tue([] { plat::test::MouseRelease(1); });
  Abbrechen();
  EXPECT_EQ(Fenstermenue(), 0);
  EXPECT_EQ(WindowWidth, 959);
  // hover, armed, off, off, off (held), back but held, up again: hover,
  // armed, pressed inside
  EXPECT_EQ(rot, (std::vector<int>{180, 180, 0, 0, 0, 0, 180, 180, 255}));
}

// 959 x 719 to 960 x 720 with a puzzle: the picture is loaded again at
// 768 x 576, and one factor, 768 / 766 by the rescale rule, carries the grid,
// the pieces and the grid preview; angles, compounds, the finished state,
// the drawing order and the piece count stay.
TEST_F(WindowSizeTest, NewSizeRescalesTheRunningPuzzle) {
  for (uint8_t fertig : {0, 2}) {
    SCOPED_TRACE(static_cast<int>(fertig));
    Programm(0, 0, 1024, 768);
    ASSERT_EQ(WindowWidth, 959);
    Puzzle24(fertig);
    ASSERT_EQ(plat::ImageWidth(Puzzle->Bild), 766);
    ASSERT_EQ(plat::ImageHeight(Puzzle->Bild), 575);
    const TPuzzle vorher = *Puzzle;
    const TGitterPreview gitter = *GitterPreview;
    Rec() = Aufzeichnung{};
    plat::test::ClearCalls();
    Ok();
    EXPECT_EQ(Fenstermenue(), 1);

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
        EXPECT_EQ(p.x[i][j], f * vorher.x[i][j]);
        EXPECT_EQ(p.y[i][j], f * vorher.y[i][j]);
        EXPECT_EQ(GitterPreview->x[i][j], f * gitter.x[i][j]);
        EXPECT_EQ(GitterPreview->y[i][j], f * gitter.y[i][j]);
      }
    for (int i = 0; i < p.Spalten; ++i)
      for (int j = 0; j < p.Reihen; ++j) {
        EXPECT_EQ(p.Puzzleteil_X[i][j], f * vorher.Puzzleteil_X[i][j]);
        EXPECT_EQ(p.Puzzleteil_Y[i][j], f * vorher.Puzzleteil_Y[i][j]);
        EXPECT_EQ(p.Puzzleteil_Drehwinkel[i][j], vorher.Puzzleteil_Drehwinkel[i][j]);
        ASSERT_NE(p.Puzzleteil[i][j], nullptr);
      }
    EXPECT_EQ(p.Verbund, vorher.Verbund);
    EXPECT_EQ(p.fertig, fertig);
    EXPECT_EQ(p.Summe, 24);
    EXPECT_EQ(*p.Reihenfolge, *vorher.Reihenfolge);
    EXPECT_EQ(p.Reihenfolge, GitterPreview->Reihenfolge);
    // Cut again frame by frame in the new window; no congratulations again.
    EXPECT_TRUE(TextGezeichnet("CREATING"));
    EXPECT_EQ(plat::test::BackBuffer()->Width(), 960);
    EXPECT_EQ(Rec().Aufrufe, std::vector<std::string>{});
  }
}

// Without a puzzle the grid preview follows the menu's motif by the same
// rule: it keeps fitting a picture that grows less than the window (to
// 1200 x 900 the factor is 960 / 818, not 1200 / 1024) or not at all.
TEST_F(WindowSizeTest, WithoutAPuzzleTheGridPreviewFitsTheNewPicture) {
  struct Drop {
    int w, h, dw, dh, neuW, bildW;
    float f;
  };
  for (const Drop& c : {Drop{1024, 768, 1280, 1024, 1200, 960, 960.0f / 818.0f},
                        Drop{0, 0, 2560, 1440, 1800, 1200, 1.0f}}) {
    SCOPED_TRACE(c.dw);
    Programm(c.w, c.h, c.dw, c.dh);
    ASSERT_EQ(Puzzle->Bild, nullptr);
    const TGitterPreview gitter = *GitterPreview;
    GanzRechts();
    Tue([&] { ASSERT_EQ(Gezeigt().substr(0, 4), std::to_string(c.neuW)); });
    Ok();
    EXPECT_EQ(Fenstermenue(), 1);
    EXPECT_EQ(WindowWidth, c.neuW);
    EXPECT_EQ(plat::ImageWidth(ImagePreview->Image), c.bildW);
    const TGitterPreview& g = *GitterPreview;
    EXPECT_EQ(g.Reihenfolge, gitter.Reihenfolge);  // the same grid, not a new one
    for (int i = 0; i <= g.Spalten; ++i)
      for (int j = 0; j <= g.Reihen; ++j) EXPECT_EQ(g.x[i][j], c.f * gitter.x[i][j]);
    EXPECT_NEAR(g.x[g.Spalten][0], c.bildW, 1.0f);
    EXPECT_NEAR(g.y[0][g.Reihen], plat::ImageHeight(ImagePreview->Image), 1.0f);
    EXPECT_EQ(Puzzle->Bild, nullptr);
    EXPECT_EQ(MemoImagePath[0], kRose);
  }
}

// A motif chosen after the puzzle was made comes back into the preview,
// with its grid fitted to it, while the board is cut from its own picture.
TEST_F(WindowSizeTest, TheMenuMotifStaysInThePreview) {
  Programm(0, 0, 1024, 768);
  Puzzle24();
  Image_Selection(1, 1);
  const std::string motiv = MemoImagePath[0];
  ASSERT_NE(motiv, MemoImagePath[1]);
  Ok();
  EXPECT_EQ(Fenstermenue(), 1);
  EXPECT_EQ(MemoImagePath[0], motiv);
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
  const std::string pfad = TestHome() + "/eigenes.png";
  for (bool geloescht : {true, false}) {
    SCOPED_TRACE(geloescht);
    Programm(0, 0, 1024, 768);
    auto bild = plat::TPixmap::Create(900, 700);
    bild->ClearPixels(0xFF3366AA);
    ASSERT_TRUE(plat::SavePixmapPNG(bild, pfad));
    ImagePreview->Loading(pfad, 750, 410, 400, 400, 767, 575, {});
    MemoImagePath[0] = pfad;
    Puzzle24();
    const plat::ImageRef board = Puzzle->Bild;
    const TPuzzle::Field x = Puzzle->Puzzleteil_X;
    if (geloescht)
      std::filesystem::remove(pfad);
    else
      ASSERT_TRUE(plat::SavePixmapPNG(plat::TPixmap::Create(800, 700), pfad));
    Ok();
    EXPECT_EQ(Fenstermenue(), 0);
    ASSERT_EQ(Meldungen().size(), 1u);
    EXPECT_NE(Meldungen()[0].find(pfad), std::string::npos);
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
    Programm(0, 0, 1024, 768);
    SetHorizontalBarValue(0, 3.7f);
    GanzRechts();
    Tue([] { ASSERT_GT(HorizontalBar[0]->Value, 23.0f); });
    if (escape) {
      plat::test::ScriptConfirm({true});
      Tue([] { plat::test::KeyPress(plat::KEY_ESCAPE); });
    }
    // Without Escape the script's end closes the window.
    EXPECT_EQ(Fenstermenue(), -1);
    const auto zeilen = Einstellungszeilen();
    ASSERT_GE(zeilen.size(), 3u);
    EXPECT_EQ(zeilen[0], "959");
    EXPECT_EQ(zeilen[1], "719");
    EXPECT_EQ(zeilen[2], "3");
    EXPECT_EQ(SliderValueToStore(), HorizontalBar[0]->Value);  // nothing parked afterwards
  }
}

// Escape answered with Cancel goes on in the menu, and the wheel position
// follows the flush, so a hovered piece does not turn afterwards.
TEST_F(WindowSizeTest, EscapeCancelledGoesOn) {
  Programm(0, 0, 1024, 768);
  Puzzle24();
  plat::test::ScriptConfirm({false});
  Tue([] { plat::test::Wheel(3); });
  Tue([] {
    Puzzle->Mausradwert = plat::MouseZ();  // as the board takes it in play
    ASSERT_EQ(Puzzle->Mausradwert, 3);
    plat::test::KeyPress(plat::KEY_ESCAPE);
  });
  Tue([] {
    plat::test::KeyRelease(plat::KEY_ESCAPE);
    EXPECT_EQ(plat::MouseZ(), 0);
    EXPECT_EQ(Puzzle->Mausradwert, 0);
  });
  Abbrechen();
  EXPECT_EQ(Fenstermenue(), 0);
  EXPECT_EQ(WindowWidth, 959);
  ASSERT_EQ(plat::test::Dialogs().size(), 1u);
  EXPECT_EQ(plat::test::Dialogs()[0].text, "Do you really want to close?");
}

}  // namespace
