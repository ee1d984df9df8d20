/*
 * Finds the four pieces of a 2 x 2 puzzle in screenshots by rotating sample points of a blurred
 * motif onto a blurred screenshot and scoring how many colours agree. Recognise tries a coarse
 * grid of angles and box centres for every piece in every start cell, picks the assignment with
 * the most agreement, then polishes each pose with Refine. Track follows a piece from earlier
 * guesses with LookAround and Refine, falling back to a whole-window Search when the match stays
 * low. Soft caches one blurred screenshot per radius in mutable members, so repeated calls on the
 * same shot blur it only once.
 */
#include "board_vision.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Score counts a sample as agreeing below this distance and caps each sample's error at 1.5 times
// it (90).
constexpr float kAgree = 60.0f;  // colour distance (sum of three channels) that still agrees

// Sum of absolute channel differences; for 8-bit colours it ranges from 0 to 765.
float Distance(const float* a, const float* b) {
  return std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]) + std::fabs(a[2] - b[2]);
}

}  // namespace

// Copies at most w * h * 3 bytes; a shorter string leaves the remaining channels at zero. Casting
// through uint8_t keeps bytes above 127 positive (128 .. 255).
FloatImage FloatImage::FromRgb(const std::string& bytes, int w, int h) {
  FloatImage b;
  b.w = w;
  b.h = h;
  b.rgb.resize(static_cast<size_t>(w) * h * 3);
  for (size_t k = 0; k < b.rgb.size() && k < bytes.size(); ++k)
    b.rgb[k] = static_cast<uint8_t>(bytes[k]);
  return b;
}

void FloatImage::Bilinear(float x, float y, float out[3]) const {
  // Shifting by half a pixel makes x = k + 0.5 hit pixel k exactly. For x = 3.75: fx = 3.25, x0 =
  // 3, ax = 0.25, so the result is 75% of pixel 3 and 25% of pixel 4.
  const float fx = std::clamp(x - 0.5f, 0.0f, w - 1.0f), fy = std::clamp(y - 0.5f, 0.0f, h - 1.0f);
  const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
  const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
  const float ax = fx - x0, ay = fy - y0;
  auto p = [&](int px, int py, int c) { return rgb[(static_cast<size_t>(py) * w + px) * 3 + c]; };
  for (int c = 0; c < 3; ++c)
    out[c] = (p(x0, y0, c) * (1 - ax) + p(x1, y0, c) * ax) * (1 - ay) +
             (p(x0, y1, c) * (1 - ax) + p(x1, y1, c) * ax) * ay;
}

// Separable box blur: a horizontal pass into a, then a vertical pass from a into b. Both start as
// copies only to get the right size. With r = 1 at x = 0, the clamp averages pixel 0 twice and
// pixel 1 once.
FloatImage FloatImage::Blurred(int r) const {
  FloatImage a = *this, b = *this;
  const int n = 2 * r + 1;
  // Rows, then columns, with the edge pixels repeated.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        float s = 0;
        for (int d = -r; d <= r; ++d)
          s += rgb[(static_cast<size_t>(y) * w + std::clamp(x + d, 0, w - 1)) * 3 + c];
        a.rgb[(static_cast<size_t>(y) * w + x) * 3 + c] = s / n;
      }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        float s = 0;
        for (int d = -r; d <= r; ++d)
          s += a.rgb[(static_cast<size_t>(std::clamp(y + d, 0, h - 1)) * w + x) * 3 + c];
        b.rgb[(static_cast<size_t>(y) * w + x) * 3 + c] = s / n;
      }
  return b;
}

// motif_ is declared before soft_ and fine_, so it is already moved in when both blurs are taken
// from it.
Board::Board(FloatImage motif)
    : motif_(std::move(motif)), soft_(motif_.Blurred(3)), fine_(motif_.Blurred(1)) {}

