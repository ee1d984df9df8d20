// Puzzle files: what a save writes, what an open restores, every refusal
// with its message, and hostile files refused before anything changes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "storage/puzzle_file.h"
#include "storage/rescale.h"
#include "storage/state_text.h"
#include "storage_fixture.h"

namespace {

namespace fs = std::filesystem;
using plat::test::Dialog;

const std::string kDamaged =
    "The added VUDIVUDOVER-datas of the selected\nPNG-image are damaged!\n"
    "The puzzle will not be opened!";

class PuzzleFile : public StorageTest {
 protected:
  static void Speichern(const std::string& name) {
    plat::test::ScriptRequestFile({Home(name)});
    SavePuzzle();
  }
  static uint8_t Oeffnen(std::vector<std::string> antworten, std::vector<bool> ok = {}) {
    plat::test::ScriptRequestFile(std::move(antworten));
    plat::test::ScriptConfirm(std::move(ok));
    return OpenPuzzle();
  }
  // The bytes up to the end of the PNG's end chunk.
  static size_t PngEnde(const std::string& bytes) {
    const size_t iend = bytes.find("IEND");
    return iend == std::string::npos ? bytes.size() : iend + 8;
  }
  // A copy of a puzzle file with its appended lines changed.
  static std::string Abwandlung(const std::string& quelle, const std::string& name,
                                const std::function<void(std::vector<std::string>&)>& aendern) {
    const std::string bytes = Lesen(quelle);
    const size_t ende = PngEnde(bytes);
    std::vector<std::string> z = Zeilen(bytes.substr(ende));
    aendern(z);
    Schreiben(Home(name), bytes.substr(0, ende) + Verbinden(z));
    return Home(name);
  }
  static std::string Bilddatei(const std::string& name, int w, int h) {
    auto pm = plat::TPixmap::Create(w, h);
    pm->ClearPixels(0xFF996633u);
    EXPECT_TRUE(plat::SavePixmapPNG(pm, Home(name)));
    return Home(name);
  }
  static uint32_t Be32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 |
           uint32_t(uint8_t(b[at + 2])) << 8 | uint32_t(uint8_t(b[at + 3]));
  }
  static std::vector<Dialog::Kind> Arten() {
    std::vector<Dialog::Kind> out;
    for (const auto& d : plat::test::Dialogs()) out.push_back(d.kind);
    return out;
  }
  // A saved 3 x 2 puzzle, then another board in play.
  std::string Gespeichert() {
    CreatePuzzle(1.5f);
    Spielen();
    Speichern("p");
    CreatePuzzle(0.5f);
    Spielen();
    return Home("p.png");
  }
};

