// The stored board of the benches and window tests that resume the real game
// on a played puzzle: an unfinished 100-piece puzzle of the built-in motif in
// a 1500 x 1125 window (a desktop of at least 1600 x 1200 takes it), spread
// over the window in rows and turned a little, written as the game writes its
// settings, on the test backend (tests/support/stored_board.h). The program
// defines Menu().
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"
#include "puzzle/puzzle.h"
#include "storage/settings.h"
#include "storage/state_text.h"
#include "stored_board.h"

namespace bench {

constexpr int kStoredWidth = 1500, kStoredHeight = 1125;
// One piece lies unturned at the centre, on top, for a hand to take.
constexpr int kHeldI = 5, kHeldJ = 5;
constexpr int kHeldX = 750, kHeldY = 560;

// The layout of the stored board; false when the cut did not give 100 pieces.
inline bool LayOutStoredBoard(TPuzzle& p) {
  if (p.Spalten * p.Reihen != 100) return false;
  plat::SeedRnd(7);
  for (int i = 0; i < p.Spalten; ++i)
    for (int j = 0; j < p.Reihen; ++j) {
      p.Puzzleteil_X[i][j] = 100.0f + 130.0f * static_cast<float>((i * p.Reihen + j) % 10) +
                             static_cast<float>(plat::Rnd(-20, 20));
      p.Puzzleteil_Y[i][j] = 90.0f + 105.0f * static_cast<float>((i * p.Reihen + j) / 10) +
                             static_cast<float>(plat::Rnd(-20, 20));
      p.Puzzleteil_Drehwinkel[i][j] = static_cast<float>(plat::Rnd(-40, 40));
    }
  p.Puzzleteil_X[kHeldI][kHeldJ] = kHeldX;
  p.Puzzleteil_Y[kHeldI][kHeldJ] = kHeldY;
  p.Puzzleteil_Drehwinkel[kHeldI][kHeldJ] = 0;
  std::vector<int32_t>& order = *p.Reihenfolge;
  const int32_t held = kHeldI * p.Reihen + kHeldJ;
  std::erase(order, held);
  order.push_back(held);
  // Two compounds, their members laid out around the first as play lays
  // them (the state reader refuses members out of their places).
  p.Verbund = {",0/0,1/0,", "", ",8/8,8/9,"};
  p.Verbund_positionieren(0, 0, 0);
  p.Verbund_positionieren(8, 8, 2);
  return true;
}

// Writes $home/.VudivUdover.ini (and sets HOME to it), the board cut from
// the built-in motif or from `picture`; false when the board did not come
// out as planned.
inline bool WriteStoredBoard(const std::string& home, const std::string& picture = "") {
  return ::WriteStoredBoard(home, kStoredWidth, kStoredHeight, 2000, 1500, 23.5f, LayOutStoredBoard,
                            picture);
}

using ::ReadStoredState;

// How many pieces of the settings file `before` the file `after` keeps at
// the same place and angle: 0 when it holds another board or can't be read.
inline int PosesKept(const std::string& before, const std::string& after) {
  TPuzzleState a, b;
  if (!ReadStoredState(before, a) || !ReadStoredState(after, b)) return 0;
  if (a.Spalten != b.Spalten || a.Reihen != b.Reihen) return 0;
  int kept = 0;
  for (int i = 0; i < a.Spalten; ++i)
    for (int j = 0; j < a.Reihen; ++j)
      kept += a.X[i][j] == b.X[i][j] && a.Y[i][j] == b.Y[i][j] && a.Angle[i][j] == b.Angle[i][j];
  return kept;
}

}  // namespace bench
