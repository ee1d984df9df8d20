// Puzzle files: what a save writes, what an open restores, every refusal
// with its message, and hostile files refused before anything changes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "compound_grab.h"
#include "storage/rescale.h"
#include "storage/state_text.h"
#include "storage_fixture.h"

namespace {

namespace fs = std::filesystem;
using plat::test::Dialog;

class PuzzleFile : public StorageTest {
 protected:
  // A copy of a puzzle file with its appended lines changed.
  static std::string ChangedCopy(const std::string& source, const std::string& name,
                                 const std::function<void(std::vector<std::string>&)>& change) {
    const std::string bytes = ReadFile(source);
    const size_t png_end = PngEnd(bytes);
    std::vector<std::string> lines = SplitLines(bytes.substr(png_end));
    change(lines);
    WriteFile(Home(name), bytes.substr(0, png_end) + JoinLines(lines));
    return Home(name);
  }
  static std::string PictureFile(const std::string& name, int w, int h) {
    auto pm = plat::TPixmap::Create(w, h);
    pm->ClearPixels(0xFF996633u);
    EXPECT_TRUE(plat::SavePixmapPNG(pm, Home(name)));
    return Home(name);
  }
  static uint32_t Be32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 |
           uint32_t(uint8_t(b[at + 2])) << 8 | uint32_t(uint8_t(b[at + 3]));
  }
  static std::vector<Dialog::Kind> DialogKinds() {
    std::vector<Dialog::Kind> out;
    for (const auto& d : plat::test::Dialogs()) out.push_back(d.kind);
    return out;
  }
  // A saved 3 x 2 puzzle, then another board in play.
  std::string SavedPuzzle() {
    CreatePuzzle(1.5f);
    Play();
    Save("p");
    CreatePuzzle(0.5f);
    Play();
    return Home("p.png");
  }
};

TEST_F(PuzzleFile, SaveWritesThePictureThenTheLines) {
  CreatePuzzle(0.5f);
  Play();
  Puzzle->Verbund.clear();
  GetKey = 'k';
  plat::test::KeyPress('K', 'k');
  Save("puzzle");
  const std::string bytes = ReadFile(Home("puzzle.png"));
  ASSERT_EQ(bytes.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
  EXPECT_EQ(Be32(bytes, 16), 800u);
  EXPECT_EQ(Be32(bytes, 20), 600u);
  EXPECT_EQ(bytes[24], 8);  // bit depth
  EXPECT_EQ(bytes[25], 6);  // red, green, blue and alpha
  EXPECT_EQ(bytes[28], 0);  // no interlacing
  std::vector<std::string> chunks;
  for (size_t at = 8; at + 8 <= PngEnd(bytes); at += 12 + Be32(bytes, at))
    chunks.push_back(bytes.substr(at + 4, 4));
  EXPECT_EQ(chunks.front(), "IHDR");
  EXPECT_EQ(chunks.back(), "IEND");
  for (size_t k = 1; k + 1 < chunks.size(); ++k) EXPECT_EQ(chunks[k], "IDAT");

  const std::vector<std::string> lines = SplitLines(bytes.substr(PngEnd(bytes)));
  ASSERT_EQ(lines.size(), 74u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 9),
            (std::vector<std::string>{"", kTag, kRose, "800", "600", "1200", "900", "640.000000",
                                      "480.000000"}));
  std::string block;
  WriteState(block, TStateKind::PuzzleFile);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 9, lines.end()), SplitLines(block));

  auto pixmap = plat::LoadPixmap(Home("puzzle.png"));  // the lines do not disturb a reader
  ASSERT_NE(pixmap, nullptr);
  EXPECT_EQ(pixmap->Width(), 800);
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
  Play();
  fs::create_directory(Home("folder.png"));
  const TPuzzle& p = *Puzzle;
  const struct {
    std::string chosen;
    bool board, menu;
  } rows[] = {{"p", true, true}, {"folder.png", true, false}, {"", false, false}};
  for (const auto& r : rows) {
    plat::test::ClearCalls();
    plat::test::ScriptRequestFile({r.chosen.empty() ? "" : Home(r.chosen)});
    SavePuzzle();
    if (!r.board) {
      EXPECT_TRUE(plat::test::Calls().empty());
      continue;
    }
    const auto images = plat::test::CallsOf(plat::test::DrawCall::Image);
    std::vector<int32_t> drawn;
    for (const auto& c : images)
      for (int i = 0; i < p.Spalten; ++i)
        for (int j = 0; j < p.Reihen; ++j)
          if (c.image == p.Puzzleteil[i][j]) {
            drawn.push_back(i * p.Reihen + j);
            EXPECT_EQ(c.x, p.Puzzleteil_X[i][j]);
            EXPECT_EQ(c.y, p.Puzzleteil_Y[i][j]);
            EXPECT_EQ(c.state.rotation, p.Puzzleteil_Drehwinkel[i][j]);
            EXPECT_EQ(c.state.scale_x, 1.0f);
          }
    EXPECT_EQ(drawn, *p.Reihenfolge) << r.chosen;
    bool table = false;
    for (const auto& c : images)
      table =
          table || (c.image == MenuTable && c.x == 50 * GlobalXScale && c.y == 63 * GlobalYSCale);
    EXPECT_EQ(table, r.menu) << r.chosen;
    const auto texts = plat::test::CallsOf(plat::test::DrawCall::Text);
    if (r.menu) {
      ASSERT_FALSE(texts.empty());
      EXPECT_EQ(texts.back().text, "4 PIECES");
      EXPECT_EQ(texts.back().x, GlobalXScale * static_cast<float>(655 - plat::TextWidth("4")));
    } else {
      EXPECT_EQ(images.back().image,
                p.Puzzleteil[(*p.Reihenfolge)[3] / 2][(*p.Reihenfolge)[3] % 2]);
    }
  }
}

