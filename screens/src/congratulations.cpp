#include "screens/congratulations.h"

#include "core/globals.h"
#include "core/program_reset.h"
#include "core/tunables.h"
#include "medien/names.h"
#include "timer_values.h"

plat::ImageRef TCongratulations::Plate() {
  // Nothing changes its pixels or its handle: one image serves them all. A
  // load that failed is tried again at the next call.
  static plat::ImageRef plate;
  if (!plate) {
    OnProgramReset([] { plate.reset(); });
    plate = plat::LoadImage(medien::etc::kCongratulationsbackground);
    plat::MidHandleImage(plate);
  }
  return plate;
}

std::shared_ptr<TCongratulations> TCongratulations::start() {
  auto c = std::make_shared<TCongratulations>();
  c->TextLine = TTextLine::build("CONGRATULATIONS", {255, 215, 55});
  c->SpeedControl = std::make_shared<TSpeedControl>();
  // The middle letter leads the wave; the lags grow toward both ends.
  c->WaitSequence = c->SpeedControl->CreateWaitingSequence(2000, 400, 15, kWaitV, 0);
  c->Music = plat::LoadSound(medien::Sounds::kCongratulationsMusic);
  c->C_Background = Plate();
  plat::PlaySound(c->Music);
  c->SpeedControl->Start();
  return c;
}

bool TCongratulations::Over() const {
  const std::optional<TScreenFrame> frame = ScreenFrame(SpeedControl);
  return !frame || frame->t > kCongratulationsTime;
}

int32_t TCongratulations::show() {
  const std::optional<TScreenFrame> frame = ScreenFrame(SpeedControl);
  if (!frame) return 0;
  const auto& [timer, t] = *frame;
  if (t > kCongratulationsTime) return 0;

  // Growing (overshooting a little) until 5500 ms, then shrinking to 0.7
  // while fading out from 6000 ms.
  float alpha, size, wave;
  if (t < 5500) {
    alpha = size = wave = TimerValue(timer, kWaveRamp, kCurveOvershoot, 3000, 0);
  } else {
    const float b = TimerValue(timer, kWaveRamp, kCurveLinear, 3000, 6000);
    size = 1.0f - 0.3f * b * b;
    alpha = wave = 1.0f - b;
  }
  plat::SetAlpha(alpha);  // above 1 draws opaque
  plat::SetScale(2 * size * GlobalXScale, 2 * size * GlobalYSCale);
  plat::DrawImage(C_Background, 0.485f * static_cast<float>(WindowWidth),
                  0.505f * static_cast<float>(WindowHeight));

  TTextLine& line = *TextLine;
  for (int32_t i = 0; i <= line.LetterCount && i < static_cast<int32_t>(WaitSequence.size()); ++i)
    line.LetterDistanceY[i] =
        -20 * GlobalYSCale *
        TimerValue(timer, kWaveSignedTriangleEarly, kCurveSineOut, 500, WaitSequence[i]) * wave;
  line.draw(static_cast<float>(WindowWidth / 2), static_cast<float>(WindowHeight / 2), 0,
            {size, size});
  return 0;
}
