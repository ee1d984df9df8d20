// The settings file: the window size, then the puzzle state block with the
// two picture paths between the board grid and the pieces.
#include "storage/settings.h"

#include <algorithm>
#include <string>

#include "core/globals.h"
#include "core/shared.h"
#include "platform/platform.h"
#include "puzzle/gitter_preview.h"
#include "puzzle/puzzle.h"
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

// The reading of a picture from a file stops at a close request: one that
// gave nothing then may be whole on the disk. The game ends at once and the
// settings stay as they are (start-up registers their writer only later).
void EndIfReadingStopped(const std::string& path) {
  if (!ImagePreview->Image && !plat::IsResourceUrl(path) && plat::AppTerminate()) plat::End();
}

// The first run's motif and its grid for the slider's piece count.
uint8_t WithoutSettings() {
  MemoImagePath[0] = kDefaultMotif;
  LoadMotif(MemoImagePath[0]);
  GridForMotif();
  return kNoSettings;
}

}  // namespace

uint8_t ReadIniFile() {
  if (!file) return WithoutSettings();

  // Everything is read and checked first: a file beyond the limits leaves
  // the game as a first run does.
  TPuzzleState s;
  bool ok;
  {
    TLineReader in(*file);
    ok = ReadState(in, TStateKind::SettingsFile, s) &&
          StateInWindow(s, WindowWidth, WindowHeight) &&
          PiecesWithinReach(s, WindowWidth, WindowHeight);
  }
  file->Close();
  file.reset();
  if (!ok) return WithoutSettings();

  BeforeCut(s);

  uint8_t result = s.PuzzlePicture.empty() ? kNoPuzzlePicture : kPuzzleNotRebuilt;
  if (Usable(s.PuzzlePicture) && Puzzle->Spalten > 0) {
    MemoImagePath[1] = s.PuzzlePicture;
    LoadMotif(s.PuzzlePicture);
    EndIfReadingStopped(s.PuzzlePicture);
    // A name that decodes to no picture, or to one of another size than the
    // puzzle was cut from, gives no puzzle to resume.
    if (ImagePreview->Image && PictureFitsBoard(s, ImagePreview->Image)) {
      Puzzle->importieren();
      result = kPuzzleRebuilt;
    } else {
      MemoImagePath[1].clear();
    }
  }

  const bool hasMenuPicture = Usable(s.MenuPicture);
  if (hasMenuPicture) {
    MemoImagePath[0] = s.MenuPicture;
    if (MemoImagePath[1] != MemoImagePath[0]) LoadMotif(MemoImagePath[0]);
    EndIfReadingStopped(MemoImagePath[0]);
  }
  // Also a menu picture that does not decode, or that has become too small
  // to cut (a file replaced since), gives way to the default motif.
  if (!hasMenuPicture || !MotifLargeEnough(ImagePreview->Image)) {
    MemoImagePath[0] = kDefaultMotif;
    LoadMotif(MemoImagePath[0]);
  }

  AfterCut(s);
  // The stored grid preview was made for the stored menu picture; after the
  // fall-back to the default motif it fits no longer.
  FitGridToPicture();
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