TEST_F(PuzzleFile, PathRule) {
  CreatePuzzle(0.5f);
  const struct {
    std::string chosen, saved;
  } rows[] = {{"a", "a.png"},
              {"b.PNG", "b.png"},
              {"c.pNg", "c.png"},
              {"d.jpg", "d.jpg.png"},
              {"e.png", "e.png"}};
  for (const auto& r : rows) {
    Save(r.chosen);
    EXPECT_EQ(plat::FileType(Home(r.saved)), 1) << r.chosen;
  }
  EXPECT_EQ(DialogKinds(), std::vector<Dialog::Kind>(5, Dialog::RequestFile));

  // The requester asked about "f.jpg", not about the file that is replaced.
  WriteFile(Home("f.jpg.png"), "old");
  plat::test::ScriptConfirm({false, true});
  Save("f.jpg");
  EXPECT_EQ(ReadFile(Home("f.jpg.png")), "old");
  EXPECT_EQ(plat::test::Dialogs().back().text,
            "The file\n\"" + Home("f.jpg.png") + "\"\nalready exists. Do you want to replace it?");
  Save("f.jpg");
  EXPECT_EQ(ReadFile(Home("f.jpg.png")).compare(1, 3, "PNG"), 0);

  // Saving again replaces the file: one picture, one tag, one state.
  Save("e.png");
  const std::string e = ReadFile(Home("e.png"));
  EXPECT_EQ(e.find(kTag), e.rfind(kTag));
  EXPECT_EQ(e.find("IEND"), e.rfind("IEND"));
}

