// Numbers and lines as the game's text files hold them.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/platform.h"

namespace {

TEST(ParseInt, FollowsTheTextFileRules) {
  const struct {
    const char* text;
    int32_t value;
  } cases[] = {
      {"42", 42},           {"  -17", -17},        {"\t+8", 8},         {"$FF", 255},
      {"$ff", 255},         {"-$10", -16},         {"%1011", 11},       {"%102", 2},
      {"812.5", 812},       {"12abc", 12},         {"", 0},             {"abc", 0},
      {"-", 0},             {"$", 0},              {" 3 4", 3},         {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},                  {"2147483648", INT32_MIN},  // wraps
      {"4294967297", 1},    {"$FFFFFFFF", -1},     {"99999999999999999999", static_cast<int32_t>(1661992959)},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::ParseInt(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
