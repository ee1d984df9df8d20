// The program as start-up leaves it for the main menu, on the headless
// backend: window, background, font, the three icon bars, the slider, the
// motif preview with the rose and a 24-piece grid, and an empty board. A
// player script then acts frame by frame.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/startup.h"
#include "core/globals.h"
#include "font/fenwix_font.h"
#include "menus/menu.h"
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

  void SetUp() override { NewProgram(959, 719); }
  void TearDown() override { ResetProgramGlobals(); }

  // A fresh program in a w x h window on a dw x dh desktop, as start-up
  // builds it (the window's size comes from a settings file; without one for
  // w = 0, in the desktop's default window), with the rose
  // in the preview and a 24-piece grid, as on a first run.
  void NewProgram(int w, int h, int dw = 2000, int dh = 1500) {
    plat::test::Install();
    plat::test::SetRaster(false);  // nothing here reads pixels back
    ResetProgramGlobals();
    Rec() = Recording{};
    player_.clear();
    plat::test::SetDesktop(dw, dh);
    const std::string ini = TestHome() + "/.VudivUdover.ini";
    if (w > 0) {
      std::ofstream(ini, std::ios::binary) << w << "\r\n" << h << "\r\n";
    } else {
      std::remove(ini.c_str());
    }
    // Start-up adds the font module's loader once per process; every test
    // begins with a fresh platform.
    plat::AddFontLoader(std::make_shared<TFenwixFontLoader>());
    StartUp();
    if (w > 0) {
      ASSERT_EQ(WindowWidth, w);
    }
    ASSERT_NE(Font, nullptr);
    Image_Selection(1, 0);
    ASSERT_NE(ImagePreview->Image, nullptr);
    Rec() = Recording{};
    firstFlip_ = plat::test::FlipCount();  // start-up presents one frame
    plat::test::OnFlip([this](int) { Step(); });
  }
  // Runs f without the player at the frames it presents (where the script
  // has run out, a frame would close the window).
  void WithoutPlayer(const std::function<void()>& f) {
    plat::test::OnFlip(nullptr);
    f();
    plat::test::OnFlip([this](int) { Step(); });
  }
  // Frames the menu has presented.
  int MenuFrames() const { return plat::test::FlipCount() - firstFlip_; }

  // ---- the player, one step per presented frame
  // A step returns true when it is done; a waiting step returns false until
  // its moment has come. When the script runs out the window is closed.
  void Do(const std::function<void()>& f) {
    player_.push_back([f] {
      f();
      return true;
    });
  }
  void WaitUntil(std::function<bool()> p) { player_.push_back(std::move(p)); }
  void Wait(int frames) {
    for (int k = 0; k < frames; ++k) Do([] {});
  }
  // Press and release over three frames, so every widget sees each state.
  void Click(int x, int y, int button = 1) {
    Do([=] { plat::test::MouseMove(x, y); });
    Do([=] { plat::test::MousePress(button); });
    Do([=] { plat::test::MouseRelease(button); });
  }
  void Command(int k) {
    const TMacDockImitat_Horizontal& b = *MacDockImitat_Horizontal;
    const int start = static_cast<int>(GlobalXScale * 750.0) - b.HalfWidth;
    Click(start + static_cast<int>((k + 0.5) * b.WholeWidth / 9),
          static_cast<int>(GlobalYSCale * 900.0) - 3);
  }
  void Motif(int series, int k) {
    const int whole = series == 1 ? MacDockImitat_Vertikal_Left->WholeHeight
                                  : MacDockImitat_Vertikal_Right->WholeHeight;
    const int y = static_cast<int>(GlobalYSCale * 563.0) - whole / 2 +
                  static_cast<int>((k + 0.5) * whole / 16);
    Click(series == 1 ? static_cast<int>(GlobalXScale * 6.0) + 3
                      : static_cast<int>(GlobalXScale * 1494.0) - 3,
          y);
  }
  void Preview() { Click(ImagePreview->MidX, ImagePreview->MidY); }

  // Runs the menu with the script: true when it returned, false when the
  // program ended inside it.
  bool RunMenu() {
    try {
      Menu();
      return true;
    } catch (const plat::test::ProgramEnded&) {
      return false;
    }
  }

  // A board that holds a picture (enough for "a puzzle exists").
  static void MakeRunningPuzzle(uint8_t finished = 0) {
    Puzzle->Bild = plat::CreateImage(8, 8);
    Puzzle->fertig = finished;
  }

  static std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (const auto& d : plat::test::Dialogs())
      if (d.kind == plat::test::Dialog::Notify) out.push_back(d.text);
    return out;
  }
  static int TimesPlayed(const std::string& name) {
    int n = 0;
    for (const auto& p : plat::test::PlayedSounds()) n += plat::SoundName(p.sound) == name;
    return n;
  }
  static bool Embedded(const std::string& url) {
    std::string name;
    const uint8_t* data;
    size_t size;
    return plat::IsResourceUrl(url, &name) && plat::FindResource(name, data, size);
  }

 private:
  void Step() {
    if (player_.empty()) {
      plat::test::RequestClose();
      return;
    }
    if (player_.front()()) player_.pop_front();
  }
  std::deque<std::function<bool()>> player_;
  int firstFlip_ = 0;
};