TEST_F(PuzzleFile, OpenRestoresTheSavedBoard) {
  for (uint8_t flag : {0, 2}) {
    StartProgram(800, 600);
    CreatePuzzle(1.5f);
    Play();
    SetFinished(flag);
    Snapshot before = Snapshot::Take();
    Save("p");
    CreatePuzzle(7.5f);
    GetKey = 'x';
    ASSERT_EQ(Open({Home("p.png")}), 1);
    Snapshot after = Snapshot::Take();
    EXPECT_EQ(after.Bild, after.PreviewImage);
    after.Bild = before.Bild;
    after.PreviewImage = before.PreviewImage;
    before.Slider = 1.0f;
    EXPECT_EQ(after, before);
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
  EXPECT_EQ(Open({Home("q.PNG")}), 1);
}

TEST_F(PuzzleFile, EveryRefusalWithItsMessage) {
  const std::string p = SavedPuzzle();
  const std::string nowhere = "/nowhere/pic.jpg";
  const std::string moved = ChangedCopy(p, "moved.png", [&](auto& lines) { lines[2] = nowhere; });
  const std::string other_size = ChangedCopy(
      p, "other.png", [&](auto& lines) { lines[2] = PictureFile("small.png", 700, 500); });
  const std::string damaged = ChangedCopy(p, "damaged.png", [](auto& lines) { lines[12] = "50"; });
  fs::copy_file(p, Home("p.png.txt"));
  const std::string untagged = PictureFile("plain.png", 4, 4);
  // A whole puzzle behind 256 MiB of NUL bytes, sparse on the disk.
  const std::string oversized = Home("oversized.png");
  WriteFile(oversized, "");
  fs::resize_file(oversized, size_t{256} << 20);
  std::ofstream(oversized, std::ios::binary | std::ios::app) << ReadFile(p);
  WriteFile(Home("picture.jpeg"), "x");
  WriteFile(Home("two\nlines.jpg"), "x");
  const std::string question = "The original image, you selected to create the puzzle\n\"" +
                               nowhere +
                               "\"\nwas not found! Do you want to find the original image?\n"
                               "Otherwise the puzzle-file can't be opened.";
  const struct {
    std::vector<std::string> answers;
    std::vector<bool> ok;
    std::string confirm, message;
  } rows[] = {
      {{""}, {}, "", ""},
      {{Home("nope.png")}, {}, "", "This file wasn't found:\n\"" + Home("nope.png") + "\""},
      {{Home("p.png.txt")},
       {},
       "",
       "Only PNG-images with added\nVUDIVUDOVER-datas are able to load!"},
      {{untagged}, {}, "", "The selected PNG-image doesn't\n contain added VUDIVUDOVER-datas!"},
      {{oversized}, {}, "", "The selected PNG-image doesn't\n contain added VUDIVUDOVER-datas!"},
      {{moved}, {false}, question, ""},
      {{moved, ""},
       {true},
       question,
       "You cancelled the search to the original image.\nSo you can't open the puzzle file."},
      {{moved, Home("nope.jpg")},
       {true},
       question,
       "The selected file can't be found.\nSo you can't open the puzzle file."},
      {{moved, Home("picture.jpeg")},
       {true},
       question,
       "The file, you selected, isn't a correct image.\nYou can load only jpg-, png- or "
       "bmp-images.\nSo you can't open the puzzle file."},
      {{moved, Home("two\nlines.jpg")},
       {true},
       question,
       "The name of the selected file can't be stored.\nSo you can't open the puzzle file."},
      {{other_size},
       {},
       "",
       "The selected image has another size\nthan the original image you need!\nTo avoid fatal "
       "problems the puzzle\nwill not be opened!"},
      {{damaged}, {}, "", kDamaged},
  };
  MemoImagePath[0] = PictureFile("menu.png", 300, 300);  // what the menu shows for the next puzzle
  auto none_or_one = [](const std::string& t) {
    return t.empty() ? std::vector<std::string>{} : std::vector<std::string>{t};
  };
  for (const auto& r : rows) {
    const Snapshot before = Snapshot::Take();
    const size_t m = Mark();
    GetKey = 'x';
    EXPECT_EQ(Open(r.answers, r.ok), 0) << r.message;
    EXPECT_EQ(Texts(Dialog::Confirm, m), none_or_one(r.confirm));
    EXPECT_EQ(Notices(m), none_or_one(r.message));
    if (r.ok == std::vector<bool>{true}) {
      const Dialog search = Since(m).at(2);
      EXPECT_EQ(search.text, "Find the original image");
      EXPECT_EQ(search.filter, "images:jpg,png,bmp;");
    }
    Snapshot after = Snapshot::Take();
    if (r.answers[0] == other_size) {
      // The motif preview shows the menu's picture anew.
      EXPECT_EQ(ImagePreview->OriginalImageWidth, 300);
      after.PreviewImage = before.PreviewImage;
    }
    EXPECT_TRUE(after == before) << r.message;
    EXPECT_EQ(GetKey, 0);
  }
}

// The moved picture's question, when its box can't be shown, takes the
// answer that loses nothing, "Cancel": no search, the puzzle as it was.
TEST_F(PuzzleFile, AMovedPicturesQuestionThatCantBeShownCancels) {
  const std::string moved =
      ChangedCopy(SavedPuzzle(), "moved.png", [](auto& lines) { lines[2] = "/nowhere/Rose.jpg"; });
  const Snapshot before = Snapshot::Take();
  const size_t m = Mark();
  plat::test::SetBoxesUnshown(true);
  EXPECT_EQ(Open({moved, Home("Rose.jpg")}, {true}), 0);
  ASSERT_EQ(Since(m).size(), 2u);  // the requester and the question
  EXPECT_EQ(Since(m)[1].kind, Dialog::Confirm);
  EXPECT_TRUE(Snapshot::Take() == before);
}

// A close request while the player looks for the moved picture ends the
// search as a cancel; its message opens no box but goes to standard error,
// and the close request stays for the loop that ends the program.
TEST_F(PuzzleFile, CloseRequestDuringTheSearchForAMovedPicture) {
  const std::string p = SavedPuzzle();
  const std::string moved =
      ChangedCopy(p, "moved.png", [](auto& lines) { lines[2] = "/nowhere/Rose.jpg"; });
  const Snapshot before = Snapshot::Take();
  const size_t m = Mark();
  plat::test::CloseDuringDialog(3);  // the requester, the question, the search
  testing::internal::CaptureStderr();
  EXPECT_EQ(Open({moved, Home("Rose.jpg")}, {true}), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find(
                "vudivudover: You cancelled the search to the original image. So you can't "
                "open the puzzle file.\n"),
            std::string::npos);
  EXPECT_EQ(Since(m).size(), 3u);
  EXPECT_TRUE(Snapshot::Take() == before);
  EXPECT_TRUE(plat::AppTerminate());
}

// A close request while the puzzle's picture decodes ends the game at once
// with the board as it was, which the end stores; no message tells of a
// picture of another size, though its decode was stopped.
TEST_F(PuzzleFile, ACloseRequestWhileThePictureLoadsEndsTheGame) {
  const std::string picture = PictureFile("own.png", 1200, 900);
  const std::string own =
      ChangedCopy(SavedPuzzle(), "own puzzle.png", [&](auto& lines) { lines[2] = picture; });
  AtEnd();
  const std::string stored = ReadFile(SettingsFile());
  Snapshot before = Snapshot::Take();
  const size_t m = Mark();
  plat::test::CloseDuringLoad();
  testing::internal::CaptureStderr();
  EXPECT_THROW(Open({own}), plat::test::ProgramEnded);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(Since(m).size(), 1u);  // the requester alone
  // The preview let its picture go for the one that did not come.
  before.PreviewImage = nullptr;
  EXPECT_TRUE(Snapshot::Take() == before);
  EXPECT_EQ(ReadFile(SettingsFile()), stored);
}

// The player finds a moved picture (an upper-case extension passes): the
// puzzle opens from it and both picture paths name it; the puzzle file
// keeps the path it had.
TEST_F(PuzzleFile, MovedPictureFoundByThePlayer) {
  const std::string p = SavedPuzzle();
  const std::string moved =
      ChangedCopy(p, "moved.png", [](auto& lines) { lines[2] = "/nowhere/Rose.jpg"; });
  const std::string bytes_before = ReadFile(moved);
  const std::string found = PictureFile("Rose.JPG", 1200, 900);  // the content decides
  GetKey = 'x';
  ASSERT_EQ(Open({moved, found}, {true}), 1);
  EXPECT_EQ(MemoImagePath, (std::vector<std::string>{found, found}));
  EXPECT_EQ(Puzzle->Bild, ImagePreview->Image);
  EXPECT_EQ(Puzzle->Spalten, 3);
  EXPECT_EQ(Puzzle->OriginalImageWidth, 1200);
  EXPECT_EQ(ReadFile(moved), bytes_before);
  EXPECT_EQ(GetKey, 0);
}

// Files that no save of the game writes are refused with one message before
// a dialog asks anything or a value reaches the board.
TEST_F(PuzzleFile, HostileFilesChangeNothing) {
  const std::string p = SavedPuzzle();
  const std::string bytes = ReadFile(p);
  const size_t png_end = PngEnd(bytes);
  using Lines = std::vector<std::string>;
  // Appended lines: 0 empty, 1 tag, 2 path, 3-8 header, 9 slider, 10-15
  // counts, 16-21 and 22-27 orders, 28-51 board grid (node (i, j) at
  // 28 + 2 (3i + j)), 52-69 pieces, 70-93 preview grid, 94 compounds.
  const std::vector<std::function<void(Lines&)>> rows = {
      [](Lines& lines) { lines[12] = "2147483647"; },   // columns
      [](Lines& lines) { lines[94] = "2147483647"; },   // compounds
      [](Lines& lines) { lines[52] = "1e39"; },         // a piece centre
      [](Lines& lines) { lines[34] = "nan"; },          // reads 0: column 1 at 0
      [](Lines& lines) { lines[46] = "5000"; },         // the grid far beyond the picture
      [](Lines& lines) { lines[7] = "0.00000000"; },    // a grid edge of 0
      [](Lines& lines) { lines[5] = lines[6] = "0"; },  // a picture of 0 x 0
      [](Lines& lines) { lines[2] = std::string(kMaxLine + 1, 'a'); },  // a path too long
      [](Lines& lines) { lines.resize(40); },                           // cut short
      [](Lines& lines) { lines.pop_back(); },                           // without its finished flag
      // The tag twice: the first one is followed by nothing usable.
      [](Lines& lines) {
        lines.insert(lines.begin() + 1, {kTag, kRose, "x"});
      },
      // One pose left out: the lines after it slide a place up, the
      // compounds into places of numbers.
      [](Lines& lines) { lines.erase(lines.begin() + 55, lines.begin() + 58); },
      // Numbers in other forms than the game writes.
      [](Lines& lines) { lines[53] = "nan"; },
      [](Lines& lines) { lines[54] = "inf"; },
      [](Lines& lines) { lines[55] = "12abc"; },
      [](Lines& lines) { lines[56] = "0x1p8"; },
      [](Lines& lines) { lines[3] = "$320"; },
      [](Lines& lines) { lines.back() = "256"; },  // a finished flag 0 in its low 8 bits
      // Damaged and its picture moved: no question about the picture.
      [](Lines& lines) {
        lines[2] = "/nowhere/Rose.jpg";
        lines[94] = "";
      },
  };
  const Snapshot before = Snapshot::Take();
  for (size_t k = 0; k < rows.size(); ++k) {
    const size_t m = Mark();
    Lines lines = SplitLines(bytes.substr(png_end));
    rows[k](lines);
    WriteFile(Home("h.png"), bytes.substr(0, png_end) + JoinLines(lines));
    EXPECT_EQ(Open({Home("h.png")}), 0) << k;
    EXPECT_EQ(Notices(m), std::vector<std::string>{kDamaged}) << k;
    EXPECT_EQ(Since(m).size(), 2u) << k;  // the requester and the message
    EXPECT_TRUE(Snapshot::Take() == before) << k;
  }
  // Cut inside a line of the preview grid.
  const size_t m = Mark();
  WriteFile(Home("h.png"), bytes.substr(0, bytes.size() - 200));
  EXPECT_EQ(Open({Home("h.png")}), 0);
  EXPECT_EQ(Notices(m), std::vector<std::string>{kDamaged});
  EXPECT_TRUE(Snapshot::Take() == before);
}

TEST_F(PuzzleFile, TheFirstTagCounts) {
  CreatePuzzle(1.5f);
  Play();
  Save("first");
  const float x = Puzzle->Puzzleteil_X[0][0];
  Puzzle->Puzzleteil_X[0][0] = 333.0f;
  Save("second");
  const std::string second = ReadFile(Home("second.png"));
  WriteFile(Home("both.png"), ReadFile(Home("first.png")) + second.substr(PngEnd(second)));
  ASSERT_EQ(Open({Home("both.png")}), 1);
  EXPECT_EQ(Puzzle->Puzzleteil_X[0][0], x);

  // The tag as the file's last line, with no line end: nothing follows it,
  // and no picture is asked for.
  const std::string first = ReadFile(Home("first.png"));
  WriteFile(Home("short.png"), first.substr(0, PngEnd(first)) + "\r\n" + kTag);
  const size_t m = Mark();
  EXPECT_EQ(Open({Home("short.png")}), 0);
  EXPECT_TRUE(Texts(Dialog::Confirm, m).empty());
  const std::vector<std::string> messages = Texts(Dialog::Notify, m);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("are damaged!"), std::string::npos);
}

