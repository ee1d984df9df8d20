// The built-in motifs: the path of every thumbnail of both bars, the picture
// the preview gets from it and the grid computed on that picture.
#include "menu_fixture.h"

namespace {

using MotifChoiceTest = MenuTest;

TEST_F(MotifChoiceTest, EveryThumbnailNamesItsPhotograph) {
  struct Case {
    int series, index;
    const char* photo;
  };
  const Case cases[] = {
      {1, 0, "Rose.jpg"},
      {1, 1, "Biene.jpg"},
      {1, 2, "Eiswald.jpg"},
      {1, 3, "Nebellandschaft.jpg"},
      {1, 4, "Haflinger.jpg"},
      {1, 5, "Strandszene.jpg"},
      {1, 6, "Robbe.jpg"},
      {1, 7, "Fische.jpg"},
      {1, 8, "Riff.jpg"},
      {1, 9, "Steinbock.jpg"},
      {1, 10, "Baer.jpg"},
      {1, 11, "Zebras.jpg"},
      {1, 12, "Nashorn.jpg"},
      {1, 13, "Giraffen.jpg"},
      {1, 14, "Loewe.jpg"},
      {1, 15, "Elefant.jpg"},
      {2, 0, "Matterhorn.jpg"},
      {2, 1, "Alpengluehen.jpg"},
      {2, 2, "Alpensee.jpg"},
      {2, 3, "Berghuette.jpg"},
      {2, 4, "Windmuehlen.jpg"},
      {2, 5, "Dichterhaus.jpg"},
      {2, 6, "Schloss.jpg"},
      {2, 7, "Berlin.jpg"},
      {2, 8, "Kirchtuerme.jpg"},
      {2, 9, "Rathaus.jpg"},
      {2, 10, "ParkPortal.jpg"},
      {2, 11, "Schiff.jpg"},
      {2, 12, "VolvoAmazon.jpg"},
      {2, 13, "RoteLok.jpg"},
      {2, 14, "Shuttle.jpg"},
      {2, 15, "Kraene.jpg"},
      // Any other index names the last motif of its series.
      {1, 16, "Elefant.jpg"},
      {1, -1, "Elefant.jpg"},
      {2, 99, "Kraene.jpg"},
      {2, -7, "Kraene.jpg"},
  };
  int loaded = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.series) + "/" + std::to_string(c.index));
    MemoImagePath[1] = "current";
    Image_Selection(c.series, c.index);
    const std::string path = std::string("incbin::medien/Reihe1/") + c.photo;
    EXPECT_EQ(MemoImagePath[0], path);
    EXPECT_EQ(MemoImagePath[1], "current");  // the running puzzle's picture stays
    if (!Embedded(path)) continue;           // a photograph not painted yet
    ++loaded;
    // In a 959 x 719 window the limits are 767 x 575: the 1200 x 900
    // photograph becomes 766 x 575, and the grid is made for that size.
    ASSERT_NE(ImagePreview->Image, nullptr);
    EXPECT_EQ(plat::ImageWidth(ImagePreview->Image), 766);
    EXPECT_EQ(plat::ImageHeight(ImagePreview->Image), 575);
    EXPECT_EQ(ImagePreview->OriginalImageWidth, 1200);
    EXPECT_EQ(ImagePreview->OriginalImageHeight, 900);
    const TGitterPreview& g = *GitterPreview;
    EXPECT_EQ(g.Summe, 24);
    EXPECT_EQ(g.x[g.Spalten][0], 766.0f);
    EXPECT_EQ(g.y[0][g.Reihen], 575.0f);
  }
  EXPECT_GE(loaded, 16);  // at least series 1 is embedded
}

TEST_F(MotifChoiceTest, ChoosingTheShownMotifAgainLoadsItAndMakesANewGrid) {
  const plat::ImageRef first = ImagePreview->Image;
  const auto nodes = GitterPreview->x;
  const auto order = GitterPreview->Reihenfolge;
  plat::test::AdvanceTime(7);
  Image_Selection(1, 0);
  EXPECT_NE(ImagePreview->Image, first);
  EXPECT_EQ(GitterPreview->Summe, 24);
  EXPECT_NE(GitterPreview->x, nodes);
  EXPECT_NE(GitterPreview->Reihenfolge, order);
}

