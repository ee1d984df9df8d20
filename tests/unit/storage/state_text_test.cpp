// The line reader and the puzzle state block on their own: line rules, the
// values written and read back, and the blocks the readers refuse.
#include <gtest/gtest.h>

#include "storage/state_text.h"
#include "storage_fixture.h"

namespace {

class StateText : public StorageTest {
 protected:
  // The block of the live objects as the settings file holds it, as lines.
  static std::vector<std::string> Block() {
    std::string text;
    WriteState(text, TStateKind::SettingsFile);
    return SplitLines(text);
  }
  static bool ReadBlock(const std::string& bytes, TStateKind kind, TPuzzleState& s) {
    WriteFile(Home("block"), bytes);
    plat::StreamRef in = plat::ReadStream(Home("block"));
    TLineReader reader(*in);
    return ReadState(reader, kind, s);
  }
};

TEST_F(StateText, LinesByTheTextRules) {
  const struct {
    std::string bytes;
    std::vector<std::string> lines;  // read one after the other
    bool too_long, missing;
  } rows[] = {
      {"a\r\nb\nc", {"a", "b", "c"}, false, false},
      {"x\ry\r\n\r\n", {"xy", ""}, false, false},
      {std::string("p\0q\n", 4), {"p", "q"}, false, false},
      {"1\r\n", {"1", ""}, false, true},
      {std::string(5000, 'z') + "\nok", {std::string(kMaxLine, 'z'), "ok"}, true, false},
      {"", {""}, false, true},
  };
  for (const auto& r : rows) {
    WriteFile(Home("lines"), r.bytes);
    plat::StreamRef in = plat::ReadStream(Home("lines"));
    TLineReader reader(*in);
    for (const auto& want : r.lines) EXPECT_EQ(reader.Line(), want) << r.bytes.size();
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(reader.TooLong(), r.too_long) << r.bytes.size();
    EXPECT_EQ(reader.Missing(), r.missing) << r.bytes.size();
  }
  EXPECT_TRUE(FitsOnLine(std::string(kMaxLine, 'a')));
  for (const std::string& bad : {std::string(kMaxLine + 1, 'a'), std::string("a\nb"),
                                 std::string("a\rb"), std::string("a\0b", 3)})
    EXPECT_FALSE(FitsOnLine(bad));
}

// Every value of a played puzzle comes back as the identical float.
TEST_F(StateText, BlockReadsBackWhatWasWritten) {
  CreatePuzzle(7.5f);
  Play();
  SetFinished(2);
  TPuzzleState s;
  ASSERT_TRUE(ReadBlock(JoinLines(Block()), TStateKind::SettingsFile, s));
  const TPuzzle& p = *Puzzle;
  const TGitterPreview& g = *GitterPreview;
  EXPECT_EQ(s.Slider, 7.0f);
  EXPECT_EQ((std::vector<int32_t>{s.Summe, s.GSumme, s.Spalten, s.GSpalten, s.Reihen, s.GReihen}),
            (std::vector<int32_t>{24, 24, 6, 6, 4, 4}));
  EXPECT_EQ(s.Reihenfolge, *p.Reihenfolge);
  EXPECT_EQ(s.GReihenfolge, *g.Reihenfolge);
  EXPECT_EQ(s.x, p.x);
  EXPECT_EQ(s.y, p.y);
  EXPECT_EQ(s.PuzzlePicture, kRose);
  EXPECT_EQ(s.MenuPicture, kRose);
  EXPECT_EQ(s.X, p.Puzzleteil_X);
  EXPECT_EQ(s.Y, p.Puzzleteil_Y);
  EXPECT_EQ(s.Angle, p.Puzzleteil_Drehwinkel);
  EXPECT_EQ(s.gx, g.x);
  EXPECT_EQ(s.gy, g.y);
  EXPECT_EQ(s.Verbund, p.Verbund);
  EXPECT_EQ(s.fertig, 2);
}

// The slider line is brought into the slider's range.
TEST_F(StateText, SliderAndFlagAsRead) {
  CreatePuzzle(0.5f);
  Play();
  const std::vector<std::string> playing = Block();
  SetFinished(2);
  const std::vector<std::string> complete = Block();
  const struct {
    std::string slider, flag;
    float want_slider;
    uint8_t want_fertig;
  } rows[] = {
      {"0", "0", 0.00001f, 0}, {"7.5", "1", 7.5f, 1},   {"-3", "2", 0.00001f, 2},
      {"23", "2", 23.0f, 2},   {"24", "0", 23.999f, 0}, {"1e30", "0", 23.999f, 0},
  };
  for (const auto& r : rows) {
    std::vector<std::string> lines = r.want_fertig == 0 ? playing : complete;
    lines.front() = r.slider;
    lines.back() = r.flag;
    TPuzzleState s;
    ASSERT_TRUE(ReadBlock(JoinLines(lines), TStateKind::SettingsFile, s)) << r.slider;
    EXPECT_EQ(s.Slider, r.want_slider) << r.slider;
    EXPECT_EQ(s.fertig, r.want_fertig) << r.flag;
  }
}

// A number line holds a number as the game writes it, and nothing else.
TEST_F(StateText, NumberLinesInTheGameFormOnly) {
  const struct {
    std::string text;
    bool is_int;
    int32_t int_value;
    bool is_float;
    float float_value;
  } rows[] = {
      {"42", true, 42, true, 42.0f},
      {" 42\t", true, 42, true, 42.0f},
      {"-7", true, -7, true, -7.0f},
      {"+3", true, 3, true, 3.0f},
      {"-2147483648", true, INT32_MIN, true, -2147483648.0f},
      {"812.500000", false, 0, true, 812.5f},
      {"9.99999975e-06", false, 0, true, 9.99999975e-06f},
      {"123456792.", false, 0, true, 123456792.0f},
      {"1.23456794e+09", false, 0, true, 1.23456794e+09f},
      {"2147483648", false, 0, true, 2147483648.0f},
      {"00000000001", false, 0, true, 1.0f},
      {"", false, 0, false, 0},
      {" ", false, 0, false, 0},
      {"nan", false, 0, false, 0},
      {"inf", false, 0, false, 0},
      {"-inf", false, 0, false, 0},
      {"1e39", false, 0, false, 0},
      {"12abc", false, 0, false, 0},
      {"0x1p8", false, 0, false, 0},
      {"$1F", false, 0, false, 0},
      {"%101", false, 0, false, 0},
      {"1e", false, 0, false, 0},
      {".", false, 0, false, 0},
      {"-", false, 0, false, 0},
      {"1 2", false, 0, false, 0},
      {",0/0,1/0,", false, 0, false, 0},
  };
  for (const auto& r : rows) {
    int32_t i = -99;
    float f = -99.0f;
    EXPECT_EQ(IntLine(r.text, i), r.is_int) << r.text;
    EXPECT_EQ(i, r.is_int ? r.int_value : -99) << r.text;
    EXPECT_EQ(FloatLine(r.text, f), r.is_float) << r.text;
    EXPECT_EQ(f, r.is_float ? r.float_value : -99.0f) << r.text;
  }
  // A puzzle file's grid edges: float lines taken by their digits before
  // the point.
  int32_t edge = 0;
  EXPECT_TRUE(EdgeLine("812.500000", edge));
  EXPECT_EQ(edge, 812);
  EXPECT_FALSE(EdgeLine("812.5px", edge));
}

// A 2 x 2 board with a 2 x 2 preview and two compounds; each row changes
// one line of the block (index from the slider line) or cuts the block short.
TEST_F(StateText, BlocksBeyondTheLimitsAreRefused) {
  CreatePuzzle(0.5f);
  Play();
  const std::vector<std::string> block = Block();
  ASSERT_EQ(block.size(), 69u);
  ASSERT_EQ(block[33], kRose);
  TPuzzleState ok;
  ASSERT_TRUE(ReadBlock(JoinLines(block), TStateKind::SettingsFile, ok));

  const struct {
    size_t line;
    std::string text;
  } rows[] = {
      {3, "2147483647"},  // columns
      {1, "6"},           // piece count other than columns x rows
      {3, "1"},           // a side below 2
      {4, "11"},          // the preview's side above 10
      {6, "-2"},          // a negative side
      {8, block[7]},      // an order entry twice
      {7, "4"},           // an order entry outside the grid
      {11, "-1"},         // the preview's order too
      {17, "1e39"},       // a node that is no number
      {21, "0"},          // column 1 not right of column 0
      {16, block[18]},    // row 1 not below row 0
      {35, "-1e39"},      // a piece centre that is no number
      {37, "2e7"},        // an angle far beyond any game
      {65, "5"},          // more compounds than pieces
      {65, "-1"},         // a negative count
      {67, ",2/0,"},      // a compound naming column 2
      {67, "0/0,1/0,"},   // another form
      {67, ",0/0,1"},
      {67, ",10/0,"},
      {68, "3"},    // a finished flag beyond 2
      {68, "256"},  // ... also one that is 0 in its low 8 bits
      {68, ""},     // an empty line where a number stands
      {9, "$1"},    // numbers in other forms than the game's
      {18, "nan"},
      {35, "inf"},
      {36, "12abc"},
      {37, "0x1p8"},
      {65, ",0/0,1/0,"},                     // a compound where the count stands
      {33, std::string(kMaxLine + 1, 'a')},  // a line too long
  };
  for (const auto& r : rows) {
    std::vector<std::string> lines = block;
    lines[r.line] = r.text;
    TPuzzleState s;
    EXPECT_FALSE(ReadBlock(JoinLines(lines), TStateKind::SettingsFile, s))
        << r.line << ": " << r.text;
  }
  // Cut short anywhere, also right before the finished flag.
  for (size_t n : {size_t(0), size_t(7), size_t(40), block.size() - 1}) {
    TPuzzleState s;
    const std::vector<std::string> head(block.begin(), block.begin() + n);
    EXPECT_FALSE(ReadBlock(JoinLines(head), TStateKind::SettingsFile, s)) << n;
  }
  // The last line may lack its line end.
  std::string unterminated = JoinLines(block);
  unterminated.resize(unterminated.size() - 2);
  TPuzzleState s;
  EXPECT_TRUE(ReadBlock(unterminated, TStateKind::SettingsFile, s));
}

// Before the first puzzle the settings hold an empty board; a puzzle file
// always holds a cut one.
TEST_F(StateText, EmptyBoardOnlyInTheSettings) {
  const std::vector<std::string> block = Block();
  ASSERT_EQ(block[3], "0");
  TPuzzleState s;
  EXPECT_TRUE(ReadBlock(JoinLines(block), TStateKind::SettingsFile, s));
  EXPECT_TRUE(s.x.empty());
  EXPECT_TRUE(s.X.empty());
  std::vector<std::string> without_paths = block;
  without_paths.erase(without_paths.begin() + 31, without_paths.begin() + 33);
  ASSERT_EQ(without_paths[31], block[33]);
  EXPECT_FALSE(ReadBlock(JoinLines(without_paths), TStateKind::PuzzleFile, s));
}

// The grids must lie in the window; the pieces may lie outside it.
TEST_F(StateText, GridsWithinTheWindow) {
  CreatePuzzle(0.5f);
  TPuzzleState s;
  ASSERT_TRUE(ReadBlock(JoinLines(Block()), TStateKind::SettingsFile, s));
  s.X[0][0] = -5000.0f;
  EXPECT_TRUE(StateInWindow(s, 800, 600));
  EXPECT_FALSE(StateInWindow(s, 638, 600));  // 640 wide, one pixel to spare
  ScaleState(s, 1.25f);
  EXPECT_EQ(s.X[0][0], -6250.0f);
  EXPECT_TRUE(StateInWindow(s, 800, 600));  // 800 x 600 exactly
  ScaleState(s, 1.01f);
  EXPECT_FALSE(StateInWindow(s, 800, 600));
}

}  // namespace
