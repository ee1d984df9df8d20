// The game as start-up leaves it on the headless backend, for the targets of
// the settings file and the puzzle files, and the limits that the live board
// and grid preview must keep whatever file was read.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/startup.h"
#include "core/globals.h"
#include "font/fenwix_font.h"
#include "platform/testing.h"
#include "puzzle/gitter_preview.h"
#include "puzzle/puzzle.h"
#include "state_limits.h"
#include "storage/settings.h"
#include "storage/state_text.h"
#include "support.h"
#include "widgets/horizontal_bar.h"
#include "widgets/image_preview.h"

// A small desktop keeps every start-up and cut cheap: stored windows of
// 400 x 300 up to 600 x 450 are accepted.
constexpr int kFuzzDesktopWidth = 640, kFuzzDesktopHeight = 480;

inline std::string FuzzSettingsPath() { return FuzzHome() + ".VudivUdover.ini"; }

// A fresh program started with these settings bytes (none at all for nullptr).
inline void StartWithSettings(const std::string* settings) {
  plat::test::Install();
  plat::test::SetRaster(false);
  ResetProgramGlobals();
  plat::test::SetDesktop(kFuzzDesktopWidth, kFuzzDesktopHeight);
  if (settings)
    FuzzFile(".VudivUdover.ini", reinterpret_cast<const uint8_t*>(settings->data()),
             settings->size());
  else
    std::remove(FuzzSettingsPath().c_str());
  plat::AddFontLoader(std::make_shared<TFenwixFontLoader>());
  StartUp();
}

// A new puzzle of slider index k cut from the motif preview, as the menu makes it.
inline void NewPuzzle(float k) {
  SetHorizontalBarValue(0, k);
  GridForMotif();
  CutPreviewMotif();
}

// Window size and state block as the settings file would hold them now;
// without the grid preview where asked.
inline std::string LiveText(bool preview = true) {
  std::string out = std::to_string(WindowWidth) + "x" + std::to_string(WindowHeight) + "\n";
  TPuzzleState s = LiveState();
  if (!preview) {
    s.GSumme = s.GSpalten = s.GReihen = 0;
    s.GReihenfolge.clear();
    s.gx.clear();
    s.gy.clear();
  }
  WriteState(out, s, TStateKind::SettingsFile);
  return out;
}

// What a read may leave in the live board and grid preview.
inline void CheckLiveLimits() {
  const TPuzzle& p = *Puzzle;
  const TGitterPreview& g = *GitterPreview;
  const float w = static_cast<float>(WindowWidth), h = static_cast<float>(WindowHeight);
  auto side = [](int32_t n) { return n >= 2 && n <= 10; };
  if (p.Spalten == 0 && p.Reihen == 0) {
    FUZZ_CHECK(!p.Bild && p.Summe >= 0 && p.Summe <= 100 && p.Reihenfolge->empty());
  } else {
    FUZZ_CHECK(side(p.Spalten) && side(p.Reihen) && p.Summe == p.Spalten * p.Reihen);
    FUZZ_CHECK(std::find(p.Possible_Sum.begin(), p.Possible_Sum.end(), p.Summe) !=
               p.Possible_Sum.end());
    FUZZ_CHECK(p.Reihenfolge->size() == static_cast<size_t>(p.Summe) &&
               IsPermutation(*p.Reihenfolge));
    FUZZ_CHECK(FieldShape(p.x, p.Spalten + 1, p.Reihen + 1) &&
               FieldShape(p.y, p.Spalten + 1, p.Reihen + 1));
    FUZZ_CHECK(FieldWithin(p.x, -1.0f, w + 1.0f) && FieldWithin(p.y, -1.0f, h + 1.0f));
    for (const auto* f : {&p.Puzzleteil_X, &p.Puzzleteil_Y, &p.Puzzleteil_Drehwinkel})
      FUZZ_CHECK(FieldShape(*f, p.Spalten, p.Reihen) && FieldWithin(*f, -1e7f, 1e7f));
    if (p.Bild) FUZZ_CHECK(p.Puzzleteil.size() == static_cast<size_t>(p.Spalten));
  }
  FUZZ_CHECK(p.fertig <= 2 && p.Verbund.size() <= static_cast<size_t>(p.Summe));
  for (const std::string& v : p.Verbund) {
    FUZZ_CHECK(v.empty() || (v.size() >= 5 && (v.size() - 1) % 4 == 0));
    for (size_t k = 1; k + 3 < v.size(); k += 4)
      FUZZ_CHECK(v[k] - '0' >= 0 && v[k] - '0' < p.Spalten && v[k + 2] - '0' >= 0 &&
                 v[k + 2] - '0' < p.Reihen);
  }
  FUZZ_CHECK(side(g.Spalten) && side(g.Reihen) && g.Summe == g.Spalten * g.Reihen);
  FUZZ_CHECK(g.Reihenfolge->size() == static_cast<size_t>(g.Summe) &&
             IsPermutation(*g.Reihenfolge));
  FUZZ_CHECK(FieldShape(g.x, g.Spalten + 1, g.Reihen + 1) &&
             FieldShape(g.y, g.Spalten + 1, g.Reihen + 1));
  FUZZ_CHECK(FieldWithin(g.x, -1.0f, w + 1.0f) && FieldWithin(g.y, -1.0f, h + 1.0f));
  const float slider = HorizontalBar.at(0)->Value;
  FUZZ_CHECK(slider >= 0.0f && slider <= 23.999f);
}
