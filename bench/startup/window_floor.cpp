// The least a start of this game can cost on this machine: open the window
// the game opens on a first run and show the menu background once, stretched,
// through the same platform layer (decoded while the window opens, as the game
// does), then wait for the close request. Whatever the game's start takes
// beyond this program is the game's own start-up.
//
//   window_floor      (real window; startup_bench --floor runs it)
#include <future>

#include "app/startup.h"
#include "platform/platform.h"
#include "platform/testing.h"

int main() {
  RegisterEmbeddedResources();
  std::future<plat::PixmapRef> picture = std::async(
      std::launch::async, [] { return plat::LoadPixmap("incbin::medien/etc/Background.jpg"); });
  plat::SetGraphicsDriver();
  plat::SetAppTitle("VudivUdover");
  const WindowChoice window = DesktopWindow(plat::DesktopWidth(), plat::DesktopHeight());
  if (!plat::Graphics(window.Width, window.Height, 0, 60)) return 1;
  const plat::ImageRef background = plat::LoadImage(picture.get());
  const int bw = plat::ImageWidth(background);
  const int bh = plat::ImageHeight(background);
  if (bw <= 0 || bh <= 0) return 1;
  plat::SetScale(static_cast<float>(plat::GraphicsWidth()) / static_cast<float>(bw),
                 static_cast<float>(plat::GraphicsHeight()) / static_cast<float>(bh));
  plat::DrawImage(background, 0, 0, 0);
  plat::Flip();
  while (!plat::AppTerminate()) {
    plat::Delay(5);
    plat::PollSystem();
  }
  return 0;
}
