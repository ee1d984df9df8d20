// Puzzle files: a PNG picture of the board, then an empty line, the tag line,
// the header (picture path, window size, picture size, grid edges) and the
// puzzle state block.
#include "storage/puzzle_file.h"

#include <cctype>
#include <string>

#include "app/globals.h"
#include "app/shared.h"
#include "platform/platform.h"
#include "puzzle/gitter_preview.h"
#include "puzzle/puzzle.h"
#include "storage/rescale.h"
#include "storage/state_text.h"
#include "widgets/horizontal_bar.h"
#include "widgets/image_preview.h"
#include "widgets/mac_dock.h"

namespace {

const std::string kPuzzleDataTag = "Added VudivUdover-Datas:";
const std::string kPuzzleFilter = "PNG's + puzzle-datas:png";

const std::string kBeschaedigt =
    "The added VUDIVUDOVER-datas of the selected\nPNG-image are damaged!\n"
    "The puzzle will not be opened!";

std::string InAnfuehrung(const std::string& path) { return "\"" + path + "\""; }

// The last four characters (all of a shorter text), ASCII lower case.
std::string Endung(const std::string& path) {
  std::string e = path.substr(path.size() < 4 ? 0 : path.size() - 4);
  for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return e;
}

// Keys and clicks of the command and its dialogs must not act in the menu.
template <typename T>
T EingabenVerwerfen(T ergebnis) {
  GetKey = 0;
  plat::FlushMouse();
  if (Puzzle) Puzzle->Mausrad_nachfuehren();
  plat::FlushKeys();
  return ergebnis;
}

float Knoten(const std::vector<std::vector<float>>& f, int32_t i, int32_t j) {
  if (i < 0 || size_t(i) >= f.size() || j < 0 || size_t(j) >= f[i].size()) return 0.0f;
  return f[i][j];
}

// Background and pieces at window resolution, in the drawing order.
void BrettZeichnen() {
  const TPuzzle& p = *Puzzle;
  ResetAllGraphics();
  if (BackgroundZoom.size() >= 2) plat::SetScale(BackgroundZoom[0], BackgroundZoom[1]);
  plat::DrawImage(Background, 0, 0);
  plat::SetScale(1.0f, 1.0f);
  plat::SetColor(255, 255, 255);
  const int32_t n = p.Spalten > 0 && p.Reihen > 0 ? p.Spalten * p.Reihen : 0;
  const std::vector<int32_t> leer;
  const std::vector<int32_t>& order = p.Reihenfolge ? *p.Reihenfolge : leer;
  for (int32_t k = 0; k < n && size_t(k) < order.size(); ++k) {
    const int32_t q = order[k];
    if (q < 0 || q >= n) continue;
    const int32_t i = q / p.Reihen, j = q % p.Reihen;
    if (size_t(i) >= p.Puzzleteil.size() || size_t(j) >= p.Puzzleteil[i].size()) continue;
    plat::SetRotation(Knoten(p.Puzzleteil_Drehwinkel, i, j));
    plat::DrawImage(p.Puzzleteil[i][j], Knoten(p.Puzzleteil_X, i, j),
                    Knoten(p.Puzzleteil_Y, i, j));
  }
  plat::SetRotation(0.0f);
  plat::SetColor(255, 255, 255);
  plat::SetScale(GlobalXScale, GlobalYSCale);
}

// The frame the menu presents right after a save.
void MenueSzene() {
  ResetAllGraphics();
  if (BackgroundZoom.size() >= 2) plat::SetScale(BackgroundZoom[0], BackgroundZoom[1]);
  plat::DrawImage(Background, 0, 0);
  plat::SetScale(2 * GlobalXScale, 2 * GlobalYSCale);
  plat::DrawImage(MenuTable, 50 * GlobalXScale, 63 * GlobalYSCale);
  plat::SetScale(GlobalXScale, GlobalYSCale);
  MacDockImitat_Vertikal_Left->show(78, 546);
  MacDockImitat_Horizontal->show(750, 900);
  ImagePreview->Show();
  GitterPreview->Show();
  ShowHorizontalBar();
  plat::SetScale(GlobalXScale, GlobalYSCale);
  const std::string zahl = plat::IntToText(GitterPreview->Summe);
  plat::DrawText(zahl + " PIECES", GlobalXScale * static_cast<float>(655 - plat::TextWidth(zahl)),
                 220 * GlobalYSCale);
}

// The lines behind the picture.
std::string Anhang() {
  const TPuzzle& p = *Puzzle;
  std::string text;
  ZeileAnhaengen(text, "");
  ZeileAnhaengen(text, kPuzzleDataTag);
  ZeileAnhaengen(text, MemoImagePath[1]);
  for (int32_t v : {WindowWidth, WindowHeight, p.OriginalImageWidth, p.OriginalImageHeight})
    ZeileAnhaengen(text, plat::IntToText(v));
  ZeileAnhaengen(text, plat::FloatToText(Knoten(p.x, p.Spalten, 0)));
  ZeileAnhaengen(text, plat::FloatToText(Knoten(p.y, 0, p.Reihen)));
  ZustandSchreiben(text, TStandArt::Puzzledatei);
  return text;
}

// The picture of the puzzle as the file names it, or the one the player
// finds in its place; "" when the operation ends here (its message shown).
std::string OriginalBild(const std::string& gespeichert) {
  if (gespeichert.compare(0, 8, "incbin::") == 0 || plat::FileType(gespeichert) == 1)
    return gespeichert;
  if (!plat::Confirm("The original image, you selected to create the puzzle\n" +
                     InAnfuehrung(gespeichert) +
                     "\nwas not found! Do you want to find the original image?\n"
                     "Otherwise the puzzle-file can't be opened."))
    return "";
  const std::string gefunden =
      plat::RequestFile("Find the original image", "images:jpg,png,bmp;", false);
  const std::string e = Endung(gefunden);
  if (gefunden.empty())
    plat::Notify("You cancelled the search to the original image.\nSo you can't open the puzzle file.");
  else if (plat::FileType(gefunden) != 1)
    plat::Notify("The selected file can't be found.\nSo you can't open the puzzle file.");
  else if (e != ".jpg" && e != ".png" && e != ".bmp")
    plat::Notify("The file, you selected, isn't a correct image.\n"
                 "You can load only jpg-, png- or bmp-images.\nSo you can't open the puzzle file.");
  else if (!Zeilentauglich(gefunden))
    // The path goes into the settings and into later puzzle files.
    plat::Notify("The name of the selected file can't be stored.\nSo you can't open the puzzle file.");
  else
    return gefunden;
  return "";
}

}  // namespace

