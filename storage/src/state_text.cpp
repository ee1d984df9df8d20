#include "storage/state_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string_view>

#include "core/globals.h"
#include "core/shared.h"
#include "core/tunables.h"
#include "medien/names.h"
#include "puzzle/angles.h"
#include "puzzle/compound.h"
#include "puzzle/gitter_preview.h"
#include "puzzle/poses.h"
#include "puzzle/puzzle.h"
#include "storage/rescale.h"
#include "storage/settings.h"
#include "widgets/horizontal_bar.h"
#include "widgets/image_preview.h"

const char* const kDefaultMotif = medien::Reihe1::kRose;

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

std::string PathAt(size_t k) { return k < MemoImagePath.size() ? MemoImagePath[k] : std::string(); }

bool Permutation(const std::vector<int32_t>& v) {
  std::vector<bool> seen(v.size(), false);
  for (int32_t p : v) {
    if (p < 0 || size_t(p) >= v.size() || seen[p]) return false;
    seen[p] = true;
  }
  return true;
}

bool SideValid(int32_t n) { return n >= kFewestSide && n <= kMostSide; }

bool Digit(char c) { return c >= '0' && c <= '9'; }

// The line without the blanks a hand edit may leave around the number.
std::string_view Number(const std::string& line) {
  std::string_view v(line);
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
  return v;
}

// The text files' own integer parse, which the window size keeps for hand
// edits: leading blanks, a sign, "$" hexadecimal, "%" binary or decimal
// digits up to the first other character, 0 without digits. Beyond 32 bits
// it stays at the nearest bound.
int32_t HeadInt(std::string_view v) {
  size_t i = 0;
  while (i < v.size() && (v[i] == ' ' || (v[i] >= '\t' && v[i] <= '\r'))) ++i;
  const bool negative = i < v.size() && v[i] == '-';
  if (i < v.size() && (v[i] == '-' || v[i] == '+')) ++i;
  int base = 10;
  if (i < v.size() && (v[i] == '$' || v[i] == '%')) base = v[i++] == '$' ? 16 : 2;
  uint64_t magnitude = 0;
  if (std::from_chars(v.data() + i, v.data() + v.size(), magnitude, base).ec ==
      std::errc::result_out_of_range)
    magnitude = UINT64_MAX;
  const uint64_t bound = negative ? uint64_t{1} << 31 : uint64_t{INT32_MAX};
  const int64_t value = static_cast<int64_t>(std::min(magnitude, bound));
  return static_cast<int32_t>(negative ? -value : value);
}

size_t SignAt(std::string_view v, size_t i) {
  return i < v.size() && (v[i] == '+' || v[i] == '-') ? i + 1 : i;
}

size_t DigitsFrom(std::string_view v, size_t i) {
  while (i < v.size() && Digit(v[i])) ++i;
  return i;
}

// A sign, digits with one point, an exponent: what "%#.9g" writes and what
// an integer line is too.
bool DecimalForm(std::string_view v) {
  size_t i = SignAt(v, 0);
  const size_t whole = DigitsFrom(v, i);
  size_t digits = whole - i;
  i = whole;
  if (i < v.size() && v[i] == '.') {
    const size_t fraction = DigitsFrom(v, i + 1);
    digits += fraction - i - 1;
    i = fraction;
  }
  if (digits == 0) return false;
  if (i < v.size() && (v[i] == 'e' || v[i] == 'E')) {
    const size_t exponent = SignAt(v, i + 1);
    i = DigitsFrom(v, exponent);
    if (i == exponent) return false;
  }
  return i == v.size();
}

class ValueReader {
 public:
  explicit ValueReader(TLineReader& in) : in_(in) {}
  std::string Text() { return in_.Line(); }
  int32_t Int() { return Checked(IntLine, int32_t{0}); }
  float Float() { return Checked(FloatLine, 0.0f); }
  // A line that holds no number in the game's form, read since the start.
  bool Damaged() const { return damaged_; }
  // Nodes column by column, x before y.
  void ReadNodes(int32_t columns, int32_t rows, TField& x, TField& y) {
    x.assign(columns + 1, std::vector<float>(rows + 1, 0.0f));
    y = x;
    for (int32_t i = 0; i <= columns; ++i)
      for (int32_t j = 0; j <= rows; ++j) {
        x[i][j] = Float();
        y[i][j] = Float();
      }
  }

