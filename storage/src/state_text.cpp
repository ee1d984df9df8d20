#include "storage/state_text.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/globals.h"
#include "puzzle/angles.h"
#include "puzzle/gitter_preview.h"
#include "puzzle/poses.h"
#include "puzzle/puzzle.h"
#include "storage/rescale.h"
#include "storage/settings.h"
#include "widgets/horizontal_bar.h"
#include "widgets/image_preview.h"

const char* const kDefaultMotif = "incbin::medien/Reihe1/Rose.jpg";

namespace {

constexpr size_t kBlock = 64 * 1024;
// No piece of a game lies further out or has turned further than this; it
// keeps every later conversion to whole pixels in range.
constexpr float kLimit = 1e7f;

// The board as erschaffen leaves it, for an end before the board exists.
const TPuzzle& Board() {
  static const std::shared_ptr<TPuzzle> none = [] {
    auto p = std::make_shared<TPuzzle>();
    p->Summe = 12;
    return p;
  }();
  return Puzzle ? *Puzzle : *none;
}
const TGitterPreview& Preview() {
  static const TGitterPreview none;
  return GitterPreview ? *GitterPreview : none;
}

int32_t PieceCount(int32_t columns, int32_t rows) {
  return columns > 0 && rows > 0 ? columns * rows : 0;
}

std::string PathAt(size_t k) {
  if (k >= MemoImagePath.size() || !FitsOnLine(MemoImagePath[k])) return std::string();
  return MemoImagePath[k];
}

bool Permutation(const std::vector<int32_t>& v) {
  std::vector<bool> seen(v.size(), false);
  for (int32_t p : v) {
    if (p < 0 || size_t(p) >= v.size() || seen[p]) return false;
    seen[p] = true;
  }
  return true;
}

// ",i/j,k/l,": one digit each, since a grid has at most 10 columns and rows.
bool CompoundValid(const std::string& e, int32_t columns, int32_t rows) {
  if (e.empty()) return true;
  if (e[0] != ',' || e.size() < 5 || (e.size() - 1) % 4 != 0) return false;
  for (size_t k = 1; k < e.size(); k += 4) {
    const char i = e[k], s = e[k + 1], j = e[k + 2], c = e[k + 3];
    if (i < '0' || i > '9' || s != '/' || j < '0' || j > '9' || c != ',') return false;
    if (i - '0' >= columns || j - '0' >= rows) return false;
  }
  return true;
}

bool SideValid(int32_t n) { return n >= 2 && n <= 10; }

class ValueReader {
 public:
  explicit ValueReader(TLineReader& in) : in_(in) {}
  std::string Text() { return in_.Line(); }
  int32_t Int() { return plat::ParseInt(in_.Line()); }
  float Float() { return plat::ParseFloat(in_.Line()); }
  // Nodes column by column, x before y; false for a value that is no number.
  bool ReadNodes(int32_t columns, int32_t rows, TField& x, TField& y) {
    x.assign(columns + 1, std::vector<float>(rows + 1, 0.0f));
    y = x;
    for (int32_t i = 0; i <= columns; ++i)
      for (int32_t j = 0; j <= rows; ++j) {
        x[i][j] = Float();
        y[i][j] = Float();
        if (!std::isfinite(x[i][j]) || !std::isfinite(y[i][j])) return false;
      }
    return true;
  }

