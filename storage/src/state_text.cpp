#include "storage/state_text.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/globals.h"
#include "puzzle/gitter_preview.h"
#include "puzzle/puzzle.h"
#include "storage/rescale.h"
#include "storage/settings.h"
#include "widgets/horizontal_bar.h"
#include "widgets/image_preview.h"

const char* const kStandardMotiv = "incbin::medien/Reihe1/Rose.jpg";

namespace {

constexpr size_t kBlock = 64 * 1024;
// No piece of a game lies further out or has turned further than this; it
// keeps every later conversion to whole pixels in range.
constexpr float kGrenze = 1e7f;

// The board as erschaffen leaves it, for an end before the board exists.
const TPuzzle& Brett() {
  static const std::shared_ptr<TPuzzle> leer = [] {
    auto p = std::make_shared<TPuzzle>();
    p->Summe = 12;
    return p;
  }();
  return Puzzle ? *Puzzle : *leer;
}
const TGitterPreview& Vorschau() {
  static const TGitterPreview leer;
  return GitterPreview ? *GitterPreview : leer;
}

int32_t Anzahl(int32_t spalten, int32_t reihen) {
  return spalten > 0 && reihen > 0 ? spalten * reihen : 0;
}

float Wert(const TFeld& f, int32_t i, int32_t j) {
  if (i < 0 || size_t(i) >= f.size() || j < 0 || size_t(j) >= f[i].size()) return 0.0f;
  return f[i][j];
}

std::string Pfad(size_t k) {
  if (k >= MemoImagePath.size() || !Zeilentauglich(MemoImagePath[k])) return std::string();
  return MemoImagePath[k];
}

bool Permutation(const std::vector<int32_t>& v) {
  std::vector<bool> gesehen(v.size(), false);
  for (int32_t p : v) {
    if (p < 0 || size_t(p) >= v.size() || gesehen[p]) return false;
    gesehen[p] = true;
  }
  return true;
}

// ",i/j,k/l,": one digit each, since a grid has at most 10 columns and rows.
bool VerbundGueltig(const std::string& e, int32_t spalten, int32_t reihen) {
  if (e.empty()) return true;
  if (e[0] != ',' || e.size() < 5 || (e.size() - 1) % 4 != 0) return false;
  for (size_t k = 1; k < e.size(); k += 4) {
    const char i = e[k], s = e[k + 1], j = e[k + 2], c = e[k + 3];
    if (i < '0' || i > '9' || s != '/' || j < '0' || j > '9' || c != ',') return false;
    if (i - '0' >= spalten || j - '0' >= reihen) return false;
  }
  return true;
}

bool Seite(int32_t n) { return n >= 2 && n <= 10; }

class Leser {
 public:
  explicit Leser(TZeilenLeser& in) : in_(in) {}
  std::string Text() { return in_.Zeile(); }
  int32_t Ganz() { return plat::ParseInt(in_.Zeile()); }
  float Fliess() { return plat::ParseFloat(in_.Zeile()); }
  // Nodes column by column, x before y; false for a value that is no number.
  bool Knoten(int32_t spalten, int32_t reihen, TFeld& x, TFeld& y) {
    x.assign(spalten + 1, std::vector<float>(reihen + 1, 0.0f));
    y = x;
    for (int32_t i = 0; i <= spalten; ++i)
      for (int32_t j = 0; j <= reihen; ++j) {
        x[i][j] = Fliess();
        y[i][j] = Fliess();
        if (!std::isfinite(x[i][j]) || !std::isfinite(y[i][j])) return false;
      }
    return true;
  }

 private:
  TZeilenLeser& in_;
};

// Every cell of the board keeps a width and a height, as the cut needs.
bool Zellen(const TFeld& x, const TFeld& y, int32_t spalten, int32_t reihen) {
  for (int32_t i = 0; i <= spalten; ++i)
    for (int32_t j = 0; j <= reihen; ++j) {
      if (i < spalten && !(x[i][j] < x[i + 1][j])) return false;
      if (j < reihen && !(y[i][j] < y[i][j + 1])) return false;
    }
  return true;
}

bool InBereich(const TFeld& f, float grenze) {
  for (const auto& spalte : f)
    for (float v : spalte)
      if (!(v >= -1.0f && v <= grenze + 1.0f)) return false;
  return true;
}

}  // namespace

// ---------------------------------------------------------------- lines

bool TZeilenLeser::Auffuellen() {
  if (pos_ < puffer_.size()) return true;
  puffer_.resize(kBlock);
  puffer_.resize(stream_.Read(puffer_.data(), puffer_.size()));
  pos_ = 0;
  return !puffer_.empty();
}

bool TZeilenLeser::Ende() { return !Auffuellen(); }

bool TZeilenLeser::Zurueckgeben() {
  const int64_t voraus = static_cast<int64_t>(puffer_.size() - pos_);
  puffer_.clear();
  pos_ = 0;
  return voraus == 0 || stream_.Seek(stream_.Pos() - voraus);
}

