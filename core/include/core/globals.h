// The program globals that every subsystem shares. Their classes live in the
// subsystems that own them; only the references are kept here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

class TPuzzle;
class TGitterPreview;
class TImagePreview;
class TButton;
class THorizontalBar;
class TMacDockImitat_Horizontal;
class TMacDockImitat_Vertikal_Left;
class TMacDockImitat_Vertikal_Right;
class THelp;
class TCredits;

// Each global has one library that may write it, named in the heading of
// its group with the functions through which the others have it written;
// scripts/check-global-writers.sh holds the libraries to that (a unit test).
// Objects are shared by reference: what a global refers to is everyone's.

// Written by core: the window and its canvas (OpenGameWindow,
// AtTwiceTheScale), the background's fit (FitBackground) and the typed key
// (NextKey, ClearKey), all in core/shared.h.
extern float GlobalXScale;  // window pixels per canvas unit
extern float GlobalYSCale;
extern int32_t WindowWidth;
extern int32_t WindowHeight;
extern std::vector<float> BackgroundZoom;
extern uint8_t GetKey;

// Written by app: start-up makes these once; the intro fades GlobalAlpha.
extern float GlobalAlpha;
extern plat::ImageRef Background;
extern plat::ImageRef MenuTable;
extern std::vector<plat::SoundRef> ButtonSound;
extern std::shared_ptr<TPuzzle> Puzzle;
extern std::shared_ptr<TMacDockImitat_Vertikal_Left> MacDockImitat_Vertikal_Left;
extern std::shared_ptr<TMacDockImitat_Vertikal_Right> MacDockImitat_Vertikal_Right;
extern std::shared_ptr<TMacDockImitat_Horizontal> MacDockImitat_Horizontal;
extern std::vector<std::shared_ptr<THorizontalBar>> HorizontalBar;
extern std::shared_ptr<TImagePreview> ImagePreview;
extern std::shared_ptr<TGitterPreview> GitterPreview;
// The main menu as the intro's hand-off, the main loop and the board's
// fly-in open it. The board lies below the menus, so start-up sets this to
// the menus' one where no test has set its own; unset, the fly-in only ends.
extern int (*MainMenuHook)();

// Written by storage: the settings stream during start-up (OpenSettingsFile,
// ReadSettingsWindowSize, ReadIniFile; storage/settings.h).
extern plat::StreamRef file;

// Written by screens: the overlays (OpenHelp, OpenCredits, HelpOverNewGame in
// screens/overlays.h, and their own ends) and what ReadIniFile found
// (NoteIniFileFound).
extern std::shared_ptr<THelp> Help;
extern std::shared_ptr<TCredits> Credits;
// What ReadIniFile found at start-up, kept in IniFileFound. Only kNoSettings
// counts as a first run: the help then opens by itself after every new
// puzzle, until the player opens it or one runs to its end (kHelpSeen).
enum IniFileResult : uint8_t {
  kNoSettings = 0,        // no settings used: the first run's motif and grid
  kPuzzleRebuilt = 1,     // the stored puzzle was rebuilt; the intro hands over to it
  kPuzzleNotRebuilt = 2,  // a puzzle picture was stored, but no puzzle rebuilt
  kNoPuzzlePicture = 3,   // no puzzle picture was stored, nothing rebuilt
  kHelpSeen = 1,          // set by the help, after the intro: kPuzzleRebuilt's value
};
extern uint8_t IniFileFound;

// Written by puzzle: the picture of the next puzzle [0] and of the current
// one [1] (ClearPicturePaths, SetNextPicturePath, SetPuzzlePicturePath,
// CutPreviewMotif; puzzle/puzzle.h).
extern std::vector<std::string> MemoImagePath;

// Written by menus: the game's font (LoadGameFont), the window-size menu's
// buttons and the main menu's own (ClearMenuButtons, ClearMenuChoice;
// menus/menu.h).
extern plat::ImageFontRef Font;
extern std::vector<std::shared_ptr<TButton>> Button;
extern std::vector<int32_t> GetSelectedFrame;
extern int32_t GetHorizontalBarValueChanged;
extern int32_t PreviewPuzzleIndex;
extern int32_t PreviewPuzzleReihe;

// Written by none: the glyph order of the font strip.
extern std::string charlist;

// ---------------------------------------------------------------- kept interface
// Written by none. Part of the game's documented interface; nothing in the
// game writes these yet (they keep their start values; the progress bar
// reads the first).
extern int32_t GlobalXDisposition;
extern int32_t GlobalYDisposition;
extern plat::ImageRef PreviewPuzzleImage;

// Puts every global back to its value before start-up, and the state the
// libraries keep beside them (core/program_reset.h): tests run start-up
// more than once in one process.
void ResetProgramGlobals();
