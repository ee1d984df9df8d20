#include "board_vision.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

constexpr float kGrad = 3.14159265358979f / 180.0f;
constexpr float kEinig = 60.0f;  // colour distance (sum of three channels) that still agrees

float Abstand(const float* a, const float* b) {
  return std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]) + std::fabs(a[2] - b[2]);
}

}  // namespace

Bild Bild::AusRgb(const std::string& bytes, int w, int h) {
  Bild b;
  b.w = w;
  b.h = h;
  b.rgb.resize(static_cast<size_t>(w) * h * 3);
  for (size_t k = 0; k < b.rgb.size() && k < bytes.size(); ++k)
    b.rgb[k] = static_cast<uint8_t>(bytes[k]);
  return b;
}

void Bild::Mische(float x, float y, float out[3]) const {
  const float fx = std::clamp(x - 0.5f, 0.0f, w - 1.0f), fy = std::clamp(y - 0.5f, 0.0f, h - 1.0f);
  const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
  const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
  const float ax = fx - x0, ay = fy - y0;
  auto p = [&](int px, int py, int c) { return rgb[(static_cast<size_t>(py) * w + px) * 3 + c]; };
  for (int c = 0; c < 3; ++c)
    out[c] = (p(x0, y0, c) * (1 - ax) + p(x1, y0, c) * ax) * (1 - ay) +
             (p(x0, y1, c) * (1 - ax) + p(x1, y1, c) * ax) * ay;
}

Bild Bild::Weich(int r) const {
  Bild a = *this, b = *this;
  const int n = 2 * r + 1;
  // Rows, then columns, with the edge pixels repeated.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        float s = 0;
        for (int d = -r; d <= r; ++d) s += rgb[(static_cast<size_t>(y) * w + std::clamp(x + d, 0, w - 1)) * 3 + c];
        a.rgb[(static_cast<size_t>(y) * w + x) * 3 + c] = s / n;
      }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        float s = 0;
        for (int d = -r; d <= r; ++d) s += a.rgb[(static_cast<size_t>(std::clamp(y + d, 0, h - 1)) * w + x) * 3 + c];
        b.rgb[(static_cast<size_t>(y) * w + x) * 3 + c] = s / n;
      }
  return b;
}

Board::Board(Bild motiv) : motiv_(std::move(motiv)), weich_(motiv_.Weich(3)), fein_(motiv_.Weich(1)) {}

std::vector<Board::Probe> Board::Proben(int i, int j, const std::vector<int>& mit, int schritt,
                                        const Bild& motiv) const {
  // The grid's inner nodes stay within 0.4 of a cell of their place, so
  // 0.6 of a cell from the picture's corner, less the soft fringe, always
  // belongs to the corner's piece. Pieces joined to it lie in the same
  // picture coordinates.
  const float ex = 0.6f * (motiv_.w / 2) - 4.0f, ey = 0.6f * (motiv_.h / 2) - 4.0f;
  std::vector<int> teile = {2 * i + j};
  for (int k : mit)
    if (k != teile[0]) teile.push_back(k);
  std::vector<Probe> p;
  for (int k : teile)
    for (float u = 4; u <= ex; u += schritt)
      for (float v = 4; v <= ey; v += schritt) {
        const float mx = k / 2 == 0 ? u : motiv_.w - 1 - u;
        const float my = k % 2 == 0 ? v : motiv_.h - 1 - v;
        p.push_back({mx, my, motiv.Bei(mx, my)});
      }
  return p;
}

float Board::Bewerten(const Bild& schirm, const std::vector<Probe>& p, float x, float y,
                      float winkel, float mx, float my, float* fehler) const {
  const float c = std::cos(winkel * kGrad), s = std::sin(winkel * kGrad);
  int innen = 0, einig = 0;
  float summe = 0;
  for (const Probe& q : p) {
    const float dx = q.mx + 0.5f - mx, dy = q.my + 0.5f - my;
    const float sx = x + c * dx - s * dy - 0.5f, sy = y + s * dx + c * dy - 0.5f;
    if (!schirm.Innen(sx, sy)) continue;
    ++innen;
    const float d = Abstand(schirm.Bei(sx, sy), q.farbe);
    einig += d < kEinig;
    summe += std::min(d, 1.5f * kEinig);
  }
  if (fehler) *fehler = innen > 0 ? summe / innen : 1e9f;
  // A pose that puts most of the samples outside the window proves little.
  return static_cast<float>(einig) / std::max<float>(innen, p.size() / 3.0f);
}

