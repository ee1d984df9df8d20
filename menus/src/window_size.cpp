// The window-size menu: a miniature desktop with a miniature of the game's
// window whose size follows the piece-count slider, borrowed while the menu
// runs. OK or a click on the miniature re-creates the window at that size and
// fits the font, the bars, the preview and a running puzzle to it.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/program_reset.h"
#include "core/shared.h"
#include "core/tunables.h"
#include "medien/names.h"
#include "menus/menu.h"
#include "platform/platform.h"
#include "puzzle/gitter_preview.h"
#include "puzzle/poses.h"
#include "puzzle/puzzle.h"
#include "screens/credits.h"
#include "screens/help.h"
#include "storage/menu_scene.h"
#include "storage/rescale.h"
#include "storage/settings.h"
#include "storage/state_text.h"
#include "widgets/button.h"
#include "widgets/horizontal_bar.h"
#include "widgets/image_preview.h"
#include "widgets/mac_dock.h"

namespace {

// The scale of the smallest window, 400 x 300.
constexpr float MinWindowScale = static_cast<float>(kMinWindowWidth) / kCanvasWidth;

// While the slider holds a size position, an end of the program must store
// the piece count it held before; the destructor also covers the unwinding.
class TParkedSlider {
 public:
  explicit TParkedSlider(float value) { ParkPieceCountValue(value); }
  ~TParkedSlider() { ReleasePieceCountValue(); }
  TParkedSlider(const TParkedSlider&) = delete;
  TParkedSlider& operator=(const TParkedSlider&) = delete;
};

// The menu's pictures and buttons as built, decoded once for every visit:
// decoded in the menu's first frame they would make it late.
struct TWindowSizePictures {
  plat::ImageRef MiniScreen, MiniWindow, WindowCorner;
  std::shared_ptr<TButton> Ok, Cancel;
};

TWindowSizePictures LoadedPictures;

// Those missing are loaded again at the next call: a load that failed may
// succeed then.
const TWindowSizePictures& Pictures() {
  OnProgramReset([] { LoadedPictures = {}; });
  TWindowSizePictures& p = LoadedPictures;
  if (!p.MiniScreen) {
    p.MiniScreen = plat::LoadImage(medien::etc::kMiniScreen);
    plat::MidHandleImage(p.MiniScreen);
  }
  if (!p.MiniWindow) p.MiniWindow = plat::LoadImage(medien::etc::kMiniWindow);
  if (!p.WindowCorner) p.WindowCorner = plat::LoadImage(medien::etc::kAppleFensterecke);
  if (!p.Ok || !p.Ok->Image)
    p.Ok = TButton::build(550, 750, 160, 120, medien::etc::kOKButton, 1, 0, 0, 0);
  if (!p.Cancel || !p.Cancel->Image)
    p.Cancel = TButton::build(790, 750, 160, 120, medien::etc::kCancelButton, 1, 0, 0, 0);
  return p;
}

struct TWindowSizeMenu {
  int32_t PendingWindowWidth = 0;
  int32_t PendingWindowHeight = 0;
  float PendingWindowScale = 0.0f;
  float MaxWindowScale = 0.0f;
  float WindowScaleRange = 0.0f;
  float DesktopAspectFactor = 1.0f;
  float MiniWindowFactor = 1.0f;
  uint8_t MiniScreenState = 0;
  uint8_t MiniScreenClicked = 0;
  float SavedBarValue = 0.0f;
  int32_t OldWindowWidth = 0;
  int32_t OldWindowHeight = 0;
  int32_t GridRightEdge = 0;
  int32_t GridBottomEdge = 0;
  TPuzzle::Field SavedPieceX, SavedPieceY, SavedPieceAngle;
  uint8_t SavedFertig = 0;
  std::vector<std::string> SavedVerbund;
  float GridScaleFactor = 1.0f;
  int32_t DesktopWidth = 0;
  int32_t DesktopHeight = 0;