std::vector<Board::Probe> Board::Samples(int i, int j, const std::vector<int>& joined, int step,
                                         const FloatImage& motif) const {
  // The grid's inner nodes stay within 0.4 of a cell of their place, so
  // 0.6 of a cell from the picture's corner, less the soft fringe, always
  // belongs to the corner's piece. Pieces joined to it lie in the same
  // picture coordinates.
  const float ex = 0.6f * (motif_.w / 2) - 4.0f, ey = 0.6f * (motif_.h / 2) - 4.0f;
  // Piece index is 2i + j; the piece's own index in `joined` is skipped so it is not sampled
  // twice.
  std::vector<int> pieces = {2 * i + j};
  for (int k : joined)
    if (k != pieces[0]) pieces.push_back(k);
  std::vector<Probe> p;
  for (int k : pieces)
    for (float u = 4; u <= ex; u += step)
      for (float v = 4; v <= ey; v += step) {
        // k / 2 is the column: column 0 counts u from the left edge, column 1 from the right. For
        // a 200-pixel-wide motif, ex = 0.6 * 100 - 4 = 56, so u runs from 4 up to 56.
        const float mx = k / 2 == 0 ? u : motif_.w - 1 - u;
        const float my = k % 2 == 0 ? v : motif_.h - 1 - v;
        // The colour pointer aims into soft_ or fine_, which live as long as the Board.
        p.push_back({mx, my, motif.At(mx, my)});
      }
  return p;
}

float Board::Score(const FloatImage& shot, const std::vector<Probe>& p, float x, float y,
                   float angle, float mx, float my, float* error) const {
  // Each probe's offset from the box centre (mx, my) is rotated by the angle and placed around
  // screen point (x, y). The ±0.5 terms convert between pixel corners and pixel centres.
  const float c = std::cos(angle * kDegree), s = std::sin(angle * kDegree);
  int inside = 0, agreeing = 0;
  float sum = 0;
  for (const Probe& q : p) {
    const float dx = q.mx + 0.5f - mx, dy = q.my + 0.5f - my;
    const float sx = x + c * dx - s * dy - 0.5f, sy = y + s * dx + c * dy - 0.5f;
    if (!shot.Contains(sx, sy)) continue;
    ++inside;
    const float d = Distance(shot.At(sx, sy), q.colour);
    agreeing += d < kAgree;
    sum += std::min(d, 1.5f * kAgree);
  }
  // With no probe on screen, the error is 1e9, so Refine never prefers such a pose.
  if (error) *error = inside > 0 ? sum / inside : 1e9f;
  // A pose that puts most of the samples outside the window proves little.
  return static_cast<float>(agreeing) / std::max<float>(inside, p.size() / 3.0f);
}

const FloatImage& Board::Soft(const FloatImage& shot, int r) const {
  // Every look at a screenshot softens it the same way: once per shot.
  double sum = 0;
  // The sparse weighted checksum (every 1009th value) together with the buffer address and size
  // detects a new shot written into the same buffer. A change only at unsampled positions goes
  // unnoticed.
  for (size_t k = 0; k < shot.rgb.size(); k += 1009)
    sum += shot.rgb[k] * static_cast<double>(k % 7 + 1);
  // Radius 1 uses fine_shot_ and any other radius uses soft_shot_. The returned reference changes
  // when the same slot is refilled by a different shot.
  Softened& c = r == 1 ? fine_shot_ : soft_shot_;
  if (c.data != shot.rgb.data() || c.size != shot.rgb.size() || c.sum != sum) {
    c.image = shot.Blurred(r);
    c.data = shot.rgb.data();
    c.size = shot.rgb.size();
    c.sum = sum;
  }
  return c.image;
}

Pose Board::BestAt(const FloatImage& soft, int i, int j, float x, float y) const {
  const float cw = motif_.w / 2, ch = motif_.h / 2;
  const std::vector<Probe> p = Samples(i, j, {}, 16, soft_);
  // Range of the box centre: half the box, the box reaching 0.6 to 1.4
  // cells from the picture's corner.
  Pose l;
  l.i = i;
  l.j = j;
  l.x = x;
  l.y = y;
  l.match = -1;
  // 180 angles times a grid of box centres from 0.3 to 0.7 of half the motif, 6 pixels apart.
  // match starts at -1, so the first pose always replaces it, and ties keep the earlier pose.
  for (float angle = 0; angle < 360; angle += 2)
    for (float a = 0.3f * cw; a <= 0.7f * cw + 3; a += 6)
      for (float b = 0.3f * ch; b <= 0.7f * ch + 3; b += 6) {
        const float mx = i == 0 ? a : motif_.w - a, my = j == 0 ? b : motif_.h - b;
        const float t = Score(soft, p, x, y, angle, mx, my);
        if (t > l.match) {
          l.match = t;
          l.angle = angle;
          l.mx = mx;
          l.my = my;
        }
      }
  return l;
}

