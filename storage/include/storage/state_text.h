// The puzzle state block: the text lines that puzzle files and the settings
// file share, read into a TPuzzleState and checked against the limits of the
// board, the grid preview and the slider before anything live is changed,
// then applied in two halves around the cut.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/tunables.h"
#include "platform/platform.h"

// The longest line the readers take, and the longest text the writers store.
constexpr size_t kMaxLine = 4096;

// Lines by the game's text rules: the bytes up to LF or NUL, CR dropped, ""
// at the end. Reads the stream in blocks. Two marks stay set until
// Reset(): TooLong(), a line longer than kMaxLine bytes (it keeps its
// first kMaxLine), and Missing(), a line asked for at the end of the file.
class TLineReader {
 public:
  explicit TLineReader(plat::TStream& stream) : stream_(stream) {}
  std::string Line();
  bool AtEnd();
  bool TooLong() const { return too_long_; }
  bool Missing() const { return missing_; }
  void Reset() { too_long_ = missing_ = false; }
  // Gives the bytes read ahead back to the stream, which then stands just
  // behind the last line taken, for another reader. False when it can't seek.
  bool Rewind();

 private:
  bool Refill();
  plat::TStream& stream_;
  std::vector<uint8_t> buffer_;
  size_t pos_ = 0;
  bool too_long_ = false;
  bool missing_ = false;
};

// Number lines as the game writes them: a sign and digits, for a float also
// a fraction and an exponent; blanks around the number pass. A word, an
// empty line, "nan", "inf", hexadecimal, text behind the number, an integer
// beyond 32 bits or a float beyond the float range is damage: false, and
// `value` is left alone.
bool IntLine(const std::string& line, int32_t& value);
bool FloatLine(const std::string& line, float& value);
// A float line that is read as an integer, its digits before the point (a
// puzzle file's grid edges).
bool EdgeLine(const std::string& line, int32_t& value);

// The window size, the first two lines of the settings file, read as a hand
// edit may leave them: leading blanks, a sign, "$" hexadecimal, "%" binary or
// decimal digits up to the first other character (" 800px" is 800, "600.7"
// is 600), a value beyond 32 bits at the nearest bound; a byte-order mark
// before them is passed over. The stream then stands behind them. False for
// a line that is too long or a side below 1 (a line without a number reads
// as 0), which makes the whole file unusable.
bool ReadWindowSize(plat::TStream& in, int32_t& width, int32_t& height);

// True when the text can stand on a line of its own and be read back as it
// is: no LF, CR or NUL, and at most kMaxLine bytes.
bool FitsOnLine(const std::string& text);

// Appends the text and CR LF.
void AppendLine(std::string& out, const std::string& text);

using TField = std::vector<std::vector<float>>;

// One block as read. The slider value is already brought into the slider's
// range; the paths are only filled from the settings file.
struct TPuzzleState {
  float Slider = kSliderLowest;
  int32_t Summe = 0, GSumme = 0, Spalten = 0, GSpalten = 0, Reihen = 0, GReihen = 0;
  std::vector<int32_t> Reihenfolge, GReihenfolge;
  TField x, y;  // board grid; empty when Spalten is 0
  std::string PuzzlePicture, MenuPicture;
  TField X, Y, Angle;
  TField gx, gy;  // grid preview
  std::vector<std::string> Verbund;
  uint8_t fertig = 0;
};

enum class TStateKind {
  PuzzleFile,   // a cut puzzle, no picture paths
  SettingsFile  // the board may be empty; the picture paths stand after its grid
};

// The state of the live objects: Puzzle, GitterPreview, MemoImagePath and
// the slider value the files store (SliderValueToStore).
TPuzzleState LiveState();
// The puzzle's own part of a state (its counts, order, grid, picture path,
// pieces, compounds and flag) taken from another; the slider, the grid
// preview and the menu's picture stay.
void TakePuzzle(TPuzzleState& into, const TPuzzleState& from);

// The block as lines with CR LF, of a state or of the live objects. A path
// or compound that cannot stand on one line is stored empty; fields shorter
// than the counts are filled with 0.
void WriteState(std::string& out, const TPuzzleState& s, TStateKind kind);
void WriteState(std::string& out, TStateKind kind);

// Reads one block. False when a number line holds no number in the game's
// form (IntLine, FloatLine) or a value lies outside the limits: counts, grid
// sizes, orders that are no permutations, nodes that leave a cell of the
// board or of the grid preview without width or height, pieces beyond any
// window, compounds naming pieces outside the grid or in another form, a
// finished flag other than 0, 1 or 2; also a line that is too long or
// missing because the file ends early. Each count is checked before
// anything is sized from it. Refused too, as no play leaves it: a compound of
// one piece, a piece in two compounds or twice in one, a compound whose
// members don't join side by side or lie out of their places relative to
// each other beyond the snapping tolerance (and a rescale's rounding), a
// finished flag other than 0 on a board without one compound of all pieces,
// and 0 on one with it.
bool ReadState(TLineReader& in, TStateKind kind, TPuzzleState& s);

// True when the mouse can grip some piece in a width x height window (the
// one the state was saved in): a piece's box, turned any way, reaches into
// it. True for a board without pieces.
bool PiecesWithinReach(const TPuzzleState& s, int32_t width, int32_t height);

// Scales both grids and the piece centres by f (rescale rule).
void ScaleState(TPuzzleState& s, float f);

// True when every node of the board grid (BoardInWindow), or of both grids,
// lies within the window, with a pixel to spare on each side: the grids
// belong to a picture that fits 0.8 of it.
bool BoardInWindow(const TPuzzleState& s, int32_t width, int32_t height);
bool StateInWindow(const TPuzzleState& s, int32_t width, int32_t height);

// Before the cut: the slider, the six counts, two new orders (each its own
// array) and, with columns, the board grid.
void BeforeCut(const TPuzzleState& s);
// After the cut: the pieces, the grid preview, the compounds and the flag.
void AfterCut(const TPuzzleState& s);

// True when the grid's outer nodes lie on the picture's edges and every node
// within it, each to within `slack` pixels.
bool GridFitsPicture(const TField& x, const TField& y, int32_t columns, int32_t rows,
                     const plat::ImageRef& picture, float slack);

// A grid preview that does not fit the motif preview's picture (its right or
// bottom edge more than a pixel off, or a node outside it) was made for
// another picture: it is computed afresh for that picture and the slider's
// piece count.
void FitGridToPicture();

// How the menus, the puzzle files and the settings put a picture into the
// motif preview: reduced to fit 0.8 of the window, shown within 400 x 400
// canvas units around (750, 410). Here, below the menus, so that all of
// them load alike.
void LoadMotif(const std::string& path);

// "incbin::medien/Reihe1/Rose.jpg", the motif of a first run.
extern const char* const kDefaultMotif;