int32_t SavePuzzle() {
  if (!Puzzle->Bild) {
    plat::Notify("There is no puzzle yet!");
    return EingabenVerwerfen(0);
  }
  // A path with a line break would shift every line after it.
  if (!Zeilentauglich(MemoImagePath[1])) {
    plat::Notify("The path of the puzzle's picture can't be stored\n"
                 "in a puzzle file, so the puzzle can't be saved.");
    return EingabenVerwerfen(0);
  }
  const std::string gewaehlt = plat::RequestFile("Save puzzle", kPuzzleFilter, true);
  if (gewaehlt.empty()) return EingabenVerwerfen(0);
  const std::string pfad = Endung(gewaehlt) == ".png"
                               ? gewaehlt.substr(0, gewaehlt.size() - 4) + ".png"
                               : gewaehlt + ".png";
  // The requester asked about the name chosen, not about this one.
  if (pfad != gewaehlt && plat::FileType(pfad) != 0 &&
      !plat::Confirm("The file\n" + InAnfuehrung(pfad) +
                     "\nalready exists. Do you want to replace it?"))
    return EingabenVerwerfen(0);

  BrettZeichnen();
  const plat::PixmapRef bild = plat::GrabPixmap(0, 0, WindowWidth, WindowHeight);
  const std::string anhang = Anhang();
  // Picture and lines go into a new file that replaces the old one only when
  // all of it has been written: a failed save never leaves an old puzzle
  // with a new one behind it, nor a file cut short.
  const bool gespeichert = plat::WriteFileWhole(pfad, [&](const std::string& temp) {
    if (!plat::SavePixmapPNG(bild, temp, 5, true)) return false;
    plat::StreamRef out = plat::OpenStream(temp, true, true);
    if (!out || !out->Seek(out->Size())) return false;
    out->Write(anhang.data(), anhang.size());
    out->Close();
    return !out->Failed();
  });
  if (!gespeichert) {
    plat::Notify("The puzzle could not be saved as\n" + InAnfuehrung(pfad));
    return EingabenVerwerfen(0);
  }
  MenueSzene();
  return EingabenVerwerfen(0);
}

