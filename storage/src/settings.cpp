// The settings file: the window size, then the puzzle state block with the
// two picture paths between the board grid and the pieces.
#include "storage/settings.h"

#include <string>

#include "app/globals.h"
#include "app/shared.h"
#include "platform/platform.h"
#include "puzzle/gitter_preview.h"
#include "puzzle/puzzle.h"
#include "storage/state_text.h"
#include "widgets/horizontal_bar.h"
#include "widgets/image_preview.h"

namespace {

std::string Einstellungsdatei() { return Umgebung("Home") + ".VudivUdover.ini"; }

// A built-in name is taken without looking the resource up, any other path
// when it names a regular file.
bool Verwendbar(const std::string& path) {
  return path.compare(0, 14, "incbin::medien") == 0 || plat::FileType(path) == 1;
}

// The first run's motif and its grid for the slider's piece count.
uint8_t OhneEinstellungen() {
  MemoImagePath[0] = kStandardMotiv;
  MotivLaden(MemoImagePath[0]);
  GitterPreview->Gitter_berechnen(PieceCountIndex(), plat::ImageWidth(ImagePreview->Image),
                                  plat::ImageHeight(ImagePreview->Image));
  return 0;
}

}  // namespace

uint8_t ReadIniFile() {
  if (!file) return OhneEinstellungen();

  // Everything is read and checked first: a file beyond the limits leaves
  // the game as a first run does.
  TPuzzleStand s;
  bool gut;
  {
    TZeilenLeser in(*file);
    gut = ZustandLesen(in, TStandArt::Einstellungen, s) &&
          ZustandImFenster(s, WindowWidth, WindowHeight);
  }
  file->Close();
  file.reset();
  if (!gut) return OhneEinstellungen();

  VorDemSchnitt(s);

  uint8_t ergebnis = s.Puzzlebild.empty() ? 3 : 2;
  if (Verwendbar(s.Puzzlebild) && Puzzle->Spalten > 0) {
    MemoImagePath[1] = s.Puzzlebild;
    MotivLaden(s.Puzzlebild);
    // A name that decodes to no picture gives no puzzle to resume.
    if (ImagePreview->Image) {
      Puzzle->importieren();
      ergebnis = 1;
    } else {
      MemoImagePath[1].clear();
    }
  }

  const bool menuebild = Verwendbar(s.Menuebild);
  if (menuebild) {
    MemoImagePath[0] = s.Menuebild;
    if (MemoImagePath[1] != MemoImagePath[0]) MotivLaden(MemoImagePath[0]);
  }
  // Also a menu picture that does not decode gives way to the default motif.
  if (!menuebild || !ImagePreview->Image) {
    MemoImagePath[0] = kStandardMotiv;
    MotivLaden(MemoImagePath[0]);
  }

  NachDemSchnitt(s);
  // The stored grid preview was made for the stored menu picture; after the
  // fall-back to the default motif it fits no longer.
  GitterZumBild();
  return ergebnis;
}

int32_t SaveIniFile() {
  std::string text;
  ZeileAnhaengen(text, plat::IntToText(WindowWidth));
  ZeileAnhaengen(text, plat::IntToText(WindowHeight));
  ZustandSchreiben(text, TStandArt::Einstellungen);
  // Written beside the old file and put in its place at once: an end that
  // stops half-way leaves the previous settings.
  const bool gespeichert = plat::WriteFileWhole(Einstellungsdatei(), [&](const std::string& temp) {
    plat::StreamRef out = plat::WriteStream(temp);
    if (!out) return false;
    out->Write(text.data(), text.size());
    out->Close();
    return !out->Failed();
  });
  if (!gespeichert)
    plat::Notify("The ini-file with your personal\nconfiguration couldn't be saved.");
  return 0;
}
