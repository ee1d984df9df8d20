// Stand-in until the congratulations overlay is built: its music, plate and
// timing, with the word drawn plainly instead of the letter animation.
#include "app/globals.h"
#include "screens/congratulations.h"

std::shared_ptr<TCongratulations> TCongratulations::start() {
  auto c = std::make_shared<TCongratulations>();
  c->SpeedControl = std::make_shared<TSpeedControl>();
  c->WaitSequence = c->SpeedControl->CreateWaitingSequence(2000, 400, 15, 2, 0);
  c->Music = plat::LoadSound("incbin::medien/Sounds/CongratulationsMusic.ogg");
  c->C_Background = plat::LoadImage("incbin::medien/etc/Congratulationsbackground.png");
  plat::MidHandleImage(c->C_Background);
  plat::PlaySound(c->Music);
  c->SpeedControl->Start();
  return c;
}

int32_t TCongratulations::show() {
  SpeedControl->UpdateTime();
  const int32_t t = SpeedControl->Duration;
  if (t > 9000) return 0;
  // Opaque until 6000 ms, then fading linearly over the last 3000 ms: at t = 7500 the fade is 0.5
  // and so is the alpha.
  const float fade = t < 6000 ? 0.0f : (t - 6000) / 3000.0f;
  plat::SetAlpha(1.0f - fade);
  plat::SetScale(2 * GlobalXScale, 2 * GlobalYSCale);
  // The handle is centred at start, so the plate's middle sits at these fractions of the window; a
  // failed load skips only the plate.
  if (C_Background) plat::DrawImage(C_Background, 0.485f * WindowWidth, 0.505f * WindowHeight);
  // Back to plain scale, or the word would be drawn at the plate's double size.
  plat::SetScale(GlobalXScale, GlobalYSCale);
  const char* word = "CONGRATULATIONS";
  // Text sizes are unscaled font pixels, so half the scaled width and height centre the word.
  plat::DrawText(word, WindowWidth / 2 - plat::TextWidth(word) * GlobalXScale / 2,
                 WindowHeight / 2 - plat::TextHeight(word) * GlobalYSCale / 2);
  return 0;
}
