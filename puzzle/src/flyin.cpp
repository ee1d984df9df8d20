// The pieces' entry animation: for 1500 ms they fly in from beyond the window
// edges, growing from half size and turning into their angles, each a little
// later than the one below it. A typed character opens the main menu.
#include "board_access.h"
#include "core/globals.h"
#include "core/shared.h"
#include "core/speed_control.h"
#include "core/tunables.h"
#include "puzzle/puzzle.h"

using namespace board;

int32_t TPuzzle::FlyIn() {
  // Only a cut board flies in; an uncut one has nothing to show.
  if (!IsCut(*this)) return 0;
  const int32_t S = Spalten, R = Reihen;
  const int32_t cw = plat::ImageWidth(Bild) / S, ch = plat::ImageHeight(Bild) / R;

  std::vector<std::vector<int32_t>> StartX(S, std::vector<int32_t>(R));
  std::vector<std::vector<int32_t>> StartY(S, std::vector<int32_t>(R));
  for (int32_t i = 0; i < S; ++i) {
    for (int32_t j = 0; j < R; ++j) {
      switch (plat::Rand(0, 3)) {
        case 0:
          StartX[i][j] = plat::Rand(0, WindowWidth);
          StartY[i][j] = -ch;
          break;
        case 1:
          StartX[i][j] = plat::Rand(0, WindowWidth);
          StartY[i][j] = WindowHeight + ch;
          break;
        case 2:
          StartX[i][j] = -cw;
          StartY[i][j] = plat::Rand(0, WindowHeight);
          break;
        default:
          StartX[i][j] = WindowWidth + cw;
          StartY[i][j] = plat::Rand(0, WindowHeight);
          break;
      }
    }
  }

  TSpeedControl timer;
  plat::PlaySound(FlyInSound);
  timer.Start();

  const std::vector<int32_t>& order = *Reihenfolge;
  const int32_t N = S * R;
  // A piece that has landed lies where play will draw it.
  const TDrawPlaces landed = DrawPlaces(*this);
  while (timer.Duration < kFlyInTime) {
    plat::SetAlpha(1.0f);
    plat::SetRotation(0.0f);
    // The background stays as it was under the flying pieces, and so does
    // every piece that has landed: kept as the still picture, they cost one
    // copy. Pieces land in their drawing order, so the landed ones are the
    // first drawn and the picture keeps the order.
    plat::StillPart still(kBoardPicture);
    DrawBackground();
    timer.UpdateTime();
    for (int32_t n = 0; n < static_cast<int32_t>(order.size()); ++n) {
      int32_t i, j;
      if (!PieceAt(*this, order[n], i, j)) continue;
      timer.UpdateStates(kFlyInPieceTime, n * kFlyInPieceTime / N);
      const float f = timer.GetValue(kWaveRamp, kCurveSineOut);
      if (timer.Repetitions < 1) still.End();  // still flying, or yet to start
      const float s = 0.5f + 0.5f * f;
      plat::SetScale(s, s);
      const float D = Puzzleteil_Drehwinkel[i][j];
      const float sign = (i % 2 == 0) ? 1.0f : -1.0f;
      plat::SetRotation((1.0f - f) * sign * (D - 360.0f) + f * D);
      if (f == 1.0f)
        plat::DrawImage(Puzzleteil[i][j], landed.x[order[n]], landed.y[order[n]]);
      else
        plat::DrawImage(Puzzleteil[i][j],
                        (1.0f - f) * static_cast<float>(StartX[i][j]) + f * Puzzleteil_X[i][j],
                        (1.0f - f) * static_cast<float>(StartY[i][j]) + f * Puzzleteil_Y[i][j]);
    }
    still.End();
    plat::Flip();
    if (NextKey() != 0) {
      if (MainMenuHook) MainMenuHook();
      break;
    }
  }

  ClearKey();
  DiscardInput(this);
  return 0;
}
