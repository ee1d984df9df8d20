/*
 * Checks the board that TPuzzle::erschaffen builds and how it takes its grid and picture from the
 * previews. Gitter_importieren shares the grid preview's piece order and copies its node arrays,
 * and importieren shares the image preview's picture. Puzzle, GitterPreview and ImagePreview are
 * the fixture's objects.
 */
#include "fixture.h"
#include "widgets/progress_bar.h"

using Board = PuzzleTest;

// A fresh board has 12 pieces, no grid and no picture, Mausradintervall 5, Verbund_Toleranz 12, an
// allocated but empty order, and a 50-frame bar of 6 by 12 pixels.
TEST_F(Board, ErschaffenGivesTheNewBoard) {
  const TPuzzle& p = *Puzzle;
  EXPECT_EQ(p.Summe, 12);
  EXPECT_EQ(p.Spalten, 0);
  EXPECT_EQ(p.Reihen, 0);
  EXPECT_EQ(p.Bild, nullptr);
  EXPECT_EQ(p.Mausradintervall, 5);
  EXPECT_EQ(p.Verbund_Toleranz, 12);
  EXPECT_EQ(p.fertig, 0);
  EXPECT_EQ(p.Aktiv_Sensor, 0);
  EXPECT_EQ(p.Auswahl_i, 0);  // -1 only after the first cut
  EXPECT_EQ(p.Auswahl_j, 0);
  EXPECT_TRUE(p.Verbund.empty());
  ASSERT_TRUE(p.Reihenfolge);
  EXPECT_TRUE(p.Reihenfolge->empty());
  EXPECT_EQ(p.Congratulations, nullptr);

  ASSERT_TRUE(p.ProgressBar);
  EXPECT_EQ(p.ProgressBar->Frames, 50);
  EXPECT_EQ(p.ProgressBar->FrameWidth, 6);
  EXPECT_EQ(p.ProgressBar->FrameHeight, 12);

  // The probe: one pixel 0x80400800, handle at its top left.
  ASSERT_TRUE(p.Mouse_Pseudoimage);
  EXPECT_EQ(plat::ImageWidth(p.Mouse_Pseudoimage), 1);
  EXPECT_EQ(plat::ImageHeight(p.Mouse_Pseudoimage), 1);
  EXPECT_EQ(p.Mouse_Pseudoimage->handle_x, 0.0f);
  EXPECT_EQ(p.Mouse_Pseudoimage->handle_y, 0.0f);
  EXPECT_EQ(plat::LockImage(p.Mouse_Pseudoimage)->ReadPixel(0, 0), 0x80400800u);
  plat::UnlockImage(p.Mouse_Pseudoimage);
}

// Counts below 4, negatives included, become 4, and counts above 100 become 100. The bounds 4 and
// 100 stay as they are.
TEST_F(Board, PieceCountIsClamped) {
  for (auto [in, out] : {std::pair{3, 4}, {101, 100}, {4, 4}, {100, 100}, {-5, 4}})
    EXPECT_EQ(TPuzzle::erschaffen("", in, 1)->Summe, out) << in;
}

// The 24 counts rise strictly. Each count is its factor times a side no shorter than the factor
// and no longer than 10, for example entry 15: 54 = 6 × 9.
TEST_F(Board, PieceCountTables) {
  const TPuzzle& p = *Puzzle;
  ASSERT_EQ(p.Possible_Sum.size(), 24u);
  ASSERT_EQ(p.Possible_Factor.size(), 24u);
  EXPECT_EQ(p.Possible_Sum[7], 24);
  EXPECT_EQ(p.Possible_Factor[7], 4);
  EXPECT_EQ(p.Possible_Sum[15], 54);
  EXPECT_EQ(p.Possible_Factor[15], 6);
  EXPECT_EQ(p.Possible_Sum[23], 100);
  EXPECT_EQ(p.Possible_Factor[23], 10);
  for (size_t k = 0; k < 24; ++k) {
    const int s = p.Possible_Sum[k], f = p.Possible_Factor[k];
    EXPECT_EQ(s % f, 0) << k;
    EXPECT_LE(f, s / f) << k;  // the factor is the shorter side
    EXPECT_LE(s / f, 10) << k;
    if (k > 0) {
      EXPECT_LT(p.Possible_Sum[k - 1], s);
    }
  }
}

