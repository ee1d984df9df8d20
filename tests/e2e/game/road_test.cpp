// The main road of one puzzle, played on the real game from outside: the
// intro, the menu, the lake of series 2 with 4 pieces, the cut and fly-in,
// solving it by dragging, the completion, back to the menu and "SAVE &
// CLOSE". The game runs in an X server of its own with a fresh HOME; every
// step is checked on a screenshot, and every input waits until the game has
// presented the frames that saw it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <stop_token>
#include <thread>

#include "board_vision.h"
#include "game_display.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "test_home.h"
#include "widgets/image_preview.h"

namespace {

using Clock = std::chrono::steady_clock;

// The desktop 1024 x 768 gives the scale 0.64 and a 959 x 719 window; the
// motif is reduced to fit 767 x 575.
constexpr float kS = 0.64f;
constexpr int kW = 959, kH = 719;
constexpr int kMotifW = 766, kMotifH = 575;

int Px(int canvas) { return static_cast<int>(static_cast<double>(kS) * canvas); }

std::string SourcePath(const std::string& name) { return std::string(VUD_SOURCE_DIR) + "/" + name; }

FloatImage FromPixmap(const plat::PixmapRef& pm) {
  std::string rgb;
  if (!pm) return {};
  for (int y = 0; y < pm->Height(); ++y)
    for (int x = 0; x < pm->Width(); ++x) {
      const plat::Argb a = pm->ReadPixel(x, y);
      rgb += {static_cast<char>(a >> 16), static_cast<char>(a >> 8), static_cast<char>(a)};
    }
  return FloatImage::FromRgb(rgb, pm->Width(), pm->Height());
}

// The motif as the game keeps it: shrunk by nearest neighbour to the window.
FloatImage Motif(const std::string& file) {
  return FromPixmap(
      ResizePixmapFast(plat::LoadPixmap(SourcePath("medien/Reihe1/" + file)), kMotifW, kMotifH, 5));
}

bool Near(const float* a, const float* b, float limit) {
  return std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]) + std::fabs(a[2] - b[2]) < limit;
}

// The share of points of a region (every `step` pixels) whose screen
// colour matches what `expected` gives for it.
template <class F>
float Share(const FloatImage& shot, int x0, int y0, int x1, int y1, int step, F expected) {
  int hits = 0, total = 0;
  for (int y = y0; y <= y1; y += step)
    for (int x = x0; x <= x1; x += step) {
      ++total;
      hits += expected(x, y, shot.At(x, y));
    }
  return total ? static_cast<float>(hits) / total : 0.0f;
}

class RoadTest : public testing::Test {
 protected:
  void SetUp() override {
    plat::test::Install();  // the decoders, for the expected pictures
    background_ = FromPixmap(plat::LoadPixmap(SourcePath("medien/etc/Background.jpg")));
    plate_ = FromPixmap(plat::LoadPixmap(SourcePath("medien/etc/Congratulationsbackground.png")));
    rose_ = Motif("Rose.jpg");
    lake_ = Motif("Alpensee.jpg");
    ASSERT_GT(background_.w, 0);
    ASSERT_GT(lake_.w, 0) << "the lake of series 2 is not there";
    ASSERT_TRUE(x_.Ready()) << "Xvfb did not start";
    home_ = TestHome() + "/game-home";
    std::filesystem::create_directories(home_);
  }

  // Ends the test at once when nothing more can come of the game (it, its
  // X server or its window gone): every later wait would only run into its
  // limit. An exception, as this may come deep inside a helper; GoogleTest
  // reports it as a failure with its text.
  void EndIfGone(const std::string& doing, bool window = false) {
    const std::string why = x_.Gone(window);
    if (!why.empty()) throw std::runtime_error(doing + ": " + why);
  }

