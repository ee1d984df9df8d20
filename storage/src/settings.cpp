// The settings file: the window size, then the puzzle state block with the
// two picture paths between the board grid and the pieces.
#include "storage/settings.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/globals.h"
#include "core/shared.h"
#include "platform/platform.h"
#include "kept_puzzle.h"
#include "puzzle/gitter_preview.h"
#include "puzzle/poses.h"
#include "puzzle/puzzle.h"
#include "storage/rescale.h"
#include "storage/state_text.h"
#include "widgets/horizontal_bar.h"
#include "widgets/image_preview.h"

namespace {

std::string SettingsPath() { return Umgebung("Home") + ".VudivUdover.ini"; }

// A built-in name is taken without looking the resource up, any other path
// when it names a regular file.
bool Usable(const std::string& path) {
  return path.compare(0, 14, "incbin::medien") == 0 || plat::FileType(path) == plat::FILE_REGULAR;
}

// A puzzle resumes only from a picture of the size its grid was made for.
// Window-size changes rescale the grid by a rule that lets its edges drift
// from the picture's by up to about 3 % of the longer side, so 5 % is
// allowed; a picture replaced by one of another shape or size lies outside.
bool PictureFitsBoard(const TPuzzleState& s, const plat::ImageRef& picture) {
  const float longer =
      static_cast<float>(std::max(plat::ImageWidth(picture), plat::ImageHeight(picture)));
  return GridFitsPicture(s.x, s.y, s.Spalten, s.Reihen, picture, 1.0f + 0.05f * longer);
}

// The stored puzzle in this start's window: scaled from the window it was
// stored for by the rule of a puzzle file opened in another window, its
// pieces brought within reach. False, and `s` as it was, when it does not
// fit the picture loaded for it.
bool FitToWindow(TPuzzleState& s, int32_t storedWidth, int32_t storedHeight,
                 const plat::ImageRef& picture) {
  TPuzzleState fitted = s;
  const int32_t GW = static_cast<int32_t>(s.x[s.Spalten][0]);
  const int32_t GH = static_cast<int32_t>(s.y[0][s.Reihen]);
  if (GW < 1 || GH < 1) return false;
  ScaleState(fitted, PuzzleRescaleFactor(WindowWidth, WindowHeight, storedWidth, storedHeight, GW,
                                         GH, plat::ImageWidth(picture),
                                         plat::ImageHeight(picture)));
  if (!PictureFitsBoard(fitted, picture)) return false;
  BringIntoReach(fitted.X, fitted.Y, fitted.Verbund, WindowWidth, WindowHeight);
  s = std::move(fitted);
  return true;
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// The reading of a picture from a file stops at a close request: one that
// gave nothing then may be whole on the disk. The game ends at once and the
// settings stay as they are (start-up registers their writer only later).
void EndIfReadingStopped(const std::string& path) {
  if (!ImagePreview->Image && !plat::IsResourceUrl(path) && plat::AppTerminate()) plat::End();
}

// The game's own motif, which only a shortage of memory keeps from loading.
void LoadDefaultMotif() {
  MemoImagePath[0] = kDefaultMotif;
  LoadMotif(MemoImagePath[0]);
  if (!ImagePreview->Image) plat::EndOutOfMemory();
}

// The first run's motif and its grid for the slider's piece count.
uint8_t WithoutSettings() {
  LoadDefaultMotif();
  GridForMotif();
  return kNoSettings;
}

// Loads the stored puzzle's picture and fits the puzzle to it and to this
// window. "" when it fits; else what to tell the player, and `s` as it was.
std::string LoadPuzzlePicture(TPuzzleState& s, int32_t storedWidth, int32_t storedHeight) {
  const std::string kept = "\nThe puzzle is kept until its picture is back.";
  const std::string picture = "The picture of your last puzzle\n" + Quoted(s.PuzzlePicture);
  if (!Usable(s.PuzzlePicture)) return picture + "\ncan't be found." + kept;
  LoadMotif(s.PuzzlePicture);
  EndIfReadingStopped(s.PuzzlePicture);
  if (!ImagePreview->Image && plat::LastLoadOutOfMemory())
    return picture + "\ncan't be loaded: there is not enough memory for it." + kept;
  // A name that decodes to no picture, or to one of another size than the
  // puzzle was cut from.
  if (!ImagePreview->Image || !FitToWindow(s, storedWidth, storedHeight, ImagePreview->Image))
    return picture + "\ncan't be read as the picture it was cut from." + kept;
  return "";
}

}  // namespace

uint8_t ReadIniFile() {
  DropKeptPuzzle();
  int32_t storedWidth = WindowWidth, storedHeight = WindowHeight;
  TakeStoredWindowSize(storedWidth, storedHeight);
  if (!file) return WithoutSettings();

  // Everything is read and checked first: a file beyond the limits leaves
  // the game as a first run does.
  TPuzzleState s;
  bool ok;
  {
    TLineReader in(*file);
    ok = ReadState(in, TStateKind::SettingsFile, s) &&
         StateInWindow(s, storedWidth, storedHeight) &&
         PiecesWithinReach(s, storedWidth, storedHeight);
  }
  file->Close();
  file.reset();
  if (!ok) return WithoutSettings();

  uint8_t result = s.PuzzlePicture.empty() ? kNoPuzzlePicture : kPuzzleNotRebuilt;
  std::string message;
  if (s.Spalten > 0 && !s.PuzzlePicture.empty()) {
    // A puzzle that does not fit comes back as it was read.
    message = LoadPuzzlePicture(s, storedWidth, storedHeight);
    if (message.empty()) {
      MemoImagePath[1] = s.PuzzlePicture;
      result = kPuzzleRebuilt;
    } else {
      // Kept for the file, not put on the board: its values may belong to
      // a larger window, and nothing can play them without their picture.
      KeepPuzzle(s, storedWidth, storedHeight);
      TPuzzleState none;
      none.Summe = 12;  // as the board is made
      TakePuzzle(s, none);
    }
  }

  BeforeCut(s);
  if (result == kPuzzleRebuilt) Puzzle->importieren();

  const bool hasMenuPicture = Usable(s.MenuPicture);
  if (hasMenuPicture) {
    MemoImagePath[0] = s.MenuPicture;
    if (MemoImagePath[1] != MemoImagePath[0]) LoadMotif(MemoImagePath[0]);
    EndIfReadingStopped(MemoImagePath[0]);
    if (!ImagePreview->Image && plat::LastLoadOutOfMemory())
      plat::Report("the menu's picture " + Quoted(s.MenuPicture) +
                   " was left out: there is not enough memory for it");
  }
  // Also a menu picture that does not decode, or that has become too small
  // to cut (a file replaced since), gives way to the default motif.
  if (!hasMenuPicture || !MotifLargeEnough(ImagePreview->Image)) LoadDefaultMotif();

  AfterCut(s);
  LayOutRescaledCompounds(*Puzzle, storedHeight, WindowHeight);
  // The stored grid preview was made for the stored menu picture; after the
  // fall-back to the default motif, or in a window of another size, it may
  // fit no longer.
  FitGridToPicture();
  if (!message.empty()) plat::Notify(message);
  return result;
}

int32_t SaveIniFile() {
  const std::string text = SettingsToStore();
  // Written beside the old file and put in its place at once: an end that
  // stops half-way leaves the previous settings.
  const bool stored = plat::WriteFileWhole(SettingsPath(), [&](const std::string& temp) {
    plat::StreamRef out = plat::WriteStream(temp);
    if (!out) return false;
    out->Write(text.data(), text.size());
    out->Close();
    return !out->Failed();
  });
  if (!stored)
    plat::Notify("The ini-file with your personal\nconfiguration couldn't be saved.");
  return 0;
}
