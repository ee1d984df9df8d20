/*
 * Defines the program-wide state that the widgets, menus and loaders share, each with its starting
 * value, and ResetProgramGlobals, which puts all of it back to those values. Modules holding state
 * of their own join the reset through OnProgramReset, and their reset functions run before the
 * globals are restored.
 */
#include "core/globals.h"

#include <algorithm>

#include "core/program_reset.h"

float GlobalXScale = 0.0f;
float GlobalYSCale = 0.0f;
float GlobalAlpha = 1.0f;
int32_t GlobalXDisposition = 0;
int32_t GlobalYDisposition = 0;
plat::StreamRef file;
int32_t WindowWidth = 0;
int32_t WindowHeight = 0;
plat::ImageRef Background;
std::vector<float> BackgroundZoom;
plat::ImageRef MenuTable;
std::string charlist = "HAVEFUNWITKROPZLBDGCSMY0123456789(,)Jx.";
plat::ImageFontRef Font;
std::shared_ptr<THelp> Help;
std::shared_ptr<TCredits> Credits;
std::vector<std::shared_ptr<TButton>> Button;
std::vector<plat::SoundRef> ButtonSound;
std::shared_ptr<TPuzzle> Puzzle;
std::shared_ptr<TMacDockImitat_Vertikal_Left> MacDockImitat_Vertikal_Left;
std::shared_ptr<TMacDockImitat_Vertikal_Right> MacDockImitat_Vertikal_Right;
std::shared_ptr<TMacDockImitat_Horizontal> MacDockImitat_Horizontal;
std::vector<std::shared_ptr<THorizontalBar>> HorizontalBar;
std::vector<int32_t> GetSelectedFrame;
int32_t GetHorizontalBarValueChanged = -1;
int32_t PreviewPuzzleIndex = -1;
int32_t PreviewPuzzleReihe = 0;
plat::ImageRef PreviewPuzzleImage;
std::shared_ptr<TImagePreview> ImagePreview;
std::vector<std::string> MemoImagePath;
std::shared_ptr<TGitterPreview> GitterPreview;
uint8_t IniFileFound = kNoSettings;
uint8_t GetKey = 0;

int (*MainMenuHook)() = nullptr;

namespace {
// Reset functions registered by other modules, kept in the order they first registered, each once.
std::vector<void (*)()> owners_resets;
}

void OnProgramReset(void (*reset)()) {
  // Compares function pointers, so a module that registers on every load, as the font entry points
  // do, is still reset only once per ResetProgramGlobals.
  if (std::find(owners_resets.begin(), owners_resets.end(), reset) == owners_resets.end())
    owners_resets.push_back(reset);
}

void ResetProgramGlobals() {
  for (void (*reset)() : owners_resets) reset();
  // Each value here must match its definition above; a global added there needs a line here too,
  // or a reset leaves its old value behind.
  GlobalXScale = 0.0f;
  GlobalYSCale = 0.0f;
  GlobalAlpha = 1.0f;
  GlobalXDisposition = 0;
  GlobalYDisposition = 0;
  file.reset();
  WindowWidth = 0;
  WindowHeight = 0;
  Background.reset();
  BackgroundZoom.clear();
  MenuTable.reset();
  charlist = "HAVEFUNWITKROPZLBDGCSMY0123456789(,)Jx.";
  Font.reset();
  Help.reset();
  Credits.reset();
  Button.clear();
  ButtonSound.clear();
  Puzzle.reset();
  MacDockImitat_Vertikal_Left.reset();
  MacDockImitat_Vertikal_Right.reset();
  MacDockImitat_Horizontal.reset();
  HorizontalBar.clear();
  GetSelectedFrame.clear();
  GetHorizontalBarValueChanged = -1;
  PreviewPuzzleIndex = -1;
  PreviewPuzzleReihe = 0;
  PreviewPuzzleImage.reset();
  ImagePreview.reset();
  MemoImagePath.clear();
  GitterPreview.reset();
  IniFileFound = kNoSettings;
  GetKey = 0;
  MainMenuHook = nullptr;
}