  FloatImage TakeShot(const char* what) {
    const std::string rgb = x_.Shot();
    FloatImage b;
    if (rgb.size() == size_t{kW} * kH * 3) b = FloatImage::FromRgb(rgb, kW, kH);
    if (b.w == 0) EndIfGone(std::string("no screenshot ") + what, true);
    EXPECT_GT(b.w, 0) << "no screenshot " << what << " (" << rgb.size() << " bytes)";
    if (b.w > 0 && !plate_seen_ && ShowsPlate(b) > 0.8f) KeepPlate(b);
    // VUD_E2E_SHOTS names a folder that keeps every screenshot (as PPM).
    if (const char* folder = std::getenv("VUD_E2E_SHOTS"); folder && b.w > 0) {
      char name[64];
      std::snprintf(name, sizeof name, "/%03d.ppm", ++shots_);
      std::ofstream out(std::string(folder) + name, std::ios::binary);
      out << "P6\n" << b.w << " " << b.h << "\n255\n";
      for (float v : b.rgb) out.put(static_cast<char>(v));
      std::printf("shot %d: %s\n", shots_, what);
    }
    return b;
  }
  // The board is read once two screenshots a few presented frames apart
  // agree: nothing moves any more.
  FloatImage SteadyShot(const char* what, bool plate_ends = true) {
    FloatImage before = TakeShot(what);
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < deadline) {
      // The plate bobs until it fades: the board is finished, nothing to wait for.
      if (plate_ends && plate_seen_) return before;
      if (!x_.FramesOrAsleep(3)) break;
      FloatImage latest = TakeShot(what);
      if (Alike(before, latest)) return latest;
      before = std::move(latest);
    }
    return before;
  }
  // Screenshots, one per presented frame at most, until `good` holds or
  // `seconds` have passed; the last one.
  template <class F>
  FloatImage Until(const char* what, double seconds, F good) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    FloatImage b = TakeShot(what);
    while (!(b.w > 0 && good(b)) && Clock::now() < deadline) {
      x_.FramesOrAsleep(1, 10);
      b = TakeShot(what);
    }
    return b;
  }
  static bool Alike(const FloatImage& a, const FloatImage& b) {
    if (a.w == 0 || a.w != b.w || a.h != b.h) return false;
    for (size_t k = 0; k < a.rgb.size(); ++k)
      if (std::fabs(a.rgb[k] - b.rgb[k]) > 8) return false;
    return true;
  }

  // ---- the player's hands: each input waits until the game has presented
  // a frame that saw it (the game sees buttons as held at its frames).
  void Act(const std::vector<std::string>& args) {
    if (x_.Act(args)) return;
    EndIfGone("no frames after " + args[0], true);
    ADD_FAILURE() << "the game presented no frames after " << args[0];
  }
  void PointAt(int x, int y) {
    Act({"mousemove", "--window", window_, std::to_string(x), std::to_string(y)});
  }
  void MouseButton(int button, bool down) {
    Act({down ? "mousedown" : "mouseup", std::to_string(button)});
  }
  void Click(int x, int y) {
    PointAt(x, y);
    MouseButton(1, true);
    MouseButton(1, false);
  }
  void Key(const std::string& key) { Act({"key", key}); }
  void PointAway() { PointAt(700, 20); }  // over plain background, no widget hovered
  void TurnWheel(int steps) {
    if (steps == 0) return;
    // Button 4 is the wheel away from the player (the position grows).
    Act({"click", "--repeat", std::to_string(std::abs(steps)), "--delay", "40",
         steps > 0 ? "4" : "5"});
  }

  // ---- what the screen should show
  bool IsBackground(int x, int y, const float* colour) const {
    float e[3];
    background_.Bilinear((x + 0.5f) * background_.w / kW, (y + 0.5f) * background_.h / kH, e);
    return Near(colour, e, 45);
  }
  // The motif preview: the picture shrunk into 400 x 400 canvas units around
  // (750, 410); cells of the grid overlay are tinted.
  float ShowsPreview(const FloatImage& shot, const FloatImage& motif) const {
    const float zoom = 400.0f / motif.w, s = kS * zoom;
    const int mx = Px(750), my = Px(410);
    const FloatImage soft = motif.Blurred(1);
    return Share(shot, mx - 120, my - 88, mx + 120, my + 88, 12, [&](int x, int y, const float* f) {
      float e[3];
      soft.Bilinear((x + 0.5f - mx) / s + motif.w / 2.0f, (y + 0.5f - my) / s + motif.h / 2.0f, e);
      const float t[3] = {0.8f * e[0] + 40, 0.8f * e[1] + 51, 0.8f * e[2] + 51};
      return Near(f, e, 60) || Near(f, t, 60);
    });
  }
  // The place of the tens digit of the piece-count text, which ends at
  // canvas x 640 and stands on y 220.
  float TensDigitBlank(const FloatImage& shot) const {
    return Share(shot, Px(576), Px(140), Px(598), Px(200), 2,
                 [&](int x, int y, const float* f) { return IsBackground(x, y, f); });
  }
  // The congratulations plate, twice the window scale, centred at
  // (0.485, 0.505) of the window; its lower band, below the word. It grows
  // in, overshooting by a tenth, and rests at its size until it fades: a
  // size a little off counts too, so that a busy test catches it early.
  float ShowsPlate(const FloatImage& shot) const {
    float best = 0;
    for (float size : {1.0f, 1.05f, 1.1f, 0.95f}) {
      const float s = 2 * kS * size, cx = 0.485f * kW, cy = 0.505f * kH;
      int hits = 0, total = 0;
      for (int py = 106; py <= 126; py += 4)
        for (int px = 60; px <= 380; px += 8) {
          const float x = cx + (px + 0.5f - plate_.w / 2.0f) * s,
                      y = cy + (py + 0.5f - plate_.h / 2.0f) * s;
          float e[3];
          plate_.Bilinear(px + 0.5f, py + 0.5f, e);
          ++total;
          hits += shot.Contains(x, y) && Near(shot.At(x, y), e, 60);
        }
      best = std::max(best, static_cast<float>(hits) / total);
    }
    return best;
  }

  // ---- solving
  // The pieces as last seen, and the compounds the game has made of them as
  // far as the screen showed: `compound_[k]` names piece k's compound. The
  // game moves a piece only when the test moves it or when the snap test
  // lays it beside the piece that was handled, so every pose follows from
  // the test's own moves; a screenshot only sharpens it and tells which
  // snaps happened. Nothing is looked for far from where it must be.
  bool Together(int a, int b) const { return compound_[a] == compound_[b]; }
  bool Joined(int k) const { return anchor_ >= 0 && Together(k, anchor_); }
  std::vector<int> Members(int k) const {
    std::vector<int> m;
    for (int a = 0; a < 4; ++a)
      if (Together(a, k)) m.push_back(a);
    return m;
  }
  static bool GridNeighbours(int a, int b) {
    return std::abs(a / 2 - b / 2) + std::abs(a % 2 - b % 2) == 1;
  }
  static float AngleApart(float a, float b) {
    const float d = std::fmod(std::fabs(a - b), 360.0f);
    return std::min(d, 360.0f - d);
  }
  // The game's snap test for piece b beside piece a, both as they lie: 1
  // when it joins them, -1 when not, 0 when too near its limits (19 pixels
  // off the solved distance, 9 degrees off the solved direction or angle)
  // for the test's estimates to tell.
  static int SnapVerdict(const Pose& a, const Pose& b) {
    const Pose want = Board::Beside(a, b);
    const float vx = b.x - a.x, vy = b.y - a.y, wx = want.x - a.x, wy = want.y - a.y;
    const float length = std::fabs(std::hypot(vx, vy) - std::hypot(wx, wy));
    const float direction = AngleApart(std::atan2(vy, vx) / kDegree, std::atan2(wy, wx) / kDegree);
    const float worst =
        std::max({length / 19.0f, direction / 9.0f, AngleApart(a.angle, b.angle) / 9.0f});
    return worst < 0.7f ? 1 : worst > 1.3f ? -1 : 0;
  }
  // Every piece again after piece `moved` (with its compound) was turned,
  // dropped or tapped so that it should lie as `expected`.
  void TrackAll(const FloatImage& shot, int moved, Pose expected) {
    const std::vector<int> body = Members(moved);
    std::array<Pose, 4> next = poses_;
    // Where it was put, as far as it shows: a compound lies under the loose
    // pieces, and a piece may reach beyond the window.
    Pose held = board_->Track(shot, {expected}, body, false);
    // It moved with the pointer, by whole pixels, or turned in place; only
    // a snap changes its angle a little.
    if (held.match < 0.3f || std::hypot(held.x - expected.x, held.y - expected.y) > 4) {
      held = expected;
      held.match = 0;
    }
    next[moved] = held;
    for (int k : body)
      if (k != moved) next[k] = Board::Beside(held, poses_[k]);
    // The plate stands a few seconds only, less than reading the board
    // takes on a busy machine: when the snap test may have joined every
    // piece, it is looked for first.
    {
      size_t reach = body.size();
      for (int b = 0; b < 4; ++b) {
        if (Together(b, moved)) continue;
        bool maybe = false;
        for (int a : body)
          if (GridNeighbours(a, b)) maybe = maybe || SnapVerdict(next[a], poses_[b]) >= 0;
        for (int c : Members(b))  // joined through its compound
          for (int a : body)
            if (GridNeighbours(a, c)) maybe = maybe || SnapVerdict(next[a], poses_[c]) >= 0;
        reach += maybe;
      }
      FloatImage plate;
      if (reach == 4 && WaitForPlate(20, plate)) return;
    }
    // Every other compound lies where it was, unless the snap test joined
    // it to the handled one and laid it beside it.
    for (int r = 0; r < 4; ++r) {
      if (Together(r, moved) || Members(r).front() != r) continue;
      const std::vector<int> other = Members(r);
      bool touches = false;
      for (int a : body)
        for (int b : other) touches = touches || GridNeighbours(a, b);
      const Pose stay = board_->Track(shot, {poses_[r]}, other, false);
      if (touches) {
        // The test knows the poses well enough to judge as the snap test
        // does; the screen decides where that is too close to call, and
        // overrules it where it clearly shows otherwise (a joined piece sinks
        // under the loose ones and may be hidden).
        int verdict = -1;
        for (int a : body)
          for (int b : other)
            if (GridNeighbours(a, b)) verdict = std::max(verdict, SnapVerdict(next[a], poses_[b]));
        const Pose there = Board::Beside(held, poses_[r]);
        const Pose snapped = board_->Track(shot, {there}, other, false);
        auto near = [](const Pose& p, const Pose& q) {
          return std::hypot(p.x - q.x, p.y - q.y) < 8 && AngleApart(p.angle, q.angle) < 3;
        };
        const bool moves = !near(there, poses_[r]);
        const bool seenThere =
            snapped.match >= 0.5f && snapped.match >= stay.match && near(snapped, there);
        const bool seenHere = moves && stay.match >= 0.5f && stay.match > snapped.match + 0.1f &&
                              near(stay, poses_[r]) && !near(stay, there);
        const bool join = verdict > 0 ? !seenHere : seenThere && (verdict == 0 || moves);
        if (verdict > 0 && !join) std::printf("piece %d did not join as expected\n", r);
        if (verdict < 0 && join) std::printf("piece %d joined unexpectedly\n", r);
        if (join) {
          for (int k : other) {
            compound_[k] = compound_[moved];
            next[k] = Board::Beside(held, poses_[k]);
          }
          continue;
        }
      }
      // Unmoved; a clear view sharpens the estimate.
      if (stay.match >= 0.8f && std::hypot(stay.x - poses_[r].x, stay.y - poses_[r].y) < 6 &&
          AngleApart(stay.angle, poses_[r].angle) < 3) {
        for (int k : other) next[k] = k == r ? stay : Board::Beside(stay, poses_[k]);
      }
    }
    poses_ = next;
    std::printf("seen: %s\n", Describe().c_str());
  }
  static float OffUpright(float angle) { return AngleApart(angle, 0); }
  std::vector<Pose> Loose(int except) const {
    std::vector<Pose> v;
    for (int a = 0; a < 4; ++a)
      if (!Together(a, except)) v.push_back(poses_[a]);
    return v;
  }
  std::string Describe() const {
    std::string s;
    char line[160];
    for (const Pose& l : poses_) {
      std::snprintf(line, sizeof line, "%d/%d at (%.1f, %.1f) %.1f deg box (%.1f, %.1f) %.2f; ",
                    l.i, l.j, l.x, l.y, l.angle, l.mx, l.my, l.match);
      s += line;
    }
    return s;
  }
  // A point that shows piece k on top, away from the pieces it is not
  // joined to.
  void Grip(const FloatImage& shot, int k, int& x, int& y) {
    float gx, gy;
    ASSERT_TRUE(board_->GripPoint(shot, poses_[k], Loose(k), gx, gy))
        << "piece " << k << " hidden; " << Describe();
    x = static_cast<int>(gx);
    y = static_cast<int>(gy);
  }
  // Turns the piece upright with the wheel while it is hovered: every
  // step turns by 5 degrees onto a multiple of 5. At most 45 degrees at a
  // time, so the piece stays under the resting pointer.
  void TurnUpright(int k) {
    // A piece not clearly seen is turned at least once, to be seen on top.
    bool unsure = poses_[k].match < 0.9f;
    for (int attempt = 0; attempt < 10 && (unsure || OffUpright(poses_[k].angle) > 2.5f);
         ++attempt) {
      unsure = false;
      int x, y;
      Grip(SteadyShot("before turning"), k, x, y);
      if (HasFailure()) return;
      PointAt(x, y);
      const float current = std::fmod(std::fmod(poses_[k].angle, 360.0f) + 360.0f, 360.0f);
      // A wheel position that grows turns the piece counter-clockwise.
      const int steps = current <= 180 ? std::max(1, static_cast<int>(current / 5))
                                       : -static_cast<int>(std::ceil((360 - current) / 5));
      const int batch = OffUpright(current) <= 2.5f ? 1 : std::clamp(steps, -9, 9);
      TurnWheel(batch);
      Pose expected = poses_[k];
      expected.angle = current - 5.0f * batch;
      const FloatImage after = SteadyShot("after turning");
      // A loose piece turned comes on top, turned about its box centre:
      // seen whole, it shows its angle and box better than a start among
      // overlapping pieces did.
      if (Members(k).size() == 1) {
        const Pose fresh = board_->AtCentre(after, expected.i, expected.j, expected.x, expected.y);
        if (fresh.match >= 0.9f) expected = fresh;
      }
      TrackAll(after, k, expected);
    }
    EXPECT_LE(OffUpright(poses_[k].angle), 2.5f) << "piece " << k << " not upright";
  }
  // Drags piece `held`, gripped at (x0, y0), so that its box centre
  // lands on `target`, which should bring piece `joining` into the
  // anchor's compound: either `joining` is held, or a piece of the compound
  // is held and `joining` jumps to it; `joining` -1 moves the compound only.
  // True when the join is seen.
  bool Drag(int held, int x0, int y0, const Pose& target, int joining) {
    const int dx = static_cast<int>(std::lround(target.x - poses_[held].x));
    const int dy = static_cast<int>(std::lround(target.y - poses_[held].y));
    PointAt(x0, y0);
    MouseButton(1, true);
    for (int n = 1; n <= 4; ++n) PointAt(x0 + dx * n / 4, y0 + dy * n / 4);
    MouseButton(1, false);
    // The piece follows the pointer by whole pixels.
    Pose expected = poses_[held];
    expected.x += dx;
    expected.y += dy;
    TrackAll(SteadyShot("after dragging"), held, expected);
    return joining < 0 || Joined(joining);
  }
  // A press and release on the piece without moving it: the release runs
  // the snap test for it and everything joined to it.
  void Tap(int k) {
    int x, y;
    Grip(SteadyShot("before a tap"), k, x, y);
    if (HasFailure()) return;
    Click(x, y);
    TrackAll(SteadyShot("after a tap"), k, poses_[k]);
  }
  // Pieces that the fly-in left hidden under others: the clearly seen ones
  // are drawn apart, toward the window's corners, and the hidden ones are
  // looked at again where they lie, each start cell's centre.
  void Uncover() {
    std::vector<int> unsure;
    for (int k = 0; k < 4; ++k)
      if (poses_[k].match < 0.9f) unsure.push_back(k);
    if (unsure.empty()) return;
    for (int p = 0; p < 4; ++p) {
      // A hidden piece stays in its cell, also when the pieces drawn away
      // before it uncovered it: it is looked for there below.
      if (std::find(unsure.begin(), unsure.end(), p) != unsure.end()) continue;
      float fx, fy;
      const FloatImage before = SteadyShot("before drawing apart");
      if (!board_->GripPoint(before, poses_[p], Loose(p), fx, fy)) continue;
      const int gx = static_cast<int>(fx), gy = static_cast<int>(fy);
      // The pointer stays inside the window, or the piece would stop short.
      const float dx = std::clamp((poses_[p].x < kW / 2 ? 80.0f : kW - 80.0f) - poses_[p].x,
                                  8.0f - gx, kW - 8.0f - gx);
      const float dy = std::clamp((poses_[p].y < kH / 2 ? 80.0f : kH - 80.0f) - poses_[p].y,
                                  8.0f - gy, kH - 8.0f - gy);
      Pose target = poses_[p];
      target.x += dx;
      target.y += dy;
      Drag(p, gx, gy, target, -1);
    }
    // Each hidden piece in one of the hidden pieces' cells, as they fit best.
    const FloatImage shot = SteadyShot("drawn apart");
    std::vector<int> cells = unsure;
    std::vector<std::vector<Pose>> seen(4, std::vector<Pose>(4));
    for (int k : unsure)
      for (int c : cells)
        seen[k][c] = board_->AtCentre(shot, poses_[k].i, poses_[k].j, poses_[c].x, poses_[c].y);
    std::vector<int> order = cells, best = cells;
    float bestSum = -1;
    do {
      float sum = 0;
      for (size_t n = 0; n < unsure.size(); ++n) sum += seen[unsure[n]][order[n]].match;
      if (sum > bestSum) {
        bestSum = sum;
        best = order;
      }
    } while (std::next_permutation(order.begin(), order.end()));
    std::array<Pose, 4> next = poses_;
    for (size_t n = 0; n < unsure.size(); ++n) {
      next[unsure[n]] = seen[unsure[n]][best[n]];
      EXPECT_GT(next[unsure[n]].match, 0.6f) << "piece " << unsure[n] << " not found";
    }
    poses_ = next;
    std::printf("drawn apart: %s\n", Describe().c_str());
  }
  // The first shot that showed the plate, waited for if none has.
  bool WaitForPlate(double seconds, FloatImage& shot) {
    Until("for the congratulations", seconds,
          [&](const FloatImage&) { return plate_seen_.load(); });
    shot = PlateShot();
    return shot.w > 0;
  }
  // The plate stands for a few seconds only, and reading the board between
  // two shots may take longer on a loaded machine: while the test reads
  // it, a watcher looks at the window until the plate shows.
  void WatchForPlate() {
    watcher_ = std::jthread([this](const std::stop_token& stop) {
      while (!stop.stop_requested() && !plate_seen_) {
        const std::string rgb = x_.Shot();
        if (rgb.size() == size_t{kW} * kH * 3) {
          FloatImage b = FloatImage::FromRgb(rgb, kW, kH);
          if (ShowsPlate(b) > 0.8f) KeepPlate(std::move(b));
        }
        // A few looks a second leave the game and the test their cores.
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
      }
    });
  }
  void KeepPlate(FloatImage b) {
    std::lock_guard<std::mutex> hold(plate_mutex_);
    if (plate_seen_) return;
    plate_shot_ = std::move(b);
    plate_seen_ = true;
  }
  FloatImage PlateShot() {
    std::lock_guard<std::mutex> hold(plate_mutex_);
    return plate_shot_;
  }

  GameDisplay x_;
  std::array<Pose, 4> poses_;
  std::array<int, 4> compound_ = {0, 1, 2, 3};
  int anchor_ = -1;
  int shots_ = 0;
  std::string window_, home_;
  FloatImage background_, plate_, rose_, lake_;
  std::unique_ptr<Board> board_;
  std::mutex plate_mutex_;
  FloatImage plate_shot_;  // the first shot that showed the plate
  std::atomic<bool> plate_seen_{false};
  std::jthread watcher_;  // last: stopped before the rest goes
};