 private:
  template <typename T>
  T Checked(bool (*read)(const std::string&, T&), T value) {
    if (!read(in_.Line(), value)) damaged_ = true;
    return value;
  }
  TLineReader& in_;
  bool damaged_ = false;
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
      for (int32_t q :
           {i + 1 < S ? p + R : -1, i > 0 ? p - R : -1, j + 1 < R ? p + 1 : -1, j > 0 ? p - 1 : -1})
        if (q >= 0 && !seen[q] && owner[q] == owner[p]) {
          seen[q] = true;
          reached.push_back(q);
        }
    }
    if (reached.size() != members.size()) return false;
    // One rigid piece.
    const int32_t r = members[0];
    const double w = double(A(r)) * kRad;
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

bool IntLine(const std::string& line, int32_t& value) {
  const std::string_view v = Number(line);
  const size_t start = SignAt(v, 0);
  // More digits than any 32-bit integer has would only overflow.
  if (DigitsFrom(v, start) != v.size() || v.size() == start || v.size() - start > 10) return false;
  int64_t wide = 0;
  for (size_t i = start; i < v.size(); ++i) wide = wide * 10 + (v[i] - '0');
  if (v[0] == '-') wide = -wide;
  if (wide < INT32_MIN || wide > INT32_MAX) return false;
  value = static_cast<int32_t>(wide);
  return true;
}

bool FloatLine(const std::string& line, float& value) {
  if (!DecimalForm(Number(line))) return false;
  const float v = plat::ParseFloat(line);
  if (!std::isfinite(v)) return false;
  value = v;
  return true;
}

bool EdgeLine(const std::string& line, int32_t& value) {
  float unused;
  if (!FloatLine(line, unused)) return false;
  value = plat::ParseInt(line);
  return true;
}

bool ReadWindowSize(plat::TStream& in, int32_t& width, int32_t& height) {
  TLineReader lines(in);
  std::string first = lines.Line();
  // The byte-order mark an editor may put before the text.
  if (first.compare(0, 3, "\xEF\xBB\xBF") == 0) first.erase(0, 3);
  width = HeadInt(first);
  height = HeadInt(lines.Line());
  return width > 0 && height > 0 && !lines.TooLong() && lines.Rewind();
}

bool FitsOnLine(const std::string& text) {
  return text.size() <= kMaxLine &&
         text.find_first_of(std::string("\n\r\0", 3)) == std::string::npos;
}

void AppendLine(std::string& out, const std::string& text) {
  out += text;
  out += "\r\n";
}

// ---------------------------------------------------------------- the fields