// A file saved in a window of another height is scaled by the one factor;
// the angles are not, and the compound is laid out anew as play lays it,
// near its scaled place, so that a grab moves none of its members. With the
// same height nothing is scaled.
TEST_F(PuzzleFile, OpenedInAnotherWindow) {
  const struct { int w0, h0; } rows[] = {{1024, 768}, {804, 600}};
  for (const auto& r : rows) {
    StartProgram(r.w0, r.h0);
    CreatePuzzle(1.5f);
    Play();
    const TPuzzle old = *Puzzle;
    const TGitterPreview old_preview = *GitterPreview;
    Save("p");
    StartProgram(800, 600);
    ASSERT_EQ(Open({Home("p.png")}), 1) << r.w0;
    const float f = PuzzleRescaleFactor(800, 600, r.w0, r.h0, static_cast<int>(old.x[3][0]),
                                        static_cast<int>(old.y[0][2]), 640, 480);
    EXPECT_EQ(f == 1.0f, r.h0 == 600);
    auto scaled = [f](std::vector<std::vector<float>> v) {
      RescaleField(v, f);
      return v;
    };
    const TPuzzle& p = *Puzzle;
    EXPECT_EQ(p.x, scaled(old.x));
    EXPECT_EQ(p.y, scaled(old.y));
    const TPuzzle::Field X = scaled(old.Puzzleteil_X), Y = scaled(old.Puzzleteil_Y);
    for (int i = 0; i < p.Spalten; ++i)
      for (int j = 0; j < p.Reihen; ++j) {
        const bool joined = f != 1.0f && i + j < 2;  // the compound of Play()
        EXPECT_NEAR(p.Puzzleteil_X[i][j], X[i][j], joined ? 2.0f : 0.0f) << i << "/" << j;
        EXPECT_NEAR(p.Puzzleteil_Y[i][j], Y[i][j], joined ? 2.0f : 0.0f) << i << "/" << j;
      }
    EXPECT_LE(LargestMoveOfAGrab(p), 0.05);
    EXPECT_EQ(p.Puzzleteil_Drehwinkel, old.Puzzleteil_Drehwinkel);
    EXPECT_EQ(GitterPreview->x, scaled(old_preview.x));  // it fits the new picture
    EXPECT_LE(std::fabs(p.x[3][0] - 640.0f), 1.0f);
  }
}

