// The load-image command: the requester, the 200-pixel rule on the reduced
// picture, and a refused picture that leaves the preview as it was.
#include <filesystem>
#include <fstream>
#include <tuple>

#include "menu_fixture.h"
#include "screens/credits.h"
#include "screens/help.h"

namespace {

using Strings = std::vector<std::string>;

constexpr const char* kTooSmall =
    "The selected Image is too small!\nIt has to be at least 200 pixels on each side.";
constexpr const char* kUnreadable =
    "The selected file couldn't be read as an image!\nIt has to be a JPG, PNG or BMP picture.";
constexpr const char* kTooLarge =
    "The selected Image is too large!\nIt can have at most 67 million pixels (8192 x 8192), and "
    "no side over 32768.";
// A picture the memory can't hold, with its path in place of PATH.
constexpr const char* kNoMemory =
    "The selected image can't be loaded:\n\"PATH\"\nThere is not enough memory for it.";

class OwnImageTest : public MenuTest {
 protected:
  // A w x h PNG in the test's HOME.
  static std::string PngFile(int w, int h) {
    auto pm = plat::TPixmap::Create(w, h, plat::PixFormat::RGBA8888);
    pm->ClearPixels(0xFF3080C0u);
    std::string path = TestHome() + "/own_" + std::to_string(w) + "x" + std::to_string(h) + ".png";
    EXPECT_TRUE(plat::SavePixmapPNG(pm, path, 1));
    return path;
  }
  // Everything the preview holds, to compare before and after.
  static auto Preview() {
    const TImagePreview& p = *ImagePreview;
    return std::tuple(p.MidX, p.MidY, p.HalfWidth, p.HalfHeight, p.Zoom, p.Image, p.LeftBorder,
                      p.TopBorder, p.RectWidth, p.RectHeight, p.OriginalImageWidth,
                      p.OriginalImageHeight, p.MaskColor);
  }
  // The menu with one load-image command answered with `path`.
  void LoadOwnImage(const std::string& path) {
    plat::test::ScriptRequestFile({path});
    Help = std::make_shared<THelp>();
    Credits = std::make_shared<TCredits>();
    Command(4);
    EXPECT_FALSE(RunMenu());
    const auto& d = plat::test::Dialogs();
    ASSERT_FALSE(d.empty());
    EXPECT_EQ(d[0].kind, plat::test::Dialog::RequestFile);
    EXPECT_EQ(d[0].text, "Load image");
    EXPECT_EQ(d[0].filter, "Image-files:jpg,png,bmp;");
    EXPECT_FALSE(d[0].save);
    // Whatever the requester gave, the overlays end.
    EXPECT_EQ(Rec().Calls, (Strings{"DeleteTHelp", "DeleteTCredits"}));
    EXPECT_EQ(Help, nullptr);
    EXPECT_EQ(Credits, nullptr);
  }
};

TEST_F(OwnImageTest, APictureOf200PixelsOnEachSideIsTakenWithANewGrid) {
  NewProgram(1500, 1125);  // limits 1200 x 900: no reduction
  const std::string path = PngFile(200, 200);
  LoadOwnImage(path);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(MemoImagePath[0], path);
  EXPECT_EQ(plat::ImageWidth(ImagePreview->Image), 200);
  EXPECT_EQ(ImagePreview->OriginalImageWidth, 200);
  const TGitterPreview& g = *GitterPreview;
  EXPECT_EQ(g.Summe, 24);
  EXPECT_EQ(g.x[g.Spalten][0], 200.0f);
  EXPECT_EQ(g.y[0][g.Reihen], 200.0f);
}

TEST_F(OwnImageTest, ARefusedPictureLeavesPreviewGridAndPathAsTheyWere) {
  struct Case {
    int windowW, windowH;
    int imageW, imageH;
    const char* message;
    bool memoryShort = false;
  };
  const Case cases[] = {
      {1500, 1125, 199, 200, kTooSmall},
      {1500, 1125, 200, 199, kTooSmall},
      // The rule applies after the reduction: within 800 x 600 the picture
      // becomes 800 x 120, although the file is 600 pixels high.
      {1000, 750, 4000, 600, kTooSmall},
      {1500, 1125, 0, 0, kUnreadable},  // a file that holds no picture
      {1500, 1125, 400, 300, kNoMemory, true},
      {1500, 1125, 9000, 8000, kTooLarge},  // over the size cap: only its header is written
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.imageW) + "x" + std::to_string(c.imageH));
    NewProgram(c.windowW, c.windowH);
    std::string path;
    if (c.message == kTooLarge) {
      path = TestHome() + "/huge.bmp";
      std::ofstream out(path, std::ios::binary);
      const auto put = [&](uint32_t v, int bytes) {
        for (int k = 0; k < bytes; ++k) out.put(char(v >> (8 * k)));
      };
      out << "BM";
      put(54, 4), put(0, 4), put(54, 4), put(40, 4), put(uint32_t(c.imageW), 4);
      put(uint32_t(c.imageH), 4), put(1, 2), put(24, 2);
      for (int i = 0; i < 6; ++i) put(0, 4);
    } else if (c.imageW > 0) {
      path = PngFile(c.imageW, c.imageH);
    } else {
      path = TestHome() + "/broken.png";
      std::ofstream(path, std::ios::binary) << "\x89PNG\r\n\x1a\nnot really";
    }
    MemoImagePath[0] = kRose;
    const auto before = Preview();
    const auto nodes = GitterPreview->x;
    plat::test::SetPicturesShortOfMemory(c.memoryShort);
    LoadOwnImage(path);
    plat::test::SetPicturesShortOfMemory(false);
    std::string message = c.message;
    if (const size_t at = message.find("PATH"); at != std::string::npos)
      message.replace(at, 4, path);
    EXPECT_EQ(Messages(), Strings{message});
    EXPECT_TRUE(Preview() == before);
    EXPECT_EQ(GitterPreview->x, nodes);
    EXPECT_EQ(MemoImagePath[0], kRose);
  }
}