namespace {

using S = TPuzzleState;

// How a field stands in the files.
enum class TKind {
  Slider,     // the piece-count index, read back as the slider's value
  Count,      // an integer
  Order,      // `columns` x `rows` integers
  Nodes,      // the (columns + 1) x (rows + 1) nodes of a grid, x before y
  Path,       // a line of text, only in the settings
  Poses,      // x, y and angle of each piece
  Compounds,  // their number, then a line of text each
  Flag        // an integer
};

// One field of the block; the table below lists them in the files' order.
// Reading, checking, writing and copying (to and from the live objects and
// between states) all go by it.
struct TStateField {
  TKind kind;
  bool puzzle;  // the puzzle's own part, which TakePuzzle takes
  float S::*slider = nullptr;
  int32_t S::*count = nullptr;
  std::vector<int32_t> S::*order = nullptr;
  TField S::*fields[3] = {};  // Nodes: x, y; Poses: X, Y, Angle
  std::string S::*path = nullptr;
  std::vector<std::string> S::*compounds = nullptr;
  uint8_t S::*flag = nullptr;
  int32_t S::*columns = nullptr;  // the counts an Order, Nodes or Poses is sized by
  int32_t S::*rows = nullptr;
  // What the reader checks once the field is read (and all before it).
  bool (*check)(const S&, TStateKind) = nullptr;
  // The field from the live objects, and back into them: before the cut, or
  // after it (the pieces exist only then); nullptr where the state's
  // field does not go back (the picture paths).
  void (*live)(S&) = nullptr;
  void (*apply)(const S&) = nullptr;
  bool after_cut = false;
};

std::vector<int32_t> OrderOf(const std::shared_ptr<std::vector<int32_t>>& r) {
  return r ? *r : std::vector<int32_t>();
}
std::shared_ptr<std::vector<int32_t>> OrderFrom(const std::vector<int32_t>& v) {
  return std::make_shared<std::vector<int32_t>>(v);
}

bool CountsValid(const S& s, TStateKind kind) {
  const bool none = s.Spalten == 0 && s.Reihen == 0;
  if (kind == TStateKind::SettingsFile && none) {
    if (s.Summe < 0 || s.Summe > kMostPieces) return false;
  } else {
    const auto& possible = Board().Possible_Sum;
    if (!SideValid(s.Spalten) || !SideValid(s.Reihen) || s.Spalten * s.Reihen != s.Summe ||
        std::find(possible.begin(), possible.end(), s.Summe) == possible.end())
      return false;
  }
  return SideValid(s.GSpalten) && SideValid(s.GReihen) && s.GSpalten * s.GReihen == s.GSumme;
}

bool PosesValid(const S& s, TStateKind) {
  for (const TField* f : {&s.X, &s.Y, &s.Angle})
    for (const auto& column : *f)
      for (float w : column)
        if (!(std::fabs(w) <= kLimit)) return false;
  return true;
}

bool CompoundsValid(const S& s, TStateKind) {
  for (const std::string& e : s.Verbund)
    if (!CompoundWellFormed(e, s.Spalten, s.Reihen)) return false;
  return true;
}

const TStateField kFields[] = {
    {.kind = TKind::Slider,
     .puzzle = false,
     .slider = &S::Slider,
     .live = [](S& s) { s.Slider = SliderValueToStore(); },
     .apply =
         [](const S& s) {
           if (!HorizontalBar.empty()) SetHorizontalBarValue(0, s.Slider);
         }},
    {.kind = TKind::Count,
     .puzzle = true,
     .count = &S::Summe,
     .live = [](S& s) { s.Summe = Board().Summe; },
     .apply = [](const S& s) { Puzzle->Summe = s.Summe; }},
    {.kind = TKind::Count,
     .puzzle = false,
     .count = &S::GSumme,
     .live = [](S& s) { s.GSumme = Preview().Summe; },
     .apply = [](const S& s) { GitterPreview->Summe = s.GSumme; }},
    {.kind = TKind::Count,
     .puzzle = true,
     .count = &S::Spalten,
     .live = [](S& s) { s.Spalten = Board().Spalten; },
     .apply = [](const S& s) { Puzzle->Spalten = s.Spalten; }},
    {.kind = TKind::Count,
     .puzzle = false,
     .count = &S::GSpalten,
     .live = [](S& s) { s.GSpalten = Preview().Spalten; },
     .apply = [](const S& s) { GitterPreview->Spalten = s.GSpalten; }},
    {.kind = TKind::Count,
     .puzzle = true,
     .count = &S::Reihen,
     .live = [](S& s) { s.Reihen = Board().Reihen; },
     .apply = [](const S& s) { Puzzle->Reihen = s.Reihen; }},
    // Each count is checked before anything is sized from it.
    {.kind = TKind::Count,
     .puzzle = false,
     .count = &S::GReihen,
     .check = CountsValid,
     .live = [](S& s) { s.GReihen = Preview().Reihen; },
     .apply = [](const S& s) { GitterPreview->Reihen = s.GReihen; }},
    {.kind = TKind::Order,
     .puzzle = true,
     .order = &S::Reihenfolge,
     .columns = &S::Spalten,
     .rows = &S::Reihen,
     .check = [](const S& s, TStateKind) { return Permutation(s.Reihenfolge); },
     .live = [](S& s) { s.Reihenfolge = OrderOf(Board().Reihenfolge); },
     .apply = [](const S& s) { Puzzle->Reihenfolge = OrderFrom(s.Reihenfolge); }},
    {.kind = TKind::Order,
     .puzzle = false,
     .order = &S::GReihenfolge,
     .columns = &S::GSpalten,
     .rows = &S::GReihen,
     .check = [](const S& s, TStateKind) { return Permutation(s.GReihenfolge); },
     .live = [](S& s) { s.GReihenfolge = OrderOf(Preview().Reihenfolge); },
     .apply = [](const S& s) { GitterPreview->Reihenfolge = OrderFrom(s.GReihenfolge); }},
    // Only with columns (Stored).
    {.kind = TKind::Nodes,
     .puzzle = true,
     .fields = {&S::x, &S::y},
     .columns = &S::Spalten,
     .rows = &S::Reihen,
     .check = [](const S& s, TStateKind) { return CellsValid(s.x, s.y, s.Spalten, s.Reihen); },
     .live =
         [](S& s) {
           s.x = Board().x;
           s.y = Board().y;
         },
     .apply =
         [](const S& s) {
           if (s.Spalten == 0) return;
           Puzzle->x = s.x;
           Puzzle->y = s.y;
         }},
    {.kind = TKind::Path,
     .puzzle = true,
     .path = &S::PuzzlePicture,
     .live = [](S& s) { s.PuzzlePicture = PathAt(1); }},
    {.kind = TKind::Path,
     .puzzle = false,
     .path = &S::MenuPicture,
     .live = [](S& s) { s.MenuPicture = PathAt(0); }},
    {.kind = TKind::Poses,
     .puzzle = true,
     .fields = {&S::X, &S::Y, &S::Angle},
     .columns = &S::Spalten,
     .rows = &S::Reihen,
     .check = PosesValid,
     .live =
         [](S& s) {
           s.X = Board().Puzzleteil_X;
           s.Y = Board().Puzzleteil_Y;
           s.Angle = Board().Puzzleteil_Drehwinkel;
         },
     .apply =
         [](const S& s) {
           Puzzle->Puzzleteil_X = s.X;
           Puzzle->Puzzleteil_Y = s.Y;
           Puzzle->Puzzleteil_Drehwinkel = s.Angle;
         },
     .after_cut = true},
    // The grid that "create" gives the board is held to the board's rule.
    {.kind = TKind::Nodes,
     .puzzle = false,
     .fields = {&S::gx, &S::gy},
     .columns = &S::GSpalten,
     .rows = &S::GReihen,
     .check = [](const S& s, TStateKind) { return CellsValid(s.gx, s.gy, s.GSpalten, s.GReihen); },
     .live =
         [](S& s) {
           s.gx = Preview().x;
           s.gy = Preview().y;
         },
     .apply =
         [](const S& s) {
           GitterPreview->x = s.gx;
           GitterPreview->y = s.gy;
         },
     .after_cut = true},
    {.kind = TKind::Compounds,
     .puzzle = true,
     .compounds = &S::Verbund,
     .check = CompoundsValid,
     .live = [](S& s) { s.Verbund = Board().Verbund; },
     .apply = [](const S& s) { Puzzle->Verbund = s.Verbund; },
     .after_cut = true},
    {.kind = TKind::Flag,
     .puzzle = true,
     .flag = &S::fertig,
     .live = [](S& s) { s.fertig = Board().fertig; },
     .apply = [](const S& s) { Puzzle->fertig = s.fertig; },
     .after_cut = true},
};

// Whether the field stands in a block of this kind and state: the board's
// grid only with columns, the paths only in the settings.
bool Stored(const TStateField& f, const S& s, TStateKind kind) {
  if (f.kind == TKind::Path) return kind == TStateKind::SettingsFile;
  if (f.kind == TKind::Nodes && f.puzzle) return s.Spalten > 0;
  return true;
}

}  // namespace