// A puzzle saved while the menu showed another motif: the preview shows the
// puzzle's picture afterwards, with a grid made for it.
TEST_F(PuzzleFile, GridPreviewOfAnotherMotifIsMadeAfresh) {
  CreatePuzzle(1.5f);
  const std::string own = PictureFile("wide.png", 500, 300);
  MemoImagePath[0] = own;
  LoadMotif(own);
  GitterPreview->Gitter_berechnen(PieceCountIndex(), 500, 300);
  Save("p");
  ASSERT_EQ(Open({Home("p.png")}), 1);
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
  auto expect_fits = [](float w, float h) {
    const TGitterPreview& g = *GitterPreview;
    float widest = 0.0f;
    for (const auto& column : g.x)
      for (float v : column) widest = std::max(widest, v);
    EXPECT_EQ(g.x[g.Spalten][0], w);
    EXPECT_EQ(g.y[0][g.Reihen], h);
    EXPECT_LE(widest, w);
  };
  // Line 90: x of the preview's node (3, 1) on its right edge, within the
  // window.
  const std::string inside =
      ChangedCopy(SavedPuzzle(), "inside.png", [](auto& lines) { lines[90] = "700.000000"; });
  ASSERT_EQ(Open({inside}), 1);
  expect_fits(640.0f, 480.0f);

  const std::string small = PictureFile("small.png", 300, 300);
  MemoImagePath[0] = small;
  LoadMotif(small);
  CreatePuzzle(1.5f);
  MemoImagePath[0] = kRose;
  LoadMotif(kRose);
  GitterPreview->Gitter_berechnen(PieceCountIndex(), 640, 480);
  Save("p");
  StartProgram(400, 300);
  ASSERT_EQ(Open({Home("p.png")}), 1);
  EXPECT_EQ(plat::ImageWidth(ImagePreview->Image), 240);
  EXPECT_LE(Puzzle->x[Puzzle->Spalten][0], 241.0f);
  expect_fits(240.0f, 240.0f);
}

