#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <future>
#include <vector>

#include "app/startup.h"
#include "core/globals.h"
#include "core/shared.h"
#include "core/tunables.h"
#include "font/fenwix_font.h"
#include "medien/names.h"
#include "menus/menu.h"
#include "platform/platform.h"
#include "puzzle/gitter_preview.h"
#include "puzzle/puzzle.h"
#include "screens/intro.h"
#include "screens/overlays.h"
#include "storage/settings.h"
#include "storage/state_text.h"
#include "widgets/horizontal_bar.h"
#include "widgets/image_preview.h"
#include "widgets/mac_dock.h"

WindowChoice DesktopWindow(int32_t desktopWidth, int32_t desktopHeight) {
  double s;
  if (4 * static_cast<int64_t>(desktopHeight) <= 3 * static_cast<int64_t>(desktopWidth))
    s = std::min(1.0, kDesktopShare * desktopHeight / kCanvasHeight);
  else
    s = std::min(1.0, kDesktopShare * desktopWidth / kCanvasWidth);
  WindowChoice c;
  c.XScale = c.YScale = static_cast<float>(s);
  c.Width = static_cast<int32_t>(kCanvasWidth * static_cast<double>(c.XScale));
  c.Height = static_cast<int32_t>(kCanvasHeight * static_cast<double>(c.YScale));
  return c;
}

bool AcceptStoredWindow(int32_t width, int32_t height, int32_t desktopWidth, int32_t desktopHeight,
                        WindowChoice& out) {
  // The share is 15/16, so these products are exact.
  if (width > kDesktopShare * desktopWidth || height > kDesktopShare * desktopHeight) return false;
  // A stored size below the smallest the window-size menu offers would leave
  // little room to play: the desktop's window opens, unless the desktop
  // itself gives no more.
  const WindowChoice fallback = DesktopWindow(desktopWidth, desktopHeight);
  const int32_t minWidth = std::max(1, std::min(kMinWindowWidth, fallback.Width));
  const int32_t minHeight = std::max(1, std::min(kMinWindowHeight, fallback.Height));
  if (width < minWidth || height < minHeight) return false;
  out.Width = width;
  out.Height = height;
  out.XScale = static_cast<float>(static_cast<double>(width) / kCanvasWidth);
  out.YScale = static_cast<float>(static_cast<double>(height) / kCanvasHeight);
  return true;
}

namespace {

// The window size the settings file stores, when it can be read and fits
// this desktop; else the desktop's own. A stored size too large or too small
// for this desktop (a smaller screen than the one it was stored on, or the
// window of a tiny one) keeps the file open: ReadIniFile scales the stored
// puzzle to the desktop's window.
WindowChoice ChooseWindow() {
  const int32_t dw = plat::DesktopWidth();
  const int32_t dh = plat::DesktopHeight();
  WindowChoice choice;
  int32_t w = 0, h = 0;
  if (ReadSettingsWindowSize(w, h) && AcceptStoredWindow(w, h, dw, dh, choice)) return choice;
  return DesktopWindow(dw, dh);
}

// The game's own pictures fail to load only when the memory can't hold
// them: a menu without them would be broken. (The font is checked where it
// loads: without a font loader it is missing for another reason.)
void EnsureOwnPictures() {
  const bool all = Background && MenuTable && MacDockImitat_Vertikal_Left->Image &&
                   MacDockImitat_Vertikal_Right->Image && MacDockImitat_Horizontal->Image &&
                   MacDockImitat_Horizontal->Titels && HorizontalBar[0]->ButtonImage &&
                   HorizontalBar[0]->BarImage;
  if (!all) plat::EndOutOfMemory();
}

}  // namespace

std::shared_ptr<TIntro> StartUp() {
  RegisterEmbeddedResources();
  // The background decodes while the window opens: the first frame waits for
  // both, and neither needs the other.
  std::future<plat::PixmapRef> background =
      std::async(std::launch::async | std::launch::deferred,
                 [] { return plat::LoadPixmap(medien::etc::kBackground); });
  InitBmpFont();
  plat::SetGraphicsDriver();
  // A test may have set a main menu of its own.
  if (!MainMenuHook) MainMenuHook = Menu;
  plat::SeedRnd(plat::Millisecs());
  plat::SetAppTitle("VudivUdover");

  OpenSettingsFile();

  const WindowChoice window = ChooseWindow();
  if (!OpenGameWindow(window.Width, window.Height, window.XScale, window.YScale)) {
    background.wait();
    plat::Notify("The window couldn't be opened.");
    plat::End(EXIT_FAILURE);
  }

  plat::SetClsColor(255, 255, 255);
  plat::SetBlend(plat::ALPHABLEND);

  Background = plat::LoadImage(background.get());
  FitBackground();
  DrawBackground();
  plat::Flip();

  MenuTable = plat::LoadImage(medien::etc::kMenuTable);
  LoadGameFont();
  if (!Font && plat::LastLoadOutOfMemory()) plat::EndOutOfMemory();

  ClearMenuButtons();
  ButtonSound.assign(3, nullptr);
  Puzzle = TPuzzle::erschaffen("", kNewBoardPieces, 1);

  MacDockImitat_Vertikal_Left = TMacDockImitat_Vertikal_Left::build(
      kMotifBarHeight, kMotifBarFrames, medien::Reihe1::kMotive1, kMotifFrameWidth,
      kMotifFrameHeight);
  MacDockImitat_Vertikal_Right = TMacDockImitat_Vertikal_Right::build(
      kMotifBarHeight, kMotifBarFrames, medien::Reihe1::kMotive2, kMotifFrameWidth,
      kMotifFrameHeight);
  MacDockImitat_Horizontal = TMacDockImitat_Horizontal::build(
      kCommandBarWidth, kCommandBarFrames, medien::etc::kMenuSymbols, kCommandFrameWidth,
      kCommandFrameHeight, medien::etc::kMenuTitels);
  HorizontalBar = {THorizontalBar::build(kSliderX, kSliderY, kSliderWidth, kSliderMin, kSliderStart,
                                         kSliderMax, medien::etc::kHorizontalBarButton3,
                                         medien::etc::kHorizontalBar, 0, kSliderKeyStep)};
  ClearMenuChoice();
  ImagePreview = std::make_shared<TImagePreview>();
  ClearPicturePaths();
  GitterPreview = std::make_shared<TGitterPreview>();
  EnsureOwnPictures();

  NoteIniFileFound(ReadIniFile());
  // Only now is there a whole state to store: an end before (the display
  // lost during the cut of the stored board, a shortage of memory) leaves the
  // settings as they are.
  plat::StoreAtEnd([] { SaveIniFile(); });
  // What the intro's first frame doesn't need is prepared in its later ones.
  PlanPreparation();
  std::shared_ptr<TIntro> intro = TIntro::start({"HAVE FUN", "WITH", "KAVRO", "PUZZLE"});
  NextKey();
  return intro;
}