 private:
  TLineReader& in_;
};

// Every cell of the board keeps a width and a height, as the cut needs.
bool CellsValid(const TField& x, const TField& y, int32_t columns, int32_t rows) {
  for (int32_t i = 0; i <= columns; ++i)
    for (int32_t j = 0; j <= rows; ++j) {
      if (i < columns && !(x[i][j] < x[i + 1][j])) return false;
      if (j < rows && !(y[i][j] < y[i][j + 1])) return false;
    }
  return true;
}

bool WithinLimit(const TField& f, float limit, float slack = 1.0f) {
  for (const auto& column : f)
    for (float v : column)
      if (!(v >= -slack && v <= limit + slack)) return false;
  return true;
}

// Piece p's box, from the board grid of a checked state.
TPieceBox BoxOf(const TPuzzleState& s, int32_t p) {
  const int32_t i = p / s.Reihen, j = p % s.Reihen;
  return PieceBox(s.x[i][j], s.x[i][j + 1], s.x[i + 1][j], s.x[i + 1][j + 1], s.y[i][j],
                  s.y[i][j + 1], s.y[i + 1][j], s.y[i + 1][j + 1], i, j, s.Spalten, s.Reihen);
}

// Play joins two pieces only side by side and lays out the whole compound
// around the piece in hand: every member at that piece's angle and at its
// solved offset from it, turned by that angle. A window-size change scales
// poses and grid alike, but the cut rounds each box to whole pixels, in the
// window where the compound was laid out and again in the new one: up to
// about 2.5 pixels each way there, times the growth since (the board had 200
// pixels or more on its longer side then), and 2.5 here. The allowance adds
// that, with room to spare, to the snapping distance.
bool CompoundsFromPlay(const TPuzzleState& s) {
  const int32_t S = s.Spalten, R = s.Reihen, n = PieceCount(S, R);
  if (n == 0) return s.fertig == 0;
  const uint8_t tolerance = Board().Verbund_Toleranz;
  const double longer = std::max(double(s.x[S][0]) - s.x[0][0], double(s.y[0][R]) - s.y[0][0]);
  const double allowance = SnapDistance(tolerance) + 5.0 * (1.0 + longer / kMinMotifSide);
  const int32_t angle = SnapAngle(tolerance);

  std::vector<float> cx(n), cy(n);
  for (int32_t p = 0; p < n; ++p) {
    const TPieceBox b = BoxOf(s, p);
    cx[p] = b.CentreX();
    cy[p] = b.CentreY();
  }
  auto X = [&](int32_t p) { return double(s.X[p / R][p % R]); };
  auto Y = [&](int32_t p) { return double(s.Y[p / R][p % R]); };
  auto A = [&](int32_t p) { return s.Angle[p / R][p % R]; };

  std::vector<int32_t> owner(n, -1);
  bool complete = false;
  for (size_t k = 0; k < s.Verbund.size(); ++k) {
    const std::vector<int32_t> members = CompoundMembers(s.Verbund[k], S, R);
    if (members.empty()) continue;  // a compound merged into another
    if (members.size() < 2) return false;
    for (int32_t p : members) {
      if (owner[p] >= 0) return false;  // in two compounds, or twice in one
      owner[p] = static_cast<int32_t>(k);
    }
    // Joined side by side: all members reached from the first.
    std::vector<int32_t> reached = {members[0]};
    std::vector<bool> seen(n, false);
    seen[members[0]] = true;
    for (size_t at = 0; at < reached.size(); ++at) {
      const int32_t p = reached[at], i = p / R, j = p % R;
      for (int32_t q : {i + 1 < S ? p + R : -1, i > 0 ? p - R : -1, j + 1 < R ? p + 1 : -1,
                        j > 0 ? p - 1 : -1})
        if (q >= 0 && !seen[q] && owner[q] == owner[p]) {
          seen[q] = true;
          reached.push_back(q);
        }
    }
    if (reached.size() != members.size()) return false;
    // One rigid piece.
    const int32_t r = members[0];
    const double w = double(A(r)) * (3.14159265358979323846 / 180.0);
    const double c = std::cos(w), sn = std::sin(w);
    for (int32_t p : members) {
      if (!(Winkeldifferenz(A(p), A(r)) < angle)) return false;
      const double dx = double(cx[p]) - cx[r], dy = double(cy[p]) - cy[r];
      const double ex = X(r) + dx * c - dy * sn - X(p), ey = Y(r) + dx * sn + dy * c - Y(p);
      if (!(std::sqrt(ex * ex + ey * ey) < allowance)) return false;
    }
    complete = complete || members.size() == size_t(n);
  }
  // The join that completes the picture sets the flag, and only that.
  return complete == (s.fertig != 0);
}

}  // namespace

// ---------------------------------------------------------------- lines

bool TLineReader::Refill() {
  if (pos_ < buffer_.size()) return true;
  buffer_.resize(kBlock);
  buffer_.resize(stream_.Read(buffer_.data(), buffer_.size()));
  pos_ = 0;
  return !buffer_.empty();
}

bool TLineReader::AtEnd() { return !Refill(); }

bool TLineReader::Rewind() {
  const int64_t ahead = static_cast<int64_t>(buffer_.size() - pos_);
  buffer_.clear();
  pos_ = 0;
  return ahead == 0 || stream_.Seek(stream_.Pos() - ahead);
}

std::string TLineReader::Line() {
  std::string line;
  if (!Refill()) {
    missing_ = true;
    return line;
  }
  do {
    const uint8_t* b = buffer_.data() + pos_;
    const size_t n = buffer_.size() - pos_;
    size_t k = 0;
    while (k < n && b[k] != '\n' && b[k] != 0) ++k;
    for (size_t m = 0; m < k; ++m) {
      if (b[m] == '\r') continue;
      if (line.size() < kMaxLine)
        line.push_back(static_cast<char>(b[m]));
      else
        too_long_ = true;
    }
    pos_ += k;
    if (k < n) {
      ++pos_;  // the LF or NUL that ends the line
      break;
    }
  } while (Refill());
  return line;
}

