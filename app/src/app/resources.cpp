#include <cstring>

#include "app/startup.h"
#include "platform/embedded.h"
#include "platform/platform.h"

// Settings and puzzle files store built-in motifs by these names, so they are
// part of those formats and never change.
const std::array<const char*, 56> kResourceNames = {
    "medien/etc/Background.jpg",
    "medien/etc/Congratulationsbackground.png",
    "medien/etc/MenuTable.png",
    "medien/etc/bitmapfont.png",
    "medien/Reihe1/Motive1.png",
    "medien/Reihe1/Motive2.png",
    "medien/etc/MenuSymbols.png",
    "medien/etc/MenuTitels.png",
    "medien/etc/HorizontalBarButton3.png",
    "medien/etc/HorizontalBar.png",
    "medien/Reihe1/Elefant.jpg",
    "medien/Reihe1/Fische.jpg",
    "medien/Reihe1/Haflinger.jpg",
    "medien/Reihe1/Kirchtuerme.jpg",
    "medien/Reihe1/Matterhorn.jpg",
    "medien/Reihe1/Nashorn.jpg",
    "medien/Reihe1/Rathaus.jpg",
    "medien/Reihe1/Robbe.jpg",
    "medien/Reihe1/Rose.jpg",
    "medien/Reihe1/Schiff.jpg",
    "medien/Reihe1/Windmuehlen.jpg",
    "medien/Reihe1/Zebras.jpg",
    "medien/Reihe1/Alpengluehen.jpg",
    "medien/Reihe1/Alpensee.jpg",
    "medien/Reihe1/Berghuette.jpg",
    "medien/Reihe1/Biene.jpg",
    "medien/Reihe1/Baer.jpg",
    "medien/Reihe1/Loewe.jpg",
    "medien/Reihe1/Nebellandschaft.jpg",
    "medien/Reihe1/ParkPortal.jpg",
    "medien/Reihe1/Riff.jpg",
    "medien/Reihe1/RoteLok.jpg",
    "medien/Reihe1/Shuttle.jpg",
    "medien/Reihe1/Steinbock.jpg",
    "medien/Reihe1/Berlin.jpg",
    "medien/Reihe1/Kraene.jpg",
    "medien/Reihe1/Eiswald.jpg",
    "medien/Reihe1/Giraffen.jpg",
    "medien/Reihe1/Schloss.jpg",
    "medien/Reihe1/Dichterhaus.jpg",
    "medien/Reihe1/VolvoAmazon.jpg",
    "medien/Reihe1/Strandszene.jpg",
    "medien/Sounds/CongratulationsMusic.ogg",
    "medien/Sounds/HelpMusic.ogg",
    "medien/Sounds/CreditsClickSound.ogg",
    "medien/Sounds/CreditsFallSound.ogg",
    "medien/Sounds/IntroMusic.ogg",
    "medien/etc/ProgressBar.png",
    "medien/etc/ProgressStripe.png",
    "medien/Sounds/PuzzleVerbund.ogg",
    "medien/Sounds/FlyIn.ogg",
    "medien/etc/AppleFensterecke.png",
    "medien/etc/MiniScreen.jpg",
    "medien/etc/MiniWindow.jpg",
    "medien/etc/OKButton.png",
    "medien/etc/CancelButton.png",
};

void RegisterEmbeddedResources() {
  const auto files = plat::EmbeddedFiles();
  for (const char* name : kResourceNames) {
    for (const plat::EmbeddedFile& f : files) {
      if (f.name && std::strcmp(f.name, name) == 0) {
        plat::RegisterResource(name, f.data, f.size);
        break;
      }
    }
  }
}
