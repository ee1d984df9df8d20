#include <array>
#include <string>

#include "core/globals.h"
#include "menus/menu.h"
#include "puzzle/gitter_preview.h"
#include "storage/state_text.h"
#include "widgets/horizontal_bar.h"
#include "widgets/image_preview.h"

namespace {

// Both series live in one folder; settings and puzzle files store these
// paths, so they are written exactly like this.
constexpr std::array<const char*, 16> kSeries1 = {
    "Rose.jpg",     "Biene.jpg",   "Eiswald.jpg",   "Nebellandschaft.jpg",
    "Haflinger.jpg", "Strandszene.jpg", "Robbe.jpg", "Fische.jpg",
    "Riff.jpg",     "Steinbock.jpg", "Baer.jpg",    "Zebras.jpg",
    "Nashorn.jpg",  "Giraffen.jpg", "Loewe.jpg",    "Elefant.jpg"};
constexpr std::array<const char*, 16> kSeries2 = {
    "Matterhorn.jpg", "Alpengluehen.jpg", "Alpensee.jpg", "Berghuette.jpg",
    "Windmuehlen.jpg", "Dichterhaus.jpg", "Schloss.jpg",  "Berlin.jpg",
    "Kirchtuerme.jpg", "Rathaus.jpg",    "ParkPortal.jpg", "Schiff.jpg",
    "VolvoAmazon.jpg", "RoteLok.jpg",    "Shuttle.jpg",  "Kraene.jpg"};

}  // namespace

void Image_Selection(int32_t Series, int32_t Index) {
  const auto& series = Series == 1 ? kSeries1 : kSeries2;
  const size_t k = Index >= 0 && Index <= 14 ? static_cast<size_t>(Index) : 15;
  MemoImagePath[0] = std::string("incbin::medien/Reihe1/") + series[k];
  LoadMotif(MemoImagePath[0]);
  GridForMotif();
}