std::string TZeilenLeser::Zeile() {
  std::string line;
  if (!Auffuellen()) {
    gefehlt_ = true;
    return line;
  }
  do {
    const uint8_t* b = puffer_.data() + pos_;
    const size_t n = puffer_.size() - pos_;
    size_t k = 0;
    while (k < n && b[k] != '\n' && b[k] != 0) ++k;
    for (size_t m = 0; m < k; ++m) {
      if (b[m] == '\r') continue;
      if (line.size() < kMaxZeile)
        line.push_back(static_cast<char>(b[m]));
      else
        zulang_ = true;
    }
    pos_ += k;
    if (k < n) {
      ++pos_;  // the LF or NUL that ends the line
      break;
    }
  } while (Auffuellen());
  return line;
}

bool FenstergroesseLesen(plat::TStream& in, int32_t& breite, int32_t& hoehe) {
  TZeilenLeser zeilen(in);
  breite = plat::ParseInt(zeilen.Zeile());
  if (zeilen.Zulang()) return false;
  hoehe = plat::ParseInt(zeilen.Zeile());
  return !zeilen.Zulang() && zeilen.Zurueckgeben();
}

bool Zeilentauglich(const std::string& text) {
  return text.size() <= kMaxZeile && text.find_first_of(std::string("\n\r\0", 3)) == std::string::npos;
}

void ZeileAnhaengen(std::string& out, const std::string& text) {
  out += text;
  out += "\r\n";
}

// ---------------------------------------------------------------- writing

void ZustandSchreiben(std::string& out, TStandArt art) {
  const TPuzzle& p = Brett();
  const TGitterPreview& g = Vorschau();
  auto ganz = [&](int64_t v) { ZeileAnhaengen(out, plat::IntToText(v)); };
  auto fliess = [&](float v) { ZeileAnhaengen(out, plat::FloatToText(v)); };
  auto reihenfolge = [&](const std::shared_ptr<std::vector<int32_t>>& r, int32_t n) {
    for (int32_t k = 0; k < n; ++k) ganz(r && size_t(k) < r->size() ? (*r)[k] : 0);
  };
  auto knoten = [&](const TFeld& x, const TFeld& y, int32_t spalten, int32_t reihen) {
    for (int32_t i = 0; i <= spalten; ++i)
      for (int32_t j = 0; j <= reihen; ++j) {
        fliess(Wert(x, i, j));
        fliess(Wert(y, i, j));
      }
  };

  // The files never hold a value the slider cannot index with.
  ganz(PieceCountIndex(SliderValueToStore()));
  for (int32_t v : {p.Summe, g.Summe, p.Spalten, g.Spalten, p.Reihen, g.Reihen}) ganz(v);
  reihenfolge(p.Reihenfolge, Anzahl(p.Spalten, p.Reihen));
  reihenfolge(g.Reihenfolge, Anzahl(g.Spalten, g.Reihen));
  if (p.Spalten > 0) knoten(p.x, p.y, p.Spalten, p.Reihen);
  if (art == TStandArt::Einstellungen) {
    ZeileAnhaengen(out, Pfad(1));
    ZeileAnhaengen(out, Pfad(0));
  }
  for (int32_t i = 0; i < p.Spalten; ++i)
    for (int32_t j = 0; j < p.Reihen; ++j) {
      fliess(Wert(p.Puzzleteil_X, i, j));
      fliess(Wert(p.Puzzleteil_Y, i, j));
      fliess(Wert(p.Puzzleteil_Drehwinkel, i, j));
    }
  knoten(g.x, g.y, g.Spalten, g.Reihen);
  ganz(static_cast<int64_t>(p.Verbund.size()));
  for (const std::string& v : p.Verbund) ZeileAnhaengen(out, Zeilentauglich(v) ? v : std::string());
  ganz(p.fertig);
}

// ---------------------------------------------------------------- reading