std::array<Lage, 4> Board::Erkennen(const Bild& schirm, int fensterW, int fensterH) const {
  const Bild weich = schirm.Weich(3);
  // score[q][k]: the best pose of piece k (k = 2i + j) in start cell q.
  Lage beste[4][4];
  const float cw = motiv_.w / 2, ch = motiv_.h / 2;
  for (int k = 0; k < 4; ++k) {
    const int i = k / 2, j = k % 2;
    const std::vector<Probe> p = Proben(i, j, {}, 16, weich_);
    // Range of the box centre: half the box, the box reaching 0.6 to 1.4
    // cells from the picture's corner.
    for (int q = 0; q < 4; ++q) {
      Lage l;
      l.i = i;
      l.j = j;
      l.x = static_cast<float>((q / 2 + 0.5) * fensterW / 2);
      l.y = static_cast<float>((q % 2 + 0.5) * fensterH / 2);
      l.treffer = -1;
      for (float w = 0; w < 360; w += 2)
        for (float a = 0.3f * cw; a <= 0.7f * cw + 3; a += 6)
          for (float b = 0.3f * ch; b <= 0.7f * ch + 3; b += 6) {
            const float mx = i == 0 ? a : motiv_.w - a, my = j == 0 ? b : motiv_.h - b;
            const float t = Bewerten(weich, p, l.x, l.y, w, mx, my);
            if (t > l.treffer) {
              l.treffer = t;
              l.winkel = w;
              l.mx = mx;
              l.my = my;
            }
          }
      beste[q][k] = l;
    }
  }
  // Each start cell holds one piece: the assignment with the most agreement.
  std::array<int, 4> zu = {0, 1, 2, 3}, best = zu;
  float bestSumme = -1;
  do {
    float s = 0;
    for (int q = 0; q < 4; ++q) s += beste[q][zu[q]].treffer;
    if (s > bestSumme) {
      bestSumme = s;
      best = zu;
    }
  } while (std::next_permutation(zu.begin(), zu.end()));
  std::array<Lage, 4> out;
  for (int q = 0; q < 4; ++q) {
    Lage l = Verfeinern(schirm, beste[q][best[q]], true, {});
    out[2 * l.i + l.j] = l;
  }
  return out;
}

Lage Board::Verfeinern(const Bild& schirm, Lage l, bool box, const std::vector<int>& mit) const {
  const Bild weich = schirm.Weich(1);
  const std::vector<Probe> p = Proben(l.i, l.j, mit, 5, fein_);
  // Two rounds of a small grid around the best so far: the box centre (or
  // the position) and the angle together.
  for (float weite : {1.0f, 0.25f}) {
    const Lage mitte = l;
    float best = 1e9f;
    for (int da = -6; da <= 6; ++da)
      for (int db = -6; db <= 6; ++db)
        for (int dw = -6; dw <= 6; ++dw) {
          Lage t = mitte;
          t.winkel += dw * 0.5f * weite;
          if (box) {
            t.mx += da * weite;
            t.my += db * weite;
          } else {
            t.x += da * weite;
            t.y += db * weite;
          }
          float f;
          Bewerten(weich, p, t.x, t.y, t.winkel, t.mx, t.my, &f);
          if (f < best) {
            best = f;
            l = t;
          }
        }
  }
  l.treffer = Bewerten(weich, p, l.x, l.y, l.winkel, l.mx, l.my);
  return l;
}

