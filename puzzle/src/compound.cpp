/*
 * Writes and reads compound texts: PieceEntry builds entries, JoinCompounds merges two texts, and
 * ReadCompound scans any text for members while checking its form.
 */
#include "puzzle/compound.h"

std::string PieceEntry(int32_t i, int32_t j) {
  std::string s = std::to_string(i);
  s += '/';
  s += std::to_string(j);
  s += ',';
  return s;
}

void JoinCompounds(std::string& into, std::string& from) {
  // Drops the closing comma of into, since from brings its own leading one.
  if (!into.empty()) into.pop_back();
  into += from;
  from.clear();
}

TCompoundText ReadCompound(std::string_view text, int32_t columns, int32_t rows) {
  TCompoundText out;
  const size_t n = text.size();
  out.well_formed = n == 0 || (text[0] == ',' && n >= 5 && (n - 1) % 4 == 0);
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  for (size_t c = 1; c < n; ++c) {
    // In the written form every fourth character from the second is a
    // column digit, then "/", the row digit and ",".
    const size_t at = (c - 1) % 4;
    if (at == 1 ? text[c] != '/' : at == 3 ? text[c] != ',' : !digit(text[c]))
      out.well_formed = false;
    // Each "/" with a character on both sides names a member: ",3/1," in a 4-row grid gives 3 * 4
    // + 1 = 13.
    if (text[c] != '/' || c + 1 == n) continue;
    const int32_t i = text[c - 1] - '0', j = text[c + 1] - '0';
    if (i < 0 || i > 9 || j < 0 || j > 9 || i >= columns || j >= rows) {
      out.well_formed = false;
      continue;
    }
    out.members.push_back(i * rows + j);
  }
  return out;
}