Pose Board::AtCentre(const FloatImage& shot, int i, int j, float x, float y) const {
  // Refine is called with box = true, so the given screen position stays fixed while the box
  // centre and angle are tuned.
  return Refine(shot, BestAt(Soft(shot, 3), i, j, x, y), true, {});
}

std::array<Pose, 4> Board::Recognise(const FloatImage& shot, int windowW, int windowH) const {
  const FloatImage& soft = Soft(shot, 3);
  // bestPose[q][k]: the best pose of piece k (k = 2i + j) in start cell q.
  Pose bestPose[4][4];
  for (int k = 0; k < 4; ++k)
    for (int q = 0; q < 4; ++q)
      bestPose[q][k] = BestAt(soft, k / 2, k % 2, static_cast<float>((q / 2 + 0.5) * windowW / 2),
                              static_cast<float>((q % 2 + 0.5) * windowH / 2));
  // Each start cell holds one piece: the assignment with the most agreement.
  std::array<int, 4> assignment = {0, 1, 2, 3}, best = assignment;
  float bestSum = -1;
  // All 24 assignments are tried; on a tie the earlier permutation wins.
  do {
    float s = 0;
    for (int q = 0; q < 4; ++q) s += bestPose[q][assignment[q]].match;
    if (s > bestSum) {
      bestSum = s;
      best = assignment;
    }
  } while (std::next_permutation(assignment.begin(), assignment.end()));
  std::array<Pose, 4> out;
  for (int q = 0; q < 4; ++q) {
    Pose l = Refine(shot, bestPose[q][best[q]], true, {});
    // The output is indexed by piece (2i + j), not by start cell.
    out[2 * l.i + l.j] = l;
  }
  return out;
}

Pose Board::Refine(const FloatImage& shot, Pose l, bool box, const std::vector<int>& joined) const {
  const FloatImage& soft = Soft(shot, 1);
  const std::vector<Probe> p = Samples(l.i, l.j, joined, 5, fine_);
  // Two rounds of a small grid around the best so far: the box centre (or
  // the position) and the angle together.
  for (float scale : {1.0f, 0.25f}) {
    const Pose centre = l;
    float best = 1e9f;
    for (int da = -6; da <= 6; ++da)
      for (int db = -6; db <= 6; ++db)
        for (int turn = -6; turn <= 6; ++turn) {
          Pose t = centre;
          t.angle += turn * 0.5f * scale;
          if (box) {
            t.mx += da * scale;
            t.my += db * scale;
          } else {
            t.x += da * scale;
            t.y += db * scale;
          }
          float f;
          Score(soft, p, t.x, t.y, t.angle, t.mx, t.my, &f);
          // Refine minimises the mean capped error rather than maximising agreement. If no
          // candidate has a sample on screen, f stays at 1e9 and the incoming pose is kept.
          if (f < best) {
            best = f;
            l = t;
          }
        }
  }
  // match is recomputed because the loop compared errors, not agreement.
  l.match = Score(soft, p, l.x, l.y, l.angle, l.mx, l.my);
  return l;
}

Pose Board::Track(const FloatImage& shot, const std::vector<Pose>& guesses,
                  const std::vector<int>& joined, bool wide) const {
  const FloatImage& soft = Soft(shot, 3);
  // guesses must not be empty, since front() is read.
  Pose best = guesses.front();
  best.match = -1;
  for (const Pose& v : guesses) {
    // For each guess, ±8 steps of 3 pixels (±24) and ±8 degrees are tried, 4913 poses. The overall
    // best across all guesses is kept.
    LookAround(soft, Samples(v.i, v.j, joined, 12, soft_), v, 8, 3.0f, 8, best);
  }
  best = Refine(shot, best, false, joined);
  // The whole-window search runs only when wide is set and the refined agreement stays below 0.6.
  // Its result is used only if it scores higher.
  if (wide && best.match < 0.6f) {
    const Pose found = Search(shot, soft, best, joined);
    if (found.match > best.match) best = found;
  }
  return best;
}

