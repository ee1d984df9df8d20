// A cut board on the headless backend with the game's sounds, and the
// frame-by-frame input of a player.
#pragma once

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "fixture.h"
#include "platform/embedded.h"
#include "screens/congratulations.h"

class PlayTest : public PuzzleTest {
 protected:
  void SetUp() override {
    static const bool registered = [] {
      for (const auto& f : plat::EmbeddedFiles())
        if (f.name) plat::RegisterResource(f.name, f.data, f.size);
      return true;
    }();
    (void)registered;
    PuzzleTest::SetUp();
    plat::test::SetRaster(false);  // the hit test reads the pieces' own alpha maps
  }

  static TPuzzle& P() { return *Puzzle; }

  // A cut board of s x r pieces over a w x h picture, drawn in index order,
  // with the input queues and the drawing record empty again.
  static void Board(int s, int r, int w = 400, int h = 300) {
    P().Bild = Picture(w, h);
    RegularGrid(P(), s, r, w, h);
    P().Reihenfolge->resize(s * r);
    for (int p = 0; p < s * r; ++p) (*P().Reihenfolge)[p] = p;
    P().zerschneiden();
    plat::test::ClearCalls();
  }

  // Every piece at its own spot, far from fitting any neighbour: 300 pixels
  // apart on a diagonal grid and each at another angle.
  static void Scatter() {
    for (int i = 0; i < P().Spalten; ++i)
      for (int j = 0; j < P().Reihen; ++j)
        Place(i, j, 60.0f + 300.0f * i, 60.0f + 300.0f * j, 11.0f * (i * P().Reihen + j));
  }

  static void Place(int i, int j, float x, float y, float d) {
    P().Puzzleteil_X[i][j] = x;
    P().Puzzleteil_Y[i][j] = y;
    P().Puzzleteil_Drehwinkel[i][j] = d;
  }
  static float X(int i, int j) { return P().Puzzleteil_X[i][j]; }
  static float Y(int i, int j) { return P().Puzzleteil_Y[i][j]; }
  static float D(int i, int j) { return P().Puzzleteil_Drehwinkel[i][j]; }

  // A piece image of w x h pixels, handle at its centre, alpha by pixel.
  static plat::ImageRef PieceImage(int w, int h, const std::function<uint8_t(int, int)>& alpha) {
    auto pm = plat::TPixmap::Create(w, h, plat::PixFormat::RGBA8888);
    for (int x = 0; x < w; ++x)
      for (int y = 0; y < h; ++y) pm->WritePixel(x, y, uint32_t(alpha(x, y)) << 24 | 0x808080u);
    auto img = plat::LoadImage(pm);
    plat::MidHandleImage(img);
    return img;
  }

  // One frame of play as the main loop runs it: the board, then the present.
  static void Frame(int n = 1) {
    for (int k = 0; k < n; ++k) {
      P().verwenden();
      plat::Flip();
    }
  }
  static void MoveMouse(int x, int y) { plat::test::MouseMove(x, y); }

  // Hovers, grabs with `button`, drags by (dx, dy) and lets go: one frame
  // for each step, as a player's hand would.
  static void Drag(int x, int y, int dx, int dy, int button = 1) {
    MoveMouse(x, y);
    Frame(2);  // hovered
    plat::test::MousePress(button);
    Frame();  // grabbed
    MoveMouse(x + dx, y + dy);
    Frame();  // moved
    plat::test::MouseRelease(button);
    Frame();  // released: the snap test
  }

  static int TimesPlayed(const plat::SoundRef& s) {
    int n = 0;
    for (const auto& p : plat::test::PlayedSounds()) n += s && p.sound == s;
    return n;
  }
  static std::vector<int32_t> Order() { return *P().Reihenfolge; }
};
