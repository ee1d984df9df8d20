// States that no play leaves, refused alike as a puzzle file and as the
// settings; and a long random play whose every saved state reads back.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <random>

#include "menus/menu.h"
#include "puzzle/poses.h"
#include "storage/state_text.h"
#include "storage_fixture.h"

namespace {

constexpr double kRad = 3.14159265358979323846 / 180.0;

class DamagedState : public StorageTest {
 protected:
  static TPuzzle& P() { return *Puzzle; }

  // Piece b at its solved offset from piece a, turned by a's angle, as play
  // lays out a compound.
  static void PlaceBeside(int ai, int aj, int bi, int bj) {
    TPuzzle& p = P();
    const double d = p.Puzzleteil_Drehwinkel[ai][aj] * kRad;
    const double dx = p.Ziel_X[bi][bj] - p.Ziel_X[ai][aj], dy = p.Ziel_Y[bi][bj] - p.Ziel_Y[ai][aj];
    p.Puzzleteil_X[bi][bj] =
        static_cast<float>(p.Puzzleteil_X[ai][aj] + dx * std::cos(d) - dy * std::sin(d));
    p.Puzzleteil_Y[bi][bj] =
        static_cast<float>(p.Puzzleteil_Y[ai][aj] + dx * std::sin(d) + dy * std::cos(d));
    p.Puzzleteil_Drehwinkel[bi][bj] = p.Puzzleteil_Drehwinkel[ai][aj];
  }

  // The settings as the next start reads them: kNoSettings when refused.
  static uint8_t ReadSettingsBack() {
    file = plat::ReadStream(SettingsFile());
    int32_t w, h;
    EXPECT_TRUE(file && ReadWindowSize(*file, w, h));
    return ReadIniFile();
  }

  static bool EveryPieceInside() {
    for (size_t i = 0; i < P().Puzzleteil_X.size(); ++i)
      for (size_t j = 0; j < P().Puzzleteil_X[i].size(); ++j) {
        const float x = P().Puzzleteil_X[i][j], y = P().Puzzleteil_Y[i][j];
        if (!(x >= 0 && x <= WindowWidth && y >= 0 && y <= WindowHeight)) return false;
      }
    return true;
  }

