// The main menu: every frame draws the whole menu screen back to front, runs
// the widgets in drawing order and acts on what they report.
#include <memory>
#include <string>

#include "app/globals.h"
#include "app/shared.h"
#include "input_flush.h"
#include "menus/menu.h"
#include "platform/platform.h"
#include "preview_loading.h"
#include "puzzle/gitter_preview.h"
#include "puzzle/puzzle.h"
#include "screens/credits.h"
#include "screens/help.h"
#include "storage/puzzle_file.h"
#include "widgets/horizontal_bar.h"
#include "widgets/image_preview.h"
#include "widgets/mac_dock.h"

namespace {

// The commands of the command icon bar, by frame.
enum Befehl : int32_t {
  kZurueck = 0,
  kErschaffen = 1,
  kOeffnen = 2,
  kSpeichern = 3,
  kBildLaden = 4,
  kFenstergroesse = 5,
  kHilfe = 6,
  kCredits = 7,
};

constexpr int32_t kMinSeite = 200;  // the smallest side of a usable own picture

void UeberlagerungenBeenden() {
  MacDockImitat_Horizontal->StopAnimation();
  DeleteTHelp();
  DeleteTCredits();
}

// Copies the grid into the board, cuts the preview's picture and flies the
// pieces in. With no picture in the preview there is nothing to cut, and a
// running puzzle stays as it is: false then.
bool Erschaffen(bool perBefehl) {
  if (!ImagePreview->Image) return false;
  MemoImagePath[1] = MemoImagePath[0];
  Puzzle->Gitter_importieren();
  Puzzle->importieren();
  MacDockImitat_Horizontal->StopAnimation();
  DeleteTHelp();
  // A click on the preview lets running credits go on into the game.
  if (perBefehl) DeleteTCredits();
  Puzzle->FlyIn();
  // Until the help has been seen once it plays over every new game. A
  // menu nested in the fly-in may already have started it: a second one
  // would leave the first one's music running where nothing can stop it.
  if (IniFileFound == 0 && !Help) Help = THelp::start();
  return true;
}

// The player's own picture, refused when it is smaller than 200 pixels on a
// side once reduced to the window, or when it cannot be read at all; the
// preview then keeps its previous motif in every detail.
void BildLaden() {
  const std::string path = plat::RequestFile("Load image", "Image-files:jpg,png,bmp;", false);
  DeleteTHelp();
  DeleteTCredits();
  MacDockImitat_Horizontal->StopAnimation();
  EingabenVerwerfen();
  if (plat::FileType(path) != 1) return;

  const TImagePreview vorher = *ImagePreview;
  LoadIntoPreview(path);
  const int32_t w = plat::ImageWidth(ImagePreview->Image);
  const int32_t h = plat::ImageHeight(ImagePreview->Image);
  if (w >= kMinSeite && h >= kMinSeite) {
    GitterPreview->Gitter_berechnen(PieceCountIndex(), w, h);
    MemoImagePath[0] = path;
    return;
  }
  const bool gelesen = ImagePreview->Image != nullptr;
  *ImagePreview = vorher;
  if (gelesen)
    plat::Notify("The selected Image is too small!\nIt has to be at least 200 pixels on each side.");
  else
    plat::Notify("The selected file couldn't be read as an image!\n"
                 "It has to be a JPG, PNG or BMP picture.");
}

// Carries out the command of frame k; true when the menu is to return.
bool Ausfuehren(int32_t k) {
  switch (k) {
    case kZurueck:
      if (!Puzzle->Bild) {
        plat::Notify("Please create a new puzzle!");
        return false;
      }
      UeberlagerungenBeenden();
      EingabenVerwerfen();
      return true;
    case kErschaffen:
      return Erschaffen(true);
    case kOeffnen:
      UeberlagerungenBeenden();
      return OpenPuzzle() == 1;
    case kSpeichern:
      UeberlagerungenBeenden();
      SavePuzzle();
      return false;
    case kBildLaden:
      BildLaden();
      return false;
    case kFenstergroesse:
      MacDockImitat_Horizontal->StopAnimation();
      return WindowSizeMenu() == 1 && Puzzle->Bild && Puzzle->fertig == 0;
    case kHilfe:
      if (!Help) {
        IniFileFound = 1;
        if (Credits) DeleteTCredits();
        Help = THelp::start();
      }
      return false;
    case kCredits:
      if (!Credits) {
        if (Help) DeleteTHelp();
        Credits = TCredits::start();
      }
      return false;
    default:  // save and close: the end hook writes the settings
      plat::End();
  }
}

void PieceCountText() {
  plat::SetScale(GlobalXScale, GlobalYSCale);
  // The number ends at canvas x 640 whatever its number of digits.
  const std::string n = plat::IntToText(GitterPreview->Summe);
  const int32_t w = plat::TextWidth(n);
  plat::DrawText(n + " PIECES", GlobalXScale * static_cast<float>(640 - w),
                 GlobalYSCale * 220.0f);
}

}  // namespace

void EingabenVerwerfen() {
  plat::FlushMouse();
  if (Puzzle) Puzzle->Mausrad_nachfuehren();
  plat::FlushKeys();
}

int Menu() {
  EingabenVerwerfen();
  Puzzle->Congratulations = nullptr;
  for (;;) {
    ResetAllGraphics();
    plat::SetScale(BackgroundZoom[0], BackgroundZoom[1]);
    plat::DrawImage(Background, 0, 0);
    plat::SetScale(2 * GlobalXScale, 2 * GlobalYSCale);
    plat::DrawImage(MenuTable, 111 * GlobalXScale, 495 * GlobalYSCale);
    plat::SetScale(GlobalXScale, GlobalYSCale);

    GetSelectedFrame[0] = MacDockImitat_Vertikal_Left->show(6, 563);
    GetSelectedFrame[1] = MacDockImitat_Vertikal_Right->show(1494, 563);
    // Only a frame in which a bar was clicked chooses a motif; the left bar
    // wins when both report one.
    if (GetSelectedFrame[0] != -1 || GetSelectedFrame[1] != -1) {
      const bool links = GetSelectedFrame[0] != -1;
      PreviewPuzzleReihe = links ? 1 : 2;
      PreviewPuzzleIndex = GetSelectedFrame[links ? 0 : 1];
      Image_Selection(PreviewPuzzleReihe, PreviewPuzzleIndex);
    }
    GetSelectedFrame[2] = MacDockImitat_Horizontal->show(750, 900);

    if (ImagePreview->Show() == 1 && Erschaffen(false)) return 0;
    GitterPreview->Show();

    GetHorizontalBarValueChanged = static_cast<int32_t>(ShowHorizontalBar());
    // A new grid only when the slider reaches another piece count.
    if (GetHorizontalBarValueChanged != -1 &&
        GitterPreview->Summe != Puzzle->Possible_Sum[PieceCountIndex()])
      GitterPreview->Gitter_berechnen(PieceCountIndex(), plat::ImageWidth(ImagePreview->Image),
                                      plat::ImageHeight(ImagePreview->Image));
    PieceCountText();

    if (GetSelectedFrame[2] >= 0 && Ausfuehren(GetSelectedFrame[2])) return 0;

    // The overlays drop their globals when their run ends; hold them here.
    plat::SetScale(GlobalXScale, GlobalYSCale);
    if (std::shared_ptr<THelp> help = Help) help->show();
    if (std::shared_ptr<TCredits> credits = Credits) credits->show();
    plat::Flip();
    ESCAPE_Control("Do you really want to close?");
  }
}
