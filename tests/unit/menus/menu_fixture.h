// The program as start-up leaves it for the main menu, on the headless
// backend: window, background, font, the three icon bars, the slider, the
// motif preview with the rose and a 24-piece grid, and an empty board. A
// player script then acts frame by frame.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/globals.h"
#include "font/fenwix_font.h"
#include "menus/menu.h"
#include "platform/embedded.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "puzzle/gitter_preview.h"
#include "puzzle/puzzle.h"
#include "recording.h"
#include "test_home.h"
#include "widgets/horizontal_bar.h"
#include "widgets/image_preview.h"
#include "widgets/mac_dock.h"

class MenuTest : public testing::Test {
 protected:
  static constexpr const char* kRose = "incbin::medien/Reihe1/Rose.jpg";

  void SetUp() override {
    static const bool registered = [] {
      for (const auto& f : plat::EmbeddedFiles())
        if (f.name) plat::RegisterResource(f.name, f.data, f.size);
      return true;
    }();
    (void)registered;
    Programm(959, 719);
  }
  void TearDown() override { ResetProgramGlobals(); }

  // A fresh program in a w x h window, as start-up builds it.
  void Programm(int w, int h) {
    plat::test::Install();
    plat::test::SetRaster(false);  // nothing here reads pixels back
    ResetProgramGlobals();
    Rec() = Aufzeichnung{};
    spieler_.clear();
    plat::test::OnFlip([this](int) { Schritt(); });

    plat::Graphics(w, h);
    WindowWidth = plat::GraphicsWidth();
    WindowHeight = plat::GraphicsHeight();
    GlobalXScale = GlobalYSCale = static_cast<float>(w) / 1500.0f;
    plat::SetBlend(plat::ALPHABLEND);
    Background = plat::LoadImage("incbin::medien/etc/Background.jpg");
    BackgroundZoom = {static_cast<float>(WindowWidth) / plat::ImageWidth(Background),
                      static_cast<float>(WindowHeight) / plat::ImageHeight(Background)};
    MenuTable = plat::LoadImage("incbin::medien/etc/MenuTable.png");
    plat::AddFontLoader(std::make_shared<TFenwixFontLoader>());
    Font = LoadBitmapFont("incbin::medien/etc/bitmapfont.png", 92, 95, 48, charlist, 0, 0);
    ASSERT_NE(Font, nullptr);
    plat::SetImageFont(Font);

    Button.assign(2, nullptr);
    ButtonSound.assign(3, nullptr);
    Puzzle = TPuzzle::erschaffen("", 12, 1);
    MacDockImitat_Vertikal_Left =
        TMacDockImitat_Vertikal_Left::build(928, 16, "incbin::medien/Reihe1/Motive1.png", 200, 150);
    MacDockImitat_Vertikal_Right = TMacDockImitat_Vertikal_Right::build(
        928, 16, "incbin::medien/Reihe1/Motive2.png", 200, 150);
    MacDockImitat_Horizontal =
        TMacDockImitat_Horizontal::build(945, 9, "incbin::medien/etc/MenuSymbols.png", 180, 184,
                                         "incbin::medien/etc/MenuTitels.png");
    HorizontalBar = {THorizontalBar::build(750, 650, 400, 0.0f, 7.5f, 23.999f,
                                           "incbin::medien/etc/HorizontalBarButton3.png",
                                           "incbin::medien/etc/HorizontalBar.png", 0, 2)};
    GetSelectedFrame.assign(3, 0);
    ImagePreview = std::make_shared<TImagePreview>();
    MemoImagePath.assign(2, "");
    GitterPreview = std::make_shared<TGitterPreview>();
    Image_Selection(1, 0);  // the rose, as on the first run
    ASSERT_NE(ImagePreview->Image, nullptr);
  }

  // ---- the player, one step per presented frame
  // A step returns true when it is done; a waiting step returns false until
  // its moment has come. When the script runs out the window is closed.
  void Tue(std::function<void()> f) {
    spieler_.push_back([f] {
      f();
      return true;
    });
  }
  void WarteBis(std::function<bool()> p) { spieler_.push_back(std::move(p)); }
  void Warte(int frames) {
    for (int k = 0; k < frames; ++k) Tue([] {});
  }
  // Press and release over three frames, so every widget sees each state.
  void Klick(int x, int y, int button = 1) {
    Tue([=] { plat::test::MouseMove(x, y); });
    Tue([=] { plat::test::MousePress(button); });
    Tue([=] { plat::test::MouseRelease(button); });
  }
  void Befehl(int k) {
    const TMacDockImitat_Horizontal& b = *MacDockImitat_Horizontal;
    const int start = static_cast<int>(GlobalXScale * 750.0) - b.HalfWidth;
    Klick(start + static_cast<int>((k + 0.5) * b.WholeWidth / 9),
          static_cast<int>(GlobalYSCale * 900.0) - 3);
  }
  void Motiv(int reihe, int k) {
    const int whole = reihe == 1 ? MacDockImitat_Vertikal_Left->WholeHeight
                                 : MacDockImitat_Vertikal_Right->WholeHeight;
    const int y = static_cast<int>(GlobalYSCale * 563.0) - whole / 2 +
                  static_cast<int>((k + 0.5) * whole / 16);
    Klick(reihe == 1 ? static_cast<int>(GlobalXScale * 6.0) + 3
                     : static_cast<int>(GlobalXScale * 1494.0) - 3,
          y);
  }
  void Vorschau() { Klick(ImagePreview->MidX, ImagePreview->MidY); }

  // Runs the menu with the script: true when it returned, false when the
  // program ended inside it.
  bool Lauf() {
    try {
      Menu();
      return true;
    } catch (const plat::test::ProgramEnded&) {
      return false;
    }
  }

  // A board that holds a picture (enough for "a puzzle exists").
  static void LaufendesPuzzle(uint8_t fertig = 0) {
    Puzzle->Bild = plat::CreateImage(8, 8);
    Puzzle->fertig = fertig;
  }

  static std::vector<std::string> Meldungen() {
    std::vector<std::string> out;
    for (const auto& d : plat::test::Dialogs())
      if (d.kind == plat::test::Dialog::Notify) out.push_back(d.text);
    return out;
  }
  static int Gespielt(const std::string& name) {
    int n = 0;
    for (const auto& p : plat::test::PlayedSounds()) n += plat::SoundName(p.sound) == name;
    return n;
  }
  static bool Eingebettet(const std::string& url) {
    std::string name;
    const uint8_t* data;
    size_t size;
    return plat::IsResourceUrl(url, &name) && plat::FindResource(name, data, size);
  }

 private:
  void Schritt() {
    if (spieler_.empty()) {
      plat::test::RequestClose();
      return;
    }
    if (spieler_.front()()) spieler_.pop_front();
  }
  std::deque<std::function<bool()>> spieler_;
};
