// The puzzle state block alone, read as a puzzle file's and as the settings
// file's. An accepted block has the sizes its counts give, and written back
// from the live objects it reads as the same block.
#include "app/globals.h"
#include "state_limits.h"
#include "platform/testing.h"
#include "puzzle/gitter_preview.h"
#include "puzzle/puzzle.h"
#include "storage/settings.h"
#include "storage/state_text.h"
#include "support.h"
#include "widgets/horizontal_bar.h"

namespace {

bool Read(const std::string& path, TStandArt art, TPuzzleStand& s) {
  plat::StreamRef in = plat::ReadStream(path);
  FUZZ_CHECK(in != nullptr);
  TZeilenLeser zeilen(*in);
  const bool gut = ZustandLesen(zeilen, art, s);
  in->Close();
  return gut;
}

bool SameStand(const TPuzzleStand& a, const TPuzzleStand& b) {
  return a.Summe == b.Summe && a.GSumme == b.GSumme && a.Spalten == b.Spalten &&
         a.GSpalten == b.GSpalten && a.Reihen == b.Reihen && a.GReihen == b.GReihen &&
         a.Reihenfolge == b.Reihenfolge && a.GReihenfolge == b.GReihenfolge && a.x == b.x &&
         a.y == b.y && a.Puzzlebild == b.Puzzlebild && a.Menuebild == b.Menuebild &&
         a.X == b.X && a.Y == b.Y && a.Winkel == b.Winkel && a.gx == b.gx && a.gy == b.gy &&
         a.Verbund == b.Verbund && a.fertig == b.fertig;
}

void CheckStand(const TPuzzleStand& s, TStandArt art) {
  FUZZ_CHECK(s.Regler >= 0.00001f && s.Regler <= 23.999f);
  const int32_t n = s.Spalten > 0 && s.Reihen > 0 ? s.Spalten * s.Reihen : 0;
  if (n == 0) FUZZ_CHECK(art == TStandArt::Einstellungen && s.Spalten == 0 && s.Reihen == 0);
  FUZZ_CHECK(s.Reihenfolge.size() == static_cast<size_t>(n) && IsPermutation(s.Reihenfolge));
  FUZZ_CHECK(s.GSumme == s.GSpalten * s.GReihen &&
             s.GReihenfolge.size() == static_cast<size_t>(s.GSumme) &&
             IsPermutation(s.GReihenfolge));
  if (n > 0)
    FUZZ_CHECK(FieldShape(s.x, s.Spalten + 1, s.Reihen + 1) &&
               FieldShape(s.y, s.Spalten + 1, s.Reihen + 1));
  for (const auto* f : {&s.X, &s.Y, &s.Winkel}) FUZZ_CHECK(FieldShape(*f, s.Spalten, s.Reihen));
  FUZZ_CHECK(FieldShape(s.gx, s.GSpalten + 1, s.GReihen + 1) &&
             FieldShape(s.gy, s.GSpalten + 1, s.GReihen + 1));
  FUZZ_CHECK(s.Verbund.size() <= static_cast<size_t>(n) && s.fertig <= 2);
  FUZZ_CHECK(s.Puzzlebild.size() <= kMaxZeile && s.Menuebild.size() <= kMaxZeile);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool once = [] {
    plat::test::Install();
    return true;
  }();
  (void)once;
  const std::string path = FuzzFile("block", data, size);
  for (TStandArt art : {TStandArt::Puzzledatei, TStandArt::Einstellungen}) {
    TPuzzleStand s;
    if (!Read(path, art, s)) continue;
    CheckStand(s, art);

    Puzzle = std::make_shared<TPuzzle>();
    GitterPreview = std::make_shared<TGitterPreview>();
    MemoImagePath = {s.Menuebild, s.Puzzlebild};
    VorDemSchnitt(s);
    NachDemSchnitt(s);
    ParkPieceCountValue(s.Regler);
    std::string text;
    ZustandSchreiben(text, art);
    ReleasePieceCountValue();
    Puzzle.reset();
    GitterPreview.reset();

    const std::string again =
        FuzzFile("again", reinterpret_cast<const uint8_t*>(text.data()), text.size());
    TPuzzleStand t;
    FUZZ_CHECK(Read(again, art, t));
    FUZZ_CHECK(SameStand(s, t));
    FUZZ_CHECK(PieceCountIndex(t.Regler) == PieceCountIndex(s.Regler));
  }
  return 0;
}