TEST_F(PuzzleFile, SaveRefusals) {
  const std::string not_saved = "The puzzle could not be saved as\n\"";
  // No puzzle yet: nothing asked.
  SavePuzzle();
  EXPECT_EQ(DialogKinds(), std::vector<Dialog::Kind>{Dialog::Notify});
  EXPECT_EQ(Notices(), std::vector<std::string>{"There is no puzzle yet!"});

  CreatePuzzle(0.5f);
  const struct {
    std::string chosen, shown;
  } rows[] = {{"folder.png", "folder.png"}, {"missing/p", "missing/p.png"}};
  fs::create_directory(Home("folder.png"));
  for (const auto& r : rows) {
    const size_t m = Mark();
    GetKey = 'x';
    Save(r.chosen);
    EXPECT_EQ(Notices(m), std::vector<std::string>{not_saved + Home(r.shown) + "\""});
    EXPECT_EQ(GetKey, 0);
  }

  // A write that fails half-way leaves the old puzzle file as it was.
  Save("old");
  const std::string old = ReadFile(Home("old.png"));
  size_t m = Mark();
  {
    signal(SIGXFSZ, SIG_IGN);
    rlimit old_limit;
    getrlimit(RLIMIT_FSIZE, &old_limit);
    rlimit r = old_limit;
    r.rlim_cur = 200;
    setrlimit(RLIMIT_FSIZE, &r);
    Save("old");
    setrlimit(RLIMIT_FSIZE, &old_limit);
  }
  EXPECT_EQ(Notices(m), std::vector<std::string>{not_saved + Home("old.png") + "\""});
  EXPECT_EQ(ReadFile(Home("old.png")), old);
  for (const auto& e : fs::directory_iterator(TestHome()))
    EXPECT_EQ(e.path().filename().string().find(".part"), std::string::npos);

  // A picture path that cannot stand on one line: nothing asked or written.
  m = Mark();
  MemoImagePath[1] = Home("two\nlines.jpg");
  Save("new");
  EXPECT_EQ(Notices(m),
            std::vector<std::string>{"The path of the puzzle's picture can't be stored\n"
                                     "in a puzzle file, so the puzzle can't be saved."});
  EXPECT_EQ(Since(m).size(), 1u);
  EXPECT_EQ(plat::FileType(Home("new.png")), 0);
}

}  // namespace
