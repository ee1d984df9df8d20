// The sixteen motifs of series 1 and their thumbnail sheet Motive1.png, as the
// game opens them from the compiled-in bytes.
#include "motif_checks.h"

namespace {

// Position n of series 1 shows this file (the left motif icon bar's order).
const char* const kSeries1[16] = {
    "Rose.jpg",      "Biene.jpg",  "Eiswald.jpg", "Nebellandschaft.jpg",
    "Haflinger.jpg", "Strandszene.jpg", "Robbe.jpg", "Fische.jpg",
    "Riff.jpg",      "Steinbock.jpg", "Baer.jpg", "Zebras.jpg",
    "Nashorn.jpg",   "Giraffen.jpg", "Loewe.jpg", "Elefant.jpg"};

using Motifs1 = motif_checks::Fixture;

TEST_F(Motifs1, MotifsAreBaselineColourJpegsOf1200By900WithinTheirBudgetAndFreeOfMagenta) {
  for (const char* file : kSeries1) motif_checks::CheckMotif(file);
}

TEST_F(Motifs1, SheetIsAnRgbaPngOfSixteenFramesWithBevelAndClearCorners) {
  motif_checks::CheckSheet("Motive1.png");
}

TEST_F(Motifs1, FrameNIsMotifNReduced) {
  motif_checks::CheckFramesShowTheirMotifs("Motive1.png", kSeries1);
}

}  // namespace
