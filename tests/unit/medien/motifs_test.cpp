// The sixteen motifs of each series and their thumbnail sheets Motive1.png and
// Motive2.png, as the game opens them from the compiled-in bytes.
#include <ostream>
#include <string>

#include "motif_checks.h"

namespace {

struct Series {
  const char* name;
  const char* sheet;
  const char* const (&files)[16];
};
void PrintTo(const Series& s, std::ostream* os) { *os << s.sheet; }

// Position n of a series shows file n (the order of its motif icon bar: series
// 1 on the left, series 2 on the right).
const char* const kSeries1[16] = {
    "Rose.jpg",      "Biene.jpg",       "Eiswald.jpg", "Nebellandschaft.jpg",
    "Haflinger.jpg", "Strandszene.jpg", "Robbe.jpg",   "Fische.jpg",
    "Riff.jpg",      "Steinbock.jpg",   "Baer.jpg",    "Zebras.jpg",
    "Nashorn.jpg",   "Giraffen.jpg",    "Loewe.jpg",   "Elefant.jpg"};
const char* const kSeries2[16] = {
    "Matterhorn.jpg",  "Alpengluehen.jpg", "Alpensee.jpg",   "Berghuette.jpg",
    "Windmuehlen.jpg", "Dichterhaus.jpg",  "Schloss.jpg",    "Berlin.jpg",
    "Kirchtuerme.jpg", "Rathaus.jpg",      "ParkPortal.jpg", "Schiff.jpg",
    "VolvoAmazon.jpg", "RoteLok.jpg",      "Shuttle.jpg",    "Kraene.jpg"};

class Motifs : public motif_checks::Fixture, public ::testing::WithParamInterface<Series> {};

TEST_P(Motifs, MotifsAreBaselineColourJpegsOf1200By900WithinTheirBudgetAndFreeOfMagenta) {
  for (const char* file : GetParam().files) motif_checks::CheckMotif(file);
}

TEST_P(Motifs, SheetIsAnRgbaPngOfSixteenFramesWithBevelAndClearCorners) {
  motif_checks::CheckSheet(GetParam().sheet);
}

TEST_P(Motifs, FrameNIsMotifNReduced) {
  motif_checks::CheckFramesShowTheirMotifs(GetParam().sheet, GetParam().files);
}

INSTANTIATE_TEST_SUITE_P(Series, Motifs,
                         ::testing::Values(Series{"1", "Motive1.png", kSeries1},
                                           Series{"2", "Motive2.png", kSeries2}),
                         [](const ::testing::TestParamInfo<Series>& i) {
                           return std::string("Series") + i.param.name;
                         });

}  // namespace
