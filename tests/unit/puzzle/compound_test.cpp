// The compound text: what its one reader takes from intact and damaged
// texts, and that what its writer builds reads back.
#include <gtest/gtest.h>

#include "puzzle/compound.h"
#include "puzzle/puzzle.h"

namespace {

// On a 3 x 2 grid, piece (i, j) is i * 2 + j.
TEST(CompoundText, ReadsMembersAndTellsTheWrittenForm) {
  const struct {
    const char* text;
    std::vector<int32_t> members;
    bool well_formed;
  } cases[] = {
      {"", {}, true},
      {",0/0,1/0,", {0, 2}, true},
      {",2/1,0/1,1/1,", {5, 1, 3}, true},
      {",0/0,", {0}, true},       // the form; one member is for the state reader to refuse
      {",3/0,0/0,", {0}, false},  // column 3 of 3
      {",0/2,0/0,", {0}, false},  // row 2 of 2
      {"0/0,1/0,", {0, 2}, false},
      {",0/0,1", {0}, false},
      {",0/0,1/", {0}, false},
      {",10/0,", {0}, false},  // two digits: the one beside "/" is read
      {",0/01,", {0}, false},
      {",0-0,1/0,", {2}, false},
      {",0/0;1/0,", {0, 2}, false},
      {"/0,", {}, false},
      {",a/0,0/b,", {}, false},
      {",,,,,", {}, false},
      {"\xff/\x80,", {}, false},
  };
  for (const auto& c : cases) {
    const TCompoundText read = ReadCompound(c.text, 3, 2);
    EXPECT_EQ(read.members, c.members) << c.text;
    EXPECT_EQ(read.well_formed, c.well_formed) << c.text;
  }
  // No grid, no members.
  EXPECT_EQ(ReadCompound(",0/0,", 0, 0).members, std::vector<int32_t>{});
  EXPECT_FALSE(CompoundWellFormed(",0/0,", 0, 0));
}

TEST(CompoundText, WhatPlayWritesReadsBackInItsOrder) {
  std::string a = TPuzzle::PieceKey(4, 0) + PieceEntry(3, 0);
  std::string b = TPuzzle::PieceKey(9, 9) + PieceEntry(9, 8);
  EXPECT_EQ(a, ",4/0,3/0,");
  a += PieceEntry(4, 1);
  JoinCompounds(a, b);
  EXPECT_EQ(a, ",4/0,3/0,4/1,9/9,9/8,");
  EXPECT_EQ(b, "");
  const TCompoundText read = ReadCompound(a, 10, 10);
  EXPECT_TRUE(read.well_formed);
  EXPECT_EQ(read.members, (std::vector<int32_t>{40, 30, 41, 99, 98}));
}

}  // namespace
