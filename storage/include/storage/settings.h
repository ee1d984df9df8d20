// The settings file $HOME/.VudivUdover.ini: read once at start-up, written at
// every end of the program.
#pragma once

#include <cstdint>
#include <string>

// Umgebung("Home") followed by ".VudivUdover.ini", where start-up opens the
// file and SaveIniFile writes it.
std::string SettingsPath();

// The settings stream `file` is storage's to write. Start-up opens it here:
// only a regular file, as a folder or a pipe of that name would give nothing
// to read or block the start; Null without one.
void OpenSettingsFile();
// Start-up's reading of the first two lines of `file`: the stored window
// size, which ReadIniFile scales the stored puzzle from when the window
// opened at another size. False without `file` or when its lines hold no
// size (ReadWindowSize); a file that is not empty is then refused, and the
// stream is closed and dropped, so that ReadIniFile restores nothing from it.
bool ReadSettingsWindowSize(int32_t& width, int32_t& height);

// Reads what follows the window size in the settings stream `file` (or sets
// up the first-run motif when there is none); one of IniFileResult's values
// but kHelpSeen (core/globals.h). A file beyond the limits of the game's data
// is refused: not used at all (kNoSettings, as without settings). A stored
// puzzle that can't be rebuilt (its picture missing, unreadable or another
// one) is kept: the player is told, and until a new puzzle takes the board
// the settings store it as it was read, with the window size it was stored
// for, so that a later start can resume it. A puzzle that does not fit a
// picture that can't be at fault (one of the game's own, or one there at a
// size the grid can have been cut from) is damaged: the player is told, and
// the file is refused in its puzzle part; the rest of it is used.
uint8_t ReadIniFile();
// The end-of-program hook: writes the window size and the game's state. The
// file is replaced whole or not at all. A file that this start refused is
// first moved aside, to its name with ".refused" appended (one line on
// standard error says so), and put back where the write fails; where it
// can't be moved, nothing is written. Only while it holds the bytes this
// start read: a file that another game moved aside and replaced since, or
// one edited since, leaves the file aside as it is.
int32_t SaveIniFile();

// While the board is rebuilt (its grid taken, the picture cut, the pieces
// laid out again) the program can still end, from inside the rebuilding,
// when the display goes away. The end hook then stores the settings as they
// stood when the outermost hold began, never the half-built board.
class TSettingsHold {
 public:
  TSettingsHold();
  ~TSettingsHold();
  TSettingsHold(const TSettingsHold&) = delete;
  TSettingsHold& operator=(const TSettingsHold&) = delete;
};
// What SaveIniFile stores: the text of the outermost hold while one stands,
// else the window size and the live state (with a kept puzzle in place of
// the board's, see ReadIniFile).
std::string SettingsToStore();

// The window-size menu borrows the piece-count slider as its size slider.
// While it does, it parks the piece-count value here, so that an end of the
// program inside it stores that value and not a window size.
void ParkPieceCountValue(float value);
void ReleasePieceCountValue();
// The slider value that the files store: the parked piece-count value while
// there is one, else the slider's own (7.5, its first value, without one).
float SliderValueToStore();