bool ReadWindowSize(plat::TStream& in, int32_t& width, int32_t& height) {
  TLineReader lines(in);
  width = plat::ParseInt(lines.Line());
  if (lines.TooLong()) return false;
  height = plat::ParseInt(lines.Line());
  return !lines.TooLong() && lines.Rewind();
}

bool FitsOnLine(const std::string& text) {
  return text.size() <= kMaxLine && text.find_first_of(std::string("\n\r\0", 3)) == std::string::npos;
}

void AppendLine(std::string& out, const std::string& text) {
  out += text;
  out += "\r\n";
}

// ---------------------------------------------------------------- writing

void WriteState(std::string& out, TStateKind kind) {
  const TPuzzle& p = Board();
  const TGitterPreview& g = Preview();
  auto writeInt = [&](int64_t v) { AppendLine(out, plat::IntToText(v)); };
  auto writeFloat = [&](float v) { AppendLine(out, plat::FloatToText(v)); };
  auto order = [&](const std::shared_ptr<std::vector<int32_t>>& r, int32_t n) {
    for (int32_t k = 0; k < n; ++k) writeInt(r && size_t(k) < r->size() ? (*r)[k] : 0);
  };
  auto nodes = [&](const TField& x, const TField& y, int32_t columns, int32_t rows) {
    for (int32_t i = 0; i <= columns; ++i)
      for (int32_t j = 0; j <= rows; ++j) {
        writeFloat(ValueAt(x, i, j));
        writeFloat(ValueAt(y, i, j));
      }
  };

  // The files never hold a value the slider cannot index with.
  writeInt(PieceCountIndex(SliderValueToStore()));
  for (int32_t v : {p.Summe, g.Summe, p.Spalten, g.Spalten, p.Reihen, g.Reihen}) writeInt(v);
  order(p.Reihenfolge, PieceCount(p.Spalten, p.Reihen));
  order(g.Reihenfolge, PieceCount(g.Spalten, g.Reihen));
  if (p.Spalten > 0) nodes(p.x, p.y, p.Spalten, p.Reihen);
  if (kind == TStateKind::SettingsFile) {
    AppendLine(out, PathAt(1));
    AppendLine(out, PathAt(0));
  }
  for (int32_t i = 0; i < p.Spalten; ++i)
    for (int32_t j = 0; j < p.Reihen; ++j) {
      writeFloat(ValueAt(p.Puzzleteil_X, i, j));
      writeFloat(ValueAt(p.Puzzleteil_Y, i, j));
      writeFloat(ValueAt(p.Puzzleteil_Drehwinkel, i, j));
    }
  nodes(g.x, g.y, g.Spalten, g.Reihen);
  writeInt(static_cast<int64_t>(p.Verbund.size()));
  for (const std::string& v : p.Verbund) AppendLine(out, FitsOnLine(v) ? v : std::string());
  writeInt(p.fertig);
}

// ---------------------------------------------------------------- reading

bool ReadState(TLineReader& in, TStateKind kind, TPuzzleState& s) {
  ValueReader l(in);
  float v = l.Float();
  if (!(v >= 0.00001f)) v = 0.00001f;
  s.Slider = std::min(v, 23.999f);

  s.Summe = l.Int();
  s.GSumme = l.Int();
  s.Spalten = l.Int();
  s.GSpalten = l.Int();
  s.Reihen = l.Int();
  s.GReihen = l.Int();
  const bool none = s.Spalten == 0 && s.Reihen == 0;
  if (kind == TStateKind::SettingsFile && none) {
    if (s.Summe < 0 || s.Summe > 100) return false;
  } else {
    const auto& possible = Board().Possible_Sum;
    if (!SideValid(s.Spalten) || !SideValid(s.Reihen) || s.Spalten * s.Reihen != s.Summe ||
        std::find(possible.begin(), possible.end(), s.Summe) == possible.end())
      return false;
  }
  if (!SideValid(s.GSpalten) || !SideValid(s.GReihen) || s.GSpalten * s.GReihen != s.GSumme) return false;

  const int32_t n = PieceCount(s.Spalten, s.Reihen), gn = s.GSumme;
  s.Reihenfolge.resize(n);
  for (int32_t& e : s.Reihenfolge) e = l.Int();
  s.GReihenfolge.resize(gn);
  for (int32_t& e : s.GReihenfolge) e = l.Int();
  if (!Permutation(s.Reihenfolge) || !Permutation(s.GReihenfolge)) return false;

  if (s.Spalten > 0 && (!l.ReadNodes(s.Spalten, s.Reihen, s.x, s.y) ||
                        !CellsValid(s.x, s.y, s.Spalten, s.Reihen)))
    return false;
  if (kind == TStateKind::SettingsFile) {
    s.PuzzlePicture = l.Text();
    s.MenuPicture = l.Text();
  }

  s.X.assign(s.Spalten, std::vector<float>(s.Reihen, 0.0f));
  s.Y = s.X;
  s.Angle = s.X;
  for (int32_t i = 0; i < s.Spalten; ++i)
    for (int32_t j = 0; j < s.Reihen; ++j) {
      s.X[i][j] = l.Float();
      s.Y[i][j] = l.Float();
      s.Angle[i][j] = l.Float();
      for (float w : {s.X[i][j], s.Y[i][j], s.Angle[i][j]})
        if (!(std::fabs(w) <= kLimit)) return false;
    }
  if (!l.ReadNodes(s.GSpalten, s.GReihen, s.gx, s.gy)) return false;

  const int32_t compounds = l.Int();
  if (compounds < 0 || compounds > n) return false;
  s.Verbund.resize(compounds);
  for (std::string& e : s.Verbund) {
    e = l.Text();
    if (!CompoundValid(e, s.Spalten, s.Reihen)) return false;
  }
  const uint8_t fertig = static_cast<uint8_t>(l.Int() & 0xFF);
  if (fertig > 2) return false;
  s.fertig = fertig;
  return !in.TooLong() && !in.Missing() && CompoundsFromPlay(s);
}

