// The settings file through start-up: the window size and the state block
// behind it. A refused file leaves exactly a first run and is kept aside at
// the end; an accepted one stays within the limits and reads back the same
// after the game saves it.
#include <fstream>
#include <map>
#include <utility>

#include "program.h"

namespace {

// The state of a first run in a w x h window: a settings file that holds
// the size alone (or none, for the desktop's window).
const std::string& FirstRun(int32_t w, int32_t h) {
  static std::map<std::pair<int32_t, int32_t>, std::string> cache;
  auto it = cache.find({w, h});
  if (it != cache.end()) return it->second;
  if (cache.size() > 64) cache.clear();
  const WindowChoice desk = DesktopWindow(kFuzzDesktopWidth, kFuzzDesktopHeight);
  const std::string size = std::to_string(w) + "\r\n" + std::to_string(h) + "\r\n";
  StartWithSettings(w == desk.Width && h == desk.Height ? nullptr : &size);
  FUZZ_CHECK(WindowWidth == w && WindowHeight == h && IniFileFound == kNoSettings);
  return cache[{w, h}] = LiveText();
}

// The length of line k (from 0) by the game's line rules: up to LF or NUL,
// CR not counted.
size_t LineLength(const std::string& bytes, int k) {
  size_t at = 0;
  for (; k > 0 && at < bytes.size(); --k) {
    while (at < bytes.size() && bytes[at] != '\n' && bytes[at] != '\0') ++at;
    ++at;
  }
  size_t n = 0;
  for (; at < bytes.size() && bytes[at] != '\n' && bytes[at] != '\0'; ++at) n += bytes[at] != '\r';
  return n;
}

std::string ReadSaved() {
  std::ifstream in(FuzzSettingsPath(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string aside = FuzzSettingsPath() + ".refused";
  std::remove(aside.c_str());
  StartWithSettings(&bytes);
  const uint8_t found = IniFileFound;
  const std::string live = LiveText();
  const int32_t w = WindowWidth, h = WindowHeight;

  // A window-size line beyond the line cap makes the whole file unusable.
  if (LineLength(bytes, 0) > kMaxLine || LineLength(bytes, 1) > kMaxLine) {
    const WindowChoice desk = DesktopWindow(kFuzzDesktopWidth, kFuzzDesktopHeight);
    FUZZ_CHECK(found == kNoSettings && w == desk.Width && h == desk.Height);
  }
  // A file the start refused is kept aside, byte for byte, before the end
  // writes over it; an empty one or one that holds a size alone has nothing
  // more to keep.
  bool sizeAlone;
  {
    plat::StreamRef in = plat::ReadStream(FuzzSettingsPath());
    int32_t sw, sh;
    sizeAlone = in && ReadWindowSize(*in, sw, sh) && TLineReader(*in).AtEnd();
  }
  SaveIniFile();
  const bool kept = plat::FileType(aside) == plat::FILE_REGULAR;
  if (kept) {
    std::ifstream in(aside, std::ios::binary);
    FUZZ_CHECK(std::string(std::istreambuf_iterator<char>(in), {}) == bytes);
  }
  if (found == kNoSettings) {
    FUZZ_CHECK(kept || bytes.empty() || sizeAlone);
    FUZZ_CHECK(!Puzzle->Bild);
    FUZZ_CHECK(live == FirstRun(w, h));
    return 0;
  }

  FUZZ_CHECK(found <= kNoPuzzlePicture);
  CheckLiveLimits();
  FUZZ_CHECK((found == kPuzzleRebuilt) == static_cast<bool>(Puzzle->Bild));
  const std::string saved = ReadSaved();
  // Beside a puzzle kept for a smaller window the end stores the grid
  // preview fitted to that window, and this window's start may make it
  // afresh.
  const bool fitted = plat::ParseInt(saved.substr(0, saved.find('\n'))) < w ||
                      plat::ParseInt(saved.substr(saved.find('\n') + 1)) < h;
  const std::string without = LiveText(false);
  StartWithSettings(&saved);
  FUZZ_CHECK(IniFileFound != kNoSettings);
  if (fitted) {
    CheckLiveLimits();
    FUZZ_CHECK(LiveText(false) == without);
  } else {
    FUZZ_CHECK(LiveText() == live);
  }
  return 0;
}
