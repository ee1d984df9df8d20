#include "screens/intro.h"

#include <cmath>

#include "core/globals.h"
#include "core/tunables.h"
#include "medien/names.h"
#include "timer_values.h"

namespace {

constexpr int kFlyers = 8;  // the tables of line 0 have one entry per letter of "HAVE FUN"

// Line 0's tables for letter i; a longer first text reuses them in turn
// rather than reading past their end.
int Slot(int32_t i) { return i % kFlyers; }

struct Palette {
  int32_t rep;  // whole 500 ms steps since the start
  float b;      // blend toward the next entry within the step
};

Palette PaletteStep(TSpeedControl& timer) {
  timer.UpdateStates(500, 0);
  const int32_t rep = timer.Repetitions;
  return {rep, timer.GetValue(kWaveSawtoothEarly, kCurveSineIn)};
}

// Letter j shows the entry that letter j + 1 showed one step before, so the
// colours travel toward the start of the word.
void Recolour(const TIntro& intro, TTextLine& line, const Palette& p) {
  const int32_t n = static_cast<int32_t>(intro.Red.size());
  for (int32_t j = 0; j <= line.LetterCount; ++j) {
    const int32_t c0 = ((j + p.rep) % n + n) % n;
    const int32_t c1 = (c0 + 1) % n;
    line.LetterColor[j] = {
        static_cast<int32_t>((1 - p.b) * intro.Red[c0] + p.b * intro.Red[c1]),
        static_cast<int32_t>((1 - p.b) * intro.Green[c0] + p.b * intro.Green[c1]),
        static_cast<int32_t>((1 - p.b) * intro.Blue[c0] + p.b * intro.Blue[c1])};
  }
}

// Every letter one full turn (even letters clockwise) and F window heights down.
void Drop(TTextLine& line, float F) {
  for (int32_t i = 0; i <= line.LetterCount; ++i) {
    line.LetterRotation[i] = static_cast<float>(360.0 * F * Alternating(i));
    line.LetterDistanceY[i] = static_cast<float>(double(F) * WindowHeight);
  }
}

}  // namespace

std::shared_ptr<TIntro> TIntro::start(const std::vector<std::string>& texts) {
  auto intro = std::make_shared<TIntro>();
  // Four lines at least; a missing text is an empty line that draws nothing.
  const size_t slots = texts.size() < 4 ? 4 : texts.size();
  intro->TextLine.resize(slots);
  auto text = [&](size_t k) { return k < texts.size() ? texts[k] : std::string(); };
  intro->TextLine[0] = TTextLine::build(text(0), {240, 200, 40});
  intro->TextLine[1] = TTextLine::build(text(1), {240, 200, 40});
  intro->TextLine[2] = TTextLine::build(text(2), {});
  intro->TextLine[3] = TTextLine::build(text(3), {});
  intro->SpeedControl = std::make_shared<TSpeedControl>();

  // Offsets from (W div 2, H div 6) at the scale of start-up, used as they
  // are although line 0 is drawn at H div 3 and twice the scale: some
  // letters start inside the window near its top, which looks intended.
  TTextLine& first = *intro->TextLine[0];
  for (int32_t k = 0; k < kFlyers && k <= first.LetterCount; ++k) {
    const std::vector<float> p = first.GetRandomEdge(k, WindowWidth / 2, WindowHeight / 6);
    intro->SingleDistance[k][0] = static_cast<int32_t>(p[0]);
    intro->SingleDistance[k][1] = static_cast<int32_t>(p[1]);
  }

  intro->DurationSequence = {400, 300, 450, 350, 500, 250, 425, 375};
  intro->WaitSequence = {0, 250, 100, 350, 200, 50, 300, 150};
  intro->Red = {255, 0, 0, 255, 0, 255, 255, 127, 0, 100, 120};
  intro->Green = {0, 255, 0, 255, 255, 0, 127, 0, 127, 100, 0};
  intro->Blue = {0, 0, 255, 0, 255, 255, 0, 0, 0, 255, 255};

  intro->Music = plat::LoadSound(medien::Sounds::kIntroMusic);
  plat::PlaySound(intro->Music);
  intro->SpeedControl->Start();
  return intro;
}

