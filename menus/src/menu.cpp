// The main menu: every frame draws the whole menu screen back to front, runs
// the widgets in drawing order and acts on what they report.
#include <memory>
#include <string>

#include "core/globals.h"
#include "core/shared.h"
#include "menus/menu.h"
#include "platform/platform.h"
#include "puzzle/gitter_preview.h"
#include "puzzle/puzzle.h"
#include "screens/credits.h"
#include "screens/help.h"
#include "screens/overlays.h"
#include "storage/menu_scene.h"
#include "storage/puzzle_file.h"
#include "storage/settings.h"
#include "storage/state_text.h"
#include "widgets/horizontal_bar.h"
#include "widgets/image_preview.h"
#include "widgets/mac_dock.h"

namespace {

// The commands of the command icon bar, by frame.
enum Command : int32_t {
  kBack = 0,
  kCreate = 1,
  kOpen = 2,
  kSave = 3,
  kLoadPicture = 4,
  kWindowSize = 5,
  kHelp = 6,
  kCredits = 7,
};

void EndOverlays() {
  MacDockImitat_Horizontal->StopAnimation();
  DeleteTHelp();
  DeleteTCredits();
}

// Copies the grid into the board, cuts the preview's picture and flies the
// pieces in. With no picture in the preview there is nothing to cut, and a
// running puzzle stays as it is: false then.
bool CreatePuzzle(bool byCommand) {
  if (!ImagePreview->Image) return false;
  // A click on the preview comes while the menu draws its frame: the cut's
  // and the fly-in's frames are their own, so the menu's part ends first.
  if (plat::StillPart* menu = plat::StillPart::Open()) menu->End();
  {
    const TSettingsHold hold;
    CutPreviewMotif();
  }
  MacDockImitat_Horizontal->StopAnimation();
  DeleteTHelp();
  // A click on the preview lets running credits go on into the game.
  if (byCommand) DeleteTCredits();
  Puzzle->FlyIn();
  HelpOverNewGame();
  return true;
}

// The player's own picture, refused when it is smaller than 200 pixels on a
// side once reduced to the window, when the memory can't hold it, when it is
// over the decoders' size cap (which its message names), or when it cannot
// be read at all; the preview then keeps its previous motif in every detail.
static_assert(plat::kMaxDecodePixels == 8192 * 8192 && plat::kMaxDecodeSide == 32768);
void LoadOwnPicture() {
  const std::string path = plat::RequestFile("Load image", "Image-files:jpg,png,bmp;", false);
  DeleteTHelp();
  DeleteTCredits();
  MacDockImitat_Horizontal->StopAnimation();
  DiscardInput(Puzzle.get());
  if (plat::FileType(path) != plat::FILE_REGULAR) return;

  const TImagePreview before = *ImagePreview;
  {
    // A large picture takes seconds: the window goes on meanwhile, and a
    // close request ends the game without the picture.
    const plat::TLoadBesideFrames beside;
    LoadMotif(path);
  }
  if (MotifLargeEnough(ImagePreview->Image)) {
    GridForMotif();
    SetNextPicturePath(path);
    return;
  }
  const bool loaded = ImagePreview->Image != nullptr;
  *ImagePreview = before;
  if (loaded)
    plat::Notify(
        "The selected Image is too small!\nIt has to be at least 200 pixels on each side.");
  else if (plat::LastLoadOutOfMemory())
    plat::Notify("The selected image can't be loaded:\n\"" + path +
                 "\"\nThere is not enough memory for it.");
  else if (plat::LastLoadTooLarge())
    plat::Notify("The selected Image is too large!\nIt can have at most 67 million pixels "
                 "(8192 x 8192), and no side over 32768.");
  else
    plat::Notify("The selected file couldn't be read as an image!\n"
                 "It has to be a JPG, PNG or BMP picture.");
}

// Carries out the command of frame k; true when the menu is to return.
bool RunCommand(int32_t k) {
  switch (k) {
    case kBack:
      if (!Puzzle->Bild) {
        plat::Notify("Please create a new puzzle!");
        return false;
      }
      EndOverlays();
      DiscardInput(Puzzle.get());
      return true;
    case kCreate: return CreatePuzzle(true);
    case kOpen: EndOverlays(); return OpenPuzzle() == 1;
    case kSave:
      EndOverlays();
      SavePuzzle();
      return false;
    case kLoadPicture: LoadOwnPicture(); return false;
    case kWindowSize:
      MacDockImitat_Horizontal->StopAnimation();
      return WindowSizeMenu() == 1 && Puzzle->Bild && Puzzle->fertig == 0;
    case kHelp: OpenHelp(); return false;
    case kCredits: OpenCredits(); return false;
    default:  // save and close: the end hook writes the settings
      plat::End();
  }
}

// What the menu does with its widgets' answers within each frame.
TMenuReactions MenuReactions() {
  TMenuReactions r;
  r.MotifBars = [](int32_t left, int32_t right) {
    GetSelectedFrame[0] = left;
    GetSelectedFrame[1] = right;
    // Only a frame in which a bar was clicked chooses a motif; the left bar
    // wins when both report one.
    if (left != -1 || right != -1) {
      PreviewPuzzleReihe = left != -1 ? 1 : 2;
      PreviewPuzzleIndex = left != -1 ? left : right;
      Image_Selection(PreviewPuzzleReihe, PreviewPuzzleIndex);
    }
  };
  r.CommandBar = [](int32_t frame) { GetSelectedFrame[2] = frame; };
  r.Preview = [](uint8_t clicked) { return clicked == 1 && CreatePuzzle(false); };
  r.Slider = [](float changed) {
    GetHorizontalBarValueChanged = static_cast<int32_t>(changed);
    // A new grid only when the slider reaches another piece count.
    if (GetHorizontalBarValueChanged != -1 &&
        GitterPreview->Summe != Puzzle->Possible_Sum[PieceCountIndex()])
      GridForMotif();
  };
  return r;
}

}  // namespace

int Menu() {
  DiscardInput(Puzzle.get());
  Puzzle->Congratulations = nullptr;
  const TMenuReactions reactions = MenuReactions();
  for (;;) {
    ResetAllGraphics();
    // Without an overlay the menu's frames change only with input (a bar's
    // zoom runs on from a hover, and differs from frame to frame while it
    // does): a still menu shows what it showed, its frame not even laid out.
    if (Help || Credits || !plat::RepeatFrame()) {
      // Most of the screen stays as it was, overlays included: the still
      // picture redraws only what changed.
      plat::StillPart still(kMenuPicture);
      DrawBackground();
      if (!DrawMenuScene(kMenuLayout, reactions)) return 0;
      if (GetSelectedFrame[2] >= 0) {
        // A command may draw frames of its own, read the window back or
        // open a dialog: what was drawn so far goes into the window first,
        // and the overlays are drawn straight over it.
        still.End();
        if (RunCommand(GetSelectedFrame[2])) return 0;
      } else if (Help || Credits) {
        // An overlay changes where the menu does not: a layer of its own.
        still.End();
        still = plat::StillPart::Overlay();
      }

      // The overlays drop their globals when their run ends; hold them here.
      plat::SetScale(GlobalXScale, GlobalYSCale);
      if (std::shared_ptr<THelp> help = Help) help->show();
      if (std::shared_ptr<TCredits> credits = Credits) credits->show();
    }
    plat::Flip();
    ESCAPE_Control("Do you really want to close?");
  }
}
