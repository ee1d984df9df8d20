// The settings as the end hook stores them, and the hold that keeps them at
// the last whole state while the board is rebuilt. Apart from settings.cpp so
// that tests which stand in for the settings file still have the hold.
#include <optional>
#include <string>

#include "core/globals.h"
#include "platform/platform.h"
#include "storage/settings.h"
#include "storage/state_text.h"

namespace {

std::string LiveSettings() {
  std::string text;
  AppendLine(text, plat::IntToText(WindowWidth));
  AppendLine(text, plat::IntToText(WindowHeight));
  WriteState(text, TStateKind::SettingsFile);
  return text;
}

int holds = 0;
std::optional<std::string> held;

}  // namespace

TSettingsHold::TSettingsHold() {
  if (holds++ == 0) held = LiveSettings();
}

TSettingsHold::~TSettingsHold() {
  if (--holds == 0) held.reset();
}

std::string SettingsToStore() { return held ? *held : LiveSettings(); }