  // The settings' block as start-up judges it, without changing the game.
  static bool SettingsAccepted() {
    int32_t w, h;
    TPuzzleState s;
    return ReadSettingsFile(w, h, s) && w == WindowWidth && h == WindowHeight &&
           StateInWindow(s, w, h) && PiecesWithinReach(s, w, h);
  }
};

// A 3 x 3 board played as Play leaves it: pieces inside the 800 x 600
// window, one compound of three laid out around 0/0, beside a merged-away
// entry. Each row edits it before both files are written.
TEST_F(DamagedState, RefusedAsPuzzleFileAndAsSettings) {
  CreatePuzzle(2.0f);
  ASSERT_EQ(P().Spalten, 3);
  Play();
  const TPuzzle::Field X = P().Puzzleteil_X, Y = P().Puzzleteil_Y, D = P().Puzzleteil_Drehwinkel;
  const std::vector<std::string> compounds = P().Verbund;
  const TPuzzle::Field gx = GitterPreview->x, gy = GitterPreview->y;
  auto complete = [](uint8_t flag) { return [flag](TPuzzle&) { SetFinished(flag); }; };
  auto scatteredWithFlag = [](uint8_t flag) { return [flag](TPuzzle& p) { p.fertig = flag; }; };

  const struct {
    const char* what;
    std::function<void(TPuzzle&)> edit;
    bool accepted;
  } rows[] = {
      {"as played", [](TPuzzle&) {}, true},
      {"complete, congratulated", complete(2), true},
      {"complete, saved while congratulating", complete(1), true},
      {"one piece within reach, at the edge",
       [](TPuzzle& p) {
         for (int i = 0; i < 3; ++i)
           for (int j = 0; j < 3; ++j) p.Puzzleteil_X[i][j] = 5000.0f;
         p.Puzzleteil_X[2][2] = 850.0f;  // its box reaches 50 pixels past the edge
         p.Verbund = {""};
       },
       true},
      {"every piece far beyond the right edge",
       [](TPuzzle& p) {
         for (auto& column : p.Puzzleteil_X)
           for (float& x : column) x += 100000.0f;
       },
       false},
      {"every piece above the window",
       [](TPuzzle& p) {
         for (auto& column : p.Puzzleteil_Y)
           for (float& y : column) y = -1000.0f;
       },
       false},
      {"a compound of scattered pieces", [](TPuzzle& p) { p.Verbund = {",1/1,2/1,"}; }, false},
      {"finished 1 on a scattered board", scatteredWithFlag(1), false},
      {"finished 2 on a scattered board", scatteredWithFlag(2), false},
      {"complete but playing",
       [](TPuzzle& p) {
         SetFinished(2);
         p.fertig = 0;
       },
       false},
      {"a piece in two compounds",
       [](TPuzzle& p) {
         p.Verbund = {",0/0,1/0,0/1,", ",0/0,1/0,"};
       },
       false},
      {"the same compound twice",
       [](TPuzzle& p) {
         p.Verbund = {",0/0,1/0,0/1,", ",0/0,1/0,0/1,"};
       },
       false},
      {"a piece twice in a compound", [](TPuzzle& p) { p.Verbund = {",0/0,1/0,0/1,0/0,"}; }, false},
      {"a compound of one piece", [](TPuzzle& p) { p.Verbund.push_back(",2/2,"); }, false},
      {"members in place but not side by side",
       [](TPuzzle& p) {
         PlaceBeside(0, 0, 2, 0);
         p.Verbund = {",0/0,2/0,"};
       },
       false},
      {"a member turned", [](TPuzzle& p) { p.Puzzleteil_Drehwinkel[1][0] += 20.0f; }, false},
      {"a member shifted", [](TPuzzle& p) { p.Puzzleteil_X[0][1] += 80.0f; }, false},
      // "create" would give the board that grid.
      {"a node of the grid preview half a pixel left of the one before",
       [](TPuzzle&) { GitterPreview->x[2][1] = GitterPreview->x[1][1] - 0.5f; }, false},
      {"two nodes of the grid preview at one height",
       [](TPuzzle&) { GitterPreview->y[1][2] = GitterPreview->y[1][1]; }, false},
  };
  for (const auto& r : rows) {
    TPuzzle& p = P();
    p.Puzzleteil_X = X;
    p.Puzzleteil_Y = Y;
    p.Puzzleteil_Drehwinkel = D;
    p.Verbund = compounds;
    p.fertig = 0;
    GitterPreview->x = gx;
    GitterPreview->y = gy;
    r.edit(p);
    AtEnd();
    Save("d");
    const size_t m = Mark();
    EXPECT_EQ(Open({Home("d.png")}), r.accepted ? 1 : 0) << r.what;
    EXPECT_EQ(Notices(m),
              r.accepted ? std::vector<std::string>{} : std::vector<std::string>{kDamaged})
        << r.what;
    EXPECT_EQ(ReadSettingsBack(), r.accepted ? kPuzzleRebuilt : kNoSettings) << r.what;
  }
}

// A picture that a smaller window shows at more than its share of the
// window: the finished puzzle, solved in the middle of a large window, would
// lie wholly beyond the edges of a small one, where no piece can be reached.
// A window-size change and a puzzle file opened in the smaller window bring
// it back inside, in one piece.
TEST_F(DamagedState, ASmallerWindowBringsThePiecesBackWithin) {
  StartProgram(1872, 1404);
  const std::string picture = Home("square.png");
  auto pm = plat::TPixmap::Create(300, 300);
  pm->ClearPixels(0xFF336699u);
  ASSERT_TRUE(plat::SavePixmapPNG(pm, picture));
  MemoImagePath[0] = picture;
  LoadMotif(picture);
  CreatePuzzle(0.0f);
  TPuzzle& p = P();
  ASSERT_EQ(p.Summe, 4);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      p.Puzzleteil_X[i][j] = p.Ziel_X[i][j];
      p.Puzzleteil_Y[i][j] = p.Ziel_Y[i][j];
      p.Puzzleteil_Drehwinkel[i][j] = 0.0f;
    }
  SetFinished(2);
  Save("large");

