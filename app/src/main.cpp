// The game's entry: for now the first window only, sized by the window-size
// rule for a start without settings, white until Escape or a close request.
#include <algorithm>
#include <cstdio>

#include "platform/platform.h"

int main() {
  plat::SetGraphicsDriver();
  plat::SetAppTitle("VudivUdover");

  const int dw = plat::DesktopWidth(), dh = plat::DesktopHeight();
  const double s = (4 * dh <= 3 * dw) ? std::min(1.0, 0.9375 * dh / 1125)
                                      : std::min(1.0, 0.9375 * dw / 1500);
  const float scale = static_cast<float>(s);
  const int width = static_cast<int>(1500.0 * static_cast<double>(scale));
  const int height = static_cast<int>(1125.0 * static_cast<double>(scale));
  if (!plat::Graphics(width, height, 0, 60)) {
    std::fprintf(stderr, "vudivudover: cannot open a %d x %d window\n", width, height);
    return 1;
  }
  plat::SetClsColor(255, 255, 255);
  for (;;) {
    plat::Cls();
    plat::Flip();
    if (plat::KeyHit(plat::KEY_ESCAPE) || plat::AppTerminate()) break;
  }
  plat::End();
}
