// The snap test, the compound texts it builds, the compound layout and the
// completing join.
#include <cmath>

#include "compound_grab.h"
#include "play_fixture.h"

namespace {

using plat::test::MousePress;
using plat::test::MouseRelease;
using plat::test::Wheel;

constexpr int kDi[4] = {1, 0, -1, 0};
constexpr int kDj[4] = {0, -1, 0, 1};

// A 4 x 4 board whose solved neighbours lie 100 pixels apart in the four
// directions, every piece parked far from all others.
class Snap : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    Board(4, 4, 400, 400);
    const float directions[4] = {360, 270, 180, 90};
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        for (int k = 0; k < 4; ++k) {
          const bool inside =
              i + kDi[k] >= 0 && i + kDi[k] < 4 && j + kDj[k] >= 0 && j + kDj[k] < 4;
          P().Nachbar_Abstand[i][j][k] = inside ? 100.0f : 0.0f;
          P().Nachbar_Winkel[i][j][k] = inside ? directions[k] : 0.0f;
        }
    Park();
  }
  static void Park() {
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        Place(i, j, 3000.0f + 1000.0f * i, 3000.0f + 1000.0f * j, 11.0f * (i * 4 + j));
  }
  // Neighbour k of (i, j) exactly where it fits (i, j) as that lies now.
  static void FitNeighbour(int i, int j, int k) {
    const double w = (P().Nachbar_Winkel[i][j][k] + double(D(i, j))) * M_PI / 180.0;
    Place(i + kDi[k], j + kDj[k], static_cast<float>(X(i, j) + 100.0 * std::cos(w)),
          static_cast<float>(Y(i, j) + 100.0 * std::sin(w)), D(i, j));
  }
  // Lays compound `text` out from (i, j) with `visited` already placed.
  static void LayOut(const std::string& text, const std::string& visited, int i, int j) {
    P().Verbund = {text};
    P().Abgehandelter_Verbund = visited;
    P().Verbund_positionieren(i, j, 0);
  }
  static void Hold(int i, int j) {
    P().Auswahl_i = i;
    P().Auswahl_j = j;
  }
};

TEST_F(Snap, JoinsBuildAndMergeTheCompoundTexts) {
  struct Case {
    const char* name;
    std::vector<std::string> before;
    int hi, hj;
    std::function<void()> arrange;
    std::vector<std::string> after;
    int joins;
  };
  const Case cases[] = {
      {"loose piece fits its right neighbour",
       {},
       2,
       3,
       [] {
         Place(2, 3, 500, 500, 0);
         FitNeighbour(2, 3, 0);
       },
       {",2/3,3/3,"},
       1},
      {"loose piece fits a compound above it",
       {",1/0,2/0,"},
       2,
       1,
       [] {
         Place(2, 0, 500, 500, 0);
         FitNeighbour(2, 0, 2);
         FitNeighbour(2, 0, 3);
       },
       {",1/0,2/0,2/1,"},
       1},
      {"compound member fits a loose piece",
       {",0/0,1/0,"},
       1,
       0,
       [] {
         Place(1, 0, 500, 500, 0);
         FitNeighbour(1, 0, 2);
         FitNeighbour(0, 0, 3);
       },
       {",0/0,1/0,0/1,"},
       1},
      {"two compounds merge",
       {",0/0,1/0,", ",2/0,3/0,"},
       0,
       0,
       [] {
         Place(0, 0, 500, 500, 0);
         FitNeighbour(0, 0, 0);
         FitNeighbour(1, 0, 0);
         FitNeighbour(2, 0, 0);
       },
       {",0/0,1/0,2/0,3/0,", ""},
       1},
      {"two joins in one call, then sorted",
       {",0/0,1/0,", ""},
       2,
       2,
       [] {
         Place(2, 2, 500, 500, 0);
         FitNeighbour(2, 2, 0);
         FitNeighbour(2, 2, 3);
       },
       {",2/2,3/2,2/3,", ",0/0,1/0,", ""},
       2},
      {"members that fit again",
       {",0/0,1/0,"},
       1,
       0,
       [] {
         Place(1, 0, 500, 500, 0);
         FitNeighbour(1, 0, 2);
       },
       {",0/0,1/0,"},
       0},
      {"a piece that joined is not examined in the same call",
       {},
       2,
       2,
       [] {
         Place(2, 2, 500, 500, 0);
         FitNeighbour(2, 2, 0);
         FitNeighbour(3, 2, 3);
       },
       {",2/2,3/2,"},
       1},
  };
  for (const Case& f : cases) {
    Park();
    P().Verbund = f.before;
    f.arrange();
    Hold(f.hi, f.hj);
    const int sounds_before = TimesPlayed(P().VerbundSound);
    P().Nachbarschaftsanalyse();
    EXPECT_EQ(P().Verbund, f.after) << f.name;
    EXPECT_EQ(TimesPlayed(P().VerbundSound) - sounds_before, f.joins) << f.name;
    EXPECT_EQ(P().fertig, 0) << f.name;
  }
}