Lage Board::Verfolgen(const Bild& schirm, const std::vector<Lage>& vermutungen,
                      const std::vector<int>& mit, bool weit) const {
  const Bild weich = schirm.Weich(3);
  Lage best = vermutungen.front();
  best.treffer = -1;
  for (const Lage& v : vermutungen) {
    Umschauen(weich, Proben(v.i, v.j, mit, 12, weich_), v, 8, 3.0f, 8, best);
  }
  best = Verfeinern(schirm, best, false, mit);
  if (weit && best.treffer < 0.6f) {
    const Lage gesucht = Suchen(schirm, weich, best, mit);
    if (gesucht.treffer > best.treffer) best = gesucht;
  }
  return best;
}

void Board::Umschauen(const Bild& weich, const std::vector<Probe>& p, const Lage& start, int n,
                      float schritt, int nw, Lage& best) const {
  for (int dx = -n; dx <= n; ++dx)
    for (int dy = -n; dy <= n; ++dy)
      for (int dw = -nw; dw <= nw; ++dw) {
        Lage t = start;
        t.x += schritt * dx;
        t.y += schritt * dy;
        t.winkel += dw;
        t.treffer = Bewerten(weich, p, t.x, t.y, t.winkel, t.mx, t.my);
        if (t.treffer > best.treffer) best = t;
      }
}

Lage Board::Suchen(const Bild& schirm, const Bild& weich, Lage l,
                   const std::vector<int>& mit) const {
  const std::vector<Probe> p = Proben(l.i, l.j, mit, 20, weich_);
  Lage best = l;
  best.treffer = -1;
  for (float x = 4; x < schirm.w; x += 8)
    for (float y = 4; y < schirm.h; y += 8)
      for (float w = 0; w < 360; w += 3) {
        const float t = Bewerten(weich, p, x, y, w, l.mx, l.my);
        if (t > best.treffer) {
          best.treffer = t;
          best.x = x;
          best.y = y;
          best.winkel = w;
        }
      }
  // The coarse grid's best, then a finer look around it.
  Lage fein = best;
  Umschauen(weich, Proben(l.i, l.j, mit, 12, weich_), best, 4, 2.0f, 3, fein);
  return Verfeinern(schirm, fein, false, mit);
}

Lage Board::Neben(const Lage& an, const Lage& teil) {
  const float c = std::cos(an.winkel * kGrad), s = std::sin(an.winkel * kGrad);
  const float dx = teil.mx - an.mx, dy = teil.my - an.my;
  Lage l = teil;
  l.winkel = an.winkel;
  l.x = an.x + c * dx - s * dy;
  l.y = an.y + s * dx + c * dy;
  return l;
}

float Board::HitTest(const Bild& schirm, const Lage& l, const std::vector<int>& mit) const {
  return Bewerten(schirm.Weich(1), Proben(l.i, l.j, mit, 5, fein_), l.x, l.y, l.winkel, l.mx,
                  l.my);
}

void Board::Flecken(const Bild& weich, const Lage& l, float mx, float my, float& fehler,
                    float& streu) const {
  const float c = std::cos(l.winkel * kGrad), s = std::sin(l.winkel * kGrad);
  float mittel[3] = {0, 0, 0};
  int n = 0, innen = 0;
  fehler = 0;
  streu = 0;
  for (int a = -9; a <= 9; a += 3)
    for (int b = -9; b <= 9; b += 3) {
      const float qx = std::clamp(mx + a, 0.0f, motiv_.w - 1.0f);
      const float qy = std::clamp(my + b, 0.0f, motiv_.h - 1.0f);
      const float* m = fein_.Bei(qx, qy);
      for (int k = 0; k < 3; ++k) mittel[k] += m[k];
      ++n;
      const float dx = qx + 0.5f - l.mx, dy = qy + 0.5f - l.my;
      const float sx = l.x + c * dx - s * dy - 0.5f, sy = l.y + s * dx + c * dy - 0.5f;
      if (!weich.Innen(sx, sy)) continue;
      fehler += Abstand(weich.Bei(sx, sy), m);
      ++innen;
    }
  fehler = innen == n ? fehler / n : 1e9f;
  for (int a = -9; a <= 9; a += 3)
    for (int b = -9; b <= 9; b += 3) {
      const float* m = fein_.Bei(std::clamp(mx + a, 0.0f, motiv_.w - 1.0f),
                                 std::clamp(my + b, 0.0f, motiv_.h - 1.0f));
      for (int k = 0; k < 3; ++k) streu += std::fabs(m[k] - mittel[k] / n);
    }
  streu /= n;
}

