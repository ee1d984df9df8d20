// How far a grab would move the pieces of a board's compounds: play lays a
// compound out around the member in the hand at every grab and release
// (Verbund_positionieren), so a compound that lies otherwise jumps at its
// first touch. For tests of the places a rescale leaves.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>

#include "puzzle/puzzle.h"

// The farthest any piece moves (pixels) when some compound is laid out
// around some member of it, over every member of every compound as the one
// in the hand.
inline double LargestMoveOfAGrab(const TPuzzle& board) {
  double largest = 0;
  for (size_t s = 0; s < board.Verbund.size(); ++s)
    for (int32_t i = 0; i < board.Spalten; ++i)
      for (int32_t j = 0; j < board.Reihen; ++j) {
        const std::string key = TPuzzle::PieceKey(i, j);
        if (board.Verbund[s].find(key) == std::string::npos) continue;
        TPuzzle grabbed = board;
        grabbed.Abgehandelter_Verbund = key;
        grabbed.Verbund_positionieren(i, j, static_cast<int32_t>(s));
        for (int32_t a = 0; a < board.Spalten; ++a)
          for (int32_t b = 0; b < board.Reihen; ++b)
            largest = std::max(
                largest,
                std::hypot(double(grabbed.Puzzleteil_X[a][b]) - double(board.Puzzleteil_X[a][b]),
                           double(grabbed.Puzzleteil_Y[a][b]) - double(board.Puzzleteil_Y[a][b])));
      }
  return largest;
}
