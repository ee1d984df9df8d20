// Puzzle files: a PNG picture of the board, then an empty line, the tag line,
// the header (picture path, window size, picture size, grid edges) and the
// puzzle state block.
#include "storage/puzzle_file.h"

#include <cctype>
#include <string>

#include "core/globals.h"
#include "core/shared.h"
#include "platform/platform.h"
#include "puzzle/poses.h"
#include "puzzle/puzzle.h"
#include "storage/menu_scene.h"
#include "storage/rescale.h"
#include "storage/settings.h"
#include "storage/state_text.h"
#include "widgets/image_preview.h"

namespace {

const std::string kPuzzleDataTag = "Added VudivUdover-Datas:";
const std::string kPuzzleFilter = "PNG's + puzzle-datas:png";

// A window on an 8K desktop, stored with no compression at all, comes to a
// quarter of this; reading further for the tag would only freeze the game.
constexpr int64_t kMaxPuzzleFileBytes = int64_t{256} << 20;

const std::string kDamaged = "The added VUDIVUDOVER-datas of the selected\nPNG-image are damaged!\n"
                             "The puzzle will not be opened!";

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// The last four characters (all of a shorter text), ASCII lower case.
std::string Extension(const std::string& path) {
  std::string e = path.substr(path.size() < 4 ? 0 : path.size() - 4);
  for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return e;
}

// Keys and clicks of the command and its dialogs must not act in the menu,
// nor the key the menu took in the frame of the command.
template <typename T>
T DiscardInput(T result) {
  ClearKey();
  ::DiscardInput(Puzzle.get());
  return result;
}

// Background and pieces at window resolution, in the drawing order.
void DrawBoard() {
  const TPuzzle& p = *Puzzle;
  ResetAllGraphics();
  DrawBackground();
  plat::SetScale(1.0f, 1.0f);
  plat::SetColor(255, 255, 255);
  p.DrawPieces();
  plat::SetRotation(0.0f);
  plat::SetColor(255, 255, 255);
  plat::SetScale(GlobalXScale, GlobalYSCale);
}

// The frame the menu presents right after a save has a layout of its own, on
// purpose: the table higher up, the left motif icon bar further in, no right
// one, and the piece count ending further right. The menu's next frame draws
// its own layout again.
constexpr TMenuLayout kAfterSaveLayout{50.0f, 63.0f, 78, 546, false, 655};

// The lines behind the picture.
std::string StateBlock() {
  const TPuzzle& p = *Puzzle;
  std::string text;
  AppendLine(text, "");
  AppendLine(text, kPuzzleDataTag);
  AppendLine(text, MemoImagePath[1]);
  for (int32_t v : {WindowWidth, WindowHeight, p.OriginalImageWidth, p.OriginalImageHeight})
    AppendLine(text, plat::IntToText(v));
  AppendLine(text, plat::FloatToText(ValueAt(p.x, p.Spalten, 0)));
  AppendLine(text, plat::FloatToText(ValueAt(p.y, 0, p.Reihen)));
  WriteState(text, TStateKind::PuzzleFile);
  return text;
}

// The picture of the puzzle as the file names it, or the one the player
// finds in its place; "" when the operation ends here (its message shown).
std::string OriginalPicture(const std::string& stored) {
  if (stored.compare(0, 8, "incbin::") == 0 || plat::FileType(stored) == plat::FILE_REGULAR)
    return stored;
  if (!plat::Confirm("The original image, you selected to create the puzzle\n" + Quoted(stored) +
                         "\nwas not found! Do you want to find the original image?\n"
                         "Otherwise the puzzle-file can't be opened.",
                     plat::Unshown::Cancel))
    return "";
  std::string found = plat::RequestFile("Find the original image", "images:jpg,png,bmp;", false);
  const std::string e = Extension(found);
  if (found.empty())
    plat::Notify(
        "You cancelled the search to the original image.\nSo you can't open the puzzle file.");
  else if (plat::FileType(found) != plat::FILE_REGULAR)
    plat::Notify("The selected file can't be found.\nSo you can't open the puzzle file.");
  else if (e != ".jpg" && e != ".png" && e != ".bmp")
    plat::Notify("The file, you selected, isn't a correct image.\n"
                 "You can load only jpg-, png- or bmp-images.\nSo you can't open the puzzle file.");
  else if (!FitsOnLine(found))
    // The path goes into the settings and into later puzzle files.
    plat::Notify(
        "The name of the selected file can't be stored.\nSo you can't open the puzzle file.");
  else
    return found;
  return "";
}

}  // namespace

