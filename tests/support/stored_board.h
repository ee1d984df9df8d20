// The settings of a played board of the built-in motif, written by the
// game's own code on the test backend as the game writes them at its end,
// for tests and benches that resume the real game on it; and the board a
// settings file holds, read back.
#pragma once

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "app/startup.h"
#include "core/globals.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "puzzle/gitter_preview.h"
#include "puzzle/puzzle.h"
#include "storage/settings.h"
#include "storage/state_text.h"
#include "widgets/horizontal_bar.h"

// Into home/.VudivUdover.ini: the board for a width x height window (0 x 0:
// the size start-up picks) on a desktop of desktopW x desktopH, cut with the
// piece-count slider at `slider` from the built-in motif or from `picture`,
// and laid out by `arrange`, which may refuse the board it got. The menu
// shows the built-in motif. False when any step failed.
inline bool WriteStoredBoard(const std::string& home, int width, int height, int desktopW,
                             int desktopH, float slider,
                             const std::function<bool(TPuzzle&)>& arrange,
                             const std::string& picture = "") {
  setenv("HOME", home.c_str(), 1);
  const std::string path = home + "/.VudivUdover.ini";
  std::remove(path.c_str());
  if (width > 0) std::ofstream(path, std::ios::binary) << width << "\r\n" << height << "\r\n";
  plat::test::Install();
  plat::test::SetDesktop(desktopW, desktopH);
  StartUp();
  if (width > 0 && (WindowWidth != width || WindowHeight != height)) return false;
  SetHorizontalBarValue(0, slider);
  const std::string motif = MemoImagePath[0];
  if (!picture.empty()) {
    MemoImagePath[0] = picture;
    LoadMotif(picture);
  }
  GridForMotif();
  CutPreviewMotif();
  if (!picture.empty()) {
    MemoImagePath[0] = motif;
    LoadMotif(motif);
    GridForMotif();
  }
  if (!arrange(*Puzzle)) return false;
  SaveIniFile();
  return plat::FileSize(path) > 100;
}

// The state block of a settings file as the game reads it; false when it
// can't be read.
inline bool ReadStoredState(const std::string& path, TPuzzleState& s) {
  plat::StreamRef in = plat::ReadStream(path);
  if (!in) return false;
  int32_t w = 0, h = 0;
  bool ok = ReadWindowSize(*in, w, h);
  if (ok) {
    TLineReader lines(*in);
    ok = ReadState(lines, TStateKind::SettingsFile, s);
  }
  in->Close();
  return ok;
}