void Board::LookAround(const FloatImage& soft, const std::vector<Probe>& p, const Pose& start,
                       int n, float step, int turns, Pose& best) const {
  // best is compared, not reset, so repeated calls keep the highest pose over all starts.
  for (int dx = -n; dx <= n; ++dx)
    for (int dy = -n; dy <= n; ++dy)
      for (int turn = -turns; turn <= turns; ++turn) {
        Pose t = start;
        t.x += step * dx;
        t.y += step * dy;
        t.angle += turn;
        t.match = Score(soft, p, t.x, t.y, t.angle, t.mx, t.my);
        if (t.match > best.match) best = t;
      }
}

Pose Board::Search(const FloatImage& shot, const FloatImage& soft, Pose l,
                   const std::vector<int>& joined) const {
  // Sparse samples (step 20) keep the full scan affordable; the box centre stays fixed at l.mx,
  // l.my.
  const std::vector<Probe> p = Samples(l.i, l.j, joined, 20, soft_);
  Pose best = l;
  best.match = -1;
  // Screen positions are every 8 pixels from 4, and angles every 3 degrees.
  for (float x = 4; x < shot.w; x += 8)
    for (float y = 4; y < shot.h; y += 8)
      for (float angle = 0; angle < 360; angle += 3) {
        const float t = Score(soft, p, x, y, angle, l.mx, l.my);
        if (t > best.match) {
          best.match = t;
          best.x = x;
          best.y = y;
          best.angle = angle;
        }
      }
  // The coarse grid's best, then a finer look around it.
  Pose finer = best;
  LookAround(soft, Samples(l.i, l.j, joined, 12, soft_), best, 4, 2.0f, 3, finer);
  return Refine(shot, finer, false, joined);
}

Pose Board::Beside(const Pose& anchor, const Pose& piece) {
  const float c = std::cos(anchor.angle * kDegree), s = std::sin(anchor.angle * kDegree);
  // The difference of box centres in picture pixels is rotated by the anchor's angle. At 0
  // degrees, a difference of 100 in mx moves x by 100; at 90 degrees (c = 0, s = 1) it moves y by
  // 100 instead.
  const float dx = piece.mx - anchor.mx, dy = piece.my - anchor.my;
  Pose l = piece;
  l.angle = anchor.angle;
  l.x = anchor.x + c * dx - s * dy;
  l.y = anchor.y + s * dx + c * dy;
  return l;
}

float Board::HitTest(const FloatImage& shot, const Pose& l, const std::vector<int>& joined) const {
  // Fine samples (step 5) of fine_ are compared with the shot blurred by radius 1.
  return Score(Soft(shot, 1), Samples(l.i, l.j, joined, 5, fine_), l.x, l.y, l.angle, l.mx, l.my);
}

void Board::Patch(const FloatImage& soft, const Pose& l, float mx, float my, float& error,
                  float& spread) const {
  const float c = std::cos(l.angle * kDegree), s = std::sin(l.angle * kDegree);
  float mean[3] = {0, 0, 0};
  int n = 0, inside = 0;
  error = 0;
  spread = 0;
  // A 7 x 7 grid, 3 pixels apart, spanning ±9 picture pixels and clamped to the picture.
  for (int a = -9; a <= 9; a += 3)
    for (int b = -9; b <= 9; b += 3) {
      const float qx = std::clamp(mx + a, 0.0f, motif_.w - 1.0f);
      const float qy = std::clamp(my + b, 0.0f, motif_.h - 1.0f);
      const float* m = fine_.At(qx, qy);
      for (int k = 0; k < 3; ++k) mean[k] += m[k];
      ++n;
      const float dx = qx + 0.5f - l.mx, dy = qy + 0.5f - l.my;
      const float sx = l.x + c * dx - s * dy - 0.5f, sy = l.y + s * dx + c * dy - 0.5f;
      if (!soft.Contains(sx, sy)) continue;
      error += Distance(soft.At(sx, sy), m);
      ++inside;
    }
  // The error is kept only when all 49 points land on screen; otherwise it is 1e9.
  error = inside == n ? error / n : 1e9f;
  for (int a = -9; a <= 9; a += 3)
    for (int b = -9; b <= 9; b += 3) {
      const float* m = fine_.At(std::clamp(mx + a, 0.0f, motif_.w - 1.0f),
                                std::clamp(my + b, 0.0f, motif_.h - 1.0f));
      // spread is the mean over the points of the summed absolute deviation from the patch's mean
      // colour. A flat patch gives 0.
      for (int k = 0; k < 3; ++k) spread += std::fabs(m[k] - mean[k] / n);
    }
  spread /= n;
}

