// Numbers as the game's text files write them. Nothing here looks at the
// user's locale: a toolkit that changes it must not change the files.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "front/front.h"

namespace plat {

namespace {
// The C library's set: hand-edited files may start a number with any of them.
bool Blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool Digit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

// Overflow wraps around modulo 2^32, as 32-bit integer arithmetic does.
int32_t ParseInt(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && Blank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  uint32_t value = 0;
  if (i < text.size() && text[i] == '$') {
    for (++i; i < text.size(); ++i) {
      const char c = text[i];
      int d;
      if (Digit(c))
        d = c - '0';
      else if (c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
      else
        break;
      value = value * 16 + static_cast<uint32_t>(d);
    }
  } else if (i < text.size() && text[i] == '%') {
    for (++i; i < text.size() && (text[i] == '0' || text[i] == '1'); ++i)
      value = value * 2 + static_cast<uint32_t>(text[i] - '0');
  } else {
    for (; i < text.size() && Digit(text[i]); ++i)
      value = value * 10 + static_cast<uint32_t>(text[i] - '0');
  }
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

// Decimal only: blanks, a sign, digits with one point, an exponent. Words
// such as "inf" or "nan" and hexadecimal read as 0. Beyond the float range
// the result is an infinity, below it 0.
float ParseFloat(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && Blank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  const size_t start = i;
  size_t digits = 0;
  while (i < text.size() && Digit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && Digit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return negative ? -0.0f : 0.0f;
  bool big_exponent = false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    bool exp_negative = false;
    if (j < text.size() && (text[j] == '-' || text[j] == '+')) exp_negative = text[j++] == '-';
    if (j < text.size() && Digit(text[j])) {
      while (j < text.size() && Digit(text[j])) ++j;
      i = j;
      big_exponent = !exp_negative;
    }
  }
  // Read as a double, then rounded to the nearest float, as the C library's
  // conversion does; that can differ from rounding the text straight to float.
  const char* first = text.data() + start;
  const char* last = text.data() + i;
  double wide = 0;
  const auto res = std::from_chars(first, last, wide, std::chars_format::general);
  float value = 0;
  if (res.ec == std::errc::result_out_of_range)
    value = big_exponent ? INFINITY : 0.0f;
  else if (res.ec != std::errc())
    value = 0;
  else if (std::fabs(wide) >= 0x1.ffffffp127)  // halfway past the largest float
    value = INFINITY;
  else
    value = static_cast<float>(wide);
  return negative ? -value : value;
}

std::string IntToText(int64_t value) {
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

// "%#.9g" of the C library, built from locale-free conversions: 9
// significant digits, trailing zeros kept, the point always present.
std::string FloatToText(float value) {
  const double v = value;
  char buf[64];
  if (!std::isfinite(v)) {
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
  }
  // The exponent after rounding to 9 digits decides between the two forms.
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 8);
  std::string sci(buf, res.ptr);
  const int exponent = std::atoi(sci.c_str() + sci.find('e') + 1);
  if (exponent < -4 || exponent >= 9) return sci;
  res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 8 - exponent);
  std::string fixed(buf, res.ptr);
  if (fixed.find('.') == std::string::npos) fixed.push_back('.');
  return fixed;
}

}  // namespace plat
