// The one factor by which a puzzle's board grid, piece centres and grid
// preview follow its picture into a window of another height. Opening a
// puzzle file and the window-size menu both use it.
#pragma once

#include <cstdint>
#include <vector>

class TPuzzle;

// W, H: the current window; W0, H0: the window the grid was made in; GW, GH:
// the grid's right and bottom edges there in whole pixels (truncated); IW,
// IH: the picture just loaded for the current window. 1 when H0 equals H,
// whatever the widths. Without side effects; every intermediate value is a
// 32-bit float. GW, GH, IW and IH must be positive, or the factor can come
// out infinite or 0: callers refuse such values before changing anything.
float PuzzleRescaleFactor(int32_t W, int32_t H, int32_t W0, int32_t H0, int32_t GW, int32_t GH,
                          int32_t IW, int32_t IH);

// Every value of a node or piece field becomes f times itself (a 32-bit
// product). The angles are never scaled.
void RescaleField(std::vector<std::vector<float>>& field, float f);

// After a rescale, once the board is cut for the new window: the window's
// height is not `fromHeight`, the one the poses were made in, and the
// compounds are laid out again as play lays them (LayOutCompounds), as the
// picture's new reduction and the scaled grid do not scale by exactly one
// factor. Loose pieces keep the one factor. Nothing changes when the heights
// are equal: nothing was rescaled.
void LayOutRescaledCompounds(TPuzzle& board, int32_t fromHeight, int32_t toHeight);