bool ZustandLesen(TZeilenLeser& in, TStandArt art, TPuzzleStand& s) {
  Leser l(in);
  float v = l.Fliess();
  if (!(v >= 0.00001f)) v = 0.00001f;
  s.Regler = std::min(v, 23.999f);

  s.Summe = l.Ganz();
  s.GSumme = l.Ganz();
  s.Spalten = l.Ganz();
  s.GSpalten = l.Ganz();
  s.Reihen = l.Ganz();
  s.GReihen = l.Ganz();
  const bool leer = s.Spalten == 0 && s.Reihen == 0;
  if (art == TStandArt::Einstellungen && leer) {
    if (s.Summe < 0 || s.Summe > 100) return false;
  } else {
    const auto& moeglich = Brett().Possible_Sum;
    if (!Seite(s.Spalten) || !Seite(s.Reihen) || s.Spalten * s.Reihen != s.Summe ||
        std::find(moeglich.begin(), moeglich.end(), s.Summe) == moeglich.end())
      return false;
  }
  if (!Seite(s.GSpalten) || !Seite(s.GReihen) || s.GSpalten * s.GReihen != s.GSumme) return false;

  const int32_t n = Anzahl(s.Spalten, s.Reihen), gn = s.GSumme;
  s.Reihenfolge.resize(n);
  for (int32_t& e : s.Reihenfolge) e = l.Ganz();
  s.GReihenfolge.resize(gn);
  for (int32_t& e : s.GReihenfolge) e = l.Ganz();
  if (!Permutation(s.Reihenfolge) || !Permutation(s.GReihenfolge)) return false;

  if (s.Spalten > 0 && (!l.Knoten(s.Spalten, s.Reihen, s.x, s.y) ||
                        !Zellen(s.x, s.y, s.Spalten, s.Reihen)))
    return false;
  if (art == TStandArt::Einstellungen) {
    s.Puzzlebild = l.Text();
    s.Menuebild = l.Text();
  }

  s.X.assign(s.Spalten, std::vector<float>(s.Reihen, 0.0f));
  s.Y = s.X;
  s.Winkel = s.X;
  for (int32_t i = 0; i < s.Spalten; ++i)
    for (int32_t j = 0; j < s.Reihen; ++j) {
      s.X[i][j] = l.Fliess();
      s.Y[i][j] = l.Fliess();
      s.Winkel[i][j] = l.Fliess();
      for (float w : {s.X[i][j], s.Y[i][j], s.Winkel[i][j]})
        if (!(std::fabs(w) <= kGrenze)) return false;
    }
  if (!l.Knoten(s.GSpalten, s.GReihen, s.gx, s.gy)) return false;

  const int32_t verbunde = l.Ganz();
  if (verbunde < 0 || verbunde > n) return false;
  s.Verbund.resize(verbunde);
  for (std::string& e : s.Verbund) {
    e = l.Text();
    if (!VerbundGueltig(e, s.Spalten, s.Reihen)) return false;
  }
  const uint8_t fertig = static_cast<uint8_t>(l.Ganz() & 0xFF);
  if (fertig > 2) return false;
  s.fertig = fertig;
  return !in.Zulang() && !in.Gefehlt();
}

void ZustandSkalieren(TPuzzleStand& s, float f) {
  for (TFeld* feld : {&s.x, &s.y, &s.X, &s.Y, &s.gx, &s.gy}) RescaleField(*feld, f);
}

bool BrettImFenster(const TPuzzleStand& s, int32_t width, int32_t height) {
  return InBereich(s.x, static_cast<float>(width)) && InBereich(s.y, static_cast<float>(height));
}

bool ZustandImFenster(const TPuzzleStand& s, int32_t width, int32_t height) {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  return BrettImFenster(s, width, height) && InBereich(s.gx, w) && InBereich(s.gy, h);
}

// ---------------------------------------------------------------- applying

void VorDemSchnitt(const TPuzzleStand& s) {
  if (!HorizontalBar.empty()) SetHorizontalBarValue(0, s.Regler);
  TPuzzle& p = *Puzzle;
  TGitterPreview& g = *GitterPreview;
  p.Summe = s.Summe;
  g.Summe = s.GSumme;
  p.Spalten = s.Spalten;
  g.Spalten = s.GSpalten;
  p.Reihen = s.Reihen;
  g.Reihen = s.GReihen;
  p.Reihenfolge = std::make_shared<std::vector<int32_t>>(s.Reihenfolge);
  g.Reihenfolge = std::make_shared<std::vector<int32_t>>(s.GReihenfolge);
  if (s.Spalten > 0) {
    p.x = s.x;
    p.y = s.y;
  }
}

void NachDemSchnitt(const TPuzzleStand& s) {
  TPuzzle& p = *Puzzle;
  p.Puzzleteil_X = s.X;
  p.Puzzleteil_Y = s.Y;
  p.Puzzleteil_Drehwinkel = s.Winkel;
  GitterPreview->x = s.gx;
  GitterPreview->y = s.gy;
  p.Verbund = s.Verbund;
  p.fertig = s.fertig;
}

void GitterZumBild() {
  if (!ImagePreview || !ImagePreview->Image || !GitterPreview) return;
  TGitterPreview& g = *GitterPreview;
  const float iw = static_cast<float>(plat::ImageWidth(ImagePreview->Image));
  const float ih = static_cast<float>(plat::ImageHeight(ImagePreview->Image));
  const bool passt = g.Spalten >= 1 && g.Reihen >= 1 && std::fabs(Wert(g.x, 0, 0)) <= 1.0f &&
                     std::fabs(Wert(g.y, 0, 0)) <= 1.0f &&
                     std::fabs(Wert(g.x, g.Spalten, 0) - iw) <= 1.0f &&
                     std::fabs(Wert(g.y, 0, g.Reihen) - ih) <= 1.0f && InBereich(g.x, iw) &&
                     InBereich(g.y, ih);
  if (!passt)
    g.Gitter_berechnen(PieceCountIndex(), static_cast<int32_t>(iw), static_cast<int32_t>(ih));
}

void MotivLaden(const std::string& path) {
  ImagePreview->Loading(path, 750, 410, 400, 400, static_cast<int32_t>(0.8f * WindowWidth),
                        static_cast<int32_t>(0.8f * WindowHeight), {});
}