bool PiecesWithinReach(const TPuzzleState& s, int32_t width, int32_t height) {
  const int32_t n = PieceCount(s.Spalten, s.Reihen);
  if (n == 0) return true;
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  for (int32_t p = 0; p < n; ++p) {
    const TPieceBox b = BoxOf(s, p);
    const float r = 0.5f * std::hypot(static_cast<float>(b.width), static_cast<float>(b.height));
    const float x = s.X[p / s.Reihen][p % s.Reihen], y = s.Y[p / s.Reihen][p % s.Reihen];
    if (x >= -r && x <= w + r && y >= -r && y <= h + r) return true;
  }
  return false;
}

void ScaleState(TPuzzleState& s, float f) {
  for (TField* field : {&s.x, &s.y, &s.X, &s.Y, &s.gx, &s.gy}) RescaleField(*field, f);
}

bool BoardInWindow(const TPuzzleState& s, int32_t width, int32_t height) {
  return WithinLimit(s.x, static_cast<float>(width)) && WithinLimit(s.y, static_cast<float>(height));
}

bool StateInWindow(const TPuzzleState& s, int32_t width, int32_t height) {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  return BoardInWindow(s, width, height) && WithinLimit(s.gx, w) && WithinLimit(s.gy, h);
}

// ---------------------------------------------------------------- applying

void BeforeCut(const TPuzzleState& s) {
  if (!HorizontalBar.empty()) SetHorizontalBarValue(0, s.Slider);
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

void AfterCut(const TPuzzleState& s) {
  TPuzzle& p = *Puzzle;
  p.Puzzleteil_X = s.X;
  p.Puzzleteil_Y = s.Y;
  p.Puzzleteil_Drehwinkel = s.Angle;
  GitterPreview->x = s.gx;
  GitterPreview->y = s.gy;
  p.Verbund = s.Verbund;
  p.fertig = s.fertig;
}

bool GridFitsPicture(const TField& x, const TField& y, int32_t columns, int32_t rows,
                     const plat::ImageRef& picture, float slack) {
  const float iw = static_cast<float>(plat::ImageWidth(picture));
  const float ih = static_cast<float>(plat::ImageHeight(picture));
  return columns >= 1 && rows >= 1 && std::fabs(ValueAt(x, 0, 0)) <= slack &&
         std::fabs(ValueAt(y, 0, 0)) <= slack && std::fabs(ValueAt(x, columns, 0) - iw) <= slack &&
         std::fabs(ValueAt(y, 0, rows) - ih) <= slack && WithinLimit(x, iw, slack) &&
         WithinLimit(y, ih, slack);
}

void FitGridToPicture() {
  if (!ImagePreview || !ImagePreview->Image || !GitterPreview) return;
  TGitterPreview& g = *GitterPreview;
  if (!GridFitsPicture(g.x, g.y, g.Spalten, g.Reihen, ImagePreview->Image, 1.0f))
    GridForMotif();
}

void LoadMotif(const std::string& path) {
  ImagePreview->Loading(path, 750, 410, 400, 400, static_cast<int32_t>(0.8f * WindowWidth),
                        static_cast<int32_t>(0.8f * WindowHeight), {});
}