TEST_F(MotifChoiceTest, APieceCountOutsideTheTablesTakesTheNearestEnd) {
  struct Case {
    float value;
    int pieces;
  };
  for (const Case& c : {Case{50.0f, 100}, Case{24.0f, 100}, Case{1e30f, 100}, Case{-3.0f, 4},
                        Case{std::numeric_limits<float>::quiet_NaN(), 4}, Case{0.00001f, 4}}) {
    SCOPED_TRACE(c.value);
    SetHorizontalBarValue(0, c.value);
    Image_Selection(1, 0);
    EXPECT_EQ(GitterPreview->Summe, c.pieces);
  }
}

TEST_F(MotifChoiceTest, AClickInEitherBarLoadsItsMotifInTheSameFrame) {
  Motif(2, 2);
  Do([] {
    // The frame that saw the release has loaded the lake.
    EXPECT_EQ(MemoImagePath[0], "incbin::medien/Reihe1/Alpensee.jpg");
    EXPECT_EQ(PreviewPuzzleReihe, 2);
    EXPECT_EQ(PreviewPuzzleIndex, 2);
  });
  Motif(1, 5);
  Do([] {
    EXPECT_EQ(MemoImagePath[0], "incbin::medien/Reihe1/Strandszene.jpg");
    EXPECT_EQ(PreviewPuzzleReihe, 1);
    EXPECT_EQ(PreviewPuzzleIndex, 5);
    EXPECT_EQ(GitterPreview->x[GitterPreview->Spalten][0],
              static_cast<float>(plat::ImageWidth(ImagePreview->Image)));
  });
  EXPECT_FALSE(RunMenu());
  EXPECT_EQ(MemoImagePath[1], "");
}

// The slider's knob dragged along: a new grid only when its value reaches
// another piece count, with the text showing the count in that frame.
TEST_F(MotifChoiceTest, TheGridFollowsTheSliderOnlyAcrossPieceCounts) {
  const int x = static_cast<int>(GlobalXScale * HorizontalBar[0]->ButtonCentralX);
  const int y = static_cast<int>(GlobalYSCale * 650.0);
  auto nodes = GitterPreview->x;
  auto countText = [] {
    std::string text;
    for (const auto& c : plat::test::CallsOf(plat::test::DrawCall::Text))
      if (c.text.find("PIECES") != std::string::npos) text = c.text;
    plat::test::ClearCalls();
    return text;
  };
  Do([=] { plat::test::MouseMove(x, y); });
  Do([] { plat::test::MousePress(1); });
  Do([=] { plat::test::MouseMove(x + 5, y); });  // 7.5 -> about 7.9
  Do([&] {
    EXPECT_EQ(PieceCountIndex(), 7);
    EXPECT_EQ(GitterPreview->x, nodes);
    EXPECT_EQ(countText(), "24 PIECES");
    plat::test::MouseMove(x + 8, y);  // about 8.2
  });
  Do([&] {
    EXPECT_EQ(PieceCountIndex(), 8);
    EXPECT_EQ(GitterPreview->Summe, 25);
    EXPECT_NE(GitterPreview->x, nodes);
    nodes = GitterPreview->x;
    EXPECT_EQ(countText(), "25 PIECES");
    plat::test::MouseMove(x + 10, y);
  });
  Do([&] {
    EXPECT_EQ(GitterPreview->x, nodes);
    plat::test::MouseRelease(1);
  });
  EXPECT_FALSE(RunMenu());
  // The number ends at canvas x 640 whatever its number of digits.
  SetHorizontalBarValue(0, 23.5f);
  Image_Selection(1, 0);
  plat::test::ClearCalls();
  Wait(1);
  EXPECT_FALSE(RunMenu());
  int seen = 0;
  for (const auto& c : plat::test::CallsOf(plat::test::DrawCall::Text)) {
    if (c.text != "100 PIECES") continue;
    ++seen;
    EXPECT_FLOAT_EQ(c.x + GlobalXScale * plat::TextWidth("100"), GlobalXScale * 640.0f);
    EXPECT_FLOAT_EQ(c.y, GlobalYSCale * 220.0f);
  }
  EXPECT_EQ(seen, 2);
}

}  // namespace