TEST_F(Snap, TheHeldPieceTakesTheNeighboursAngleAndTheNeighbourJumpsIntoPlace) {
  Place(2, 3, 500, 500, 0);
  Place(3, 3, 603, 496, 6);  // 6 degrees off, 3 pixels off
  Hold(2, 3);
  P().Nachbarschaftsanalyse();
  ASSERT_EQ(P().Verbund, std::vector<std::string>{",2/3,3/3,"});
  EXPECT_EQ(X(2, 3), 500.0f);  // the held piece never moves
  EXPECT_EQ(Y(2, 3), 500.0f);
  EXPECT_EQ(D(2, 3), 6.0f);  // but turns to the neighbour's angle
  EXPECT_EQ(D(3, 3), 6.0f);
  EXPECT_NEAR(X(3, 3), 500 + 100 * std::cos(6 * M_PI / 180), 1e-3);
  EXPECT_NEAR(Y(3, 3), 500 + 100 * std::sin(6 * M_PI / 180), 1e-3);
}

// The tolerances at Verbund_Toleranz 12: 9 degrees and 19 pixels, each
// test strict.
TEST_F(Snap, ToleranceBoundaries) {
  struct Case {
    const char* name;
    float held_angle, x, angle;  // the held (1, 1) at (500, 500); (2, 1) at (x, 500)
    bool joins;
  } const cases[] = {
      {"angle difference 8.9", 0, 600, 8.9f, true},
      {"angle difference 9.0", 0, 600, 9.0f, false},
      {"distance error 18.99", 0, 618.99f, 0, true},
      {"distance error 19.0", 0, 619.0f, 0, false},
      {"direction error 8.99", -8.99f, 600, -8.99f, true},
      {"direction error 9.0", -9.0f, 600, -9.0f, false},
  };
  for (const Case& f : cases) {
    Park();
    P().Verbund.clear();
    Place(1, 1, 500, 500, f.held_angle);
    Place(2, 1, f.x, 500, f.angle);
    Hold(1, 1);
    P().Nachbarschaftsanalyse();
    EXPECT_EQ(P().Verbund.size(), f.joins ? 1u : 0u) << f.name;
  }
}

TEST_F(Snap, LayoutPlacesEachMemberFromThePieceThatReachesItFirst) {
  // The example: (2, 1) from (1, 1) at (500, 400) turned by 90 degrees.
  Place(1, 1, 500, 400, 90);
  LayOut(",1/1,2/1,", ",1/1,", 1, 1);
  EXPECT_EQ(D(2, 1), 90.0f);
  EXPECT_EQ(X(2, 1), 500.0f);
  EXPECT_EQ(Y(2, 1), 500.0f);
  EXPECT_EQ(X(1, 1), 500.0f);
  EXPECT_EQ(Y(1, 1), 400.0f);
  EXPECT_EQ(P().Abgehandelter_Verbund, ",1/1,2/1,");

  // Depth first, directions 0 to 3.
  Place(0, 0, 500, 500, 0);
  LayOut(",0/0,1/0,0/1,1/1,", ",0/0,", 0, 0);
  EXPECT_EQ(P().Abgehandelter_Verbund, ",0/0,1/0,1/1,0/1,");
  EXPECT_NEAR(X(0, 1), 500.0f, 1e-3);
  EXPECT_NEAR(Y(0, 1), 600.0f, 1e-3);

  // A visited member is neither moved nor passed through.
  Park();
  Place(0, 0, 500, 500, 0);
  LayOut(",0/0,1/0,2/0,", ",0/0,1/0,", 0, 0);
  EXPECT_EQ(X(1, 0), 4000.0f);
  EXPECT_EQ(X(2, 0), 5000.0f);
  EXPECT_EQ(P().Abgehandelter_Verbund, ",0/0,1/0,");
}

