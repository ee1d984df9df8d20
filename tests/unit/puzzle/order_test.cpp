// The compound order and the drawing order's moves.
#include <cmath>

#include "play_fixture.h"

namespace {

using DrawingOrder = PlayTest;

TEST_F(DrawingOrder, ASnapTestSinksTheCompoundsUnderTheLoosePiecesInTheirOldOrder) {
  Board(2, 2);
  Scatter();
  *P().Reihenfolge = {3, 0, 2, 1};
  P().Verbund = {",0/0,1/0,"};
  P().ReihenfolgeSort(0, 0);
  EXPECT_EQ(Order(), (std::vector<int32_t>{0, 3, 2, 1}));
  P().ReihenfolgeSort(2, 1);
  EXPECT_EQ(Order(), (std::vector<int32_t>{0, 2, 3, 1}));

  // The same through a snap test without a join, which also lays the held
  // compound out again.
  *P().Reihenfolge = {3, 0, 2, 1};
  P().Auswahl_i = 0;
  P().Auswahl_j = 0;
  P().Nachbarschaftsanalyse();
  EXPECT_EQ(Order(), (std::vector<int32_t>{0, 2, 3, 1}));
  EXPECT_EQ(P().Verbund, std::vector<std::string>{",0/0,1/0,"});
  EXPECT_NEAR(X(1, 0), X(0, 0) + 198 * std::cos(D(0, 0) * M_PI / 180), 1e-3);
  EXPECT_EQ(D(1, 0), D(0, 0));
}

TEST_F(DrawingOrder, ReihenfolgeSortMovesAPieceOnlyDownward) {
  Board(2, 2);
  const struct {
    std::vector<int32_t> before;
    int p, m;
    std::vector<int32_t> after;
  } cases[] = {
      {{3, 0, 2, 1}, 2, 2, {3, 0, 2, 1}},   // already at the slot
      {{3, 0, 2, 1}, 0, 3, {3, 0, 2, 1}},   // below the slot
      {{3, 0, 2, 1}, 1, 0, {1, 3, 0, 2}},   // from the last slot
      {{3, 0, 2, 1}, 7, 0, {3, 0, 2, 1}},   // not in the order
      {{3, 0, 2, 1}, 1, -1, {3, 0, 2, 1}},  // no such slot
  };
  for (const auto& f : cases) {
    *P().Reihenfolge = f.before;
    P().ReihenfolgeSort(f.p, f.m);
    EXPECT_EQ(Order(), f.after) << f.p << " to " << f.m;
  }
}

TEST_F(DrawingOrder, VerbundLaengeSortPutsLongerTextsFirstAndKeepsTies) {
  const struct {
    std::vector<std::string> before, after;
  } cases[] = {
      {{",1/0,2/0,", "", ",0/0,1/0,0/1,"}, {",0/0,1/0,0/1,", ",1/0,2/0,", ""}},
      {{",1/0,2/0,", ",5/5,6/5,", ",0/0,1/0,0/1,"}, {",0/0,1/0,0/1,", ",1/0,2/0,", ",5/5,6/5,"}},
      {{}, {}},
      {{",1/0,2/0,"}, {",1/0,2/0,"}},
  };
  for (const auto& f : cases) {
    P().Verbund = f.before;
    P().VerbundLaengeSort();
    EXPECT_EQ(P().Verbund, f.after);
  }
}

}  // namespace