  plat::ImageRef MiniScreen, MiniWindow, WindowCorner;

  void Prepare();
  // One frame; true when the menu is to return with `result`.
  bool Frame(uint8_t& result);
  // Frame's steps.
  void ShowMiniScreen(int mx, int my);
  int FollowMiniScreen(bool inside, bool pressed);
  void DrawMiniScreenLit(int red, float left) const;
  bool Decided(plat::StillPart& still, uint8_t& result);
  void FollowSlider();
  void DrawMiniWindow() const;
  void DrawPendingSize() const;
  void SizeFromScale(float s);
  uint8_t Unchanged() const;
  uint8_t Apply();
  bool PuzzlePictureLoadable() const;
};

// The rule shared with opening a puzzle file, for a grid whose edges were
// measured in the old window; 1 for a grid or picture without size.
float RescaleFactorOf(const TWindowSizeMenu& m, int32_t GW, int32_t GH) {
  const int32_t IW = plat::ImageWidth(ImagePreview->Image);
  const int32_t IH = plat::ImageHeight(ImagePreview->Image);
  if (GW <= 0 || GH <= 0 || IW <= 0 || IH <= 0) return 1.0f;
  return PuzzleRescaleFactor(WindowWidth, WindowHeight, m.OldWindowWidth, m.OldWindowHeight, GW, GH,
                             IW, IH);
}

void TWindowSizeMenu::SizeFromScale(float s) {
  const int32_t w = static_cast<int32_t>(kCanvasWidth * s + 2.0f);
  PendingWindowWidth = 4 * (w / 4);
  // Rounding up may pass the desktop's limit by up to 2 pixels; such a size
  // would be refused at the next start, so the menu offers the next smaller.
  while (PendingWindowWidth > 4 && (PendingWindowWidth > kDesktopShare * DesktopWidth ||
                                    3 * (PendingWindowWidth / 4) > kDesktopShare * DesktopHeight))
    PendingWindowWidth -= 4;
  PendingWindowHeight = 3 * (PendingWindowWidth / 4);
}

void TWindowSizeMenu::Prepare() {
  DiscardInput(Puzzle.get());
  if (Help) DeleteTHelp();
  if (Credits) DeleteTCredits();

  GridScaleFactor = 1.0f;
  OldWindowWidth = WindowWidth;
  OldWindowHeight = WindowHeight;
  const TPuzzle& p = *Puzzle;
  if (p.Bild) {
    GridRightEdge = static_cast<int32_t>(ValueAt(p.x, p.Spalten, 0));
    GridBottomEdge = static_cast<int32_t>(ValueAt(p.y, 0, p.Reihen));
  }
  SavedPieceX = p.Puzzleteil_X;
  SavedPieceY = p.Puzzleteil_Y;
  SavedPieceAngle = p.Puzzleteil_Drehwinkel;
  SavedFertig = p.fertig;
  SavedVerbund = p.Verbund;

  const TWindowSizePictures& pictures = Pictures();
  MiniScreen = pictures.MiniScreen;
  MiniWindow = pictures.MiniWindow;
  WindowCorner = pictures.WindowCorner;

  DesktopWidth = plat::DesktopWidth();
  DesktopHeight = plat::DesktopHeight();
  const float sx = GlobalXScale, sy = GlobalYSCale;
  PendingWindowScale = sx;
  SizeFromScale(sx);

  const float wide = 0.75f * static_cast<float>(DesktopWidth);
  DesktopAspectFactor = DesktopHeight > 0 ? wide / static_cast<float>(DesktopHeight) : 1.0f;
  float m;
  if (4 * static_cast<int64_t>(DesktopHeight) <= 3 * static_cast<int64_t>(DesktopWidth)) {
    const float side = static_cast<float>(kDesktopShare) * static_cast<float>(DesktopHeight);
    m = side / kCanvasHeight;
    MiniWindowFactor = m > 0.0f ? sy / m : 1.0f;
  } else {
    const float side = static_cast<float>(kDesktopShare) * static_cast<float>(DesktopWidth);
    m = side / kCanvasWidth;
    MiniWindowFactor = m > 0.0f ? sx / m : 1.0f;
  }
  MaxWindowScale = m;
  // A desktop too small for 400 x 300 leaves the slider without a range:
  // every position then offers the smallest size that fits.
  WindowScaleRange = std::max(m - MinWindowScale, 0.0f);

  SavedBarValue = HorizontalBar[0]->Value;
  float value = 0.0f;
  if (WindowScaleRange > 0.0f) {
    const float d = sx - MinWindowScale;
    const float t = kSliderSpan * d;
    value = std::min(kSliderSpan, t / WindowScaleRange);
  }
  SetHorizontalBarValue(0, value);

  if (Button.size() < 2) Button.resize(2);
  // Copies: each visit starts from buttons as built.
  Button[0] = pictures.Ok ? std::make_shared<TButton>(*pictures.Ok) : nullptr;
  Button[1] = pictures.Cancel ? std::make_shared<TButton>(*pictures.Cancel) : nullptr;
  MiniScreenState = 0;
  MiniScreenClicked = 0;
}

// The miniature desktop is a button of its own: a press that leaves it is
// cancelled and counts again only after a release over it. Lit while the
// mouse is over it.
void TWindowSizeMenu::ShowMiniScreen(int mx, int my) {
  const float sx = GlobalXScale, sy = GlobalYSCale;
  const float r = DesktopAspectFactor;
  plat::SetScale(sx * r, sy);
  const float left = sx * (750.0f - 206.0f * r);
  const float right = sx * (750.0f + 206.0f * r);
  const bool inside = left <= mx && mx <= right && sy * 254.0f <= my && my <= sy * 566.0f;
  const int red = FollowMiniScreen(inside, plat::MouseDown(1));
  if (red > 0) DrawMiniScreenLit(red, left);
  plat::DrawImage(MiniScreen, sx * 750.0f, sy * 410.0f);
}

// The button's next state; the red of its frame, 0 for none.
int TWindowSizeMenu::FollowMiniScreen(bool inside, bool pressed) {
  switch (MiniScreenState) {
    case 0:
      if (!pressed && inside) {
        MiniScreenState = 1;
        return 180;
      }
      return 0;
    case 1:
      if (!inside) {
        MiniScreenState = 0;
        return 0;
      }
      if (pressed) MiniScreenState = 2;
      return 180;
    default:
      if (!inside) {
        MiniScreenState = 0;
        return 0;
      }
      if (!pressed) MiniScreenClicked = 1;
      return 255;
  }
}

// A red frame around the miniature; with another size chosen, the words
// CHANGE and SIZE beside it.
void TWindowSizeMenu::DrawMiniScreenLit(int red, float left) const {
  const float sx = GlobalXScale, sy = GlobalYSCale;
  plat::SetColor(red, 0, 0);
  plat::DrawRect(left - 4.0f, sy * 254.0f - 3.0f, 412.0f + 8.0f / sx, 312.0f + 6.0f / sy);
  if (PendingWindowWidth != WindowWidth) {
    plat::SetScale(sx, sy);
    plat::DrawText("CHANGE", sx * 180.0f, sy * 440.0f);
    plat::DrawText("SIZE", sx * 1030.0f, sy * 440.0f);
    plat::SetScale(sx * DesktopAspectFactor, sy);
  }
  plat::SetColor(255, 255, 255);
}

// OK or a click on the miniature takes the size chosen, Cancel keeps the
// window as it is; either ends the frame's still part and the menu.
bool TWindowSizeMenu::Decided(plat::StillPart& still, uint8_t& result) {
  const int32_t b = ShowButton(0, 1);
  if (b == 0 || MiniScreenClicked == 1) {
    still.End();
    result = PendingWindowWidth == WindowWidth ? Unchanged() : Apply();
    return true;
  }
  if (b == 1) {
    still.End();
    result = Unchanged();
    return true;
  }
  return false;
}

// The slider chooses the size, from 400 x 300 to the largest the desktop takes.
void TWindowSizeMenu::FollowSlider() {
  if (ShowHorizontalBar() == -1.0f) return;
  const float t = WindowScaleRange * HorizontalBar[0]->Value;
  const float s = MinWindowScale + t / kSliderSpan;
  SizeFromScale(s);
  PendingWindowScale = static_cast<float>(PendingWindowWidth) / kCanvasWidth;
}

// The miniature window and its title bar, as wide as the window chosen.
void TWindowSizeMenu::DrawMiniWindow() const {
  const float sx = GlobalXScale, sy = GlobalYSCale;
  const float x0 = 750.0f - 192.0f * DesktopAspectFactor;
  const float f = MiniWindowFactor * PendingWindowScale;
  plat::SetColor(221, 221, 221);
  plat::SetScale(sx, sy);
  plat::DrawRect(sx * x0, sy * 265.0f, f * 375.0f / sx, 12.0f);
  plat::SetColor(255, 255, 255);
  plat::SetScale(f, f);
  plat::DrawImage(MiniWindow, sx * x0, sy * 276.0f);
  plat::SetScale(sx, sy);
  plat::DrawImage(WindowCorner, sx * x0, sy * 265.0f);
}

// The width ends at canvas x 680, the height follows it.
void TWindowSizeMenu::DrawPendingSize() const {
  const float sx = GlobalXScale, sy = GlobalYSCale;
  const std::string width = plat::IntToText(PendingWindowWidth);
  const float y = sy * static_cast<float>(320 - plat::TextHeight("0"));
  plat::DrawText(width, sx * static_cast<float>(680 - plat::TextWidth(width)), y);
  plat::DrawText(" x " + plat::IntToText(PendingWindowHeight), sx * 680.0f, y);
}

bool TWindowSizeMenu::Frame(uint8_t& result) {
  const int mx = plat::MouseX(), my = plat::MouseY();

  // Only the miniature and the slider change: the still picture redraws
  // just them.
  plat::StillPart still(kWindowSizePicture);
  DrawBackground();
  DrawMenuTable(kMenuLayout);
  ShowMiniScreen(mx, my);
  plat::SetScale(GlobalXScale, GlobalYSCale);
  if (Decided(still, result)) return true;
  ShowButtonReflection(0, 1, 0.5f, 0.15f);
  FollowSlider();
  DrawMiniWindow();
  DrawPendingSize();
  still.End();

  plat::Flip();
  if (ESCAPE_Control("Do you really want to close?") == 1) Puzzle->SyncMouseWheel();
  return false;
}

uint8_t TWindowSizeMenu::Unchanged() const {
  SetHorizontalBarValue(0, SavedBarValue);
  DiscardInput(Puzzle.get());
  ClearKey();
  return 0;
}

// A player's picture may have been moved, damaged or replaced since the
// puzzle was made; the puzzle is cut again only from the very picture.
bool TWindowSizeMenu::PuzzlePictureLoadable() const {
  const std::string& filePath = MemoImagePath[1];
  if (!plat::IsResourceUrl(filePath) && plat::FileType(filePath) != plat::FILE_REGULAR)
    return false;
  const plat::PixmapRef picture = plat::LoadPixmap(filePath);
  return picture && picture->Width() == Puzzle->OriginalImageWidth &&
         picture->Height() == Puzzle->OriginalImageHeight;
}

uint8_t TWindowSizeMenu::Apply() {
  TPuzzle& p = *Puzzle;
  const bool puzzle = p.Bild != nullptr;
  if (puzzle && !PuzzlePictureLoadable()) {
    plat::Notify("The picture of the puzzle can't be loaded again:\n\"" + MemoImagePath[1] +
                 "\"\nThe window keeps its size.");
    return Unchanged();
  }

  // From the new window to the laid-out board, an end stores the old ones.
  const TSettingsHold hold;
  Font = nullptr;
  const float scale = static_cast<float>(PendingWindowWidth) / kCanvasWidth;
  if (!OpenGameWindow(PendingWindowWidth, PendingWindowHeight, scale, scale)) {
    // The old window is still there: go on in it as before.
    LoadGameFont();
    return Unchanged();
  }
  plat::SetBlend(plat::ALPHABLEND);
  // The still picture's targets of the new size and a page for the cut's
  // pieces, made here rather than in the first frames of the new window.
  plat::PrepareDrawing();
  FitBackground();
  LoadGameFont();
  MacDockImitat_Vertikal_Left->NewGlobalScale(kMotifBarHeight, kMotifFrameWidth, kMotifFrameHeight);
  MacDockImitat_Vertikal_Right->NewGlobalScale(kMotifBarHeight, kMotifFrameWidth,
                                               kMotifFrameHeight);
  MacDockImitat_Horizontal->NewGlobalScale(kCommandBarWidth, kCommandFrameWidth,
                                           kCommandFrameHeight);
  SetHorizontalBarValue(0, SavedBarValue);

  if (puzzle) {
    LoadMotif(MemoImagePath[1]);
    p.Bild = ImagePreview->Image;
    GridScaleFactor = RescaleFactorOf(*this, GridRightEdge, GridBottomEdge);
    RescaleField(p.x, GridScaleFactor);
    RescaleField(p.y, GridScaleFactor);
    p.zerschneiden();
    p.Puzzleteil_X = SavedPieceX;
    p.Puzzleteil_Y = SavedPieceY;
    RescaleField(p.Puzzleteil_X, GridScaleFactor);
    RescaleField(p.Puzzleteil_Y, GridScaleFactor);
    p.Puzzleteil_Drehwinkel = SavedPieceAngle;
    p.Verbund = SavedVerbund;
    LayOutRescaledCompounds(p, OldWindowHeight, WindowHeight);
    // A smaller window can take a picture that is never enlarged at the
    // same size: the pieces keep their places, some beyond its edges.
    BringIntoReach(p.Puzzleteil_X, p.Puzzleteil_Y, p.Verbund, WindowWidth, WindowHeight);
  }
  p.fertig = SavedFertig;

  // The grid preview belongs to the menu's motif. When that is not the
  // puzzle's, or there is no puzzle, it follows that motif by the same rule
  // as the board; the window's width ratio alone would take it past a
  // picture that is never enlarged.
  TGitterPreview& g = *GitterPreview;
  float gf = GridScaleFactor;
  if (!puzzle || MemoImagePath[0] != MemoImagePath[1]) {
    const int32_t GW = static_cast<int32_t>(ValueAt(g.x, g.Spalten, 0));
    const int32_t GH = static_cast<int32_t>(ValueAt(g.y, 0, g.Reihen));
    LoadMotif(MemoImagePath[0]);
    gf = RescaleFactorOf(*this, GW, GH);
  }
  RescaleField(g.x, gf);
  RescaleField(g.y, gf);
  // A window that kept its height keeps the factor 1; a grid that no longer
  // fits its picture then is made afresh.
  FitGridToPicture();

  DiscardInput(Puzzle.get());
  ClearKey();
  return 1;
}

}  // namespace

std::vector<plat::ImageRef> LoadWindowSizePictures() {
  const TWindowSizePictures& p = Pictures();
  return {p.MiniScreen, p.MiniWindow, p.WindowCorner, p.Ok ? p.Ok->Image : nullptr,
          p.Cancel ? p.Cancel->Image : nullptr};
}

uint8_t WindowSizeMenu() {
  TWindowSizeMenu m;
  m.Prepare();
  const TParkedSlider parked(m.SavedBarValue);
  uint8_t result = 0;
  while (!m.Frame(result)) {
  }
  return result;
}