// ---------------------------------------------------------------- writing

TPuzzleState LiveState() {
  TPuzzleState s;
  for (const TStateField& f : kFields) f.live(s);
  return s;
}

void TakePuzzle(TPuzzleState& into, const TPuzzleState& from) {
  for (const TStateField& f : kFields) {
    if (!f.puzzle) continue;
    if (f.count) into.*f.count = from.*f.count;
    if (f.order) into.*f.order = from.*f.order;
    for (TField S::*field : f.fields)
      if (field) into.*field = from.*field;
    if (f.path) into.*f.path = from.*f.path;
    if (f.compounds) into.*f.compounds = from.*f.compounds;
    if (f.flag) into.*f.flag = from.*f.flag;
  }
}

void WriteState(std::string& out, const TPuzzleState& s, TStateKind kind) {
  auto writeInt = [&](int64_t v) { AppendLine(out, plat::IntToText(v)); };
  auto writeFloat = [&](float v) { AppendLine(out, plat::FloatToText(v)); };
  // A path that cannot stand on one line is stored empty, as is such a compound.
  auto text = [&](const std::string& t) { AppendLine(out, FitsOnLine(t) ? t : std::string()); };
  for (const TStateField& f : kFields) {
    if (!Stored(f, s, kind)) continue;
    const int32_t columns = f.columns ? s.*f.columns : 0, rows = f.rows ? s.*f.rows : 0;
    switch (f.kind) {
      case TKind::Slider:
        // The files never hold a value the slider cannot index with.
        writeInt(PieceCountIndex(s.*f.slider));
        break;
      case TKind::Count: writeInt(s.*f.count); break;
      case TKind::Order: {
        const std::vector<int32_t>& v = s.*f.order;
        for (int32_t k = 0; k < PieceCount(columns, rows); ++k)
          writeInt(size_t(k) < v.size() ? v[k] : 0);
        break;
      }
      case TKind::Nodes:
        for (int32_t i = 0; i <= columns; ++i)
          for (int32_t j = 0; j <= rows; ++j) {
            writeFloat(ValueAt(s.*f.fields[0], i, j));
            writeFloat(ValueAt(s.*f.fields[1], i, j));
          }
        break;
      case TKind::Path: text(s.*f.path); break;
      case TKind::Poses:
        for (int32_t i = 0; i < columns; ++i)
          for (int32_t j = 0; j < rows; ++j)
            for (TField S::*field : f.fields) writeFloat(ValueAt(s.*field, i, j));
        break;
      case TKind::Compounds:
        writeInt(static_cast<int64_t>((s.*f.compounds).size()));
        for (const std::string& v : s.*f.compounds) text(v);
        break;
      case TKind::Flag: writeInt(s.*f.flag); break;
    }
  }
}

