// The compound text, ",i/j,k/l,": a comma, then the column digit, "/", the
// row digit and a comma for each member in the order it joined (one digit
// each: a grid has at most 10 columns and rows). Play and the layout write
// it; the snapping, the drawing and the state block read it back. A stored
// text may be damaged, so reading never trusts its form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// "i/j,": a member as appended to a compound text or the visited list.
std::string PieceEntry(int32_t i, int32_t j);
// Two compounds joined: `from` follows `into` (their shared comma once) and
// is left empty, as its entry stays in the list.
void JoinCompounds(std::string& into, std::string& from);

struct TCompoundText {
  // Every "i/j" with one digit each side that names a piece of the grid, as
  // i * rows + j, in the order named; the rest of a damaged text is skipped.
  std::vector<int32_t> members;
  // Empty, or exactly the form play writes with every member in the grid.
  bool well_formed = false;
};
TCompoundText ReadCompound(std::string_view text, int32_t columns, int32_t rows);

inline std::vector<int32_t> CompoundMembers(std::string_view text, int32_t columns, int32_t rows) {
  return ReadCompound(text, columns, rows).members;
}
inline bool CompoundWellFormed(std::string_view text, int32_t columns, int32_t rows) {
  return ReadCompound(text, columns, rows).well_formed;
}