TEST_F(OwnImageTest, NothingButTheOverlaysChangesWithoutAFile) {
  const std::string folder = TestHome() + "/a_folder.png";
  std::filesystem::create_directories(folder);
  for (const std::string& path : {std::string(), folder, TestHome() + "/missing.png"}) {
    SCOPED_TRACE(path);
    NewProgram(959, 719);
    MemoImagePath[0] = kRose;
    const auto before = Preview();
    LoadOwnImage(path);
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(Preview() == before);
    EXPECT_EQ(MemoImagePath[0], kRose);
  }
}

// A close request while the player's picture decodes ends the game at once,
// in the command's own frame: the end stores the settings, and no message
// says that the file, whose decode it stopped, is no picture.
TEST_F(OwnImageTest, ACloseRequestDuringTheLoadEndsTheGameWithoutAMessage) {
  const std::string path = PngFile(400, 300);
  MemoImagePath[0] = kRose;
  plat::test::ScriptRequestFile({path});
  plat::test::CloseDuringLoad();
  Command(4);
  bool framePresented = false;  // the command's frame
  Do([&] { framePresented = true; });
  testing::internal::CaptureStderr();
  EXPECT_FALSE(RunMenu());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("couldn't be read"), std::string::npos) << err;
  EXPECT_TRUE(Messages().empty());
  EXPECT_FALSE(framePresented);
  EXPECT_EQ(Rec().IniSaves, 1);
  EXPECT_EQ(MemoImagePath[0], kRose);
}

TEST_F(OwnImageTest, APuzzleCreatedAfterARefusalIsMadeFromThePreviousMotif) {
  const plat::ImageRef rose = ImagePreview->Image;
  plat::test::ScriptRequestFile({PngFile(150, 150)});
  Command(4);
  Command(1);
  EXPECT_TRUE(RunMenu());
  EXPECT_EQ(Puzzle->Bild, rose);
  EXPECT_EQ(Puzzle->OriginalImageWidth, 1200);
  EXPECT_EQ(Puzzle->OriginalImageHeight, 900);
  EXPECT_EQ(Puzzle->x[Puzzle->Spalten][0], 766.0f);
}

}  // namespace