TEST_F(PuzzleFile, SaveWritesThePictureThenTheLines) {
  CreatePuzzle(0.5f);
  Spielen();
  Puzzle->Verbund.clear();
  GetKey = 'k';
  plat::test::KeyPress('K', 'k');
  Speichern("puzzle");
  const std::string bytes = Lesen(Home("puzzle.png"));
  ASSERT_EQ(bytes.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
  EXPECT_EQ(Be32(bytes, 16), 800u);
  EXPECT_EQ(Be32(bytes, 20), 600u);
  EXPECT_EQ(bytes[24], 8);   // bit depth
  EXPECT_EQ(bytes[25], 6);   // red, green, blue and alpha
  EXPECT_EQ(bytes[28], 0);   // no interlacing
  std::vector<std::string> chunks;
  for (size_t at = 8; at + 8 <= PngEnde(bytes); at += 12 + Be32(bytes, at))
    chunks.push_back(bytes.substr(at + 4, 4));
  EXPECT_EQ(chunks.front(), "IHDR");
  EXPECT_EQ(chunks.back(), "IEND");
  for (size_t k = 1; k + 1 < chunks.size(); ++k) EXPECT_EQ(chunks[k], "IDAT");

  const std::vector<std::string> z = Zeilen(bytes.substr(PngEnde(bytes)));
  ASSERT_EQ(z.size(), 74u);
  EXPECT_EQ(std::vector<std::string>(z.begin(), z.begin() + 9),
            (std::vector<std::string>{"", kTag, kRose, "800", "600", "1200", "900", "640.000000",
                                      "480.000000"}));
  std::string block;
  WriteState(block, TStateKind::PuzzleFile);
  EXPECT_EQ(std::vector<std::string>(z.begin() + 9, z.end()), Zeilen(block));

  auto bild = plat::LoadPixmap(Home("puzzle.png"));  // the lines do not disturb a reader
  ASSERT_NE(bild, nullptr);
  EXPECT_EQ(bild->Width(), 800);
  const Dialog& d = plat::test::Dialogs().at(0);
  EXPECT_EQ(d.kind, Dialog::RequestFile);
  EXPECT_EQ(d.text, "Save puzzle");
  EXPECT_EQ(d.filter, "PNG's + puzzle-datas:png");
  EXPECT_TRUE(d.save);
  EXPECT_EQ(plat::test::Dialogs().size(), 1u);
  EXPECT_EQ(GetKey, 0);
  EXPECT_EQ(plat::KeyHit('K'), 0);
}

// What each exit leaves in the back buffer for the menu to present: after a
// save its own scene, after a failed write the board (pieces in drawing
// order, at their places and angles), after a cancel nothing new.
TEST_F(PuzzleFile, WhatASaveLeavesInTheBackBuffer) {
  CreatePuzzle(0.5f);
  Spielen();
  fs::create_directory(Home("ordner.png"));
  const TPuzzle& p = *Puzzle;
  const struct {
    std::string chosen;
    bool board, menu;
  } rows[] = {{"p", true, true}, {"ordner.png", true, false}, {"", false, false}};
  for (const auto& r : rows) {
    plat::test::ClearCalls();
    plat::test::ScriptRequestFile({r.chosen.empty() ? "" : Home(r.chosen)});
    SavePuzzle();
    if (!r.board) {
      EXPECT_TRUE(plat::test::Calls().empty());
      continue;
    }
    const auto bilder = plat::test::CallsOf(plat::test::DrawCall::Image);
    std::vector<int32_t> gezeichnet;
    for (const auto& c : bilder)
      for (int i = 0; i < p.Spalten; ++i)
        for (int j = 0; j < p.Reihen; ++j)
          if (c.image == p.Puzzleteil[i][j]) {
            gezeichnet.push_back(i * p.Reihen + j);
            EXPECT_EQ(c.x, p.Puzzleteil_X[i][j]);
            EXPECT_EQ(c.y, p.Puzzleteil_Y[i][j]);
            EXPECT_EQ(c.state.rotation, p.Puzzleteil_Drehwinkel[i][j]);
            EXPECT_EQ(c.state.scale_x, 1.0f);
          }
    EXPECT_EQ(gezeichnet, *p.Reihenfolge) << r.chosen;
    bool tisch = false;
    for (const auto& c : bilder)
      tisch = tisch || (c.image == MenuTable && c.x == 50 * GlobalXScale && c.y == 63 * GlobalYSCale);
    EXPECT_EQ(tisch, r.menu) << r.chosen;
    const auto texte = plat::test::CallsOf(plat::test::DrawCall::Text);
    if (r.menu) {
      ASSERT_FALSE(texte.empty());
      EXPECT_EQ(texte.back().text, "4 PIECES");
      EXPECT_EQ(texte.back().x, GlobalXScale * static_cast<float>(655 - plat::TextWidth("4")));
    } else {
      EXPECT_EQ(bilder.back().image, p.Puzzleteil[(*p.Reihenfolge)[3] / 2][(*p.Reihenfolge)[3] % 2]);
    }
  }
}

TEST_F(PuzzleFile, PathRule) {
  CreatePuzzle(0.5f);
  const struct {
    std::string chosen, saved;
  } rows[] = {{"a", "a.png"}, {"b.PNG", "b.png"}, {"c.pNg", "c.png"}, {"d.jpg", "d.jpg.png"},
              {"e.png", "e.png"}};
  for (const auto& r : rows) {
    Speichern(r.chosen);
    EXPECT_EQ(plat::FileType(Home(r.saved)), 1) << r.chosen;
  }
  EXPECT_EQ(Arten(), std::vector<Dialog::Kind>(5, Dialog::RequestFile));

  // The requester asked about "f.jpg", not about the file that is replaced.
  Schreiben(Home("f.jpg.png"), "old");
  plat::test::ScriptConfirm({false, true});
  Speichern("f.jpg");
  EXPECT_EQ(Lesen(Home("f.jpg.png")), "old");
  EXPECT_EQ(plat::test::Dialogs().back().text,
            "The file\n\"" + Home("f.jpg.png") + "\"\nalready exists. Do you want to replace it?");
  Speichern("f.jpg");
  EXPECT_EQ(Lesen(Home("f.jpg.png")).compare(1, 3, "PNG"), 0);

  // Saving again replaces the file: one picture, one tag, one state.
  Speichern("e.png");
  const std::string e = Lesen(Home("e.png"));
  EXPECT_EQ(e.find(kTag), e.rfind(kTag));
  EXPECT_EQ(e.find("IEND"), e.rfind("IEND"));
}

TEST_F(PuzzleFile, OpenRestoresTheSavedBoard) {
  for (uint8_t fertig : {0, 2}) {
    Programm(800, 600);
    CreatePuzzle(1.5f);
    Spielen();
    Puzzle->fertig = fertig;
    Schnappschuss vorher = Schnappschuss::Jetzt();
    Speichern("p");
    CreatePuzzle(7.5f);
    GetKey = 'x';
    ASSERT_EQ(Oeffnen({Home("p.png")}), 1);
    Schnappschuss nach = Schnappschuss::Jetzt();
    EXPECT_EQ(nach.Bild, nach.Vorschaubild);
    nach.Bild = vorher.Bild;
    nach.Vorschaubild = vorher.Vorschaubild;
    vorher.Slider = 1.0f;
    EXPECT_EQ(nach, vorher);
    EXPECT_EQ(Puzzle->Puzzleteil.size(), 3u);
    EXPECT_NE(Puzzle->Reihenfolge, GitterPreview->Reihenfolge);
    EXPECT_EQ(GetKey, 0);
    const Dialog& d = plat::test::Dialogs().back();
    EXPECT_EQ(d.text, "Open puzzle");
    EXPECT_EQ(d.filter, "PNG's + puzzle-datas:png");
    EXPECT_FALSE(d.save);
  }
  // Any case of the extension.
  fs::copy_file(Home("p.png"), Home("q.PNG"));
  EXPECT_EQ(Oeffnen({Home("q.PNG")}), 1);
}

TEST_F(PuzzleFile, EveryRefusalWithItsMessage) {
  const std::string p = Gespeichert();
  const std::string weg = "/nowhere/pic.jpg";
  const std::string verlegt = Abwandlung(p, "verlegt.png", [&](auto& z) { z[2] = weg; });
  const std::string anders =
      Abwandlung(p, "anders.png", [&](auto& z) { z[2] = Bilddatei("klein.png", 700, 500); });
  const std::string kaputt = Abwandlung(p, "kaputt.png", [](auto& z) { z[12] = "50"; });
  fs::copy_file(p, Home("p.png.txt"));
  const std::string ohneTag = Bilddatei("bild.png", 4, 4);
  // A whole puzzle behind 256 MiB of NUL bytes, sparse on the disk.
  const std::string oversized = Home("oversized.png");
  Schreiben(oversized, "");
  fs::resize_file(oversized, size_t{256} << 20);
  std::ofstream(oversized, std::ios::binary | std::ios::app) << Lesen(p);
  Schreiben(Home("bild.jpeg"), "x");
  Schreiben(Home("zwei\nzeilen.jpg"), "x");
  const std::string gefragt = "The original image, you selected to create the puzzle\n\"" + weg +
                              "\"\nwas not found! Do you want to find the original image?\n"
                              "Otherwise the puzzle-file can't be opened.";
  const struct {
    std::vector<std::string> answers;
    std::vector<bool> ok;
    std::string confirm, message;
  } rows[] = {
      {{""}, {}, "", ""},
      {{Home("nope.png")}, {}, "", "This file wasn't found:\n\"" + Home("nope.png") + "\""},
      {{Home("p.png.txt")}, {}, "", "Only PNG-images with added\nVUDIVUDOVER-datas are able to load!"},
      {{ohneTag}, {}, "", "The selected PNG-image doesn't\n contain added VUDIVUDOVER-datas!"},
      {{oversized}, {}, "", "The selected PNG-image doesn't\n contain added VUDIVUDOVER-datas!"},
      {{verlegt}, {false}, gefragt, ""},
      {{verlegt, ""}, {true}, gefragt,
       "You cancelled the search to the original image.\nSo you can't open the puzzle file."},
      {{verlegt, Home("nope.jpg")}, {true}, gefragt,
       "The selected file can't be found.\nSo you can't open the puzzle file."},
      {{verlegt, Home("bild.jpeg")}, {true}, gefragt,
       "The file, you selected, isn't a correct image.\nYou can load only jpg-, png- or "
       "bmp-images.\nSo you can't open the puzzle file."},
      {{verlegt, Home("zwei\nzeilen.jpg")}, {true}, gefragt,
       "The name of the selected file can't be stored.\nSo you can't open the puzzle file."},
      {{anders}, {}, "",
       "The selected image has another size\nthan the original image you need!\nTo avoid fatal "
       "problems the puzzle\nwill not be opened!"},
      {{kaputt}, {}, "", kDamaged},
  };
  MemoImagePath[0] = Bilddatei("menue.png", 300, 300);  // what the menu shows for the next puzzle
  auto keinOderEins = [](const std::string& t) {
    return t.empty() ? std::vector<std::string>{} : std::vector<std::string>{t};
  };
  for (const auto& r : rows) {
    const Schnappschuss vorher = Schnappschuss::Jetzt();
    const size_t m = Marke();
    GetKey = 'x';
    EXPECT_EQ(Oeffnen(r.answers, r.ok), 0) << r.message;
    EXPECT_EQ(Texte(Dialog::Confirm, m), keinOderEins(r.confirm));
    EXPECT_EQ(Meldungen(m), keinOderEins(r.message));
    if (r.ok == std::vector<bool>{true}) {
      const Dialog suche = Seit(m).at(2);
      EXPECT_EQ(suche.text, "Find the original image");
      EXPECT_EQ(suche.filter, "images:jpg,png,bmp;");
    }
    Schnappschuss nach = Schnappschuss::Jetzt();
    if (r.answers[0] == anders) {
      // The motif preview shows the menu's picture anew.
      EXPECT_EQ(ImagePreview->OriginalImageWidth, 300);
      nach.Vorschaubild = vorher.Vorschaubild;
    }
    EXPECT_TRUE(nach == vorher) << r.message;
    EXPECT_EQ(GetKey, 0);
  }
}

// A close request while the player looks for the moved picture ends the
// search as a cancel; its message opens no box but goes to standard error,
// and the close request stays for the loop that ends the program.
TEST_F(PuzzleFile, CloseRequestDuringTheSearchForAMovedPicture) {
  const std::string p = Gespeichert();
  const std::string moved =
      Abwandlung(p, "verlegt.png", [](auto& z) { z[2] = "/nowhere/Rose.jpg"; });
  const Schnappschuss before = Schnappschuss::Jetzt();
  const size_t m = Marke();
  plat::test::CloseDuringDialog(3);  // the requester, the question, the search
  testing::internal::CaptureStderr();
  EXPECT_EQ(Oeffnen({moved, Home("Rose.jpg")}, {true}), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find(
                "vudivudover: You cancelled the search to the original image. So you can't "
                "open the puzzle file.\n"),
            std::string::npos);
  EXPECT_EQ(Seit(m).size(), 3u);
  EXPECT_TRUE(Schnappschuss::Jetzt() == before);
  EXPECT_TRUE(plat::AppTerminate());
}

// The player finds a moved picture (an upper-case extension passes): the
// puzzle opens from it and both picture paths name it; the puzzle file
// keeps the path it had.
TEST_F(PuzzleFile, MovedPictureFoundByThePlayer) {
  const std::string p = Gespeichert();
  const std::string verlegt =
      Abwandlung(p, "verlegt.png", [](auto& z) { z[2] = "/nowhere/Rose.jpg"; });
  const std::string davor = Lesen(verlegt);
  const std::string gefunden = Bilddatei("Rose.JPG", 1200, 900);  // the content decides
  GetKey = 'x';
  ASSERT_EQ(Oeffnen({verlegt, gefunden}, {true}), 1);
  EXPECT_EQ(MemoImagePath, (std::vector<std::string>{gefunden, gefunden}));
  EXPECT_EQ(Puzzle->Bild, ImagePreview->Image);
  EXPECT_EQ(Puzzle->Spalten, 3);
  EXPECT_EQ(Puzzle->OriginalImageWidth, 1200);
  EXPECT_EQ(Lesen(verlegt), davor);
  EXPECT_EQ(GetKey, 0);
}

// Files that no save of the game writes are refused with one message before
// a dialog asks anything or a value reaches the board.
TEST_F(PuzzleFile, HostileFilesChangeNothing) {
  const std::string p = Gespeichert();
  const std::string bytes = Lesen(p);
  const size_t ende = PngEnde(bytes);
  using Z = std::vector<std::string>;
  // Appended lines: 0 empty, 1 tag, 2 path, 3-8 header, 9 slider, 10-15
  // counts, 16-21 and 22-27 orders, 28-51 board grid (node (i, j) at
  // 28 + 2 (3i + j)), 52-69 pieces, 70-93 preview grid, 94 compounds.
  const std::vector<std::function<void(Z&)>> rows = {
      [](Z& z) { z[12] = "2147483647"; },                      // columns
      [](Z& z) { z[94] = "2147483647"; },                      // compounds
      [](Z& z) { z[52] = "1e39"; },                            // a piece centre
      [](Z& z) { z[34] = "nan"; },                             // reads 0: column 1 at 0
      [](Z& z) { z[46] = "5000"; },                            // the grid far beyond the picture
      [](Z& z) { z[7] = "0.00000000"; },                       // a grid edge of 0
      [](Z& z) { z[5] = z[6] = "0"; },                         // a picture of 0 x 0
      [](Z& z) { z[2] = std::string(kMaxLine + 1, 'a'); },  // a path too long
      [](Z& z) { z.resize(40); },                              // cut short
      [](Z& z) { z.pop_back(); },                              // without its finished flag
      // The tag twice: the first one is followed by nothing usable.
      [](Z& z) { z.insert(z.begin() + 1, {kTag, kRose, "x"}); },
  };
  const Schnappschuss vorher = Schnappschuss::Jetzt();
  for (size_t k = 0; k < rows.size(); ++k) {
    const size_t m = Marke();
    Z z = Zeilen(bytes.substr(ende));
    rows[k](z);
    Schreiben(Home("h.png"), bytes.substr(0, ende) + Verbinden(z));
    EXPECT_EQ(Oeffnen({Home("h.png")}), 0) << k;
    EXPECT_EQ(Meldungen(m), std::vector<std::string>{kDamaged}) << k;
    EXPECT_EQ(Seit(m).size(), 2u) << k;  // the requester and the message
    EXPECT_TRUE(Schnappschuss::Jetzt() == vorher) << k;
  }
  // Cut inside a line of the preview grid.
  const size_t m = Marke();
  Schreiben(Home("h.png"), bytes.substr(0, bytes.size() - 200));
  EXPECT_EQ(Oeffnen({Home("h.png")}), 0);
  EXPECT_EQ(Meldungen(m), std::vector<std::string>{kDamaged});
  EXPECT_TRUE(Schnappschuss::Jetzt() == vorher);
}

TEST_F(PuzzleFile, TheFirstTagCounts) {
  CreatePuzzle(1.5f);
  Spielen();
  Speichern("erst");
  const float x = Puzzle->Puzzleteil_X[0][0];
  Puzzle->Puzzleteil_X[0][0] = 333.0f;
  Speichern("dann");
  const std::string dann = Lesen(Home("dann.png"));
  Schreiben(Home("beide.png"), Lesen(Home("erst.png")) + dann.substr(PngEnde(dann)));
  ASSERT_EQ(Oeffnen({Home("beide.png")}), 1);
  EXPECT_EQ(Puzzle->Puzzleteil_X[0][0], x);

  // The tag as the file's last line, with no line end: the picture path
  // after it is empty.
  const std::string erst = Lesen(Home("erst.png"));
  Schreiben(Home("kurz.png"), erst.substr(0, PngEnde(erst)) + "\r\n" + kTag);
  const size_t m = Marke();
  EXPECT_EQ(Oeffnen({Home("kurz.png")}, {false}), 0);
  const std::vector<std::string> gefragt = Texte(Dialog::Confirm, m);
  ASSERT_EQ(gefragt.size(), 1u);
  EXPECT_NE(gefragt[0].find("the puzzle\n\"\"\nwas not found!"), std::string::npos);
}

// A file saved in a window of another height is scaled by the one factor;
// the angles are not. With the same height nothing is scaled.
TEST_F(PuzzleFile, OpenedInAnotherWindow) {
  const struct {
    int w0, h0;
  } rows[] = {{1024, 768}, {804, 600}};
  for (const auto& r : rows) {
    Programm(r.w0, r.h0);
    CreatePuzzle(1.5f);
    Spielen();
    const TPuzzle alt = *Puzzle;
    const TGitterPreview altG = *GitterPreview;
    Speichern("p");
    Programm(800, 600);
    ASSERT_EQ(Oeffnen({Home("p.png")}), 1) << r.w0;
    const float f = PuzzleRescaleFactor(800, 600, r.w0, r.h0, static_cast<int>(alt.x[3][0]),
                                        static_cast<int>(alt.y[0][2]), 640, 480);
    EXPECT_EQ(f == 1.0f, r.h0 == 600);
    auto skaliert = [f](std::vector<std::vector<float>> v) {
      RescaleField(v, f);
      return v;
    };
    const TPuzzle& p = *Puzzle;
    EXPECT_EQ(p.x, skaliert(alt.x));
    EXPECT_EQ(p.y, skaliert(alt.y));
    EXPECT_EQ(p.Puzzleteil_X, skaliert(alt.Puzzleteil_X));
    EXPECT_EQ(p.Puzzleteil_Y, skaliert(alt.Puzzleteil_Y));
    EXPECT_EQ(p.Puzzleteil_Drehwinkel, alt.Puzzleteil_Drehwinkel);
    EXPECT_EQ(GitterPreview->x, skaliert(altG.x));  // it fits the new picture
    EXPECT_LE(std::fabs(p.x[3][0] - 640.0f), 1.0f);
  }
}

// A puzzle saved while the menu showed another motif: the preview shows the
// puzzle's picture afterwards, with a grid made for it.
TEST_F(PuzzleFile, GridPreviewOfAnotherMotifIsMadeAfresh) {
  CreatePuzzle(1.5f);
  const std::string eigen = Bilddatei("breit.png", 500, 300);
  MemoImagePath[0] = eigen;
  LoadMotif(eigen);
  GitterPreview->Gitter_berechnen(PieceCountIndex(), 500, 300);
  Speichern("p");
  ASSERT_EQ(Oeffnen({Home("p.png")}), 1);
  const TGitterPreview& g = *GitterPreview;
  EXPECT_EQ(MemoImagePath[0], kRose);
  EXPECT_EQ(g.x[g.Spalten][0], 640.0f);
  EXPECT_EQ(g.y[0][g.Reihen], 480.0f);
  EXPECT_EQ(g.Summe, Puzzle->Possible_Sum[PieceCountIndex()]);
}

// A grid preview that fits no picture of the opened puzzle: one node of the
// puzzle's own preview grid beyond its picture, or the rose's grid that a
// 300 x 300 puzzle carries, 512 pixels wide once scaled by 0.8 into a
// 400 x 300 window. The puzzle opens, and the preview gets a grid of its
// picture.
TEST_F(PuzzleFile, PreviewGridThatFitsNoPictureIsMadeAfresh) {
  auto passt = [](float w, float h) {
    const TGitterPreview& g = *GitterPreview;
    float breit = 0.0f;
    for (const auto& spalte : g.x)
      for (float v : spalte) breit = std::max(breit, v);
    EXPECT_EQ(g.x[g.Spalten][0], w);
    EXPECT_EQ(g.y[0][g.Reihen], h);
    EXPECT_LE(breit, w);
  };
  // Line 78: x of the preview's node (1, 1), within the window.
  const std::string innen =
      Abwandlung(Gespeichert(), "innen.png", [](auto& z) { z[78] = "700.000000"; });
  ASSERT_EQ(Oeffnen({innen}), 1);
  passt(640.0f, 480.0f);

  const std::string klein = Bilddatei("klein.png", 300, 300);
  MemoImagePath[0] = klein;
  LoadMotif(klein);
  CreatePuzzle(1.5f);
  MemoImagePath[0] = kRose;
  LoadMotif(kRose);
  GitterPreview->Gitter_berechnen(PieceCountIndex(), 640, 480);
  Speichern("p");
  Programm(400, 300);
  ASSERT_EQ(Oeffnen({Home("p.png")}), 1);
  EXPECT_EQ(plat::ImageWidth(ImagePreview->Image), 240);
  EXPECT_LE(Puzzle->x[Puzzle->Spalten][0], 241.0f);
  passt(240.0f, 240.0f);
}

TEST_F(PuzzleFile, SaveRefusals) {
  const std::string nichtGespeichert = "The puzzle could not be saved as\n\"";
  // No puzzle yet: nothing asked.
  SavePuzzle();
  EXPECT_EQ(Arten(), std::vector<Dialog::Kind>{Dialog::Notify});
  EXPECT_EQ(Meldungen(), std::vector<std::string>{"There is no puzzle yet!"});

  CreatePuzzle(0.5f);
  const struct {
    std::string chosen, shown;
  } rows[] = {{"ordner.png", "ordner.png"}, {"fehlt/p", "fehlt/p.png"}};
  fs::create_directory(Home("ordner.png"));
  for (const auto& r : rows) {
    const size_t m = Marke();
    GetKey = 'x';
    Speichern(r.chosen);
    EXPECT_EQ(Meldungen(m), std::vector<std::string>{nichtGespeichert + Home(r.shown) + "\""});
    EXPECT_EQ(GetKey, 0);
  }

  // A write that fails half-way leaves the old puzzle file as it was.
  Speichern("alt");
  const std::string alt = Lesen(Home("alt.png"));
  size_t m = Marke();
  {
    signal(SIGXFSZ, SIG_IGN);
    rlimit vorher;
    getrlimit(RLIMIT_FSIZE, &vorher);
    rlimit r = vorher;
    r.rlim_cur = 200;
    setrlimit(RLIMIT_FSIZE, &r);
    Speichern("alt");
    setrlimit(RLIMIT_FSIZE, &vorher);
  }
  EXPECT_EQ(Meldungen(m), std::vector<std::string>{nichtGespeichert + Home("alt.png") + "\""});
  EXPECT_EQ(Lesen(Home("alt.png")), alt);
  for (const auto& e : fs::directory_iterator(TestHome()))
    EXPECT_EQ(e.path().filename().string().find(".part"), std::string::npos);

  // A picture path that cannot stand on one line: nothing asked or written.
  m = Marke();
  MemoImagePath[1] = Home("zwei\nzeilen.jpg");
  Speichern("neu");
  EXPECT_EQ(Meldungen(m), std::vector<std::string>{
                              "The path of the puzzle's picture can't be stored\n"
                              "in a puzzle file, so the puzzle can't be saved."});
  EXPECT_EQ(Seit(m).size(), 1u);
  EXPECT_EQ(plat::FileType(Home("neu.png")), 0);
}

}  // namespace