// A wheel turn lays the compound out in its turned pose before the snap
// test, so the test judges where the members now lie.
// After a rescale every compound is laid out again, each around the member
// that moves it least: of a row stretched by half a pixel per piece, its
// middle. Loose pieces stay, and a grab then moves nothing.
TEST_F(Snap, LayingOutTheCompoundsMovesEachLeast) {
  P().Verbund = {",0/1,1/1,2/1,", "", ",3/3,3/2,"};
  Place(0, 1, 500, 500, 30);
  P().Abgehandelter_Verbund = TPuzzle::PieceKey(0, 1);
  P().Verbund_positionieren(0, 1, 0);
  Place(3, 3, 900, 700, 0);
  P().Abgehandelter_Verbund = TPuzzle::PieceKey(3, 3);
  P().Verbund_positionieren(3, 3, 2);
  const double c = std::cos(30 * M_PI / 180), sn = std::sin(30 * M_PI / 180);
  P().Puzzleteil_X[1][1] += static_cast<float>(0.5 * c);
  P().Puzzleteil_Y[1][1] += static_cast<float>(0.5 * sn);
  P().Puzzleteil_X[2][1] += static_cast<float>(1.0 * c);
  P().Puzzleteil_Y[2][1] += static_cast<float>(1.0 * sn);
  P().Puzzleteil_Drehwinkel[2][1] = 31;  // within the stored tolerance
  P().Abgehandelter_Verbund = "kept";
  const TPuzzle before = P();
  LayOutCompounds(P());
  EXPECT_EQ(X(1, 1), before.Puzzleteil_X[1][1]);
  EXPECT_EQ(Y(1, 1), before.Puzzleteil_Y[1][1]);
  for (int i : {0, 2}) {
    const float dx = X(i, 1) - before.Puzzleteil_X[i][1], dy = Y(i, 1) - before.Puzzleteil_Y[i][1];
    EXPECT_NEAR(std::hypot(dx, dy), 0.5, 1e-3) << i;
    EXPECT_EQ(D(i, 1), 30.0f) << i;
  }
  EXPECT_LE(LargestMoveOfAGrab(P()), 1e-3);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (j != 1 || i == 3) {
        EXPECT_EQ(X(i, j), before.Puzzleteil_X[i][j]) << i << "/" << j;
        EXPECT_EQ(Y(i, j), before.Puzzleteil_Y[i][j]) << i << "/" << j;
      }
  EXPECT_EQ(P().Abgehandelter_Verbund, "kept");
}

TEST_F(Snap, AWheelTurnSnapsTheCompoundAsTurned) {
  struct Case {
    const char* name;
    bool fits_turned;  // (2, 0) lies where the turned member (1, 0) fits it
    bool joins;
  } const cases[] = {{"fits the turned pose", true, true},
                     {"fits only the pose before the turn", false, false}};
  for (const Case& f : cases) {
    Park();
    P().Verbund = {",0/0,1/0,"};
    Place(0, 0, 400, 400, 5);
    FitNeighbour(0, 0, 0);  // (1, 0) at 5 degrees
    if (f.fits_turned) {
      Place(2, 0, 600, 400, 0);  // beside (1, 0) once the compound stands at 0
    } else {
      FitNeighbour(1, 0, 0);  // beside (1, 0) as it stands at 5 degrees
    }
    P().Aktiv_Sensor = 0;
    MoveMouse(400, 400);
    Frame();
    ASSERT_EQ(P().Aktiv_Sensor, 1) << f.name;
    ASSERT_EQ(P().Auswahl_i, 0) << f.name;
    Wheel(1);  // 5 degrees counter-clockwise: to 0
    Frame();
    EXPECT_EQ(D(0, 0), 0.0f) << f.name;
    EXPECT_EQ(P().Verbund[0] == ",0/0,1/0,2/0,", f.joins) << f.name;
    EXPECT_NEAR(X(1, 0), 500.0f, 1e-3) << f.name;
    EXPECT_NEAR(Y(1, 0), 400.0f, 1e-3) << f.name;
  }
}

