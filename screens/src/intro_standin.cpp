// Stand-in until the intro is built: the music and the timer as the driver
// needs them, and the four lines drawn plainly so a frame shows the text.
#include <algorithm>

#include "app/globals.h"
#include "screens/intro.h"

std::shared_ptr<TIntro> TIntro::start(const std::vector<std::string>& texts) {
  auto intro = std::make_shared<TIntro>();
  intro->texts_.assign(texts.begin(), texts.begin() + std::min<size_t>(4, texts.size()));
  intro->SpeedControl = std::make_shared<TSpeedControl>();
  intro->Music = plat::LoadSound("incbin::medien/Sounds/IntroMusic.ogg");
  plat::PlaySound(intro->Music);
  intro->SpeedControl->Start();
  return intro;
}

int32_t TIntro::Draw(float lift) {
  for (size_t i = 0; i < texts_.size(); ++i)
    plat::DrawText(texts_[i], 0.2f * WindowWidth, (0.2f + 0.15f * i + lift) * WindowHeight);
  return 0;
}

int32_t TIntro::GoIn() {
  SpeedControl->UpdateTime();
  return Draw(0.0f);
}

int32_t TIntro::GoOut() {
  SpeedControl->UpdateTime();
  return Draw((SpeedControl->Duration - 7000) / 3000.0f);
}
