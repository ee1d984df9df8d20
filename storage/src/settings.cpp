// The settings file: the window size, then the puzzle state block with the
// two picture paths between the board grid and the pieces.
#include "storage/settings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "core/globals.h"
#include "core/shared.h"
#include "core/tunables.h"
#include "kept_puzzle.h"
#include "platform/platform.h"
#include "puzzle/gitter_preview.h"
#include "puzzle/poses.h"
#include "puzzle/puzzle.h"
#include "storage/rescale.h"
#include "storage/state_text.h"
#include "widgets/horizontal_bar.h"
#include "widgets/image_preview.h"

namespace {

bool BuiltIn(const std::string& path) { return path.starts_with("incbin::medien"); }

// A built-in name is taken without looking the resource up, any other path
// when it names a regular file.
bool Usable(const std::string& path) {
  return BuiltIn(path) || plat::FileType(path) == plat::FILE_REGULAR;
}

// A puzzle resumes only from a picture of the size its grid was made for.
// Window-size changes rescale the grid by a rule that lets its edges drift
// from the picture's by up to about 3 % of the longer side, so 5 % is
// allowed; a picture replaced by one of another shape or size lies outside.
float PictureSlack(const plat::ImageRef& picture) {
  const float longer =
      static_cast<float>(std::max(plat::ImageWidth(picture), plat::ImageHeight(picture)));
  return 1.0f + 0.05f * longer;
}
bool PictureFitsBoard(const TPuzzleState& s, const plat::ImageRef& picture) {
  return GridFitsPicture(s.x, s.y, s.Spalten, s.Reihen, picture, PictureSlack(picture));
}

enum class TFit { Fits, OtherPicture, Damaged };

// The stored puzzle in this start's window: scaled from the window it was
// stored for by the rule of a puzzle file opened in another window, its
// pieces brought within reach. Else `s` as it was: a picture of another size
// than the grid's edges name is another picture; one of that size that the
// grid still does not fit is the very picture, and the grid is damaged.
// Whether a picture of w x h pixels, reduced as a window reduces it (never
// enlarged), takes the size the grid's outer edges name, to within the drift
// that window-size changes leave: then it is the picture the puzzle was cut
// from in some window.
bool CanBeCutFrom(const TPuzzleState& s, int32_t w, int32_t h) {
  if (w < 1 || h < 1) return false;
  const float gw = s.x[s.Spalten][0], gh = s.y[0][s.Reihen];
  const float iw = static_cast<float>(w), ih = static_cast<float>(h);
  const float f = std::min({gw / iw, gh / ih, 1.0f});
  const float slack = 1.0f + 0.05f * std::max(gw, gh);
  return std::fabs(f * iw - gw) <= slack && std::fabs(f * ih - gh) <= slack;
}

TFit FitToWindow(TPuzzleState& s, int32_t storedWidth, int32_t storedHeight,
                 const plat::ImageRef& picture) {
  TPuzzleState fitted = s;
  const int32_t GW = static_cast<int32_t>(s.x[s.Spalten][0]);
  const int32_t GH = static_cast<int32_t>(s.y[0][s.Reihen]);
  if (GW < 1 || GH < 1) return TFit::OtherPicture;
  const int32_t IW = plat::ImageWidth(picture), IH = plat::ImageHeight(picture);
  ScaleState(fitted, PuzzleRescaleFactor(WindowWidth, WindowHeight, storedWidth, storedHeight, GW,
                                         GH, IW, IH));
  if (!PictureFitsBoard(fitted, picture)) {
    const float slack = PictureSlack(picture);
    const bool sized = std::fabs(fitted.x[s.Spalten][0] - static_cast<float>(IW)) <= slack &&
                       std::fabs(fitted.y[0][s.Reihen] - static_cast<float>(IH)) <= slack;
    return sized ? TFit::Damaged : TFit::OtherPicture;
  }
  BringIntoReach(fitted.X, fitted.Y, fitted.Verbund, WindowWidth, WindowHeight);
  s = std::move(fitted);
  return TFit::Fits;
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

constexpr char kRefusedSuffix[] = ".refused";

const std::string kPuzzleDamaged =
    "The datas of your last puzzle are damaged!\nThe puzzle will not be resumed!";

// Writes the settings file whole. One that this start refused holds what the
// player may still want (a puzzle, a hand edit to mend): it is moved aside
// first, in place of an older one there, and put back where the write then
// fails, so that the disk keeps what it had; one that can't be moved is not
// written over. Only that very file goes: one that another game has moved
// aside and replaced since leaves the older refused file as it is. False
// when nothing was written.
bool WriteSettings(const std::string& path,
                   const std::function<bool(const std::string& temp)>& write) {
  if (!SettingsRefused()) return plat::WriteFileWhole(path, write);
  const std::string refused = "the settings file " + Quoted(path) + " could not be used";
  std::string aside;
  switch (plat::MoveAside(path, kRefusedSuffix, aside, SameSettingsAsRead)) {
    case plat::AsideResult::Failed:
      plat::Report(refused + " nor moved to " +
                   Quoted(aside.empty() ? path + kRefusedSuffix : aside) +
                   ": it stays as it is, and these settings are not saved");
      return false;
    case plat::AsideResult::NotThere:
      MarkSettingsRefused(false);  // gone or replaced since the start
      return plat::WriteFileWhole(path, write);
    case plat::AsideResult::Moved: break;
  }
  const bool stored = plat::WriteFileWhole(path, write);
  const std::string back = aside.substr(0, aside.size() - std::strlen(kRefusedSuffix));
  if (!stored && plat::FileType(back) == plat::FILE_NONE &&
      std::rename(aside.c_str(), back.c_str()) == 0)
    return false;
  MarkSettingsRefused(false);
  plat::Report(refused + " and is kept as " + Quoted(aside));
  return stored;
}

// The stored pictures load while the window shows its first frame. A close
// request meanwhile ends the game at once, and the settings stay as they are
// (start-up registers their writer only later): a picture that gave nothing
// then may be whole on the disk.
void LoadStoredMotif(const std::string& path) {
  const plat::TLoadBesideFrames beside;
  LoadMotif(path);
}

// The game's own motif, which only a shortage of memory keeps from loading.
void LoadDefaultMotif() {
  SetNextPicturePath(kDefaultMotif);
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
// window. "" when it fits; else what to tell the player, and `s` as it was;
// `damaged` when the puzzle is at fault: its picture is one of the game's own
// or is there at a size it can have been cut from.
std::string LoadPuzzlePicture(TPuzzleState& s, int32_t storedWidth, int32_t storedHeight,
                              bool& damaged) {
  const std::string kept = "\nThe puzzle is kept until its picture is back.";
  const std::string picture = "The picture of your last puzzle\n" + Quoted(s.PuzzlePicture);
  damaged = false;
  if (!Usable(s.PuzzlePicture)) return picture + "\ncan't be found." + kept;
  LoadStoredMotif(s.PuzzlePicture);
  if (!ImagePreview->Image && plat::LastLoadOutOfMemory())
    return picture + "\ncan't be loaded: there is not enough memory for it." + kept;
  // A name that decodes to no picture, or to one of another size than the
  // puzzle was cut from.
  TFit fit = ImagePreview->Image ? FitToWindow(s, storedWidth, storedHeight, ImagePreview->Image)
                                 : TFit::OtherPicture;
  // The game's own pictures never change, and one of the player's that can
  // take the grid's size is the very picture: a puzzle that fits neither is
  // at fault itself (its window lines edited by hand, say), and no later
  // start would resume it.
  if (fit == TFit::OtherPicture &&
      (BuiltIn(s.PuzzlePicture) ||
       (ImagePreview->Image &&
        CanBeCutFrom(s, ImagePreview->OriginalImageWidth, ImagePreview->OriginalImageHeight))))
    fit = TFit::Damaged;
  if (fit == TFit::Damaged) {
    damaged = true;
    return kPuzzleDamaged;
  }
  if (fit == TFit::OtherPicture)
    return picture + "\ncan't be read as the picture it was cut from." + kept;
  return "";
}

}  // namespace

uint8_t ReadIniFile() {
  DropKeptPuzzle();
  int32_t storedWidth = WindowWidth, storedHeight = WindowHeight;
  TakeStoredWindowSize(storedWidth, storedHeight);
  if (!file) return WithoutSettings();
  MarkSettingsRefused(false);

  // Everything is read and checked first: a file beyond the limits leaves
  // the game as a first run does.
  TPuzzleState s;
  bool ok, sizeAlone;
  {
    TLineReader in(*file);
    sizeAlone = in.AtEnd();
    ok = ReadState(in, TStateKind::SettingsFile, s) &&
         StateInWindow(s, storedWidth, storedHeight) &&
         PiecesWithinReach(s, storedWidth, storedHeight);
  }
  NoteSettingsRead(*file);
  file->Close();
  file.reset();
  if (!ok) {
    // A window size alone holds nothing more to keep.
    MarkSettingsRefused(!sizeAlone);
    return WithoutSettings();
  }

  uint8_t result = s.PuzzlePicture.empty() ? kNoPuzzlePicture : kPuzzleNotRebuilt;
  std::string message;
  if (s.Spalten > 0 && !s.PuzzlePicture.empty()) {
    // A puzzle that does not fit comes back as it was read.
    bool damaged;
    message = LoadPuzzlePicture(s, storedWidth, storedHeight, damaged);
    if (message.empty()) {
      SetPuzzlePicturePath(s.PuzzlePicture);
      result = kPuzzleRebuilt;
    } else {
      // Not put on the board: its values may belong to a larger window, and
      // nothing can play them without their picture. A puzzle whose picture
      // is away is kept for the file; a damaged one goes with the file.
      if (damaged)
        MarkSettingsRefused(true);
      else
        KeepPuzzle(s, storedWidth, storedHeight);
      TPuzzleState none;
      none.Summe = kNewBoardPieces;  // as the board is made
      TakePuzzle(s, none);
    }
  }

  BeforeCut(s);
  if (result == kPuzzleRebuilt) Puzzle->importieren();

  const bool hasMenuPicture = Usable(s.MenuPicture);
  if (hasMenuPicture) {
    SetNextPicturePath(s.MenuPicture);
    if (MemoImagePath[1] != MemoImagePath[0]) LoadStoredMotif(MemoImagePath[0]);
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
  const std::string path = SettingsPath();
  // Written beside the old file and put in its place at once: an end that
  // stops half-way leaves the previous settings.
  const auto write = [&](const std::string& temp) {
    plat::StreamRef out = plat::WriteStream(temp);
    if (!out) return false;
    out->Write(text.data(), text.size());
    out->Close();
    return !out->Failed();
  };
  if (!WriteSettings(path, write))
    plat::Notify("The ini-file with your personal\nconfiguration couldn't be saved.");
  return 0;
}
