#include "screens/credits.h"

#include <cstdlib>

#include "core/globals.h"
#include "core/tunables.h"
#include "medien/names.h"
#include "timer_values.h"

namespace {

// The timing follows from the character counts (38, 34, 42, 42, 25, 34 and
// 32, 247 letters in all), so a new wording must keep them.
const char* const kLines[7] = {
    "VUDIVUDOVER IS A GAME WRITTEN BY KAVRO",
    "(PROGRAMMING, GRAPHICS AND SOUNDS)",
    "THANKS FOR SOME IMAGES PROVIDED BY FRIENDS",
    "FONT DRAWN AFTER DEJAVU BY THE DEJAVU TEAM",
    "THIS PROGRAM IS FREEWARE.",
    "ANY COMMERCIAL MISUSE IS FORBIDDEN",
    "ALL RIGHTS RESERVED, KAVRO, 2026",
};
const float kLineY[7] = {240, 320, 460, 600, 740, 820, 960};  // canvas y
constexpr int32_t kLastLetter = 246;  // its click comes with the falling sound

void Backdrop(float alpha) {
  plat::SetColor(0, 0, 0);
  plat::SetAlpha(alpha);
  // A screen drawn before in the same frame may have left another handle.
  plat::SetHandle(0, 0);
  plat::DrawRect(0, 0, kCanvasWidth, kCanvasHeight);
  plat::SetAlpha(1);
}

}  // namespace

std::shared_ptr<TCredits> TCredits::start() {
  auto credits = std::make_shared<TCredits>();
  for (int k = 0; k < 7; ++k) credits->TextLine[k] = TTextLine::build(kLines[k], {});
  credits->WaitSequence[0] = 0;
  for (int k = 1; k <= 7; ++k)
    credits->WaitSequence[k] =
        credits->WaitSequence[k - 1] + 90 * credits->TextLine[k - 1]->LetterCount;
  credits->Zoom = 2.0f / 3.0f;
  // The exact products, truncated: a float product rounds up to the next
  // whole pixel at scales such as 0.7 or 0.9.
  credits->X = static_cast<int32_t>(810.0 * GlobalXScale);
  for (int k = 0; k < 7; ++k)
    credits->Y[k] = static_cast<int32_t>(double(kLineY[k]) * GlobalYSCale);
  // Opened as "Incbin::": the kind of source is read without regard to case.
  const std::string incbin = "Incbin::";
  credits->ClickSound = plat::LoadSound(incbin + medien::Name(medien::Sounds::kCreditsClickSound));
  credits->FallSound = plat::LoadSound(incbin + medien::Name(medien::Sounds::kCreditsFallSound));
  credits->MemoClick.assign(248, 0);
  credits->SpeedControl = std::make_shared<TSpeedControl>();
  credits->SpeedControl->Start();
  return credits;
}

int32_t TCredits::show() {
  const std::optional<TScreenFrame> frame = ScreenFrame(SpeedControl);
  if (!frame) return 0;
  const auto& [timer, t] = *frame;
  const int32_t T = WaitSequence[7];
  const std::vector<float> zoom = {Zoom, Zoom};

  if (t <= T) {
    Backdrop(kOverlayBackdrop * TimerValue(timer, kWaveRamp, kCurveLinear, 500, 0));
    // Each letter jumps from 1500 pixels right into its place half a second
    // after its moment; a late frame places several at once, each clicking once.
    size_t n = 0;
    for (int j = 0; j < 7; ++j) {
      TTextLine& line = *TextLine[j];
      for (int32_t i = 0; i <= line.LetterCount; ++i, ++n) {
        const float v = TimerValue(timer, kWaveRamp, kCurveStep, 1000, WaitSequence[j] + 64 * i);
        if (n < MemoClick.size() && MemoClick[n] == 0 && v == 1.0f) {
          MemoClick[n] = 1;
          if (line.Letter[i] != " ") {
            plat::PlaySound(ClickSound);
            if (n == kLastLetter) plat::PlaySound(FallSound);
          }
        }
        line.LetterDistanceX[i] = 1500.0f * (1.0f - v);
      }
      line.draw(static_cast<float>(X), static_cast<float>(Y[j]), 0, zoom);
    }
  } else if (t < T + 4000) {
    Backdrop(kOverlayBackdrop * (1.0f - TimerValue(timer, kWaveRamp, kCurveLinear, 3000, T)));
    // Each line falls from its middle letter outward, one line after the other.
    for (int j = 0; j < 7; ++j) {
      TTextLine& line = *TextLine[j];
      for (int32_t i = 0; i <= line.LetterCount; ++i) {
        const int32_t delay = T + 240 * j + 80 * std::abs(line.LetterCount / 2 - i);
        const float v = TimerValue(timer, kWaveRamp, kCurveSineIn, 2000, delay);
        line.LetterRotation[i] = static_cast<float>(360.0 * v * Alternating(j));
        line.LetterDistanceY[i] = 1000.0f * v;
      }
      line.draw(static_cast<float>(X), static_cast<float>(Y[j]), 0, zoom);
    }
  } else {
    // The global may be the only owner: keep this object until we return.
    const std::shared_ptr<TCredits> self = std::move(Credits);
    Credits = nullptr;
  }
  return 0;
}

int32_t DeleteTCredits() {
  Credits = nullptr;
  return 0;
}