bool Board::Griffpunkt(const Bild& schirm, const Lage& l, const std::vector<Lage>& andere,
                       float& x, float& y) const {
  const Bild weich = schirm.Weich(1);
  auto aufSchirm = [](const Lage& p, float mx, float my, float& sx, float& sy) {
    const float c = std::cos(p.winkel * kGrad), s = std::sin(p.winkel * kGrad);
    const float dx = mx + 0.5f - p.mx, dy = my + 0.5f - p.my;
    sx = p.x + c * dx - s * dy - 0.5f;
    sy = p.y + s * dx + c * dy - 0.5f;
  };
  // A piece's box in picture pixels: it reaches from the picture's corner
  // to twice the box centre.
  auto kasten = [&](const Lage& p, float& x0, float& y0, float& x1, float& y1) {
    x0 = p.i == 0 ? 0.0f : 2 * p.mx - motiv_.w;
    y0 = p.j == 0 ? 0.0f : 2 * p.my - motiv_.h;
    x1 = p.i == 0 ? 2 * p.mx : motiv_.w;
    y1 = p.j == 0 ? 2 * p.my : motiv_.h;
  };
  // Where screen point (sx, sy) lies in the picture if it shows piece p;
  // false when that is outside p's box.
  auto imKasten = [&](const Lage& p, float sx, float sy, float& mx, float& my) {
    const float c = std::cos(p.winkel * kGrad), s = std::sin(p.winkel * kGrad);
    const float dx = sx + 0.5f - p.x, dy = sy + 0.5f - p.y;
    mx = p.mx + c * dx + s * dy - 0.5f;
    my = p.my - s * dx + c * dy - 0.5f;
    float x0, y0, x1, y1;
    kasten(p, x0, y0, x1, y1);
    return mx >= x0 && my >= y0 && mx < x1 && my < y1;
  };
  // The whole box, 16 pixels in from its edges: the box is as wide as the
  // piece's outermost corners, and a point beyond the piece's own outline
  // shows other colours and is passed over.
  float links, oben, rechts, unten;
  kasten(l, links, oben, rechts, unten);
  const float ex = 0.6f * (motiv_.w / 2), ey = 0.6f * (motiv_.h / 2);
  float bestWert = -1e9f;
  for (float mx = links + 16; mx <= rechts - 17; mx += 6)
    for (float my = oben + 16; my <= unten - 17; my += 6) {
      float sx, sy;
      aufSchirm(l, mx, my, sx, sy);
      if (sx < 12 || sy < 12 || sx > schirm.w - 13 || sy > schirm.h - 13) continue;
      float fehler, streu;
      Flecken(weich, l, mx, my, fehler, streu);
      // It must show this piece, with a pattern that no other piece could
      // show there by chance.
      if (fehler > 30 || streu < 6) continue;
      bool mehrdeutig = false;
      for (const Lage& a : andere) {
        float ax, ay, af, as;
        if (!imKasten(a, sx, sy, ax, ay)) continue;
        Flecken(weich, a, ax, ay, af, as);
        mehrdeutig = mehrdeutig || af < 2 * fehler + 10;
      }
      if (mehrdeutig) continue;
      const float u = l.i == 0 ? mx : motiv_.w - 1 - mx, v = l.j == 0 ? my : motiv_.h - 1 - my;
      const bool eigen = u < ex - 16 && v < ey - 16;
      const float wert = (eigen ? 20.0f : 0.0f) + std::min(streu, 20.0f) - 0.5f * fehler -
                         0.2f * std::hypot(mx - l.mx, my - l.my);
      if (wert > bestWert) {
        bestWert = wert;
        x = sx;
        y = sy;
      }
    }
  return bestWert > -1e9f;
}
