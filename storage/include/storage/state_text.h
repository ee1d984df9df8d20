// The puzzle state block: the text lines that puzzle files and the settings
// file share, read into a TPuzzleStand and checked against the limits of the
// board, the grid preview and the slider before anything live is changed,
// then applied in two halves around the cut.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

// The longest line the readers take, and the longest text the writers store.
constexpr size_t kMaxZeile = 4096;

// Lines by the game's text rules: the bytes up to LF or NUL, CR dropped, ""
// at the end. Reads the stream in blocks. Two marks stay set until
// Zuruecksetzen(): Zulang(), a line longer than kMaxZeile bytes (it keeps its
// first kMaxZeile), and Gefehlt(), a line asked for at the end of the file.
class TZeilenLeser {
 public:
  explicit TZeilenLeser(plat::TStream& stream) : stream_(stream) {}
  std::string Zeile();
  bool Ende();
  bool Zulang() const { return zulang_; }
  bool Gefehlt() const { return gefehlt_; }
  void Zuruecksetzen() { zulang_ = gefehlt_ = false; }
  // Gives the bytes read ahead back to the stream, which then stands just
  // behind the last line taken, for another reader. False when it can't seek.
  bool Zurueckgeben();

 private:
  bool Auffuellen();
  plat::TStream& stream_;
  std::vector<uint8_t> puffer_;
  size_t pos_ = 0;
  bool zulang_ = false;
  bool gefehlt_ = false;
};

// The window size, the first two lines of the settings file, read by the
// rules of the rest of the file; the stream then stands behind them. False
// for a line too long, which makes the whole file unusable.
bool FenstergroesseLesen(plat::TStream& in, int32_t& breite, int32_t& hoehe);

// True when the text can stand on a line of its own and be read back as it
// is: no LF, CR or NUL, and at most kMaxZeile bytes.
bool Zeilentauglich(const std::string& text);

// Appends the text and CR LF.
void ZeileAnhaengen(std::string& out, const std::string& text);

using TFeld = std::vector<std::vector<float>>;

// One block as read. The slider value is already brought into the slider's
// range; the paths are only filled from the settings file.
struct TPuzzleStand {
  float Regler = 0.00001f;
  int32_t Summe = 0, GSumme = 0, Spalten = 0, GSpalten = 0, Reihen = 0, GReihen = 0;
  std::vector<int32_t> Reihenfolge, GReihenfolge;
  TFeld x, y;  // board grid; empty when Spalten is 0
  std::string Puzzlebild, Menuebild;
  TFeld X, Y, Winkel;
  TFeld gx, gy;  // grid preview
  std::vector<std::string> Verbund;
  uint8_t fertig = 0;
};

enum class TStandArt {
  Puzzledatei,   // a cut puzzle, no picture paths
  Einstellungen  // the board may be empty; the picture paths stand after its grid
};

// The block of the live objects (Puzzle, GitterPreview, MemoImagePath and
// the slider value of the settings, see SliderValueToStore), as lines with
// CR LF. A path that cannot stand on one line is stored empty.
void ZustandSchreiben(std::string& out, TStandArt art);

// Reads one block. False when a value lies outside the limits: counts, grid
// sizes, orders that are no permutations, nodes that are not finite or that
// leave a cell of the board without width or height, pieces that are not
// finite, compounds naming pieces outside the grid or in another form, a
// finished flag other than 0, 1 or 2 (low 8 bits); also a line that is too
// long or missing because the file ends early. Each count is checked before
// anything is sized from it.
bool ZustandLesen(TZeilenLeser& in, TStandArt art, TPuzzleStand& s);

// Scales both grids and the piece centres by f (rescale rule).
void ZustandSkalieren(TPuzzleStand& s, float f);

// True when every node of the board grid (BrettImFenster), or of both grids,
// lies within the window, with a pixel to spare on each side: the grids
// belong to a picture that fits 0.8 of it.
bool BrettImFenster(const TPuzzleStand& s, int32_t width, int32_t height);
bool ZustandImFenster(const TPuzzleStand& s, int32_t width, int32_t height);

// Before the cut: the slider, the six counts, two new orders (each its own
// array) and, with columns, the board grid.
void VorDemSchnitt(const TPuzzleStand& s);
// After the cut: the pieces, the grid preview, the compounds and the flag.
void NachDemSchnitt(const TPuzzleStand& s);

// A grid preview that does not fit the motif preview's picture (its right or
// bottom edge more than a pixel off, or a node outside it) was made for
// another picture: it is computed afresh for that picture and the slider's
// piece count.
void GitterZumBild();

// How the puzzle files and the settings put a picture into the motif preview:
// reduced to fit 0.8 of the window, shown within 400 x 400 canvas units
// around (750, 410).
void MotivLaden(const std::string& path);

// "incbin::medien/Reihe1/Rose.jpg", the motif of a first run.
extern const char* const kStandardMotiv;
