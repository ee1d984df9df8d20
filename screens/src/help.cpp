#include "screens/help.h"

#include <algorithm>

#include "core/globals.h"
#include "core/tunables.h"
#include "medien/names.h"
#include "timer_values.h"

namespace {

const char* const kSentence[3] = {
    "DRAG AND DROP THE PIECES WITH THE LEFT MOUSEBUTTON",
    "ROTATE WITH RIGHT MOUSEBUTTON OR MOUSEWHEEL",
    "OR LEFT MOUSEBUTTON WHILE PRESSING CONTROL",
};
const char kClosing[] = "PRESS ANY KEY TO RETURN TO THE MENU";

// Each word with its sentence, the text before it and the canvas x on
// which its sentence is centred. "MOUSEWHEEL" is placed by a prefix
// without "OR" and its own centre, which puts it a word gap right of "OR".
struct Word {
  const char* word;
  int sentence;
  const char* prefix;
  float c;
};
const Word kWords[21] = {
    {"DRAG", 0, "", 765},
    {"AND", 0, "DRAG ", 760},
    {"DROP", 0, "DRAG AND ", 760},
    {"THE", 0, "DRAG AND DROP ", 760},
    {"PIECES", 0, "DRAG AND DROP THE ", 760},
    {"WITH", 0, "DRAG AND DROP THE PIECES ", 760},
    {"THE", 0, "DRAG AND DROP THE PIECES WITH ", 760},
    {"LEFT", 0, "DRAG AND DROP THE PIECES WITH THE ", 760},
    {"MOUSEBUTTON", 0, "DRAG AND DROP THE PIECES WITH THE LEFT ", 765},
    {"ROTATE", 1, "", 775},
    {"WITH", 1, "ROTATE ", 775},
    {"RIGHT", 1, "ROTATE WITH ", 775},
    {"MOUSEBUTTON", 1, "ROTATE WITH RIGHT ", 775},
    {"OR", 1, "ROTATE WITH RIGHT MOUSEBUTTON ", 755},
    {"MOUSEWHEEL", 1, "ROTATE WITH RIGHT MOUSEBUTTON  ", 820},
    {"OR", 2, "", 760},
    {"LEFT", 2, "OR ", 760},
    {"MOUSEBUTTON", 2, "OR LEFT ", 775},
    {"WHILE", 2, "OR LEFT MOUSEBUTTON ", 760},
    {"PRESSING", 2, "OR LEFT MOUSEBUTTON WHILE ", 760},
    {"CONTROL", 2, "OR LEFT MOUSEBUTTON WHILE PRESSING ", 760},
};

// 0 before the delay, then linear to 1 over the period.
float Ramp(TSpeedControl& timer, int32_t period, int32_t delay) {
  return TimerValue(timer, kWaveRamp, kCurveLinear, period, delay);
}
// A sine of period 4 x quarter, 0 and rising at the delay, running before it too.
float Wave(TSpeedControl& timer, int32_t quarter, int32_t delay) {
  return TimerValue(timer, kWaveSignedTriangleEarly, kCurveSineOut, quarter, delay);
}
// 1 until the start, then linearly down to 0 over the fade-in time.
float Damping(int32_t t, int32_t start) {
  return 1.0f - std::min(1.0f, static_cast<float>(std::max(0, t - start)) / kHelpFadeIn);
}

void Backdrop(float alpha) {
  plat::SetHandle(0, 0);
  plat::SetColor(0, 0, 0);
  plat::SetAlpha(alpha);
  plat::DrawRect(0, 0, kCanvasWidth, kCanvasHeight);  // under the caller's scale: the whole window
}

}  // namespace

