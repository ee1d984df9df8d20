// The grid preview: the jittered piece grid for the motif preview's picture
// and the chosen piece count, with a random drawing order, drawn over the
// motif preview as a checkerboard.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class TGitterPreview {
 public:
  int32_t Spalten = 0;
  int32_t Reihen = 0;
  int32_t Summe = 0;
  // Drawing order; the board shares this very array after importing the grid.
  std::shared_ptr<std::vector<int32_t>> Reihenfolge = std::make_shared<std::vector<int32_t>>();
  std::vector<std::vector<float>> x;  // [Spalten + 1][Reihen + 1], pixels of the picture
  std::vector<std::vector<float>> y;

  // index into the board's piece-count tables; the picture's size in pixels.
  int32_t Gitter_berechnen(int32_t index, int32_t width, int32_t height);
  int32_t Show();
};

// GitterPreview computed afresh for the motif preview's picture at the
// piece-count slider's count: what a newly chosen motif, a moved slider and
// a grid that no longer fits its picture all need.
void GridForMotif();
