// The one game board: picture, grid, pieces, their solved and current
// places, compounds, drawing order, play state and the piece-count tables.
// The menus, puzzle files and settings read and write its fields directly.
//
// Piece (i, j) is column i, row j; its index is p = i * Reihen + j. Node
// (i, j) of x/y is the top left corner of piece (i, j). Neighbour direction k:
// 0 right, 1 up, 2 left, 3 down. 2-D fields are indexed [i][j].
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/tunables.h"
#include "platform/platform.h"

class TProgressBar;
class TCongratulations;

class TPuzzle {
 public:
  using Field = std::vector<std::vector<float>>;
  using NeighbourField = std::vector<std::vector<std::array<float, 4>>>;
  // The play states of Aktiv_Sensor: no piece under the mouse, one under it,
  // one held by a button.
  enum PlayState : uint8_t { Idle = 0, Hover = 1, Drag = 2 };

  int32_t Summe = 0;
  int32_t Spalten = 0;
  int32_t Auswahl_i = 0;
  int32_t Reihen = 0;
  int32_t Auswahl_j = 0;
  std::vector<int32_t> Zufallsposition;                 // start cell of each piece
  plat::ImageRef Bild;                                  // the motif preview's image object itself
  std::vector<std::vector<plat::ImageRef>> Puzzleteil;  // handle at the centre
  Field Ziel_X;
  Field Ziel_Y;
  Field Puzzleteil_X;
  Field Puzzleteil_Y;
  Field Puzzleteil_Drehwinkel;
  NeighbourField Nachbar_Winkel;
  NeighbourField Nachbar_Abstand;
  plat::SoundRef FlyInSound;
  plat::ImageRef Mouse_Pseudoimage;
  plat::SoundRef VerbundSound;
  uint8_t Verbund_Toleranz = kSnapTolerance;
  std::vector<std::string> Verbund;
  std::string Abgehandelter_Verbund;
  // Drawing order, first drawn first. Shared with the grid preview after
  // Gitter_importieren, so reorderings during play show in both.
  std::shared_ptr<std::vector<int32_t>> Reihenfolge = std::make_shared<std::vector<int32_t>>();
  uint8_t Aktiv_Sensor = Idle;
  int32_t Mausradwert = 0;
  int32_t Mausradintervall = 0;
  int32_t OriginalImageWidth = 0;
  int32_t OriginalImageHeight = 0;
  int32_t MemoX = 0;
  int32_t MemoY = 0;
  int32_t MemoWinkel = 0;
  uint8_t Control_Key = 0;
  uint8_t fertig = 0;  // 0 playing, 1 while completing, 2 complete
  Field x;             // [Spalten + 1][Reihen + 1], pixels of Bild
  Field y;
  std::shared_ptr<TProgressBar> ProgressBar;
  std::shared_ptr<TCongratulations> Congratulations;
  std::vector<int32_t> Possible_Sum{kPieceCounts.begin(), kPieceCounts.end()};
  std::vector<int32_t> Possible_Factor{kPieceFactors.begin(), kPieceFactors.end()};

  static std::shared_ptr<TPuzzle> erschaffen(const std::string& name, int32_t pieces, uint8_t flag);
  int32_t importieren();
  int32_t Gitter_importieren();
  int32_t zerschneiden();
  int32_t verwenden();
  // The pieces in the drawing order, each at its place and angle, under the
  // scale, colour and alpha in force; the rotation is left at the last
  // piece's angle. Play and the saved picture draw the board through it. An
  // entry that names no piece of the grid, or a piece the arrays lack, is
  // passed over: a save may draw a board that play would refuse.
  void DrawPieces() const;
  int32_t Verbund_positionieren(int32_t i, int32_t j, int32_t s);
  int32_t Nachbarschaftsanalyse();
  int32_t VerbundLaengeSort();
  int32_t ReihenfolgeSort(int32_t p, int32_t m);
  int32_t FlyIn();
  // A flush of the mouse sets the wheel back to 0; the stored wheel position
  // follows it here, or a hovered piece would turn by every step the flush
  // dropped. Whoever flushes the mouse while a puzzle can be hovered calls it
  // right after the flush.
  int32_t SyncMouseWheel();

  // ",i/j," - the text by which compounds name their members.
  static std::string PieceKey(int32_t i, int32_t j);
};

// An entry of a grid or piece field, 0 outside it: a damaged or stored field
// need not have the size its counts promise.
inline float ValueAt(const TPuzzle::Field& f, int32_t i, int32_t j) {
  if (i < 0 || size_t(i) >= f.size() || j < 0 || size_t(j) >= f[i].size()) return 0.0f;
  return f[i][j];
}

// Every compound laid out as play lays it (Verbund_positionieren), each
// around the member from which that moves it least, with that member's
// angle; loose pieces stay. After the board was cut for another window its
// solved offsets are not quite the old ones scaled, and a compound scaled
// by one factor would show gaps that its next grab closes.
void LayOutCompounds(TPuzzle& board);

// MemoImagePath is the board's to write: [0] the picture of the next puzzle,
// [1] that of the current one. Start-up makes both empty; the menus, the
// puzzle files and the settings choose them through these.
void ClearPicturePaths();
void SetNextPicturePath(const std::string& path);
void SetPuzzlePicturePath(const std::string& path);

// How a new game begins before its fly-in: the grid preview's grid and the
// motif preview's picture become the board's, the picture is cut, and the
// menu's picture path is now the puzzle's.
void CutPreviewMotif();

// Clicks and keys that ended one screen must not act in the next. A flush
// also sets the wheel back to 0, and the board (null: none yet) has to follow
// it or a hovered piece would turn by every step the flush dropped. Here with
// the board, as the lowest layer of the fly-in, the puzzle files and the
// menus that all end a screen with it.
void DiscardInput(TPuzzle* board);