std::shared_ptr<THelp> THelp::start() {
  auto help = std::make_shared<THelp>();
  const std::vector<int32_t> white = {255, 255, 255};
  help->Zoom = 0.6f;
  const float GX = GlobalXScale, GY = GlobalYSCale;
  for (int i = 0; i < 21; ++i) {
    const Word& w = kWords[i];
    help->TextLine[i] = TTextLine::build(w.word, white);
    // The word's centre within its sentence drawn at the zoom around canvas x = c.
    const int32_t n = plat::TextWidth(kSentence[w.sentence]) - 2 * plat::TextWidth(w.prefix) -
                      plat::TextWidth(w.word);
    help->X[i] = GX * w.c - static_cast<float>(n) * (GX * help->Zoom * 0.5f);
  }
  help->TextLine[21] = TTextLine::build(kClosing, white);
  help->X[21] = 780 * GX;

  const int32_t sx = static_cast<int32_t>(10 * GX), sy = static_cast<int32_t>(10 * GY);
  const int32_t msx = static_cast<int32_t>(-10 * GX), msy = static_cast<int32_t>(-10 * GY);
  help->MovingWayX = {msx, 0, sx, 0, msx, 0, sx, 0, msx};
  help->MovingWayY = {0, msy, 0, sy, 0, msy, 0, sy, 0};
  help->Duration = {500, 700, 600, 800, 500, 700, 600, 800, 500, 700, 600, 800};

  help->SpeedControl = std::make_shared<TSpeedControl>();
  help->Music = plat::LoadSound(medien::Sounds::kHelpMusic);
  help->Kanal = plat::PlaySound(help->Music);
  help->SpeedControl->Start();
  return help;
}

int32_t THelp::show() {
  const std::optional<TScreenFrame> frame = ScreenFrame(SpeedControl);
  if (!frame) return 0;
  const auto& [timer, t] = *frame;
  const float H = static_cast<float>(WindowHeight);
  const std::vector<float> zoom = {Zoom, Zoom};

  if (t < kHelpRestEnd) {
    const float a_back = Ramp(timer, kHelpFadeIn, 0);
    const float a_first = Ramp(timer, kHelpFadeIn, 500);
    const float a_middle = Ramp(timer, kHelpFadeIn, 4000);
    const float a_last = Ramp(timer, kHelpFadeIn, 11000);
    Backdrop(kOverlayBackdrop * a_back);

    // The first sentence shakes sideways or up and down, then comes to rest.
    plat::SetAlpha(a_first);
    const float d_first = Damping(t, 2500);
    for (int i = 0; i <= 8; ++i) {
      const float s = d_first * Wave(timer, Duration[i], 100 * i);
      TextLine[i]->draw(X[i] + s * MovingWayX[i], 0.3f * H + s * MovingWayY[i], 0, zoom);
    }

    // The other two swing about their reference points, neighbours in
    // opposite senses.
    plat::SetAlpha(a_middle);
    const float d_middle = Damping(t, 6000);
    for (int i = 9; i <= 14; ++i) {
      const float r = static_cast<float>(12 * Alternating(i)) * d_middle *
                      Wave(timer, Duration[14 - i], 100 * i);
      TextLine[i]->draw(X[i], 0.42f * H, r, zoom);
    }
    for (int i = 15; i <= 20; ++i) {
      const float r = static_cast<float>(12 * Alternating(i)) * d_middle *
                      Wave(timer, Duration[i - 10], 100 * i);
      TextLine[i]->draw(X[i], 0.5f * H, r, zoom);
    }

    plat::SetAlpha(a_last);
    TextLine[21]->draw(X[21], 0.63f * H, 0, zoom);
  } else if (t <= kHelpEnd) {
    // Everything at rest, fading out together.
    const float k = 1.0f - Ramp(timer, kHelpEnd - kHelpRestEnd, kHelpRestEnd);
    Backdrop(kOverlayBackdrop * k);
    plat::SetAlpha(k);
    for (int i = 0; i <= 20; ++i)
      TextLine[i]->draw(X[i], (i <= 8 ? 0.3f : i <= 14 ? 0.42f : 0.5f) * H, 0, zoom);
    TextLine[21]->draw(X[21], 0.63f * H, 0, zoom);
  } else {
    // The music lasts as long as the help and plays out by itself. The
    // global may be the only owner: keep this object until we return.
    IniFileFound = kHelpSeen;
    const std::shared_ptr<THelp> self = std::move(Help);
    Help = nullptr;
  }
  return 0;
}

int32_t DeleteTHelp() {
  if (Help) {
    plat::StopChannel(Help->Kanal);
    Help = nullptr;
  }
  return 0;
}