void WriteState(std::string& out, TStateKind kind) { WriteState(out, LiveState(), kind); }

// ---------------------------------------------------------------- reading

bool ReadState(TLineReader& in, TStateKind kind, TPuzzleState& s) {
  ValueReader l(in);
  for (const TStateField& f : kFields) {
    if (!Stored(f, s, kind)) continue;
    const int32_t columns = f.columns ? s.*f.columns : 0, rows = f.rows ? s.*f.rows : 0;
    switch (f.kind) {
      case TKind::Slider: {
        float v = l.Float();
        if (!(v >= kSliderLowest)) v = kSliderLowest;
        s.*f.slider = std::min(v, kSliderMax);
        break;
      }
      case TKind::Count: s.*f.count = l.Int(); break;
      case TKind::Order:
        (s.*f.order).resize(PieceCount(columns, rows));
        for (int32_t& e : s.*f.order) e = l.Int();
        break;
      case TKind::Nodes: l.ReadNodes(columns, rows, s.*f.fields[0], s.*f.fields[1]); break;
      case TKind::Path: s.*f.path = l.Text(); break;
      case TKind::Poses:
        for (TField S::*field : f.fields)
          (s.*field).assign(columns, std::vector<float>(rows, 0.0f));
        for (int32_t i = 0; i < columns; ++i)
          for (int32_t j = 0; j < rows; ++j)
            for (TField S::*field : f.fields) (s.*field)[i][j] = l.Float();
        break;
      case TKind::Compounds: {
        const int32_t compounds = l.Int();
        if (l.Damaged() || compounds < 0 || compounds > PieceCount(s.Spalten, s.Reihen))
          return false;
        (s.*f.compounds).resize(compounds);
        for (std::string& e : s.*f.compounds) e = l.Text();
        break;
      }
      case TKind::Flag: {
        const int32_t fertig = l.Int();
        if (fertig < 0 || fertig > 2) return false;
        s.*f.flag = static_cast<uint8_t>(fertig);
        break;
      }
    }
    // A damaged line, or a field out of its limits, ends the reading.
    if (l.Damaged() || (f.check && !f.check(s, kind))) return false;
  }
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
  return WithinLimit(s.x, static_cast<float>(width)) &&
         WithinLimit(s.y, static_cast<float>(height));
}

bool StateInWindow(const TPuzzleState& s, int32_t width, int32_t height) {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  return BoardInWindow(s, width, height) && WithinLimit(s.gx, w) && WithinLimit(s.gy, h);
}

// ---------------------------------------------------------------- applying

void BeforeCut(const TPuzzleState& s) {
  for (const TStateField& f : kFields)
    if (f.apply && !f.after_cut) f.apply(s);
}

void AfterCut(const TPuzzleState& s) {
  for (const TStateField& f : kFields)
    if (f.apply && f.after_cut) f.apply(s);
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
  if (!GridFitsPicture(g.x, g.y, g.Spalten, g.Reihen, ImagePreview->Image, 1.0f)) GridForMotif();
}

void LoadMotif(const std::string& path) {
  ImagePreview->Loading(path, kPreviewX, kPreviewY, kPreviewWidth, kPreviewHeight,
                        static_cast<int32_t>(kPreviewWindowShare * WindowWidth),
                        static_cast<int32_t>(kPreviewWindowShare * WindowHeight), {});
}
