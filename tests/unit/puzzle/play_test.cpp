// One frame of play: drawing, the hit test, hovering, grabbing, moving,
// turning by the buttons and by the wheel.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "play_fixture.h"

namespace {

using plat::test::DrawCall;
using plat::test::MousePress;
using plat::test::MouseRelease;
using plat::test::Wheel;

using Play = PlayTest;

TEST_F(Play, WithoutAPictureNothingIsDrawnAndNothingChanges) {
  Board(2, 2);
  P().Bild = nullptr;
  P().Congratulations = TCongratulations::start();
  P().Aktiv_Sensor = 1;
  P().Auswahl_i = P().Auswahl_j = 0;
  P().Mausradwert = 0;
  MoveMouse(static_cast<int>(X(0, 0)), static_cast<int>(Y(0, 0)));
  Wheel(3);
  MousePress(1);
  plat::test::ClearCalls();
  P().verwenden();
  EXPECT_TRUE(plat::test::Calls().empty());
  EXPECT_EQ(P().Aktiv_Sensor, 1);
  EXPECT_EQ(P().Mausradwert, 0);
  EXPECT_EQ(Order(), (std::vector<int32_t>{0, 1, 2, 3}));
}

TEST_F(Play, TheProbeGoesBeneathThePiecesWhichFollowTheDrawingOrder) {
  Board(2, 2);
  Scatter();
  *P().Reihenfolge = {2, 0, 3, 1};
  P().Congratulations = TCongratulations::start();
  MoveMouse(1000, 800);  // over no piece
  plat::SetColor(10, 20, 30);
  plat::test::ClearCalls();
  P().verwenden();
  const auto images = plat::test::CallsOf(DrawCall::Image);
  ASSERT_GE(images.size(), 6u);
  EXPECT_EQ(images[0].image, P().Mouse_Pseudoimage);
  EXPECT_EQ(images[0].x, 1000);
  EXPECT_EQ(images[0].y, 800);
  EXPECT_EQ(images[0].state.red, 10);  // drawn as the caller left the state
  const int drawn[4][2] = {{1, 0}, {0, 0}, {1, 1}, {0, 1}};
  for (int n = 0; n < 4; ++n) {
    const auto& c = images[1 + n];
    const int i = drawn[n][0], j = drawn[n][1];
    EXPECT_EQ(c.image, P().Puzzleteil[i][j]) << n;
    EXPECT_EQ(c.x, X(i, j));
    EXPECT_EQ(c.y, Y(i, j));
    EXPECT_EQ(c.state.rotation, D(i, j));
    EXPECT_EQ(c.state.red, 255);
    EXPECT_EQ(c.state.blue, 255);
  }
  // The congratulations screen comes last, unturned.
  EXPECT_EQ(images[5].image, P().Congratulations->C_Background);
  EXPECT_EQ(images[5].state.rotation, 0.0f);
  EXPECT_EQ(P().Aktiv_Sensor, 0);
}

// The probe against pieces on their CPU alpha maps: the topmost piece with
// a solid pixel (alpha 128 or more) under the mouse pixel, placed at its
// centre truncated toward zero and turned by its angle.
TEST_F(Play, HitTestFindsTheTopmostSolidPixelUnderTheMouse) {
  Board(2, 2);
  Scatter();
  struct Case {
    const char* name;
    uint8_t upper_alpha;  // alpha of the upper piece (1, 0) at the mouse
    float upper_angle;    // the upper piece is a 40 x 10 bar
    int mx, my;           // mouse, both pieces centred at (600, 450)
    int want_i;           // -1 for no piece
  };
  const Case cases[] = {
      {"upper solid", 255, 0, 600, 450, 1},
      {"upper at 127", 127, 0, 600, 450, 0},
      {"upper at 128", 128, 0, 600, 450, 1},
      {"bar along x reaches right", 255, 0, 612, 450, 1},
      {"bar turned 90 misses right", 255, 90, 612, 450, 0},
      {"bar turned 90 reaches down", 255, 90, 600, 465, 1},
      {"bar turned 45 on its diagonal", 255, 45, 610, 460, 1},
      {"beside both", 255, 0, 640, 450, -1},
  };
  // The lower piece (0, 0): a 30 x 30 solid square.
  P().Puzzleteil[0][0] = PieceImage(30, 30, [](int, int) { return 255; });
  Place(0, 0, 600, 450, 0);
  *P().Reihenfolge = {0, 1, 2, 3};
  for (const Case& f : cases) {
    const uint8_t a = f.upper_alpha;
    P().Puzzleteil[1][0] = PieceImage(40, 10, [a](int, int) { return a; });
    Place(1, 0, 600, 450, f.upper_angle);
    P().Aktiv_Sensor = 0;
    MoveMouse(f.mx, f.my);
    Frame();
    EXPECT_EQ(P().Auswahl_i, f.want_i) << f.name;
    if (f.want_i >= 0) {
      EXPECT_EQ(P().Auswahl_j, 0) << f.name;
      EXPECT_EQ(P().Aktiv_Sensor, 1) << f.name;
    } else {
      EXPECT_EQ(P().Aktiv_Sensor, 0) << f.name;
    }
  }
}

// Under a still mouse the hit test's answer is kept from frame to frame; each
// change of what it depends on shows in the very next frame.
TEST_F(Play, HitTestUnderAStillMouseFollowsEachChangeAtOnce) {
  Board(2, 2);
  Scatter();
  auto square = [] { return PieceImage(40, 40, [](int, int) { return 255; }); };
  P().Puzzleteil[0][0] = square();
  P().Puzzleteil[1][0] = PieceImage(40, 10, [](int, int) { return 255; });  // a bar
  Place(0, 0, 600, 450, 0);
  Place(1, 0, 700, 440, 0);         // covers y 435 to 445: above the mouse
  *P().Reihenfolge = {0, 1, 2, 3};  // (1, 0) is index 2: above (0, 0)
  MoveMouse(700, 450);
  P().Aktiv_Sensor = 0;
  struct Step {
    const char* name;
    std::function<void()> change;
    int want_i;  // the piece (i, 0) under the mouse, -1 for none
  } const steps[] = {
      {"nothing under the mouse", [] {}, -1},
      {"a piece moved under it", [] { Place(0, 0, 690, 450, 0); }, 0},
      {"a bar above turned over it", [] { Place(1, 0, 700, 440, 90); }, 1},
      {"the lower piece drawn last",
       [] {
         *P().Reihenfolge = {1, 2, 3, 0};
       },
       0},
      {"its pixels cleared",
       [] {
         const plat::ImageRef img = P().Puzzleteil[0][0];
         const plat::PixmapRef pm = plat::LockImage(img);
         for (int x = 0; x < 40; ++x)
           for (int y = 0; y < 40; ++y) pm->WritePixel(x, y, 0x00808080u);
         plat::UnlockImage(img);
       },
       1},
      {"the bar's handle moved", [] { plat::SetImageHandle(P().Puzzleteil[1][0], 500, 5); }, -1},
      {"a new picture for the cleared piece", [&] { P().Puzzleteil[0][0] = square(); }, 0},
  };
  for (const Step& s : steps) {
    s.change();
    Frame();
    EXPECT_EQ(P().Auswahl_i, s.want_i) << s.name;
    if (s.want_i >= 0) {
      EXPECT_EQ(P().Auswahl_j, 0) << s.name;
    }
    EXPECT_EQ(P().Aktiv_Sensor, s.want_i >= 0 ? 1 : 0) << s.name;
    Frame(2);  // the same answer while nothing changes
    EXPECT_EQ(P().Auswahl_i, s.want_i) << s.name;
  }
}

TEST_F(Play, HitTestPlacesThePieceAtItsCentreTruncatedTowardZero) {
  Board(2, 2);
  Scatter();
  P().Puzzleteil[0][0] = PieceImage(2, 2, [](int, int) { return 255; });  // handle (1, 1)
  struct Case {
    float x;
    int mx;
    bool hit;
  } const cases[] = {
      {99.7f, 99, true}, {99.7f, 100, false}, {99.7f, 97, false},  // tested at 99, not 100
      {-0.5f, 0, true},  {-0.5f, -1, true},   {-0.5f, -2, false},  // at 0, not -1
  };
  for (const Case& f : cases) {
    Place(0, 0, f.x, 500, 0);
    P().Aktiv_Sensor = 0;
    MoveMouse(f.mx, 500);
    Frame();
    EXPECT_EQ(P().Auswahl_i == 0 && P().Auswahl_j == 0, f.hit) << f.x << " " << f.mx;
  }
  // Drawn at the stored position all the same when turned; at a whole
  // number of turns its top left corner lies on the nearest whole pixel.
  for (float angle : {30.0f, 0.0f, -720.0f}) {
    Place(0, 0, -0.5f, 500.25f, angle);
    plat::test::ClearCalls();
    Frame();
    float x = NAN, y = NAN;
    for (const auto& c : plat::test::CallsOf(DrawCall::Image))
      if (c.image == P().Puzzleteil[0][0]) x = c.x, y = c.y;
    EXPECT_EQ(x, angle == 30.0f ? -0.5f : 0.0f) << angle;
    EXPECT_EQ(y, angle == 30.0f ? 500.25f : 500.0f) << angle;
  }
}

// A piece at a whole number of turns shows the picture's pixels as they are:
// its top left corner is drawn on the nearest whole pixel, a compound's
// members all by the shift of its first one, so their joins stay as laid
// out. Turned pieces, and the stored places, stay as they are.
TEST_F(Play, PiecesAtWholeTurnsAreDrawnOnWholePixels) {
  Board(3, 2, 401, 301);
  Scatter();
  Place(1, 0, 200.3f, 150.7f, 360.0f);
  P().Verbund = {"", ",1/0,0/0,2/0,"};
  P().Abgehandelter_Verbund = TPuzzle::PieceKey(1, 0);
  P().Verbund_positionieren(1, 0, 1);
  Place(0, 1, 600.5f, 500.5f, -360.0f);  // loose
  Place(1, 1, 700.5f, 500.5f, 10.0f);    // turned
  Place(2, 1, 800.25f, 500.75f, 0.0f);   // loose
  const TPuzzle before = P();
  MoveMouse(1, 1);
  plat::test::ClearCalls();
  Frame();
  std::map<plat::TImage*, std::pair<float, float>> drawn;
  for (const auto& c : plat::test::CallsOf(DrawCall::Image)) drawn[c.image.get()] = {c.x, c.y};
  auto at = [&](int i, int j) { return drawn.at(P().Puzzleteil[i][j].get()); };
  auto corner = [&](int i, int j, float& x, float& y) {
    x = at(i, j).first - P().Puzzleteil[i][j]->handle_x;
    y = at(i, j).second - P().Puzzleteil[i][j]->handle_y;
  };
  float x, y;
  for (auto [i, j] : {std::pair{1, 0}, {0, 1}, {2, 1}}) {
    corner(i, j, x, y);
    EXPECT_EQ(x, std::round(x)) << i << "/" << j;
    EXPECT_EQ(y, std::round(y)) << i << "/" << j;
    EXPECT_LE(std::fabs(at(i, j).first - X(i, j)), 0.5f);
    EXPECT_LE(std::fabs(at(i, j).second - Y(i, j)), 0.5f);
  }
  const float dx = at(1, 0).first - X(1, 0), dy = at(1, 0).second - Y(1, 0);
  ASSERT_NE(dx, 0.0f);
  for (int i : {0, 2}) {
    EXPECT_NEAR(at(i, 0).first - X(i, 0), dx, 1e-4f) << i;
    EXPECT_NEAR(at(i, 0).second - Y(i, 0), dy, 1e-4f) << i;
  }
  EXPECT_EQ(at(1, 1), std::make_pair(700.5f, 500.5f));
  EXPECT_EQ(P().Puzzleteil_X, before.Puzzleteil_X);
  EXPECT_EQ(P().Puzzleteil_Y, before.Puzzleteil_Y);
}

// The compounds' texts read when drawing: a change of them, even one that
// keeps their number and lengths, moves the drawn places in the next frame.
TEST_F(Play, ACompoundTextChangedShowsInTheNextFrame) {
  Board(3, 2, 401, 301);
  Scatter();
  Place(0, 0, 100.6f, 100.2f, 0.0f);
  Place(1, 0, 200.3f, 150.7f, 0.0f);
  MoveMouse(1, 1);
  // The shift to whole pixels of a piece's own corner.
  auto shift = [](int i, int j) {
    const double left = double(X(i, j)) - double(P().Puzzleteil[i][j]->handle_x);
    return static_cast<float>(double(X(i, j)) + std::floor(left + 0.5) - left) - X(i, j);
  };
  const float own0 = shift(0, 0), own1 = shift(1, 0);
  ASSERT_GT(std::fabs(own0 - own1), 0.1f);
  struct State {
    const char* name;
    std::vector<std::string> texts;
    float dx0, dx1;  // the drawn shifts of (0, 0) and (1, 0)
  } const states[] = {
      {"loose", {}, own0, own1},
      {"(1, 0) first", {",1/0,0/0,"}, own1, own1},
      {"(0, 0) first, same length", {",0/0,1/0,"}, own0, own0},
      {"apart again, as many texts", {",0/0,", ",1/0,"}, own0, own1},
  };
  for (const State& s : states) {
    P().Verbund = s.texts;
    plat::test::ClearCalls();
    Frame();
    std::map<plat::TImage*, float> drawn;
    for (const auto& c : plat::test::CallsOf(DrawCall::Image)) drawn[c.image.get()] = c.x;
    EXPECT_NEAR(drawn.at(P().Puzzleteil[0][0].get()) - X(0, 0), s.dx0, 1e-4f) << s.name;
    EXPECT_NEAR(drawn.at(P().Puzzleteil[1][0].get()) - X(1, 0), s.dx1, 1e-4f) << s.name;
  }
}

TEST_F(Play, WheelTurnsTheHoveredPieceByWholeStepsTruncatedTowardZero) {
  Board(2, 2);
  Scatter();
  const struct {
    float from;
    int steps;
    float to;
  } cases[] = {{123.7f, 1, 115}, {125, -1, 130}, {-2, 1, -5},  {-2, -1, 0}, {7.3f, 1, 0},
               {40, 2, 30},      {355, -1, 0},   {-355, 1, 0},  // a whole turn is taken off
               {1000, -3, 295}};
  for (const auto& f : cases) {
    Place(0, 0, 600, 450, f.from);
    P().Aktiv_Sensor = 0;
    MoveMouse(600, 450);
    Frame();  // hovered: the wheel position is taken
    ASSERT_EQ(P().Aktiv_Sensor, 1);
    Wheel(f.steps);
    Frame();
    EXPECT_EQ(D(0, 0), f.to) << f.from << " by " << f.steps;
    EXPECT_EQ(P().Aktiv_Sensor, 1);  // still hovering
    EXPECT_EQ(P().Mausradwert, plat::MouseZ());
    Frame();
    EXPECT_EQ(D(0, 0), f.to) << "turned once only";
  }
}

TEST_F(Play, WheelStepsWhileNothingIsHoveredOrWhileHeldAreNeverAppliedLater) {
  Board(2, 2);
  Scatter();
  Place(0, 0, 600, 450, 42);
  MoveMouse(1000, 800);
  Wheel(4);
  Frame(2);  // over no piece
  MoveMouse(600, 450);
  Frame(3);
  EXPECT_EQ(P().Aktiv_Sensor, 1);
  EXPECT_EQ(D(0, 0), 42.0f);
  MousePress(1);
  Frame();  // held
  Wheel(-3);
  Frame(2);
  MouseRelease(1);
  Frame();   // let go
  Frame(3);  // hovered again
  EXPECT_EQ(P().Aktiv_Sensor, 1);
  EXPECT_EQ(D(0, 0), 42.0f);
  EXPECT_EQ(X(0, 0), 600.0f);
}

TEST_F(Play, AButtonPressInTheSameFrameAsAWheelChangeWins) {
  Board(2, 2);
  Scatter();
  Place(0, 0, 600, 450, 42);
  MoveMouse(600, 450);
  Frame();
  Wheel(2);
  MousePress(1);
  Frame();
  EXPECT_EQ(P().Aktiv_Sensor, 2);
  EXPECT_EQ(D(0, 0), 42.0f);
  MouseRelease(1);
  Frame(3);
  EXPECT_EQ(D(0, 0), 42.0f);  // the dropped change never comes back
}

TEST_F(Play, MoveIsRefusedWhereTheCentreWouldLeaveTheWindow) {
  Board(2, 2);
  Scatter();
  // The example: a piece at x = 10 grabbed 15 pixels right of its centre.
  Place(0, 0, 10.6f, 450, 0);
  MoveMouse(25, 450);
  Frame();
  MousePress(1);
  Frame();
  ASSERT_EQ(P().Aktiv_Sensor, 2);
  EXPECT_EQ(P().MemoX, 14);
  MoveMouse(30, 450);
  Frame();
  EXPECT_EQ(X(0, 0), 16.0f);  // moved centres are whole pixels
  MoveMouse(17, 450);
  Frame();  // target 3
  MoveMouse(12, 450);
  Frame();  // target -2: refused, the offset taken anew
  EXPECT_EQ(X(0, 0), 3.0f);
  EXPECT_EQ(P().MemoX, 9);
  MoveMouse(11, 450);
  Frame();
  EXPECT_EQ(X(0, 0), 2.0f);

  // Each edge, every comparison strict: the target centre of one move.
  const int W = WindowWidth, H = WindowHeight;
  const struct {
    int tx, ty;
    bool taken;
  } cases[] = {{0, 450, false}, {1, 450, true}, {W, 450, false}, {W - 1, 450, true},
               {600, 0, false}, {600, 1, true}, {600, H, false}, {600, H - 1, true}};
  for (const auto& f : cases) {
    MouseRelease(1);
    Place(0, 0, 600, 450, 0);
    MoveMouse(600, 450);
    P().Aktiv_Sensor = 0;
    Frame(2);
    MousePress(1);
    Frame();  // grabbed at the centre
    MoveMouse(f.tx, f.ty);
    Frame();
    EXPECT_EQ(X(0, 0) == f.tx && Y(0, 0) == f.ty, f.taken) << f.tx << "," << f.ty;
    if (!f.taken) {
      EXPECT_EQ(X(0, 0), 600.0f);
    }
  }
}

TEST_F(Play, AGrabBringsALoosePieceToTheTopAmong24) {
  GitterPreview->Gitter_berechnen(7, 400, 300);
  P().Gitter_importieren();
  P().Bild = Picture(400, 300);
  P().zerschneiden();
  ASSERT_EQ(P().Summe, 24);
  const std::vector<int32_t> before = Order();
  auto grab = [](int place) {
    const int p = (*P().Reihenfolge)[place];
    const int i = p / P().Reihen, j = p % P().Reihen;
    MouseRelease(1);
    Frame();
    P().Aktiv_Sensor = 0;
    MoveMouse(static_cast<int>(X(i, j)), static_cast<int>(Y(i, j)));
    Frame();
    MousePress(1);
    Frame();
    EXPECT_EQ(P().Aktiv_Sensor, 2);
    EXPECT_EQ(P().Auswahl_i * P().Reihen + P().Auswahl_j, p);
  };
  grab(3);
  std::vector<int32_t> expected = before;
  expected.erase(expected.begin() + 3);
  expected.push_back(before[3]);
  EXPECT_EQ(Order(), expected);
  EXPECT_EQ(*GitterPreview->Reihenfolge, expected);  // the grid preview's very array

  grab(23);  // already on top
  EXPECT_EQ(Order(), expected);

  // A compound member keeps its place. The release of the grab above ran
  // the snap test, which sinks compounds; take the order after it.
  const int p5 = expected[5];
  const int p9 = expected[9];
  const int R = P().Reihen;
  P().Verbund = {TPuzzle::PieceKey(p5 / R, p5 % R) + std::to_string(p9 / R) + "/" +
                 std::to_string(p9 % R) + ","};
  MouseRelease(1);
  Frame();
  const std::vector<int32_t> with_compound = Order();
  const int place = static_cast<int>(std::find(with_compound.begin(), with_compound.end(), p5) -
                                     with_compound.begin());
  grab(place);
  EXPECT_EQ(Order(), with_compound);
}

TEST_F(Play, TurningWithTheRightButtonFollowsTheMouseAroundTheCentre) {
  Board(2, 2, 400, 400);  // pieces of 202 x 202
  Scatter();
  Place(0, 0, 600, 450, 30);
  MoveMouse(650, 450);  // 50 pixels straight right: direction 360
  Frame();
  MousePress(2);
  Frame();
  ASSERT_EQ(P().Aktiv_Sensor, 2);
  EXPECT_EQ(P().MemoWinkel, 330);
  MoveMouse(600, 500);  // straight below: direction 90
  Frame();
  EXPECT_EQ(D(0, 0), -240.0f);  // looks like 120: turned 90 degrees clockwise
  EXPECT_EQ(X(0, 0), 600.0f);
  EXPECT_EQ(Y(0, 0), 450.0f);
  EXPECT_EQ(P().Control_Key, 1);
  // Crossing the line straight right of the centre jumps by a whole turn.
  MoveMouse(650, 449);
  Frame();
  EXPECT_NEAR(D(0, 0), 358.854f - 330.0f, 0.01f);
  MoveMouse(650, 451);
  Frame();
  EXPECT_NEAR(D(0, 0), 1.146f - 330.0f, 0.01f);
}

TEST_F(Play, EveryWayOfTurningTurnsWithoutMoving) {
  Board(2, 2, 400, 400);
  Scatter();
  const struct {
    const char* name;
    std::vector<int> buttons;
    int key;
  } cases[] = {{"right button", {2}, 0},
               {"left with left Control", {1}, plat::KEY_LCONTROL},
               {"left with right Control", {1}, plat::KEY_RCONTROL},
               {"both buttons", {1, 2}, 0}};
  for (const auto& f : cases) {
    Place(0, 0, 600, 450, 0);
    P().Aktiv_Sensor = 0;
    MoveMouse(650, 450);
    Frame();
    if (f.key) plat::test::KeyPress(f.key);
    for (int b : f.buttons) MousePress(b);
    Frame();
    ASSERT_EQ(P().Aktiv_Sensor, 2) << f.name;
    MoveMouse(600, 500);
    Frame();
    EXPECT_EQ(D(0, 0), -270.0f) << f.name;  // grabbed at direction 360, now 90
    EXPECT_EQ(X(0, 0), 600.0f) << f.name;
    EXPECT_EQ(Y(0, 0), 450.0f) << f.name;
    for (int b : f.buttons) MouseRelease(b);
    if (f.key) plat::test::KeyRelease(f.key);
    Frame();
    EXPECT_EQ(P().Aktiv_Sensor, 0) << f.name;
  }
}

TEST_F(Play, AfterATurnTheFirstLeftButtonFrameStandsStill) {
  Board(2, 2, 400, 400);
  Scatter();
  Place(0, 0, 600, 450, 0);
  MoveMouse(650, 450);
  Frame();
  MousePress(2);
  Frame();
  MoveMouse(600, 500);
  Frame();  // turned to 90
  MousePress(1);
  MouseRelease(2);  // the left button alone from now on
  MoveMouse(620, 500);
  Frame();
  EXPECT_EQ(X(0, 0), 600.0f);
  EXPECT_EQ(Y(0, 0), 450.0f);
  EXPECT_EQ(P().Control_Key, 0);
  EXPECT_EQ(P().MemoX, 20);
  EXPECT_EQ(P().MemoY, 50);
  MoveMouse(630, 510);
  Frame();  // follows with the offset of the still frame, without a jump
  EXPECT_EQ(X(0, 0), 610.0f);
  EXPECT_EQ(Y(0, 0), 460.0f);

  // A release that ended a turn leaves Control_Key set: the next grab with
  // the left button also begins standing still.
  MouseRelease(1);
  MousePress(2);
  Frame(2);
  MouseRelease(2);
  Frame();
  ASSERT_EQ(P().Control_Key, 1);
  Frame();  // hovered
  MousePress(1);
  Frame();  // grabbed
  MoveMouse(660, 520);
  Frame();
  EXPECT_EQ(X(0, 0), 610.0f);
  MoveMouse(670, 520);
  Frame();
  EXPECT_EQ(X(0, 0), 620.0f);
}

TEST_F(Play, ALeftButtonPressedBesideAPieceDoesNotPickItUp) {
  Board(2, 2);
  Scatter();
  Place(0, 0, 600, 450, 0);
  for (int button : {1, 2}) {
    MouseRelease(1);
    MouseRelease(2);
    Place(0, 0, 600, 450, 0);
    P().Aktiv_Sensor = 0;
    MoveMouse(800, 450);
    Frame();
    MousePress(button);
    Frame();
    MoveMouse(600, 450);
    Frame();
    if (button == 1) {
      EXPECT_EQ(P().Aktiv_Sensor, 0);
      MoveMouse(650, 470);
      Frame(2);
      EXPECT_EQ(P().Aktiv_Sensor, 0);
      EXPECT_EQ(X(0, 0), 600.0f);
    } else {
      EXPECT_EQ(P().Aktiv_Sensor, 1);  // the right button does not keep it from hovering
      Frame();
      EXPECT_EQ(P().Aktiv_Sensor, 2);
      MoveMouse(600, 500);
      Frame();
      EXPECT_NE(D(0, 0), 0.0f);
    }
  }
}

TEST_F(Play, ACompoundMovesAndTurnsAsOneAndOnlyTheHeldCentreIsBounded) {
  Board(2, 2);
  Scatter();
  P().Verbund = {",0/0,1/0,"};
  Place(1, 0, 100, 450, 0);
  P().Abgehandelter_Verbund = ",1/0,";
  P().Verbund_positionieren(1, 0, 0);
  const float dx = X(1, 0) - X(0, 0);
  ASSERT_NEAR(dx, 198.0f, 0.01f);
  MoveMouse(130, 450);
  Frame();
  MousePress(1);
  Frame();
  MoveMouse(80, 470);
  Frame();
  EXPECT_EQ(X(1, 0), 50.0f);
  EXPECT_EQ(Y(1, 0), 470.0f);
  EXPECT_NEAR(X(0, 0), 50.0f - 198.0f, 0.01f);  // beyond the left edge
  EXPECT_NEAR(Y(0, 0), 470.0f, 0.01f);
  plat::test::KeyPress(plat::KEY_LCONTROL);
  MoveMouse(50, 520);  // from straight right to straight below the held centre
  Frame();
  EXPECT_EQ(D(1, 0), -270.0f);
  EXPECT_EQ(D(0, 0), -270.0f);
  EXPECT_NEAR(X(0, 0), 50.0f, 1e-3f);  // the member swung round to above it
  EXPECT_NEAR(Y(0, 0), 470.0f - 198.0f, 1e-3f);
}

}  // namespace
