// The sixteen motifs of series 2 and their thumbnail sheet Motive2.png, as the
// game opens them from the compiled-in bytes.
#include "motif_checks.h"

namespace {

// Position n of series 2 shows this file (the right motif icon bar's order).
const char* const kSeries2[16] = {
    "Matterhorn.jpg", "Alpengluehen.jpg", "Alpensee.jpg", "Berghuette.jpg",
    "Windmuehlen.jpg", "Dichterhaus.jpg", "Schloss.jpg",   "Berlin.jpg",
    "Kirchtuerme.jpg", "Rathaus.jpg",     "ParkPortal.jpg", "Schiff.jpg",
    "VolvoAmazon.jpg", "RoteLok.jpg",     "Shuttle.jpg",    "Kraene.jpg"};

using Motifs2 = motif_checks::Fixture;

TEST_F(Motifs2, MotifsAreBaselineColourJpegsOf1200By900WithinTheirBudgetAndFreeOfMagenta) {
  for (const char* file : kSeries2) motif_checks::CheckMotif(file);
}

TEST_F(Motifs2, SheetIsAnRgbaPngOfSixteenFramesWithBevelAndClearCorners) {
  motif_checks::CheckSheet("Motive2.png");
}

TEST_F(Motifs2, FrameNIsMotifNReduced) {
  motif_checks::CheckFramesShowTheirMotifs("Motive2.png", kSeries2);
}

}  // namespace
