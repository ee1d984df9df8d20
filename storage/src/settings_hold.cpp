// The settings as the end hook stores them: the hold that keeps them at the
// last whole state while the board is rebuilt, a stored puzzle kept for a
// later start, the window size start-up read and whether this start refused
// the file. Apart from settings.cpp so that tests which stand in for the
// settings file still have them.
#include <optional>
#include <string>

#include "core/globals.h"
#include "kept_puzzle.h"
#include "platform/platform.h"
#include "puzzle/puzzle.h"
#include "storage/settings.h"
#include "storage/state_text.h"

namespace {

struct TWindowSize {
  int32_t width, height;
};
std::optional<TWindowSize> stored_window;

struct TKeptPuzzle {
  TPuzzleState state;
  TWindowSize window;
};
std::optional<TKeptPuzzle> kept;

std::string LiveSettings() {
  TPuzzleState s = LiveState();
  TWindowSize window{WindowWidth, WindowHeight};
  // The kept puzzle's poses belong to the window it was stored for.
  if (kept && !(Puzzle && Puzzle->Bild)) {
    TakePuzzle(s, kept->state);
    window = kept->window;
  }
  std::string text;
  AppendLine(text, plat::IntToText(window.width));
  AppendLine(text, plat::IntToText(window.height));
  WriteState(text, s, TStateKind::SettingsFile);
  return text;
}

int holds = 0;
std::optional<std::string> held;

bool refused = false;

}  // namespace

bool ReadSettingsWindowSize(int32_t& width, int32_t& height) {
  stored_window.reset();
  refused = false;
  if (!file) return false;
  if (!ReadWindowSize(*file, width, height)) {
    // An empty file holds nothing to keep.
    refused = file->Size() > 0;
    return false;
  }
  stored_window = TWindowSize{width, height};
  return true;
}

bool TakeStoredWindowSize(int32_t& width, int32_t& height) {
  if (!stored_window) return false;
  width = stored_window->width;
  height = stored_window->height;
  stored_window.reset();
  return true;
}

void KeepPuzzle(const TPuzzleState& s, int32_t width, int32_t height) {
  kept = TKeptPuzzle{s, {width, height}};
}
void DropKeptPuzzle() { kept.reset(); }

void MarkSettingsRefused(bool r) { refused = r; }
bool SettingsRefused() { return refused; }

TSettingsHold::TSettingsHold() {
  if (holds++ == 0) held = LiveSettings();
}

TSettingsHold::~TSettingsHold() {
  if (--holds == 0) held.reset();
}

std::string SettingsToStore() { return held ? *held : LiveSettings(); }