int32_t SavePuzzle() {
  if (!Puzzle->Bild) {
    plat::Notify("There is no puzzle yet!");
    return DiscardInput(0);
  }
  // A path with a line break would shift every line after it.
  if (!FitsOnLine(MemoImagePath[1])) {
    plat::Notify("The path of the puzzle's picture can't be stored\n"
                 "in a puzzle file, so the puzzle can't be saved.");
    return DiscardInput(0);
  }
  const std::string chosen = plat::RequestFile("Save puzzle", kPuzzleFilter, true);
  if (chosen.empty()) return DiscardInput(0);
  const std::string filePath =
      Extension(chosen) == ".png" ? chosen.substr(0, chosen.size() - 4) + ".png" : chosen + ".png";
  // The requester asked about the name chosen, not about this one.
  if (filePath != chosen && plat::FileType(filePath) != plat::FILE_NONE &&
      !plat::Confirm("The file\n" + Quoted(filePath) +
                         "\nalready exists. Do you want to replace it?",
                     plat::Unshown::Cancel))
    return DiscardInput(0);

  DrawBoard();
  const plat::PixmapRef picture = plat::GrabPixmap(0, 0, WindowWidth, WindowHeight);
  const std::string block = StateBlock();
  // Picture and lines go into a new file that replaces the old one only when
  // all of it has been written: a failed save never leaves an old puzzle
  // with a new one behind it, nor a file cut short.
  const bool stored = plat::WriteFileWhole(filePath, [&](const std::string& temp) {
    if (!plat::SavePixmapPNG(picture, temp, 5, true)) return false;
    plat::StreamRef out = plat::OpenStream(temp, true, true);
    if (!out || !out->Seek(out->Size())) return false;
    out->Write(block.data(), block.size());
    out->Close();
    return !out->Failed();
  });
  if (!stored) {
    plat::Notify("The puzzle could not be saved as\n" + Quoted(filePath));
    return DiscardInput(0);
  }
  ResetAllGraphics();
  DrawBackground();
  DrawMenuScene(kAfterSaveLayout);
  return DiscardInput(0);
}

uint8_t OpenPuzzle() {
  const std::string filePath = plat::RequestFile("Open puzzle", kPuzzleFilter, false);
  if (filePath.empty()) return DiscardInput<uint8_t>(0);
  if (plat::FileType(filePath) != plat::FILE_REGULAR) {
    plat::Notify("This file wasn't found:\n" + Quoted(filePath));
    return DiscardInput<uint8_t>(0);
  }
  if (Extension(filePath) != ".png") {
    plat::Notify("Only PNG-images with added\nVUDIVUDOVER-datas are able to load!");
    return DiscardInput<uint8_t>(0);
  }
  plat::StreamRef stream = plat::ReadStream(filePath);
  if (!stream) {
    plat::Notify("This file couldn't be read:\n" + Quoted(filePath));
    return DiscardInput<uint8_t>(0);
  }
  auto fail = [&](const std::string& message) {
    stream->Close();
    if (!message.empty()) plat::Notify(message);
    return DiscardInput<uint8_t>(0);
  };

  TLineReader in(*stream);
  std::string line;
  if (stream->Size() <= kMaxPuzzleFileBytes)
    while (!in.AtEnd() && line != kPuzzleDataTag) line = in.Line();
  if (line != kPuzzleDataTag)
    return fail("The selected PNG-image doesn't\n contain added VUDIVUDOVER-datas!");
  in.Reset();  // the picture's bytes may form lines of any length

  // The whole block is read and checked before the player is asked for
  // anything: a damaged file is refused as it is.
  const std::string stored = in.Line();
  int32_t head[6] = {};  // W0, H0, picture width and height, GW, GH
  bool ok = !stored.empty();
  for (int k = 0; k < 6; ++k) {
    const std::string text = in.Line();
    ok = (k < 4 ? IntLine(text, head[k]) : EdgeLine(text, head[k])) && head[k] >= 1 && ok;
  }
  const int32_t W0 = head[0], H0 = head[1], GW = head[4], GH = head[5];
  TPuzzleState s;
  ok = ok && ReadState(in, TStateKind::PuzzleFile, s) && PiecesWithinReach(s, W0, H0);
  if (!ok) return fail(kDamaged);
  stream->Close();

  const std::string picturePath = OriginalPicture(stored);
  if (picturePath.empty()) return DiscardInput<uint8_t>(0);

  const TImagePreview before = *ImagePreview;
  // The player's pictures may take seconds: the window goes on meanwhile,
  // and a close request ends the game with the puzzle as it was.
  const auto load = [](const std::string& path) {
    const plat::TLoadBesideFrames beside;
    LoadMotif(path);
  };
  load(picturePath);
  if (!ImagePreview->Image || ImagePreview->OriginalImageWidth != head[2] ||
      ImagePreview->OriginalImageHeight != head[3]) {
    plat::Notify("The selected image has another size\nthan the original image you need!\n"
                 "To avoid fatal problems the puzzle\nwill not be opened!");
    load(MemoImagePath[0]);
    return DiscardInput<uint8_t>(0);
  }
  const float f = PuzzleRescaleFactor(WindowWidth, WindowHeight, W0, H0, GW, GH,
                                      plat::ImageWidth(ImagePreview->Image),
                                      plat::ImageHeight(ImagePreview->Image));
  ScaleState(s, f);
  // A grid preview of another motif, scaled along, may not fit this window;
  // it is made afresh below, so only the board's grid can refuse the file.
  if (!BoardInWindow(s, WindowWidth, WindowHeight)) {
    *ImagePreview = before;
    plat::Notify(kDamaged);
    return DiscardInput<uint8_t>(0);
  }

  // A window smaller than the one it was saved in may leave pieces beyond
  // its edges.
  BringIntoReach(s.X, s.Y, s.Verbund, WindowWidth, WindowHeight);

  // From here on nothing can fail.
  const TSettingsHold hold;
  SetPuzzlePicturePath(picturePath);
  SetNextPicturePath(picturePath);
  Puzzle->Bild = ImagePreview->Image;
  BeforeCut(s);
  Puzzle->zerschneiden();
  AfterCut(s);
  LayOutRescaledCompounds(*Puzzle, H0, WindowHeight);
  // A grid preview saved for another motif than the puzzle's.
  FitGridToPicture();
  return DiscardInput<uint8_t>(1);
}