bool Board::GripPoint(const FloatImage& shot, const Pose& l, const std::vector<Pose>& others,
                      float& x, float& y) const {
  const FloatImage& soft = Soft(shot, 1);
  auto toScreen = [](const Pose& p, float mx, float my, float& sx, float& sy) {
    const float c = std::cos(p.angle * kDegree), s = std::sin(p.angle * kDegree);
    const float dx = mx + 0.5f - p.mx, dy = my + 0.5f - p.my;
    sx = p.x + c * dx - s * dy - 0.5f;
    sy = p.y + s * dx + c * dy - 0.5f;
  };
  // A piece's box in picture pixels: it reaches from the picture's corner
  // to twice the box centre.
  auto boxOf = [&](const Pose& p, float& x0, float& y0, float& x1, float& y1) {
    // For example, with i = 1, mx = 150 and w = 200, the box spans x from 100 to 200.
    x0 = p.i == 0 ? 0.0f : 2 * p.mx - motif_.w;
    y0 = p.j == 0 ? 0.0f : 2 * p.my - motif_.h;
    x1 = p.i == 0 ? 2 * p.mx : motif_.w;
    y1 = p.j == 0 ? 2 * p.my : motif_.h;
  };
  // Where screen point (sx, sy) lies in the picture if it shows piece p;
  // false when that is outside p's box.
  auto inBox = [&](const Pose& p, float sx, float sy, float& mx, float& my) {
    const float c = std::cos(p.angle * kDegree), s = std::sin(p.angle * kDegree);
    const float dx = sx + 0.5f - p.x, dy = sy + 0.5f - p.y;
    // This is the inverse of toScreen: the rotation is transposed.
    mx = p.mx + c * dx + s * dy - 0.5f;
    my = p.my - s * dx + c * dy - 0.5f;
    float x0, y0, x1, y1;
    boxOf(p, x0, y0, x1, y1);
    return mx >= x0 && my >= y0 && mx < x1 && my < y1;
  };
  // The whole box, 16 pixels in from its edges: the box is as wide as the
  // piece's outermost corners, and a point beyond the piece's own outline
  // shows other colours and is passed over.
  float left, top, right, bottom;
  boxOf(l, left, top, right, bottom);
  const float ex = 0.6f * (motif_.w / 2), ey = 0.6f * (motif_.h / 2);
  float bestValue = -1e9f;
  for (float mx = left + 16; mx <= right - 17; mx += 6)
    for (float my = top + 16; my <= bottom - 17; my += 6) {
      float sx, sy;
      toScreen(l, mx, my, sx, sy);
      // Points within 12 pixels of the shot's edge are skipped, so the 9-pixel patch fits on
      // screen.
      if (sx < 12 || sy < 12 || sx > shot.w - 13 || sy > shot.h - 13) continue;
      float error, spread;
      Patch(soft, l, mx, my, error, spread);
      // It must show this piece, with a pattern that no other piece could
      // show there by chance.
      if (error > 30 || spread < 6) continue;
      bool ambiguous = false;
      for (const Pose& a : others) {
        float ax, ay, af, as;
        if (!inBox(a, sx, sy, ax, ay)) continue;
        Patch(soft, a, ax, ay, af, as);
        // Another piece makes a point ambiguous when its patch error there is below 2 * error +
        // 10. For an own error of 8, every other piece must score at least 26.
        ambiguous = ambiguous || af < 2 * error + 10;
      }
      if (ambiguous) continue;
      const float u = l.i == 0 ? mx : motif_.w - 1 - mx, v = l.j == 0 ? my : motif_.h - 1 - my;
      const bool ownPart = u < ex - 16 && v < ey - 16;
      // The value adds 20 inside the always-inside corner part (16 pixels in), up to 20 for
      // pattern, minus half the error and 0.2 per picture pixel of distance from the box centre.
      const float value = (ownPart ? 20.0f : 0.0f) + std::min(spread, 20.0f) - 0.5f * error -
                          0.2f * std::hypot(mx - l.mx, my - l.my);
      if (value > bestValue) {
        bestValue = value;
        x = sx;
        y = sy;
      }
    }
  // The result is false when no point passed every test, so x and y were never set.
  return bestValue > -1e9f;
}
