// The puzzle state block alone, read as a puzzle file's and as the settings
// file's. An accepted block has the sizes its counts give, and written back
// from the live objects it reads as the same block.
#include "core/globals.h"
#include "platform/testing.h"
#include "puzzle/gitter_preview.h"
#include "puzzle/puzzle.h"
#include "state_limits.h"
#include "storage/settings.h"
#include "storage/state_text.h"
#include "support.h"
#include "widgets/horizontal_bar.h"

namespace {

// The stream must open, since the file was just written; the state reader's verdict is returned
// only after the stream is closed.
bool Read(const std::string& path, TStateKind art, TPuzzleState& s) {
  plat::StreamRef in = plat::ReadStream(path);
  FUZZ_CHECK(in != nullptr);
  TLineReader zeilen(*in);
  const bool gut = ReadState(zeilen, art, s);
  in->Close();
  return gut;
}

// Every field the round trip must keep is compared. Slider is left out, because only its
// piece-count index has to survive.
bool SameStand(const TPuzzleState& a, const TPuzzleState& b) {
  return a.Summe == b.Summe && a.GSumme == b.GSumme && a.Spalten == b.Spalten &&
         a.GSpalten == b.GSpalten && a.Reihen == b.Reihen && a.GReihen == b.GReihen &&
         a.Reihenfolge == b.Reihenfolge && a.GReihenfolge == b.GReihenfolge && a.x == b.x &&
         a.y == b.y && a.PuzzlePicture == b.PuzzlePicture && a.MenuPicture == b.MenuPicture &&
         a.X == b.X && a.Y == b.Y && a.Angle == b.Angle && a.gx == b.gx && a.gy == b.gy &&
         a.Verbund == b.Verbund && a.fertig == b.fertig;
}

// n is 0 unless both counts are positive. For example, Spalten 4 and Reihen 3 give n 12:
// Reihenfolge must hold 0..11 in some order, x and y must be 5 columns of 4, and X, Y and Angle
// must be 4 columns of 3.
void CheckStand(const TPuzzleState& s, TStateKind art) {
  FUZZ_CHECK(s.Slider >= 0.00001f && s.Slider <= 23.999f);
  const int32_t n = s.Spalten > 0 && s.Reihen > 0 ? s.Spalten * s.Reihen : 0;
  // An empty board is accepted only from the settings file, and only with both counts at 0.
  if (n == 0) FUZZ_CHECK(art == TStateKind::SettingsFile && s.Spalten == 0 && s.Reihen == 0);
  FUZZ_CHECK(s.Reihenfolge.size() == static_cast<size_t>(n) && IsPermutation(s.Reihenfolge));
  FUZZ_CHECK(s.GSumme == s.GSpalten * s.GReihen &&
             s.GReihenfolge.size() == static_cast<size_t>(s.GSumme) &&
             IsPermutation(s.GReihenfolge));
  if (n > 0)
    FUZZ_CHECK(FieldShape(s.x, s.Spalten + 1, s.Reihen + 1) &&
               FieldShape(s.y, s.Spalten + 1, s.Reihen + 1));
  // X, Y and Angle are shape-checked even when n is 0, so they must then be empty.
  for (const auto* f : {&s.X, &s.Y, &s.Angle}) FUZZ_CHECK(FieldShape(*f, s.Spalten, s.Reihen));
  FUZZ_CHECK(FieldShape(s.gx, s.GSpalten + 1, s.GReihen + 1) &&
             FieldShape(s.gy, s.GSpalten + 1, s.GReihen + 1));
  // Both grids have cells of width and height: the board may get either.
  if (n > 0) FUZZ_CHECK(CellsPositive(s.x, s.y, s.Spalten, s.Reihen));
  FUZZ_CHECK(CellsPositive(s.gx, s.gy, s.GSpalten, s.GReihen));
  FUZZ_CHECK(s.Verbund.size() <= static_cast<size_t>(n) && s.fertig <= 2);
  FUZZ_CHECK(s.PuzzlePicture.size() <= kMaxLine && s.MenuPicture.size() <= kMaxLine);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The testing platform is installed once, before the first input.
  static const bool once = [] {
    plat::test::Install();
    return true;
  }();
  (void)once;
  const std::string path = FuzzFile("block", data, size);
  // The same bytes are tried as both kinds; a kind whose reader refuses them is skipped.
  for (TStateKind art : {TStateKind::PuzzleFile, TStateKind::SettingsFile}) {
    TPuzzleState s;
    if (!Read(path, art, s)) continue;
    CheckStand(s, art);

    // Fresh objects keep the previous kind's state out of the written text. Index 0 of
    // MemoImagePath holds the menu picture and index 1 the puzzle picture.
    Puzzle = std::make_shared<TPuzzle>();
    GitterPreview = std::make_shared<TGitterPreview>();
    MemoImagePath = {s.MenuPicture, s.PuzzlePicture};
    // WriteState writes from the live objects that these calls fill, not from s.
    BeforeCut(s);
    AfterCut(s);
    // The piece count is parked at s.Slider only for the write, then released before the objects
    // go.
    ParkPieceCountValue(s.Slider);
    std::string text;
    WriteState(text, art);
    ReleasePieceCountValue();
    Puzzle.reset();
    GitterPreview.reset();

    // The text is read back as the same kind. It must be accepted, equal s in every compared
    // field, and give the same piece-count index even if the float differs.
    const std::string again =
        FuzzFile("again", reinterpret_cast<const uint8_t*>(text.data()), text.size());
    TPuzzleState t;
    FUZZ_CHECK(Read(again, art, t));
    FUZZ_CHECK(SameStand(s, t));
    FUZZ_CHECK(PieceCountIndex(t.Slider) == PieceCountIndex(s.Slider));
  }
  return 0;
}