// Compound texts and drawing orders come back from stored files as they
// were written; whatever they name outside the grid is never read or written.
TEST_F(Snap, DamagedCompoundTextsStayInsideTheBoard) {
  const std::vector<float> xs = [] {
    std::vector<float> v;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) v.push_back(X(i, j)), v.push_back(Y(i, j)), v.push_back(D(i, j));
    return v;
  }();
  auto unchanged = [&](const char* what) {
    int n = 0;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(X(i, j), xs[n++]) << what;
        EXPECT_EQ(Y(i, j), xs[n++]) << what;
        EXPECT_EQ(D(i, j), xs[n++]) << what;
      }
  };
  // Members beyond the last column and row: the layout skips them.
  LayOut(",3/3,4/3,3/4,", ",3/3,", 3, 3);
  EXPECT_EQ(P().Abgehandelter_Verbund, ",3/3,");
  unchanged("layout");
  P().Verbund_positionieren(3, 3, 7);  // no such compound
  P().Verbund_positionieren(-1, 0, 0);
  unchanged("bad arguments");

  // The order rebuild takes only members inside the grid: "0/4" would name
  // piece 4 by its index; the order stays a permutation, and a text of full
  // length without every piece finishes nothing.
  std::string long_text = ",3/3,0/4,4/3,3/9,";
  while (long_text.size() < 65) long_text += "3/3,";
  P().Verbund = {long_text, "/", "9/", "/9", ",x/y,"};
  *P().Reihenfolge = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  Hold(3, 3);
  P().Nachbarschaftsanalyse();
  EXPECT_EQ(Order(), (std::vector<int32_t>{15, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
  EXPECT_EQ(P().fertig, 0);
  EXPECT_EQ(P().Congratulations, nullptr);
  unchanged("snap test");

  // Drawing orders holding indices that name no piece: those are skipped.
  *P().Reihenfolge = {0, 99, -3, 5};
  plat::test::ClearCalls();
  MoveMouse(1, 1);
  Frame();
  EXPECT_EQ(plat::test::CallsOf(plat::test::DrawCall::Image).size(), 3u);  // probe + 2
}

TEST_F(Snap, TheJoinThatHoldsEveryPieceCompletesThePuzzleOnce) {
  Board(2, 2);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) Place(i, j, P().Ziel_X[i][j], P().Ziel_Y[i][j], 0);
  P().Verbund = {",0/0,1/0,0/1,"};
  Hold(1, 1);
  plat::test::Wheel(7);
  plat::test::KeyPress(plat::KEY_SPACE, ' ');
  MousePress(1);
  P().Mausradwert = 7;
  P().Nachbarschaftsanalyse();
  EXPECT_EQ(P().Verbund, std::vector<std::string>{",0/0,1/0,0/1,1/1,"});
  EXPECT_EQ(P().Verbund[0].size(), 17u);
  EXPECT_EQ(P().fertig, 2);
  ASSERT_NE(P().Congratulations, nullptr);
  EXPECT_EQ(P().Mausradwert, 0);
  EXPECT_EQ(plat::MouseZ(), 0);  // the input was flushed
  EXPECT_FALSE(plat::MouseDown(1));
  EXPECT_EQ(plat::GetChar(), 0);
  const auto* screen = P().Congratulations.get();
  const size_t sounds = plat::test::PlayedSounds().size();
  P().Nachbarschaftsanalyse();  // complete already: nothing starts again
  EXPECT_EQ(P().Congratulations.get(), screen);
  EXPECT_EQ(plat::test::PlayedSounds().size(), sounds);
  EXPECT_EQ(P().fertig, 2);
}

// A 2 x 2 puzzle played with the mouse: each piece dragged onto its solved
// place, three joins, and the congratulations in the frame of the last.
TEST_F(PlayTest, A2x2PuzzlePlayedToCompletion) {
  // The cut's draws: three for the start cells, then the four angles; a
  // whole turn apart counts as the same angle.
  plat::test::ScriptRand({0, 0, 0, 0, 360, 360, 0});
  Board(2, 2);
  const int drag_order[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (const auto& t : drag_order) {
    const int i = t[0], j = t[1];
    const int x = static_cast<int>(X(i, j)), y = static_cast<int>(Y(i, j));
    Drag(x, y, static_cast<int>(P().Ziel_X[i][j]) - x, static_cast<int>(P().Ziel_Y[i][j]) - y);
    EXPECT_EQ(P().Aktiv_Sensor, 0);
  }
  EXPECT_EQ(TimesPlayed(P().VerbundSound), 3);
  ASSERT_EQ(P().Verbund.size(), 1u);
  EXPECT_EQ(P().Verbund[0], ",1/0,0/0,0/1,1/1,");
  EXPECT_EQ(P().fertig, 2);
  ASSERT_NE(P().Congratulations, nullptr);
  EXPECT_EQ(TimesPlayed(P().Congratulations->Music), 1);
  // The release frame already drew the screen's first frame.
  bool drawn = false;
  for (const auto& c : plat::test::CallsOf(plat::test::DrawCall::Image))
    drawn = drawn || c.image == P().Congratulations->C_Background;
  EXPECT_TRUE(drawn);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      EXPECT_NEAR(X(i, j), P().Ziel_X[i][j], 1e-3);
      EXPECT_NEAR(Y(i, j), P().Ziel_Y[i][j], 1e-3);
    }

  // Play goes on: the whole picture moves as one, without a new start.
  const auto* screen = P().Congratulations.get();
  Drag(501, 376, -40, 30);
  EXPECT_NEAR(X(1, 1), P().Ziel_X[1][1] - 40, 1e-3);
  EXPECT_NEAR(Y(1, 1), P().Ziel_Y[1][1] + 30, 1e-3);
  EXPECT_EQ(P().Congratulations.get(), screen);
  EXPECT_EQ(TimesPlayed(P().VerbundSound), 3);
  EXPECT_EQ(P().fertig, 2);
}

}  // namespace