// The key wraps column and row in commas, as ",i/j,", the same form the compound texts start with.
TEST_F(Board, PieceKeyFormat) {
  EXPECT_EQ(TPuzzle::PieceKey(4, 0), ",4/0,");
  EXPECT_EQ(TPuzzle::PieceKey(9, 9), ",9/9,");
}

TEST_F(Board, GitterImportierenSharesTheOrderAndCopiesTheNodes) {
  // 24 pieces, which matches Possible_Sum[7] = 24 with factor 4, laid out as 6 columns by 4 rows.
  GitterPreview->Gitter_berechnen(7, 400, 300);
  Puzzle->Gitter_importieren();
  EXPECT_EQ(Puzzle->Summe, 24);
  EXPECT_EQ(Puzzle->Spalten, 6);
  EXPECT_EQ(Puzzle->Reihen, 4);
  // The node arrays compare equal by value. The order compares equal as a pointer, so the board
  // and the preview hold one vector.
  EXPECT_EQ(Puzzle->x, GitterPreview->x);
  EXPECT_EQ(Puzzle->y, GitterPreview->y);
  EXPECT_EQ(Puzzle->Reihenfolge, GitterPreview->Reihenfolge);

  // A reordering on the board shows in the grid preview; its nodes do not.
  std::swap((*Puzzle->Reihenfolge)[0], (*Puzzle->Reihenfolge)[23]);
  EXPECT_EQ(*Puzzle->Reihenfolge, *GitterPreview->Reihenfolge);
  const float old_x = Puzzle->x[1][1];
  GitterPreview->x[1][1] += 5.0f;
  EXPECT_EQ(Puzzle->x[1][1], old_x);

  // A new grid gives the preview arrays of its own; the board keeps the old.
  auto old_order = Puzzle->Reihenfolge;
  GitterPreview->Gitter_berechnen(7, 400, 300);
  EXPECT_NE(GitterPreview->Reihenfolge, Puzzle->Reihenfolge);
  EXPECT_EQ(Puzzle->Reihenfolge, old_order);
}

// With no grid computed in the preview, the board keeps its 12 pieces and its empty node arrays.
TEST_F(Board, GitterImportierenWithoutAGridChangesNothing) {
  Puzzle->Gitter_importieren();
  EXPECT_EQ(Puzzle->Summe, 12);
  EXPECT_EQ(Puzzle->Spalten, 0);
  EXPECT_TRUE(Puzzle->x.empty());
}

// Bild becomes the preview's image pointer itself, not a copy.
TEST_F(Board, ImportierenTakesThePreviewsImageItself) {
  ImagePreview->Image = Picture(40, 30);
  ImagePreview->OriginalImageWidth = 400;
  ImagePreview->OriginalImageHeight = 300;
  // The 2 by 2 grid over the 40 by 30 picture gives two columns of pieces.
  RegularGrid(*Puzzle, 2, 2, 40, 30);
  Puzzle->importieren();
  EXPECT_EQ(Puzzle->Bild, ImagePreview->Image);
  EXPECT_EQ(Puzzle->OriginalImageWidth, 400);
  ASSERT_EQ(Puzzle->Puzzleteil.size(), 2u);

  // The preview moving on to another picture leaves the board's picture.
  auto picture = Puzzle->Bild;
  ImagePreview->Image = Picture(40, 30);
  EXPECT_EQ(Puzzle->Bild, picture);
}

// With no image in the preview, importieren drops the board's picture and presents no frame.
TEST_F(Board, ImportierenWithAnEmptyPreviewLeavesNoPuzzle) {
  Puzzle->Bild = Picture(40, 30);
  Puzzle->importieren();
  EXPECT_EQ(Puzzle->Bild, nullptr);
  EXPECT_EQ(plat::test::FlipCount(), 0);
}
