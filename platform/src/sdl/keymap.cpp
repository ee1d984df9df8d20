/*
 * Turns SDL key symbols into the platform's numeric key codes and control characters, and splits
 * UTF-8 text into code points. The key functions are pure lookups: letters, digits, F1 to F12 and
 * keypad 1 to 9 come from ranges by offset, the rest from a switch, and any unlisted key gives 0.
 * The decoder walks the bytes once and drops any that do not form a well-formed, shortest-form
 * sequence.
 */
#include "keymap.h"

namespace plat::sdl {

int KeyCodeFor(SDL_Keycode sym) {
  // Each range relies on SDL's symbols running without gaps, e.g. SDLK_c gives 'A' + 2 = 'C' and
  // SDLK_F3 gives 112 + 2 = 114.
  if (sym >= SDLK_a && sym <= SDLK_z) return 'A' + (sym - SDLK_a);
  if (sym >= SDLK_0 && sym <= SDLK_9) return '0' + (sym - SDLK_0);
  if (sym >= SDLK_F1 && sym <= SDLK_F12) return 112 + (sym - SDLK_F1);
  // Keypad 1 to 9 give 97 to 105, following keypad 0's 96 in the switch below.
  if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return 97 + (sym - SDLK_KP_1);
  switch (sym) {
    case SDLK_BACKSPACE: return 8;
    case SDLK_TAB: return 9;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return 13;
    case SDLK_PAUSE: return 19;
    case SDLK_CAPSLOCK: return 20;
    case SDLK_ESCAPE: return 27;
    case SDLK_SPACE: return 32;
    case SDLK_PAGEUP: return 33;
    case SDLK_PAGEDOWN: return 34;
    case SDLK_END: return 35;
    case SDLK_HOME: return 36;
    case SDLK_LEFT: return 37;
    case SDLK_UP: return 38;
    case SDLK_RIGHT: return 39;
    case SDLK_DOWN: return 40;
    case SDLK_PRINTSCREEN: return 44;
    case SDLK_INSERT: return 45;
    case SDLK_DELETE: return 46;
    case SDLK_LGUI: return 91;
    case SDLK_RGUI: return 92;
    case SDLK_APPLICATION: return 93;
    case SDLK_KP_0: return 96;
    case SDLK_KP_MULTIPLY: return 106;
    case SDLK_KP_PLUS: return 107;
    case SDLK_KP_MINUS: return 109;
    case SDLK_KP_PERIOD: return 110;
    case SDLK_KP_DIVIDE: return 111;
    case SDLK_NUMLOCKCLEAR: return 144;
    case SDLK_SCROLLLOCK: return 145;
    case SDLK_LSHIFT: return 160;
    case SDLK_RSHIFT: return 161;
    case SDLK_LCTRL: return 162;
    case SDLK_RCTRL: return 163;
    case SDLK_LALT: return 164;
    case SDLK_RALT:
    case SDLK_MODE: return 165;
    case SDLK_SEMICOLON: return 186;
    case SDLK_EQUALS: return 187;
    case SDLK_COMMA: return 188;
    case SDLK_MINUS: return 189;
    case SDLK_PERIOD: return 190;
    case SDLK_SLASH: return 191;
    case SDLK_BACKQUOTE: return 192;
    case SDLK_LEFTBRACKET: return 219;
    case SDLK_BACKSLASH: return 220;
    case SDLK_RIGHTBRACKET: return 221;
    case SDLK_QUOTE: return 222;
    case SDLK_LESS: return 226;
    default: return 0;
  }
}

int ControlCharFor(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_ESCAPE: return 27;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return 13;
    case SDLK_BACKSPACE: return 8;
    case SDLK_TAB: return 9;
    default: return 0;
  }
}

std::vector<int> CodePointsFromUtf8(const std::string& text) {
  std::vector<int> out;
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const unsigned c = s[i];
    // The lead byte sets the length: 0xxxxxxx is 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4; a
    // continuation byte, or 0xF8 and above, gives 0.
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > n) {
      ++i;  // a stray byte: skip it
      continue;
    }
    // Keeps the lead byte's payload bits, e.g. for 0xC3 0xA9: len 2, 0xC3 & 0x1F = 0x03, then
    // (0x03 << 6) | 0x29 = 0xE9.
    unsigned cp = len == 1 ? c : c & (0x7F >> len);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    if (!ok) {
      // Moves on by one byte only, so a lead byte that broke off the sequence is still decoded on
      // the next pass.
      ++i;
      continue;
    }
    i += len;
    // The shortest form only, and no code point beyond Unicode's.
    constexpr unsigned kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    // Drops overlong forms such as 0xC0 0x80 (0) or 0xC1 0xBF (0x7F, below 0x80), and NUL.
    if (cp > 0 && cp >= kLeast[len] && cp <= 0x10FFFF) out.push_back(static_cast<int>(cp));
  }
  return out;
}

}  // namespace plat::sdl
