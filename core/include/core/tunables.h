// The game's tunables: the numbers that more than one place must agree on,
// or that one would change to tune the game, each once with what it means.
// Whatever follows from the piece-count table is derived from it, so a new
// piece count is one entry in each of its two rows.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

// ---------------------------------------------------------------- canvas

// The canvas the layout is written in; a window shows it at GlobalXScale.
inline constexpr int32_t kCanvasWidth = 1500;
inline constexpr int32_t kCanvasHeight = 1125;
// Frames per second of every window the game opens.
inline constexpr int32_t kFrameRate = 60;
// The most of the desktop's width and height a window takes (15/16).
inline constexpr double kDesktopShare = 0.9375;
// The smallest window offered or taken back from the settings, pixels.
inline constexpr int32_t kMinWindowWidth = 400;
inline constexpr int32_t kMinWindowHeight = 300;

// ---------------------------------------------------------------- layout

// The two motif icon bars: whole height (canvas units), frames, frame size.
inline constexpr int32_t kMotifBarHeight = 928;
inline constexpr int32_t kMotifBarFrames = 16;
inline constexpr int32_t kMotifFrameWidth = 200;
inline constexpr int32_t kMotifFrameHeight = 150;
// The command icon bar: whole width (canvas units), frames, frame size.
inline constexpr int32_t kCommandBarWidth = 945;
inline constexpr int32_t kCommandBarFrames = 9;
inline constexpr int32_t kCommandFrameWidth = 180;
inline constexpr int32_t kCommandFrameHeight = 184;
// The piece-count slider: its centre and the knob's travel, canvas units;
// the arrow keys' step, window pixels a frame.
inline constexpr int32_t kSliderX = 750;
inline constexpr int32_t kSliderY = 650;
inline constexpr int32_t kSliderWidth = 400;
inline constexpr uint8_t kSliderKeyStep = 2;
// The motif preview: its centre and the box it is fitted into, canvas units;
// a picture is first reduced to fit this share of the window.
inline constexpr int32_t kPreviewX = 750;
inline constexpr int32_t kPreviewY = 410;
inline constexpr int32_t kPreviewWidth = 400;
inline constexpr int32_t kPreviewHeight = 400;
inline constexpr float kPreviewWindowShare = 0.8f;
// Puzzles are cut only from motifs of at least this many pixels on each side
// once reduced to the window.
inline constexpr int32_t kMinMotifSide = 200;

// ---------------------------------------------------------------- timings, ms

// The fly-in: how long it runs, and each piece's flight (the starts spread
// over as long again).
inline constexpr int32_t kFlyInTime = 1500;
inline constexpr int32_t kFlyInPieceTime = 750;
// The intro: the text leaves from here, and the intro ends here.
inline constexpr int32_t kIntroLeaveAt = 7000;
inline constexpr int32_t kIntroEnd = 10000;
// The help: each part fades in and calms down over this; it rests until
// kHelpRestEnd and has faded out at kHelpEnd.
inline constexpr int32_t kHelpFadeIn = 1500;
inline constexpr int32_t kHelpRestEnd = 16000;
inline constexpr int32_t kHelpEnd = 18000;
// How long the congratulations show.
inline constexpr int32_t kCongratulationsTime = 9000;

// ---------------------------------------------------------------- looks

// How dark the help's and the credits' backdrop gets over the board (alpha).
inline constexpr float kOverlayBackdrop = 0.8f;

// ---------------------------------------------------------------- piece counts

// The piece counts the slider chooses from, and each one's number of pieces
// along the picture's shorter side; the other side has count / factor.
inline constexpr auto kPieceCounts = std::to_array<int32_t>(
    {4, 6, 9, 12, 15, 16, 20, 24, 25, 30, 35, 36, 42, 48, 49, 54, 56, 63, 64, 72, 80, 81, 90, 100});
inline constexpr auto kPieceFactors = std::to_array<int32_t>(
    {2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6, 7, 6, 7, 7, 8, 8, 8, 9, 9, 10});
static_assert(kPieceFactors.size() == kPieceCounts.size());
static_assert(
    [] {
      for (size_t k = 0; k < kPieceCounts.size(); ++k)
        if (kPieceCounts[k] % kPieceFactors[k] != 0 ||
            kPieceFactors[k] * kPieceFactors[k] > kPieceCounts[k])
          return false;
      return true;
    }(),
    "each factor is the shorter side of its count");

// The number of piece counts; the slider's value indexes them by its whole part.
inline constexpr int32_t kPieceCountChoices = static_cast<int32_t>(kPieceCounts.size());
// The slider's span; the window-size menu borrows it for its sizes.
inline constexpr float kSliderSpan = static_cast<float>(kPieceCountChoices);
// Its right end, just short of the span: the whole part picks the last count.
inline constexpr float kSliderMax = kSliderSpan - 0.001f;
static_assert(static_cast<int32_t>(kSliderMax) == kPieceCountChoices - 1);
// Its left end; a stored value is raised to kSliderLowest.
inline constexpr float kSliderMin = 0.0f;
inline constexpr float kSliderLowest = 0.00001f;
// Where the slider starts: 24 pieces.
inline constexpr float kSliderStart = 7.5f;

// The fewest and the most pieces a board has.
inline constexpr int32_t kFewestPieces = *std::ranges::min_element(kPieceCounts);
inline constexpr int32_t kMostPieces = *std::ranges::max_element(kPieceCounts);
// The fewest and the most pieces along a side of a grid.
inline constexpr int32_t kFewestSide = *std::ranges::min_element(kPieceFactors);
inline constexpr int32_t kMostSide = [] {
  int32_t most = 0;
  for (size_t k = 0; k < kPieceCounts.size(); ++k)
    most = std::max({most, kPieceFactors[k], kPieceCounts[k] / kPieceFactors[k]});
  return most;
}();

// ---------------------------------------------------------------- defaults

// The piece count a board is made with, before any grid is imported.
inline constexpr int32_t kNewBoardPieces = 12;
// The snap tolerance, from which the snapping derives its distance and angle.
inline constexpr uint8_t kSnapTolerance = 12;
// Degrees a piece turns for one step of the mouse wheel.
inline constexpr int32_t kWheelStep = 5;
// The colour that turns transparent in a motif without alpha (red, green, blue).
inline constexpr std::array<int32_t, 3> kMotifMaskColor = {255, 0, 255};
