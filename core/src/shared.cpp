/*
 * Helpers used across the game: resetting the drawing state, opening the window, fitting and
 * drawing the background, the Escape question and key reading, shuffled index orders, well-known
 * folders and byte conversion of strings. Most read or write the globals of globals.cpp, so
 * OpenGameWindow and AtTwiceTheScale change the scale every later ResetAllGraphics applies, and
 * FitBackground must run once the window size and Background are known for DrawBackground to fill
 * the window.
 */
#include "core/shared.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>

#include "core/globals.h"
#include "core/tunables.h"
#include "platform/platform.h"

int32_t ResetAllGraphics() {
  // Puts handle, origin, colour and rotation back to neutral so one widget's settings don't carry
  // into the next drawing; the scale becomes the canvas scale.
  plat::SetHandle(0, 0);
  plat::SetOrigin(0, 0);
  plat::SetColor(255, 255, 255);
  plat::SetRotation(0);
  plat::SetScale(GlobalXScale, GlobalYSCale);
  // Full opacity: the widgets multiply GlobalAlpha into their own alphas.
  plat::SetAlpha(1.0f);
  return 0;
}

bool OpenGameWindow(int32_t width, int32_t height, float xScale, float yScale) {
  // The scale is set before the window opens and put back if that fails, so a failed attempt
  // leaves the previous scale in place.
  const float oldX = GlobalXScale, oldY = GlobalYSCale;
  GlobalXScale = xScale;
  GlobalYSCale = yScale;
  if (!plat::Graphics(width, height, 0, kFrameRate)) {
    GlobalXScale = oldX;
    GlobalYSCale = oldY;
    return false;
  }
  WindowWidth = plat::GraphicsWidth();
  WindowHeight = plat::GraphicsHeight();
  return true;
}

void AtTwiceTheScale(const std::function<void()>& layout) {
  // Y follows X both times, so afterwards both equal the old X: with X 0.5 and Y 0.6, layout runs
  // at 1.0 by 1.0 and both end at 0.5.
  GlobalXScale = 2 * GlobalXScale;
  GlobalYSCale = GlobalXScale;
  layout();
  GlobalXScale = GlobalXScale / 2;
  GlobalYSCale = GlobalXScale;
}

void FitBackground() {
  const int32_t bw = plat::ImageWidth(Background);
  const int32_t bh = plat::ImageHeight(Background);
  // Stretch per axis: a 750-pixel-wide picture in a 1500-pixel window gets 2.0; a picture without
  // size keeps 1.
  BackgroundZoom = {bw > 0 ? static_cast<float>(WindowWidth) / static_cast<float>(bw) : 1.0f,
                    bh > 0 ? static_cast<float>(WindowHeight) / static_cast<float>(bh) : 1.0f};
}

static_assert(kIntroPicture < plat::kStillPictures, "a screen without a picture of its own");

void DrawBackground() {
  // Before FitBackground has run the picture is drawn unscaled.
  if (BackgroundZoom.size() >= 2)
    plat::SetScale(BackgroundZoom[0], BackgroundZoom[1]);
  else
    plat::SetScale(1.0f, 1.0f);
  plat::DrawImage(Background, 0, 0);
}

uint8_t ESCAPE_Control(const std::string& question) {
  if (plat::AppTerminate()) plat::End();
  // Returns 1 only when Escape was down and the question was declined.
  if (!plat::KeyDown(plat::KEY_ESCAPE)) return 0;
  // A close request that came while the question was open ends as well. A
  // question that can't be shown quits: the end saves everything.
  if (plat::Confirm(question, plat::Unshown::Ok) || plat::AppTerminate()) plat::End();
  // Drops pending keys, clicks, the stored GetKey and one character, so the Escape press isn't
  // read again as input.
  plat::FlushKeys();
  plat::FlushMouse();
  ClearKey();
  plat::GetChar();
  return 1;
}

uint8_t TakeKey() {
  const int c = plat::GetChar();
  return c == plat::KEY_ESCAPE ? 0 : static_cast<uint8_t>(c & 0xFF);
}

uint8_t NextKey() {
  GetKey = TakeKey();
  return GetKey;
}

void ClearKey() { GetKey = 0; }