uint8_t OpenPuzzle() {
  const std::string pfad = plat::RequestFile("Open puzzle", kPuzzleFilter, false);
  if (pfad.empty()) return EingabenVerwerfen<uint8_t>(0);
  if (plat::FileType(pfad) != 1) {
    plat::Notify("This file wasn't found:\n" + InAnfuehrung(pfad));
    return EingabenVerwerfen<uint8_t>(0);
  }
  if (Endung(pfad) != ".png") {
    plat::Notify("Only PNG-images with added\nVUDIVUDOVER-datas are able to load!");
    return EingabenVerwerfen<uint8_t>(0);
  }
  plat::StreamRef datei = plat::ReadStream(pfad);
  if (!datei) {
    plat::Notify("This file couldn't be read:\n" + InAnfuehrung(pfad));
    return EingabenVerwerfen<uint8_t>(0);
  }
  auto abbruch = [&](const std::string& meldung) {
    datei->Close();
    if (!meldung.empty()) plat::Notify(meldung);
    return EingabenVerwerfen<uint8_t>(0);
  };

  TZeilenLeser in(*datei);
  std::string zeile;
  while (!in.Ende() && zeile != kPuzzleDataTag) zeile = in.Zeile();
  if (zeile != kPuzzleDataTag)
    return abbruch("The selected PNG-image doesn't\n contain added VUDIVUDOVER-datas!");
  in.Zuruecksetzen();  // the picture's bytes may form lines of any length

  const std::string gespeichert = in.Zeile();
  if (in.Zulang()) return abbruch(kBeschaedigt);
  const std::string bildpfad = OriginalBild(gespeichert);
  if (bildpfad.empty()) return abbruch("");

  int32_t kopf[6];  // W0, H0, picture width and height, GW, GH
  for (int32_t& v : kopf) v = plat::ParseInt(in.Zeile());
  const int32_t W0 = kopf[0], H0 = kopf[1], GW = kopf[4], GH = kopf[5];
  TPuzzleStand s;
  bool gut = ZustandLesen(in, TStandArt::Puzzledatei, s);
  for (int32_t v : kopf) gut = gut && v >= 1;
  if (!gut) return abbruch(kBeschaedigt);
  datei->Close();

  const TImagePreview vorher = *ImagePreview;
  MotivLaden(bildpfad);
  if (!ImagePreview->Image || ImagePreview->OriginalImageWidth != kopf[2] ||
      ImagePreview->OriginalImageHeight != kopf[3]) {
    plat::Notify("The selected image has another size\nthan the original image you need!\n"
                 "To avoid fatal problems the puzzle\nwill not be opened!");
    MotivLaden(MemoImagePath[0]);
    return EingabenVerwerfen<uint8_t>(0);
  }
  const float f = PuzzleRescaleFactor(WindowWidth, WindowHeight, W0, H0, GW, GH,
                                      plat::ImageWidth(ImagePreview->Image),
                                      plat::ImageHeight(ImagePreview->Image));
  ZustandSkalieren(s, f);
  // A grid preview of another motif, scaled along, may not fit this window;
  // it is made afresh below, so only the board's grid can refuse the file.
  if (!BrettImFenster(s, WindowWidth, WindowHeight)) {
    *ImagePreview = vorher;
    plat::Notify(kBeschaedigt);
    return EingabenVerwerfen<uint8_t>(0);
  }

  // From here on nothing can fail.
  MemoImagePath[1] = bildpfad;
  MemoImagePath[0] = bildpfad;
  Puzzle->Bild = ImagePreview->Image;
  VorDemSchnitt(s);
  Puzzle->zerschneiden();
  NachDemSchnitt(s);
  // A grid preview saved for another motif than the puzzle's.
  GitterZumBild();
  return EingabenVerwerfen<uint8_t>(1);
}
