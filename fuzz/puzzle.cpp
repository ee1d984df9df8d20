// A puzzle file through the open command, with a 2 x 2 puzzle running. A
// refused file leaves that puzzle as it was; an accepted one stays within
// the limits and opens the same again after the game saves it.
#include "program.h"
#include "storage/puzzle_file.h"

namespace {

struct Before {
  std::string text;
  plat::ImageRef picture;
  std::vector<std::vector<plat::ImageRef>> pieces;
  int32_t previewWidth, previewHeight;
};

Before Now() {
  return {LiveText(), Puzzle->Bild, Puzzle->Puzzleteil, ImagePreview->OriginalImageWidth,
          ImagePreview->OriginalImageHeight};
}

uint8_t Open(const std::string& path) {
  plat::test::ScriptRequestFile({path});
  plat::test::ScriptConfirm({false});  // a missing picture is not looked for
  return OpenPuzzle();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartWithSettings(nullptr);
  NewPuzzle(0.0f);
  const Before before = Now();

  if (Open(FuzzFile("in.png", data, size)) == 0) {
    const Before after = Now();
    FUZZ_CHECK(after.text == before.text);
    FUZZ_CHECK(after.picture == before.picture && after.pieces == before.pieces);
    FUZZ_CHECK(after.previewWidth == before.previewWidth &&
               after.previewHeight == before.previewHeight);
    return 0;
  }

  FUZZ_CHECK(Puzzle->Bild && Puzzle->Bild == ImagePreview->Image);
  CheckLiveLimits();
  const std::string opened = LiveText();
  plat::test::ScriptRequestFile({FuzzHome() + "out.png"});
  SavePuzzle();
  FUZZ_CHECK(Open(FuzzHome() + "out.png") == 1);
  FUZZ_CHECK(LiveText() == opened);
  return 0;
}
