// Stand-in until the settings file is built: the first run's motif, and the
// window size as the file's first two lines.
#include "storage/settings.h"

#include "app/globals.h"
#include "app/shared.h"
#include "puzzle/gitter_preview.h"
#include "widgets/horizontal_bar.h"
#include "widgets/image_preview.h"

uint8_t ReadIniFile() {
  if (file) {
    // Nothing stored behind the window size is read yet.
    file->Close();
    return 3;
  }
  MemoImagePath[0] = "incbin::medien/Reihe1/Rose.jpg";
  ImagePreview->Loading(MemoImagePath[0], 750, 410, 400, 400,
                        static_cast<int32_t>(0.8f * WindowWidth),
                        static_cast<int32_t>(0.8f * WindowHeight), {});
  GitterPreview->Gitter_berechnen(PieceCountIndex(),
                                  plat::ImageWidth(ImagePreview->Image),
                                  plat::ImageHeight(ImagePreview->Image));
  return 0;
}

int32_t SaveIniFile() {
  plat::StreamRef out = plat::WriteStream(Umgebung("Home") + ".VudivUdover.ini");
  if (!out) {
    plat::Notify("The ini-file with your personal\nconfiguration couldn't be saved.");
    return 0;
  }
  out->WriteLine(plat::IntToText(WindowWidth));
  out->WriteLine(plat::IntToText(WindowHeight));
  out->Close();
  return 0;
}