  ChangeWindow(0);
  ASSERT_EQ(WindowWidth, 400);
  EXPECT_TRUE(EveryPieceInside());
  AtEnd();
  EXPECT_TRUE(SettingsAccepted());
  EXPECT_EQ(P().fertig, 2);

  p.Puzzleteil_X.assign(2, std::vector<float>(2, 0.0f));
  ASSERT_EQ(Open({Home("large.png")}), 1);
  EXPECT_TRUE(EveryPieceInside());
  AtEnd();
  EXPECT_TRUE(SettingsAccepted());
}

// Play on the headless backend as a player's hand would, with the rose
// (never enlarged past 1200 x 900, so a smaller window leaves pieces beyond
// its edges) and boards of 4 to 100 pieces: mostly drags next to a
// neighbour so that pieces snap, also turns by the wheel and drags anywhere;
// saves to both files, window-size changes through the menu, and after each
// save a start on the settings, to play on from it or from the saved puzzle
// opened again.
TEST_F(DamagedState, EveryStateThatPlayWritesReadsBack) {
  StartProgram(1200, 900);
  std::mt19937 rng(20261216);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  auto frame = [] {
    Puzzle->verwenden();
    plat::Flip();
    plat::test::ClearCalls();
  };
  auto compoundOf = [](int i, int j) {
    std::string key = TPuzzle::PieceKey(i, j);
    for (const std::string& v : P().Verbund)
      if (v.find(key) != std::string::npos) return v;
    return key;
  };
  const float kSizes[] = {0.0f, 2.0f, 5.0f, 9.0f, 14.0f, 23.0f};  // 4, 9, 16, 30, 48, 100 pieces
  auto newPuzzle = [&] {
    CreatePuzzle(kSizes[pick(6)]);
    Puzzle->Congratulations = nullptr;
  };
  int saves = 0, snaps = 0, resizes = 0, completed = 0, smaller = 0;
  auto saveAndReadBack = [&](const std::string& when) {
    AtEnd();
    ASSERT_TRUE(SettingsAccepted()) << when;
    Save("run");
    // Every state written goes through a start, now and then on a smaller
    // screen, where it resumes scaled; play goes on from there, or, after
    // every other save, from the saved puzzle opened again.
    const bool small = pick(4) == 0;
    smaller += small;
    Restart(small ? 1024 : 2000, small ? 768 : 1500);
    ASSERT_EQ(IniFileFound, kPuzzleRebuilt) << when;
    ASSERT_EQ(Notices(), std::vector<std::string>{}) << when;
    ASSERT_FALSE(std::filesystem::exists(SettingsFile() + ".refused")) << when;
    if (++saves % 2 == 0) {
      ASSERT_EQ(Open({Home("run.png")}), 1) << when;
      ASSERT_EQ(Notices(), std::vector<std::string>{}) << when;
    }
  };
  auto changeWindow = [&] {
    const int32_t before = WindowWidth;
    const int left = static_cast<int>(GlobalXScale * 550.0f);
    ChangeWindow(left + pick(static_cast<int>(GlobalXScale * 400.0f) + 1));
    resizes += WindowWidth != before;
  };

  newPuzzle();
  for (int action = 0; action < 450; ++action) {
    const std::string when = "action " + std::to_string(action) + ", window " +
                             std::to_string(WindowWidth) + ", " + std::to_string(P().Summe) +
                             " pieces";
    if (P().fertig == 2) {
      ++completed;
      saveAndReadBack(when + ", complete");
      newPuzzle();
      continue;
    }
    const int kind = pick(100);
    if (kind < 4) {
      saveAndReadBack(when);
      continue;
    }
    if (kind < 7) {
      changeWindow();
      saveAndReadBack(when + ", after a window-size change");
      continue;
    }
    // Hover a piece whose centre lies well within the window.
    const int S = P().Spalten, R = P().Reihen;
    const int pi = pick(S), pj = pick(R);
    const float cx = P().Puzzleteil_X[pi][pj], cy = P().Puzzleteil_Y[pi][pj];
    if (!(cx > 2 && cx < WindowWidth - 2 && cy > 2 && cy < WindowHeight - 2)) continue;
    const int mx = static_cast<int>(cx), my = static_cast<int>(cy);
    plat::test::MouseMove(mx, my);
    frame();
    frame();
    if (P().Aktiv_Sensor != TPuzzle::Hover) continue;
    const int hi = P().Auswahl_i, hj = P().Auswahl_j;
    const size_t joined = compoundOf(hi, hj).size();

    // A neighbour outside the held compound, and the held piece's place
    // beside it.
    const int k = pick(4);
    const int qi = hi + (k == 0) - (k == 2), qj = hj + (k == 3) - (k == 1);
    const bool aim = kind < 80 && qi >= 0 && qi < S && qj >= 0 && qj < R &&
                     compoundOf(hi, hj).find(TPuzzle::PieceKey(qi, qj)) == std::string::npos;
    float tx = static_cast<float>(1 + pick(WindowWidth - 2));
    float ty = static_cast<float>(1 + pick(WindowHeight - 2));
    if (aim) {
      const float dq = P().Puzzleteil_Drehwinkel[qi][qj];
      // Wheel steps of 5 degrees toward the neighbour's angle.
      double diff = std::fmod(double(P().Puzzleteil_Drehwinkel[hi][hj]) - dq, 360.0);
      if (diff > 180) diff -= 360;
      if (diff < -180) diff += 360;
      const int steps = static_cast<int>(std::lround(diff / 5.0));
      if (steps != 0) {
        plat::test::Wheel(steps);
        frame();  // turned, and the snap test
      }
      const double d = dq * kRad;
      const double dx = P().Ziel_X[hi][hj] - P().Ziel_X[qi][qj],
                   dy = P().Ziel_Y[hi][hj] - P().Ziel_Y[qi][qj];
      tx = static_cast<float>(P().Puzzleteil_X[qi][qj] + dx * std::cos(d) - dy * std::sin(d)) +
           pick(11) - 5;
      ty = static_cast<float>(P().Puzzleteil_Y[qi][qj] + dx * std::sin(d) + dy * std::cos(d)) +
           pick(11) - 5;
    } else if (kind < 90) {
      plat::test::Wheel(pick(15) - 7);
      frame();
      continue;
    }
    if (P().fertig != 0 || P().Aktiv_Sensor != TPuzzle::Hover) continue;
    plat::test::MousePress(1);
    frame();  // grabbed
    if (P().Aktiv_Sensor != TPuzzle::Drag) {
      plat::test::MouseRelease(1);
      frame();
      continue;
    }
    plat::test::MouseMove(static_cast<int>(std::lround(tx)) + P().MemoX,
                          static_cast<int>(std::lround(ty)) + P().MemoY);
    frame();  // moved (only when the centre stays within the window)
    plat::test::MouseRelease(1);
    frame();  // let go: the snap test
    snaps += compoundOf(P().Auswahl_i, P().Auswahl_j).size() > joined;
  }
  saveAndReadBack("at the end");
  // The run did what it is for.
  EXPECT_GT(snaps, 50);
  EXPECT_GT(resizes, 5);
  EXPECT_GT(completed, 0);
  EXPECT_GT(saves, 20);
  EXPECT_GT(smaller, 2);
  std::cout << saves << " saves, " << snaps << " snaps, " << resizes << " window-size changes, "
            << completed << " puzzles completed, " << smaller << " starts on a smaller screen\n";
}

}  // namespace