int32_t TIntro::GoIn() {
  TSpeedControl& timer = *SpeedControl;
  timer.UpdateTime();
  const int32_t W = WindowWidth, H = WindowHeight;
  const double S = GlobalXScale;

  // Line 0 flies in from its start offsets; the bobbing grows in with it.
  TTextLine& line0 = *TextLine[0];
  const float f = TimerValue(timer, kWaveRamp, kCurveFastOvershoot, 2019, 0);
  for (int32_t i = 0; i <= line0.LetterCount; ++i) {
    const int k = Slot(i);
    const float g =
        TimerValue(timer, kWaveTriangleEarly, kCurveSineOut, DurationSequence[k], WaitSequence[k]);
    line0.LetterRotation[i] = static_cast<float>(360.0 * f * Alternating(i));
    line0.LetterDistanceX[i] = static_cast<float>((1.0 - f) * SingleDistance[k][0]);
    line0.LetterDistanceY[i] =
        static_cast<float>((1.0 - f) * SingleDistance[k][1] - 20.0 * S * g * f);
  }
  line0.draw(static_cast<float>(W / 2), static_cast<float>(H / 3), 0, {});

  const float s = static_cast<float>(
      std::pow(double(TimerValue(timer, kWaveRamp, kCurveCubicOvershoot, 1000, 2500)), 3));
  TextLine[1]->draw(static_cast<float>(W / 2), static_cast<float>(H / 2), 0, {0.8f * s, 0.8f * s});

  const float y = 4.2f * static_cast<float>(H) / 6.0f;
  const float k2 = TimerValue(timer, kWaveRamp, kCurveFastOvershoot, 1500, 4000);
  Recolour(*this, *TextLine[2], PaletteStep(timer));
  TextLine[2]->draw(static_cast<float>(W / 2) - 120.0f * GlobalXScale, y, 720.0f * k2, {k2, k2});

  const float k3 = TimerValue(timer, kWaveRamp, kCurveFastOvershoot, 1500, 4500);
  Recolour(*this, *TextLine[3], PaletteStep(timer));
  TextLine[3]->draw(static_cast<float>(W / 2) + 120.0f * GlobalXScale, y, -720.0f * k3, {k3, k3});
  return 0;
}

int32_t TIntro::GoOut() {
  TSpeedControl& timer = *SpeedControl;
  timer.UpdateTime();
  const int32_t W = WindowWidth, H = WindowHeight;
  const double S = GlobalXScale;
  const float F =
      TimerValue(timer, kWaveRamp, kCurveCubicIn, kIntroEnd - kIntroLeaveAt, kIntroLeaveAt);

  // Line 0 keeps its place across from the last entering frame; its
  // bobbing fades as the letters fall.
  TTextLine& line0 = *TextLine[0];
  for (int32_t i = 0; i <= line0.LetterCount; ++i) {
    const int k = Slot(i);
    const float g =
        TimerValue(timer, kWaveTriangleEarly, kCurveSineOut, DurationSequence[k], WaitSequence[k]);
    line0.LetterRotation[i] = static_cast<float>(360.0 * F * Alternating(i));
    line0.LetterDistanceY[i] =
        static_cast<float>(double(F) * H - 18.0 * S * g * std::sqrt(1.0 - F));
  }
  line0.draw(static_cast<float>(W / 2), static_cast<float>(H / 3), 0, {});

  Drop(*TextLine[1], F);
  TextLine[1]->draw(static_cast<float>(W / 2), static_cast<float>(H / 2), 0, {0.8f, 0.8f});

  const float y = 4.2f * static_cast<float>(H) / 6.0f;
  const Palette p = PaletteStep(timer);
  Recolour(*this, *TextLine[2], p);
  Drop(*TextLine[2], F);
  TextLine[2]->draw(static_cast<float>(W / 2) - 120.0f * GlobalXScale, y, 0, {});
  Recolour(*this, *TextLine[3], p);
  Drop(*TextLine[3], F);
  TextLine[3]->draw(static_cast<float>(W / 2) + 120.0f * GlobalXScale, y, 0, {});
  return 0;
}