TEST_F(RoadTest, FromTheMenuToASolvedPuzzleAndSaveAndClose) {
  const auto start = Clock::now();
  ASSERT_TRUE(x_.Start({VUD_GAME}, home_));
  window_ = x_.FindWindow();
  ASSERT_FALSE(window_.empty()) << "no game window " << x_.Gone();

  // The intro: its lines over the background.
  PointAway();
  auto bright = [&](const FloatImage& b) {
    return Share(b, 0, 0, kW - 1, kH - 1, 16,
                 [&](int x, int y, const float* f) { return IsBackground(x, y, f); });
  };
  FloatImage shot =
      Until("of the intro", 60, [&](const FloatImage& b) { return bright(b) > 0.7f; });
  EXPECT_GT(bright(shot), 0.7f);

  // A character ends it; the menu shows the rose with 24 pieces.
  Key("a");
  shot =
      Until("of the menu", 60, [&](const FloatImage& b) { return ShowsPreview(b, rose_) > 0.75f; });
  EXPECT_GT(ShowsPreview(shot, rose_), 0.75f) << "the rose is not in the preview";
  EXPECT_LT(TensDigitBlank(shot), 0.9f) << "no two-digit piece count";

  // The third motif of the right bar, series 2: the lake.
  {
    const int whole = Px(928);
    Click(Px(1494) - 20, Px(563) - whole / 2 + static_cast<int>(2.5 * whole / 16));
  }
  PointAway();
  shot = Until("with the lake chosen", 60,
               [&](const FloatImage& b) { return ShowsPreview(b, lake_) > 0.75f; });
  EXPECT_GT(ShowsPreview(shot, lake_), 0.75f) << "the lake is not in the preview";
  EXPECT_LT(ShowsPreview(shot, rose_), 0.5f);

  // The slider's knob (value 7.5 of 23.999) dragged to its left end: 4 pieces.
  {
    const int kx = Px(675), ky = Px(650);
    PointAt(kx, ky);
    MouseButton(1, true);
    for (int x = kx - 40; x >= kx - 200; x -= 40) PointAt(x, ky);
    MouseButton(1, false);
  }
  PointAway();
  shot = Until("with 4 pieces", 60, [&](const FloatImage& b) { return TensDigitBlank(b) > 0.97f; });
  EXPECT_GT(TensDigitBlank(shot), 0.97f) << "the count still has two digits";
  EXPECT_LT(Share(shot, Px(600), Px(140), Px(638), Px(200), 2,
                  [&](int x, int y, const float* f) { return IsBackground(x, y, f); }),
            0.9f)
      << "no digit at the count's place";
  EXPECT_GT(ShowsPreview(shot, lake_), 0.75f);

  // A click on the preview cuts the lake and flies the pieces in.
  Click(Px(750), Px(410));
  // On a first run the help opens after the fly-in and darkens the board;
  // F1 closes it.
  shot = Until("with the help", 120, [&](const FloatImage& b) { return bright(b) < 0.2f; });
  EXPECT_LT(bright(shot), 0.2f) << "no help over the board";
  Key("F1");
  shot = SteadyShot("after the fly-in");
  board_ = std::make_unique<Board>(lake_);
  poses_ = board_->Recognise(shot, kW, kH);
  std::printf("after the fly-in: %s\n", Describe().c_str());
  WatchForPlate();
  Uncover();
  if (HasFailure()) return;

  // Every piece upright, one after the other, the least clearly seen
  // first: a piece turned comes on top of the others.
  std::array<int, 4> byMatch = {0, 1, 2, 3};
  std::stable_sort(byMatch.begin(), byMatch.end(),
                   [&](int a, int b) { return poses_[a].match < poses_[b].match; });
  for (int k : byMatch) {
    TurnUpright(k);
    if (HasFailure()) return;
  }

  // The compound grows from piece 0: each time a piece beside it is held
  // and dropped where it fits, or, where that place lies beyond the window,
  // a piece of the compound is held and dropped beside it (only the held
  // piece's centre must stay inside the window). A piece hidden under a
  // loose one waits for another turn.
  anchor_ = 0;
  auto inWindow = [](const Pose& place) {
    return place.x > 10 && place.x < kW - 10 && place.y > 10 && place.y < kH - 10;
  };
  // The game lets a compound reach beyond the window as long as the held
  // piece's centre stays inside, but a piece out of sight can't be followed:
  // the whole compound must stay in view.
  auto inView = [&](int h, const Pose& place) {
    if (!inWindow(place)) return false;
    for (int g : Members(h)) {
      if (g == h) continue;
      const Pose m = Board::Beside(place, poses_[g]);
      if (m.x < 30 || m.x > kW - 30 || m.y < 30 || m.y > kH - 30) return false;
    }
    return true;
  };
  // The last join may come sooner than the pieces are seen to lie together
  // (the growing plate covers them): the plate ends the solving.
  bool complete = false;
  for (int attempt = 0; attempt < 12 && Members(anchor_).size() < 4; ++attempt) {
    const std::vector<int> group = Members(anchor_);
    const FloatImage latest = SteadyShot("choosing the next piece");
    if (plate_seen_) {
      shot = PlateShot();
      complete = true;
      break;
    }
    int held = -1, joining = -1, gx = 0, gy = 0;
    Pose target;
    for (int n = 0; n < 4 && held < 0; ++n) {
      if (Joined(n)) continue;
      bool neighbour = false;
      for (int g : group) neighbour = neighbour || GridNeighbours(g, n);
      if (!neighbour) continue;
      std::vector<std::pair<int, Pose>> ways = {{n, Board::Beside(poses_[anchor_], poses_[n])}};
      for (int g : group) ways.push_back({g, Board::Beside(poses_[n], poses_[g])});
      for (const auto& [h, place] : ways) {
        float fx, fy;
        if (held < 0 && inView(h, place) &&
            board_->GripPoint(latest, poses_[h], Loose(h), fx, fy)) {
          held = h;
          joining = n;
          target = place;
          gx = static_cast<int>(fx);
          gy = static_cast<int>(fy);
        }
      }
    }
    // Where every way leads beyond the window, the compound moves to where
    // the solved picture lies, centred in the window; from there every
    // piece's place is inside.
    for (int g : group) {
      float fx, fy;
      if (held < 0 && board_->GripPoint(latest, poses_[g], Loose(g), fx, fy)) {
        held = g;
        target = poses_[g];
        target.x = (kW - kMotifW) * 0.5f + poses_[g].mx;
        target.y = (kH - kMotifH) * 0.5f + poses_[g].my;
        target.angle = poses_[anchor_].angle;
        gx = static_cast<int>(fx);
        gy = static_cast<int>(fy);
      }
    }
    ASSERT_GE(held, 0) << "no piece to take; " << Describe();
    Drag(held, gx, gy, target, joining);
  }
  ASSERT_TRUE(complete || Members(anchor_).size() == 4u)
      << "not every piece brought to the compound; " << Describe();
  // The last join starts the congratulations; a piece that lies in place
  // without having joined joins when it is tapped.
  // The plate grows in with an overshoot and rests at its size from 3 s.
  complete = complete || WaitForPlate(30, shot);
  for (int round = 0; round < 2 && !complete; ++round) {
    for (int k = 0; k < 4 && !complete; ++k) {
      Tap(k);
      if (HasFailure()) return;
      complete = WaitForPlate(15, shot);
    }
  }
  ASSERT_TRUE(complete) << "no congratulations; " << Describe();
  // The picture is whole: the four pieces in one body, seen once the plate
  // has faded from over it (the body may lie partly beyond the window's
  // edge, and the plate would then cover much of what shows). Looked for
  // afresh: a piece turned where it shows too little of itself is followed
  // by its expected pose only, and the game joins it where it really lies.
  Until("with the plate gone", 60, [&](const FloatImage& b) { return ShowsPlate(b) < 0.05f; });
  const FloatImage solved = SteadyShot("of the solved picture", false);
  const Pose whole = board_->Track(solved, {poses_[anchor_]}, {0, 1, 2, 3});
  EXPECT_GT(board_->HitTest(solved, whole, {0, 1, 2, 3}), 0.6f) << Describe();

  // A character opens the menu again, with the lake and 4 pieces.
  PointAway();
  Key("m");
  shot = Until("of the menu after the game", 60, [&](const FloatImage& b) {
    return ShowsPreview(b, lake_) > 0.75f && TensDigitBlank(b) > 0.97f;
  });
  EXPECT_GT(ShowsPreview(shot, lake_), 0.75f);
  EXPECT_GT(TensDigitBlank(shot), 0.97f);

  // "SAVE & CLOSE", the last command: the game ends at the release and
  // writes its settings.
  {
    const int whole = Px(945);
    PointAt(Px(750) - whole / 2 + static_cast<int>(8.5 * whole / 9), Px(900) - 3);
    MouseButton(1, true);
    x_.Xdotool({"mouseup", "1"});
  }
  EXPECT_EQ(x_.WaitForExit(60), 0);
  std::ifstream ini(home_ + "/.VudivUdover.ini", std::ios::binary);
  std::string width, height;
  std::getline(ini, width);
  std::getline(ini, height);
  EXPECT_EQ(width, "959\r");
  EXPECT_EQ(height, "719\r");
  std::printf("the road took %.1f s\n",
              std::chrono::duration<double>(Clock::now() - start).count());
}

}  // namespace
