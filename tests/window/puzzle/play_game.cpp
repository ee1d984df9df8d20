// A small puzzle in a real window, played by input from outside: the board
// is cut, flies in and then runs frame by frame as the main loop runs it.
// Prints each piece's start pose and solved centre, then "ready"; then
// "seen X Y BUTTON WHEEL" whenever a frame saw the mouse otherwise than the
// frame before; once one compound holds every piece it prints the compounds
// and ends with status 0.
#include <cstdio>
#include <cstdlib>
#include <tuple>

#include "core/globals.h"
#include "core/shared.h"
#include "platform/embedded.h"
#include "platform/platform.h"
#include "puzzle/gitter_preview.h"
#include "puzzle/puzzle.h"
#include "widgets/image_preview.h"

// Nothing types into this window, so the fly-in never opens the menu.
int Menu() {
  plat::FlushKeys();
  plat::FlushMouse();
  if (Puzzle) Puzzle->SyncMouseWheel();
  return 0;
}

namespace {

plat::ImageRef Picture(int w, int h) {
  auto pm = plat::TPixmap::Create(w, h, plat::PixFormat::RGBA8888);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      pm->WritePixel(x, y,
                     0xFF000000u | uint32_t(40 + 200 * x / w) << 16 |
                         uint32_t(40 + 200 * y / h) << 8 | uint32_t((x + y) % 160));
  return plat::LoadImage(pm);
}

void PrintState(const char* what) {
  const TPuzzle& p = *Puzzle;
  for (const std::string& v : p.Verbund) std::printf("compound %s\n", v.c_str());
  std::printf("finished %d\n%s\n", p.fertig, what);
  std::fflush(stdout);
}

}  // namespace

int main() {
  for (const auto& f : plat::EmbeddedFiles())
    if (f.name) plat::RegisterResource(f.name, f.data, f.size);
  plat::SetGraphicsDriver();
  MainMenuHook = Menu;
  plat::SetAppTitle("VudivUdover");
  if (!plat::Graphics(800, 600)) return 3;
  WindowWidth = plat::GraphicsWidth();
  WindowHeight = plat::GraphicsHeight();
  GlobalXScale = GlobalYSCale = WindowWidth / 1500.0f;
  plat::SetClsColor(255, 255, 255);
  plat::SetBlend(plat::ALPHABLEND);
  Background = plat::LoadImage("incbin::medien/etc/Background.jpg");
  BackgroundZoom = {1.0f, 1.0f};
  if (Background)
    BackgroundZoom = {float(WindowWidth) / plat::ImageWidth(Background),
                      float(WindowHeight) / plat::ImageHeight(Background)};

  ImagePreview = std::make_shared<TImagePreview>();
  ImagePreview->Image = Picture(480, 360);
  GitterPreview = std::make_shared<TGitterPreview>();
  GitterPreview->Gitter_berechnen(1, 480, 360);  // 6 pieces
  Puzzle = TPuzzle::erschaffen("", 12, 1);
  TPuzzle& p = *Puzzle;
  p.Gitter_importieren();
  p.importieren();
  plat::SetColor(255, 255, 255);
  p.FlyIn();
  for (int i = 0; i < p.Spalten; ++i)
    for (int j = 0; j < p.Reihen; ++j)
      std::printf("piece %d %d %.3f %.3f %.3f %.3f %.3f\n", i, j, p.Puzzleteil_X[i][j],
                  p.Puzzleteil_Y[i][j], p.Puzzleteil_Drehwinkel[i][j], p.Ziel_X[i][j],
                  p.Ziel_Y[i][j]);
  std::printf("ready\n");
  std::fflush(stdout);

  // The main loop's frame as far as the board goes; at most two minutes.
  int after = -1;
  std::tuple<int, int, bool, int> seen{-1, -1, false, 0};
  for (int frame = 0; frame < 7200; ++frame) {
    ResetAllGraphics();
    plat::SetScale(BackgroundZoom[0], BackgroundZoom[1]);
    if (Background) plat::DrawImage(Background, 0, 0);
    plat::SetScale(1, 1);
    p.verwenden();
    // What this frame's moves went by: the test sends its next input once
    // the game has seen the last.
    const std::tuple<int, int, bool, int> now{plat::MouseX(), plat::MouseY(), plat::MouseDown(1),
                                              plat::MouseZ()};
    if (now != seen) {
      seen = now;
      std::printf("seen %d %d %d %d\n", std::get<0>(now), std::get<1>(now), std::get<2>(now),
                  std::get<3>(now));
      std::fflush(stdout);
    }
    plat::SetRotation(0);
    plat::SetColor(255, 255, 255);
    plat::Flip();
    if (plat::AppTerminate()) break;
    if (p.fertig == 2 && after < 0) after = 0;
    if (after >= 0 && ++after > 10) {
      PrintState("done");
      return 0;
    }
  }
  PrintState("not finished");
  return 2;
}