std::vector<int32_t> CreatePermutation(int32_t n) {
  if (n <= 0) return {0};
  // Reseeded from the clock on each call, so two calls in the same millisecond give the same
  // order.
  plat::SeedRnd(plat::Millisecs());
  std::vector<int32_t> p(n);
  for (int32_t i = 0; i < n; ++i) p[i] = i;
  for (int32_t k = n - 1; k >= 1; --k) {
    // With n 3 and both draws 0: [0,1,2] becomes [1,2,0] at k 2, then [2,1,0] at k 1.
    const int32_t r = plat::Rand(0, k);
    // The chosen element moves to k and the ones behind it close up; an
    // exchange would give a different order for the same draws.
    if (r < k) std::rotate(p.begin() + r, p.begin() + r + 1, p.begin() + k + 1);
  }
  return p;
}

namespace {

// Whether a new file can be made in folder. The probe gets a fresh unique
// name (O_EXCL underneath), so it never truncates an existing file or writes
// through a link someone planted under a fixed name.
bool FolderTakesFiles(const std::string& folder) {
  if (folder.empty() || plat::FileType(folder) != plat::FILE_FOLDER) return false;
  std::string probe = folder + "/filewritingtestXXXXXX";
  // mkstemp replaces the trailing Xs in place, hence the writable buffer; the file is removed
  // right after.
  int fd = mkstemp(probe.data());
  if (fd < 0) return false;
  close(fd);
  unlink(probe.c_str());
  return true;
}

}  // namespace

std::string Umgebung(const std::string& kind) {
  if (kind == "Home") return plat::HomeFolder() + "/";
  if (kind == "User") return plat::GetEnv("USER") + "/";
  if (kind == "Fonts") return "/lib/fonts/";
  if (kind == "Temp") {
    const std::string candidates[] = {plat::GetEnv("TMPDIR"), "/tmp", "/var/tmp",
                                      plat::GetEnv("HOME"), plat::CurrentDir()};
    for (const std::string& c : candidates)
      if (FolderTakesFiles(c)) return c + "/";
    // When no candidate takes files the user is told and the caller gets an empty string, as for
    // an unknown kind.
    plat::Notify("Fehler!\nKein geeignetes temporaeres Verzeichnis auffindbar!");
    return "";
  }
  return "";
}

namespace {

struct Umlaut {
  unsigned char latin1, utf8_second, mac;
};
constexpr Umlaut kUmlauts[] = {
    {0xC4, 0x84, 0x80}, {0xE4, 0xA4, 0x8A}, {0xD6, 0x96, 0x85}, {0xF6, 0xB6, 0x9A},
    {0xDC, 0x9C, 0x86}, {0xFC, 0xBC, 0x9F}, {0xDF, 0x9F, 0xA7},
};

}  // namespace

std::string ConvertUnixString(const std::string& text, uint8_t direction) {
  std::string out;
  out.reserve(text.size() * 2);
  // Direction 0 turns each byte matching a latin1 entry into 0xC3 followed by that entry's
  // utf8_second; other bytes pass unchanged.
  if (direction == 0) {
    for (char ch : text) {
      const auto c = static_cast<unsigned char>(ch);
      const Umlaut* u = std::find_if(std::begin(kUmlauts), std::end(kUmlauts),
                                     [c](const Umlaut& x) { return x.latin1 == c; });
      if (u != std::end(kUmlauts)) {
        out += static_cast<char>(0xC3);
        out += static_cast<char>(u->utf8_second);
      } else {
        out += ch;
      }
    }
    return out;
  }
  // Any other direction goes back: 0xC3 with a listed second byte becomes that entry's latin1
  // byte, and a single byte matching a mac entry becomes its latin1 byte.
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == 0xC3 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      const Umlaut* u = std::find_if(std::begin(kUmlauts), std::end(kUmlauts),
                                     [next](const Umlaut& x) { return x.utf8_second == next; });
      if (u != std::end(kUmlauts)) {
        out += static_cast<char>(u->latin1);
        ++i;
        continue;
      }
    }
    const Umlaut* m = std::find_if(std::begin(kUmlauts), std::end(kUmlauts),
                                   [c](const Umlaut& x) { return x.mac == c; });
    out += m != std::end(kUmlauts) ? static_cast<char>(m->latin1) : text[i];
  }
  return out;
}
