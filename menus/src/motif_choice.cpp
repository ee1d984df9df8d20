/*
 * Maps a series and an index to one of sixteen built-in motifs per series, then makes it the next
 * picture. The path goes in through SetNextPicturePath, the preview loads it back from
 * MemoImagePath[0], and a grid is computed for it. Any series other than 1 picks the second list.
 */
#include <array>
#include <string>

#include "core/globals.h"
#include "medien/names.h"
#include "menus/menu.h"
#include "puzzle/gitter_preview.h"
#include "puzzle/puzzle.h"
#include "storage/state_text.h"
#include "widgets/horizontal_bar.h"
#include "widgets/image_preview.h"

namespace {

using namespace medien::Reihe1;  // both series live in one folder

constexpr std::array<const char*, 16> kSeries1 = {
    kRose, kBiene,     kEiswald, kNebellandschaft, kHaflinger, kStrandszene, kRobbe, kFische,
    kRiff, kSteinbock, kBaer,    kZebras,          kNashorn,   kGiraffen,    kLoewe, kElefant};
constexpr std::array<const char*, 16> kSeries2 = {
    kMatterhorn,  kAlpengluehen, kAlpensee,    kBerghuette, kWindmuehlen, kDichterhaus,
    kSchloss,     kBerlin,       kKirchtuerme, kRathaus,    kParkPortal,  kSchiff,
    kVolvoAmazon, kRoteLok,      kShuttle,     kKraene};

}  // namespace

void Image_Selection(int32_t Series, int32_t Index) {
  const auto& series = Series == 1 ? kSeries1 : kSeries2;
  // For example, index 3 picks the fourth motif, while -1 or 20 both pick index 15, the last one.
  const size_t k = Index >= 0 && Index <= 14 ? static_cast<size_t>(Index) : 15;
  SetNextPicturePath(series[k]);
  // The path is read back from MemoImagePath[0], so SetNextPicturePath must run first.
  LoadMotif(MemoImagePath[0]);
  GridForMotif();
}
