// What play keeps true of the pieces' poses, for the cut, the snapping, the
// state readers and a window-size change: each piece's box, the snapping
// tolerances, and bringing pieces back within the mouse's reach.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A piece's box in the board's pixels, as the cut makes it from the four
// nodes of its cell: the cell's extent, 2 pixels more toward each neighbour.
// Its centre is the piece's solved place, up to a shift that all pieces share.
struct TPieceBox {
  int32_t left, top, width, height;
  float CentreX() const { return static_cast<float>(left) + static_cast<float>(width) * 0.5f; }
  float CentreY() const { return static_cast<float>(top) + static_cast<float>(height) * 0.5f; }
};
// Nodes: x00 is the top left corner's x, x10 the top right's, x01 the bottom
// left's; piece (i, j) of a columns x rows grid. Nodes beyond the int range
// are held at its bounds.
TPieceBox PieceBox(float x00, float x01, float x10, float x11, float y00, float y01, float y10,
                   float y11, int32_t i, int32_t j, int32_t columns, int32_t rows);

// How far a neighbour may lie from its place (pixels) and how far it may be
// turned from its neighbour (degrees), both exclusive, and still snap.
int32_t SnapDistance(uint8_t tolerance);
int32_t SnapAngle(uint8_t tolerance);

// After a window-size change or a puzzle opened in another window: every
// loose piece and every compound with no centre inside the width x height
// window is moved into it, a compound as a whole and by as little as it
// takes to bring all its centres in (its left and top ones where not all
// fit). Poses relative to each other stay as they are.
void BringIntoReach(std::vector<std::vector<float>>& x, std::vector<std::vector<float>>& y,
                    const std::vector<std::string>& compounds, int32_t width, int32_t height);
