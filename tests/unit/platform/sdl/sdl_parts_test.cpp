// The SDL backend's parts that need no window: atlas packing, the window's
// changed rectangles, polygon triangulation, image outlines, key and text
// mapping, requester arguments, a box's arguments, the mixer, the shader
// cache's folder, the message of a start without a display.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>

#include "atlas.h"
#include "box.h"
#include "damage.h"
#include "dialogs.h"
#include "front/front.h"
#include "keymap.h"
#include "mixer.h"
#include "no_display.h"
#include "outline.h"
#include "platform/platform.h"
#include "process/shader_cache.h"
#include "test_home.h"
#include "triangulate.h"

using namespace plat::sdl;
using namespace plat::process;

TEST(ShelfPacker, PacksWithoutOverlapAndReusesEmptiedShelves) {
  ShelfPacker p(256, 256);
  struct R {
    int x, y, w, h;
  };
  std::vector<std::pair<ShelfPacker::Slot, R>> got;
  for (int i = 0; i < 20; ++i) {
    const int w = 20 + (i * 7) % 40, h = 20 + (i * 11) % 30;
    ShelfPacker::Slot s = p.Allocate(w, h);
    ASSERT_GE(s.shelf, 0) << i;
    EXPECT_LE(s.x + w, 256);
    EXPECT_LE(s.y + h, 256);
    for (auto& [o, r] : got) {
      const bool apart = s.x >= r.x + r.w || r.x >= s.x + w || s.y >= r.y + r.h || r.y >= s.y + h;
      EXPECT_TRUE(apart) << i;
    }
    got.push_back({s, {s.x, s.y, w, h}});
  }
  EXPECT_EQ(p.Live(), 20);
  // Too big, and a full page, say no.
  EXPECT_LT(p.Allocate(257, 10).shelf, 0);
  for (auto& [s, r] : got) p.Release(s);
  EXPECT_TRUE(p.Empty());
  // Everything is free again: one slot as big as the page fits.
  EXPECT_GE(p.Allocate(256, 256).shelf, 0);
  EXPECT_LT(p.Allocate(1, 1).shelf, 0);
}

// Whatever comes in, every pixel added stays covered, by at most kMost
// rectangles that never overlap; ones apart stay apart while there is room,
// and then the two nearest become one.
TEST(Damage, CoversAllAddedWithFewRectangles) {
  using R = PixelRect;
  struct Case {
    const char* what;
    std::vector<R> added;
    int count;     // rectangles held after
    int64_t area;  // pixels they cover
  };
  const Case cases[] = {
      {"nothing", {}, 0, 0},
      {"empty ones", {{5, 5, 5, 9}, {3, 8, 1, 9}}, 0, 0},
      {"two apart", {{0, 0, 10, 10}, {20, 20, 30, 30}}, 2, 200},
      {"one inside another", {{0, 0, 10, 10}, {2, 2, 4, 4}}, 1, 100},
      {"side by side", {{0, 0, 10, 10}, {10, 0, 20, 10}}, 1, 200},
      {"overlapping", {{0, 0, 10, 10}, {5, 5, 15, 15}}, 1, 225},
      {"one bridging two", {{0, 0, 4, 4}, {10, 10, 14, 14}, {3, 3, 11, 11}}, 1, 196},
      {"five: the nearest two join",
       {{0, 0, 4, 4}, {50, 0, 54, 4}, {0, 50, 4, 54}, {50, 50, 54, 54}, {6, 0, 10, 4}},
       4,
       88},
      {"many", {}, -1, -1},
  };
  for (const Case& c : cases) {
    std::vector<R> added = c.added;
    if (c.count < 0)
      for (int i = 0; i < 40; ++i) {
        const int x = (i * 37) % 56, y = (i * 23) % 56;
        added.push_back({x, y, x + 1 + i % 7, y + 1 + (i * 3) % 5});
      }
    Damage d;
    for (const R& r : added) d.Add(r);
    EXPECT_LE(d.Count(), Damage::kMost) << c.what;
    if (c.count >= 0) {
      EXPECT_EQ(d.Count(), c.count) << c.what;
    }
    int64_t area = 0;
    for (const R& r : d) area += r.Area();
    if (c.area >= 0) {
      EXPECT_EQ(area, c.area) << c.what;
    }
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        int in_added = 0, in_held = 0;
        for (const R& r : added) in_added += x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1;
        for (const R& r : d) in_held += x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1;
        if (in_added) {
          EXPECT_GE(in_held, 1) << c.what << " " << x << "," << y;
        }
        EXPECT_LE(in_held, 1) << c.what << " " << x << "," << y;
      }
  }
}

// A draw's pixels: its bounds rounded out a pixel more, inside the target,
// whatever its vertices (far outside, or not numbers at all, which draw
// nothing).
TEST(Damage, PixelsAroundADrawStayInsideTheTarget) {
  struct Case {
    float x0, y0, x1, y1;
    PixelRect want;
  };
  const float inf = INFINITY, nan = NAN;
  const Case cases[] = {
      {10.0f, 20.0f, 30.0f, 40.0f, {9, 19, 31, 41}},
      {10.5f, 20.25f, 29.5f, 39.75f, {9, 19, 31, 41}},
      {-50.0f, -1e9f, 1e9f, 50.0f, {0, 0, 100, 51}},
      {-inf, -inf, inf, inf, {0, 0, 100, 80}},
      {150.0f, 10.0f, 200.0f, 20.0f, {101, 9, 100, 21}},
  };
  for (const Case& c : cases) {
    const PixelRect r = PixelsAround(c.x0, c.y0, c.x1, c.y1, 100, 80);
    EXPECT_EQ(r.x0, c.want.x0) << c.x0;
    EXPECT_EQ(r.y0, c.want.y0) << c.y0;
    EXPECT_EQ(r.x1, c.want.x1) << c.x1;
    EXPECT_EQ(r.y1, c.want.y1) << c.y1;
  }
  EXPECT_TRUE(PixelsAround(150.0f, 10.0f, 200.0f, 20.0f, 100, 80).Empty());
  EXPECT_TRUE(PixelsAround(nan, nan, nan, nan, 100, 80).Empty());
}

// Area covered by the triangles equals the polygon's area, and no triangle
// is turned the wrong way (which would paint outside a concave outline).
static double TriArea(const std::vector<float>& xy, int a, int b, int c) {
  return 0.5 * ((xy[2 * b] - xy[2 * a]) * (xy[2 * c + 1] - xy[2 * a + 1]) -
                (xy[2 * b + 1] - xy[2 * a + 1]) * (xy[2 * c] - xy[2 * a]));
}

TEST(Triangulate, ConcaveQuadrilateralsInEitherWindingAndEveryStart) {
  // A dart: the corner (50, 30) points into the shape.
  const float pts[4][2] = {{10, 10}, {50, 30}, {90, 10}, {50, 90}};
  const double area = 0.5 * std::fabs((90 - 10) * (90 - 10)) - 0.5 * 80 * 20;  // 3200 - 800
  for (int dir : {1, -1}) {
    for (int start = 0; start < 4; ++start) {
      std::vector<float> xy;
      for (int k = 0; k < 4; ++k) {
        const int i = ((start + dir * k) % 4 + 4) % 4;
        xy.push_back(pts[i][0]);
        xy.push_back(pts[i][1]);
      }
      std::vector<int> t = Triangulate(xy);
      ASSERT_EQ(t.size(), 6u) << dir << " " << start;
      double sum = 0;
      double first = TriArea(xy, t[0], t[1], t[2]);
      for (size_t k = 0; k < t.size(); k += 3) {
        const double a = TriArea(xy, t[k], t[k + 1], t[k + 2]);
        EXPECT_GT(a * first, 0) << "a triangle turned the other way";
        sum += std::fabs(a);
      }
      EXPECT_NEAR(sum, area, 1e-6) << dir << " " << start;
    }
  }
  EXPECT_TRUE(Triangulate({0, 0, 1, 1}).empty());
  EXPECT_TRUE(Triangulate({0, 0, 1, 1, 2, 2}).empty());  // no area
  // Repeated points are no trouble.
  EXPECT_EQ(Triangulate({0, 0, 0, 0, 10, 0, 10, 10, 0, 10}).size(), 6u);
}

// The outline drawn in place of a transparent frame's rectangle: convex, in
// the frame, few corners, and around every point whose bilinear sample
// reaches a texel with any alpha. Frames it would not spare much of, and
// wholly transparent ones, keep their rectangle.
TEST(CoverOutline, HoldsEverySampleThatSeesALitTexel) {
  struct Shape {
    const char* name;
    int w, h;
    std::function<bool(int, int)> lit;
    bool outlined;  // some of the rectangle spared
  };
  const std::vector<Shape> shapes = {
      {"diamond", 80, 60,
       [](int x, int y) { return std::abs(x - 40) * 3 + std::abs(y - 30) * 4 < 118; }, true},
      {"dart", 90, 70, [](int x, int y) { return y > 10 + x / 4 && y < 65 - std::abs(x - 45); },
       true},
      {"diagonal line", 64, 64, [](int x, int y) { return std::abs(x - y) <= 1; }, true},
      {"one texel", 50, 50, [](int x, int y) { return x == 7 && y == 40; }, true},
      {"corners only", 60, 40, [](int x, int y) { return (x < 2 || x > 57) && (y < 2 || y > 37); },
       false},
      {"opaque", 70, 50, [](int, int) { return true; }, false},
      {"nothing", 70, 50, [](int, int) { return false; }, false},
  };
  for (const Shape& sh : shapes) {
    std::vector<uint8_t> px(static_cast<size_t>(sh.w) * sh.h * 4, 0x80);
    for (int y = 0; y < sh.h; ++y)
      for (int x = 0; x < sh.w; ++x)
        px[(static_cast<size_t>(y) * sh.w + x) * 4 + 3] = sh.lit(x, y) ? 9 : 0;
    const std::vector<float> o = CoverOutline(px.data(), sh.w, sh.h, static_cast<size_t>(sh.w) * 4);
    ASSERT_EQ(!o.empty(), sh.outlined) << sh.name;
    if (o.empty()) continue;
    const size_t n = o.size() / 2;
    ASSERT_GE(n, 3u) << sh.name;
    EXPECT_LE(n, static_cast<size_t>(kOutlineCorners)) << sh.name;
    double area = 0;
    int turn = 0;
    for (size_t k = 0; k < n; ++k) {
      const size_t a = k, b = (k + 1) % n, c = (k + 2) % n;
      EXPECT_GE(o[2 * k], 0) << sh.name;
      EXPECT_LE(o[2 * k], sh.w) << sh.name;
      EXPECT_GE(o[2 * k + 1], 0) << sh.name;
      EXPECT_LE(o[2 * k + 1], sh.h) << sh.name;
      area += o[2 * a] * o[2 * b + 1] - o[2 * b] * o[2 * a + 1];
      const double cross = (o[2 * b] - o[2 * a]) * (o[2 * c + 1] - o[2 * b + 1]) -
                           (o[2 * b + 1] - o[2 * a + 1]) * (o[2 * c] - o[2 * b]);
      turn += cross > 0 ? 1 : cross < 0 ? -1 : 0;
    }
    EXPECT_EQ(std::abs(turn), static_cast<int>(n)) << sh.name << ": convex, one way round";
    EXPECT_LE(std::fabs(area) / 2, 0.9 * sh.w * sh.h) << sh.name;
    auto inside = [&](double x, double y) {
      for (size_t k = 0; k < n; ++k) {
        const size_t b = (k + 1) % n;
        const double cross = (o[2 * b] - o[2 * k]) * (y - o[2 * k + 1]) -
                             (o[2 * b + 1] - o[2 * k + 1]) * (x - o[2 * k]);
        if (cross * turn < -1e-6) return false;
      }
      return true;
    };
    // Samples on a grid of eighth texels across the frame, off the texel
    // edges and centres.
    for (int sy = 0; sy < 8 * sh.h; ++sy)
      for (int sx = 0; sx < 8 * sh.w; ++sx) {
        const double x = (sx + 0.5) / 8, y = (sy + 0.5) / 8;
        bool sees = false;
        const int cx = static_cast<int>(x), cy = static_cast<int>(y);
        for (int ty = std::max(0, cy - 2); ty <= std::min(sh.h - 1, cy + 1); ++ty)
          for (int tx = std::max(0, cx - 2); tx <= std::min(sh.w - 1, cx + 1); ++tx)
            sees |= sh.lit(tx, ty) && std::fabs(x - tx - 0.5) < 1 && std::fabs(y - ty - 0.5) < 1;
        if (sees) {
          ASSERT_TRUE(inside(x, y)) << sh.name << " at " << x << "," << y;
        }
      }
  }
}

TEST(KeyMap, CodesTheGameUses) {
  const std::pair<SDL_Keycode, int> table[] = {
      {SDLK_ESCAPE, 27},  {SDLK_F1, 112},      {SDLK_LEFT, 37},     {SDLK_UP, 38},
      {SDLK_RIGHT, 39},   {SDLK_DOWN, 40},     {SDLK_LCTRL, 162},   {SDLK_RCTRL, 163},
      {SDLK_LSHIFT, 160}, {SDLK_RSHIFT, 161},  {SDLK_LALT, 164},    {SDLK_RALT, 165},
      {SDLK_RETURN, 13},  {SDLK_SPACE, 32},    {SDLK_BACKSPACE, 8}, {SDLK_TAB, 9},
      {SDLK_a, 65},       {SDLK_z, 90},        {SDLK_0, 48},        {SDLK_9, 57},
      {SDLK_F12, 123},    {SDLK_KP_ENTER, 13},
  };
  for (auto [sym, code] : table) EXPECT_EQ(KeyCodeFor(sym), code) << sym;
  EXPECT_EQ(KeyCodeFor(SDLK_AUDIOPLAY), 0);  // no code: dropped, never reported as 0
  EXPECT_EQ(ControlCharFor(SDLK_ESCAPE), 27);
  EXPECT_EQ(ControlCharFor(SDLK_RETURN), 13);
  EXPECT_EQ(ControlCharFor(SDLK_BACKSPACE), 8);
  EXPECT_EQ(ControlCharFor(SDLK_TAB), 9);
  EXPECT_EQ(ControlCharFor(SDLK_F1), 0);
  EXPECT_EQ(ControlCharFor(SDLK_a), 0);
}

// Every layout types characters: Cyrillic, Greek, the euro sign and an
// emoji come as they are (the game takes their low 8 bits); broken bytes,
// overlong forms and NUL are skipped.
TEST(KeyMap, TextToCodePoints) {
  const std::pair<const char*, std::vector<int>> table[] = {
      {"a Z", {'a', ' ', 'Z'}},
      {"\xC3\xA4\xC3\x9F\xC3\xBF", {0xE4, 0xDF, 0xFF}},
      {"\xD0\xB6\xCE\xB1", {0x436, 0x3B1}},  // zhe, alpha
      {"\xE2\x82\xAC"
       "x\xF0\x9F\x98\x80",
       {0x20AC, 'x', 0x1F600}},
      {"\xC3", {}},
      {"\xD0x", {'x'}},
      {"\xC1\x81", {}},          // overlong 'A'
      {"\xE0\x81\x81", {}},      // overlong 'A'
      {"\xF4\x90\x80\x80", {}},  // beyond U+10FFFF
  };
  for (const auto& [text, want] : table) EXPECT_EQ(CodePointsFromUtf8(text), want) << text;
}

constexpr const char* kImages =
    "--file-filter=Image-files | *.[jJ][pP][gG] *.[jJ][pP][eE][gG] *.[jJ][pP][eE] "
    "*.[jJ][fF][iI][fF] *.[pP][nN][gG] *.[bB][mM][pP] *.[dD][iI][bB]";

TEST(ZenityArgs, FilterTitleSaveAndInitialPath) {
  EXPECT_EQ(ZenityArgs("Load image", "Image-files:jpg,png,bmp;", false, ""),
            (std::vector<std::string>{"--file-selection", "--title=Load image", kImages}));
  EXPECT_EQ(ZenityArgs("Save puzzle", "PNG's + puzzle-datas:png", true, "/tmp/a b.png"),
            (std::vector<std::string>{"--file-selection", "--title=Save puzzle", "--save",
                                      "--confirm-overwrite", "--filename=/tmp/a b.png",
                                      "--file-filter=PNG's + puzzle-datas | *.[pP][nN][gG]"}));
  EXPECT_EQ(ZenityArgs("T", "", false, "").size(), 2u);
}

// A type is listed under each of its usual endings in any case, whichever
// of them the filter names; a type of no known family keeps its own.
TEST(ZenityArgs, EachTypeUnderAllItsEndingsInAnyCase) {
  const std::pair<const char*, std::vector<std::string>> table[] = {
      {"A:jpg;B:ogg,WAV;",
       {"--file-filter=A | *.[jJ][pP][gG] *.[jJ][pP][eE][gG] *.[jJ][pP][eE] *.[jJ][fF][iI][fF]",
        "--file-filter=B | *.[oO][gG][gG] *.[wW][aA][vV]"}},
      {"Photos:JPEG,jpg,Dib;",
       {"--file-filter=Photos | *.[jJ][pP][gG] *.[jJ][pP][eE][gG] *.[jJ][pP][eE] "
        "*.[jJ][fF][iI][fF] *.[bB][mM][pP] *.[dD][iI][bB]"}},
      {"Raw:mp4,3gp;All:*",
       {"--file-filter=Raw | *.[mM][pP]4 *.3[gG][pP]", "--file-filter=All | *"}},
      // A blank or a glob's own character can't stand in a pattern.
      {"Odd:a b,x*,[x],png;Bad:a b;", {"--file-filter=Odd | *.[pP][nN][gG]"}},
      {"a|b:png", {"--file-filter=a/b | *.[pP][nN][gG]"}},
  };
  for (const auto& [filter, want] : table) {
    std::vector<std::string> args = ZenityArgs("T", filter, false, "");
    args.erase(args.begin(), args.begin() + 2);
    EXPECT_EQ(args, want) << filter;
  }
}

// A long path keeps its start and its end; a character of UTF-8 is never
// cut; a text of many lines keeps its first and last lines.
TEST(BoxText, LongLinesAndManyLinesLoseTheirMiddle) {
  const std::string path = "/home/p/" + std::string(2000, 'a') + "/end.png";
  std::string wide;  // 2-byte characters from the first byte on
  for (int i = 0; i < 300; ++i) wide += "\xC3\xA4";
  std::string many;
  for (int i = 0; i < 100; ++i) {
    if (i) many += '\n';
    many += std::to_string(i);
  }
  struct Case {
    std::string in;
    std::string starts, ends;
  } cases[] = {
      {"There is no puzzle yet!", "There is no puzzle yet!", "There is no puzzle yet!"},
      {"This file wasn't found:\n\"" + path + "\"", "This file wasn't found:\n\"/home/p/aaa",
       "aaa/end.png\""},
      {path + std::string(1 << 20, 'x'), "/home/p/aaa", "xxx"},
      {wide, "\xC3\xA4", "\xC3\xA4"},
      {many, "0\n1\n", "\n98\n99"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in.substr(0, 40));
    const std::string out = BoxText(c.in);
    EXPECT_EQ(out.rfind(c.starts, 0), 0u) << out;
    EXPECT_EQ(out.size() - out.rfind(c.ends), c.ends.size()) << out;
    size_t lines = 1, longest = 0;
    for (size_t at = 0, nl; at <= out.size(); at = nl + 1, ++lines) {
      nl = std::min(out.find('\n', at), out.size());
      longest = std::max(longest, nl - at);
      // Every character whole: no line starts or ends inside one.
      if (nl > at) {
        EXPECT_NE(static_cast<unsigned char>(out[at]) & 0xC0, 0x80);
        EXPECT_NE(static_cast<unsigned char>(out[nl - 1]), 0xC3);
      }
    }
    EXPECT_LE(longest, kBoxLineMax);
    EXPECT_LE(lines - 1, kBoxLinesMax);
    if (c.in.size() <= kBoxLineMax) {
      EXPECT_EQ(out, c.in);
    }
  }
}

// What the game describes is what its box process reads back, whatever the
// texts hold; an argument vector that the game does not write shows no box.
TEST(BoxArgs, TheBoxProcessReadsBackWhatTheGameDescribes) {
  auto read = [](const std::vector<std::string>& args, BoxCall& call) {
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    return ReadBoxArgs(static_cast<int>(argv.size()), argv.data(), call);
  };
  const BoxDescription boxes[] = {
      DescribeBox("VudivUdover", "Do you really want to close?", {"OK", "Cancel"}),
      DescribeBox("VudivUdover", "There is no puzzle yet!", {"OK"}),
      DescribeBox("", "", {"--help"}),
      DescribeBox("-t", "Fehler!\nKein geeignetes \xC3\xA4 Verzeichnis", {"1", "-1", "OK"}),
  };
  for (const BoxDescription& box : boxes) {
    SCOPED_TRACE(box.text);
    EXPECT_EQ(box.return_button, 0);
    EXPECT_EQ(box.escape_button, static_cast<int>(box.buttons.size()) - 1);
    const std::vector<std::string> args = BoxArgs(box, 4321, 0x2a00005);
    EXPECT_EQ(args[0], kBoxName);
    BoxCall call;
    ASSERT_TRUE(read(args, call));
    EXPECT_EQ(call.game, 4321);
    EXPECT_EQ(call.parent, 0x2a00005u);
    EXPECT_EQ(call.box.title, box.title);
    EXPECT_EQ(call.box.text, box.text);
    EXPECT_EQ(call.box.buttons, box.buttons);
    EXPECT_EQ(call.box.return_button, box.return_button);
    EXPECT_EQ(call.box.escape_button, box.escape_button);
  }
  // kBoxName GAME_PID PARENT_WINDOW RETURN ESCAPE TITLE TEXT BUTTON...
  const std::vector<std::string> refused[] = {
      {kBoxName, "4321", "0", "0", "0", "T", "text"},               // no button
      {kBoxName, "0", "0", "0", "1", "T", "text", "OK", "Cancel"},  // no game
      {kBoxName, "-4321", "0", "0", "1", "T", "text", "OK", "Cancel"},
      {kBoxName, "43x1", "0", "0", "1", "T", "text", "OK", "Cancel"},
      {kBoxName, "99999999999", "0", "0", "1", "T", "text", "OK", "Cancel"},
      {kBoxName, "4321", "0x2a", "0", "1", "T", "text", "OK", "Cancel"},  // not decimal
      {kBoxName, "4321", "99999999999999999999", "0", "1", "T", "text", "OK"},
      {kBoxName, "4321", "0", "0", "2", "T", "text", "OK", "Cancel"},  // no such button
      {kBoxName, "4321", "0", "", "1", "T", "text", "OK", "Cancel"},
      {kBoxName, "4321", "0", " 0", "1", "T", "text", "OK", "Cancel"},
  };
  for (const std::vector<std::string>& args : refused) {
    SCOPED_TRACE(args[1] + " " + args[2] + " " + args[3] + " " + args[4]);
    BoxCall call;
    call.game = 7;
    EXPECT_FALSE(read(args, call));
    EXPECT_EQ(call.game, 7) << "changed by a refused vector";
  }
}

TEST(ZenityOutput, OneTrailingNewlineDroppedCancelIsEmpty) {
  EXPECT_EQ(PathFromZenity({true, 0, "/tmp/x.png\n"}), "/tmp/x.png");
  EXPECT_EQ(PathFromZenity({true, 0, "/tmp/x\n\n"}), "/tmp/x\n");
  EXPECT_EQ(PathFromZenity({true, 1, ""}), "");
  EXPECT_EQ(PathFromZenity({true, 1, "/tmp/x\n"}), "");
  EXPECT_EQ(PathFromZenity({false, -1, ""}), "");
}

namespace {
std::shared_ptr<const Mixer::Pcm> MakePcm(std::vector<int16_t> s, int channels) {
  auto p = std::make_shared<Mixer::Pcm>();
  p->samples.assign(s.begin(), s.end());
  p->channels = channels;
  return p;
}
}  // namespace

TEST(Mixer, SumsChannelsClampsAndFinishes) {
  Mixer m;
  m.SetLive(true);
  auto mono = m.Start(MakePcm({1000, 2000, 30000}, 1), 0);
  auto stereo = m.Start(MakePcm({10, -10, 20, -20, 30000, -30000, 5, 5}, 2), 0);
  std::vector<int16_t> out(10);
  m.Mix(out.data(), 5);
  EXPECT_EQ(out, (std::vector<int16_t>{1010, 990, 2020, 1980, 32767, 0, 5, 5, 0, 0}));
  EXPECT_FALSE(m.Playing(mono, 0));
  EXPECT_FALSE(m.Playing(stereo, 0));
  // Each play is a channel of its own, even of the same sound.
  auto pcm = MakePcm(std::vector<int16_t>(100, 100), 1);
  std::vector<Mixer::ChannelRef> many;
  for (int i = 0; i < 20; ++i) many.push_back(m.Start(pcm, 0));
  EXPECT_EQ(m.Active(), 20);
  m.Mix(out.data(), 5);
  EXPECT_EQ(out[0], 2000);
  // A stop is at once to the game; the sound itself fades out (below).
  for (int i = 0; i < 19; ++i) m.Stop(many[i]);
  EXPECT_FALSE(m.Playing(many[0], 0));
  EXPECT_TRUE(m.Playing(many[19], 0));
  EXPECT_EQ(m.Active(), 1);
  std::vector<int16_t> fade(2 * 95);
  m.Mix(fade.data(), 95);  // the rest of the 100 frames: the sound's end cuts the fade short
  EXPECT_EQ(fade[0], 100 + 19 * (100 * 219 / 220));
  EXPECT_EQ(fade[2 * 94], 100 + 19 * (100 * 125 / 220));
  EXPECT_EQ(m.Active(), 0);
  auto more = m.Start(pcm, 0);
  m.Stop(more);  // never mixed: it never sounds at all
  m.Mix(out.data(), 5);
  EXPECT_EQ(out[0], 0);
}

// Cutting a sound off mid-waveform clicks: a stop ramps a playing channel down
// to silence over 5 ms at the device's rate, across the buffers it falls in.
TEST(Mixer, AStopFadesOutOverFiveMilliseconds) {
  const auto loud = MakePcm(std::vector<int16_t>(44100, 11000), 1);
  for (int chunk : {1000, 64, 1}) {
    SCOPED_TRACE(chunk);
    Mixer m(44100);
    m.SetLive(true);
    auto ch = m.Start(loud, 0);
    std::vector<int16_t> out(2 * 1000);
    m.Mix(out.data(), 100);
    EXPECT_EQ(out[198], 11000);
    m.Stop(ch);
    EXPECT_FALSE(m.Playing(ch, 0));
    std::vector<int16_t> left;
    for (int done = 0; done < 1000; done += chunk) {
      m.Mix(out.data(), chunk);
      for (int f = 0; f < chunk; ++f) {
        EXPECT_EQ(out[2 * f], out[2 * f + 1]);
        left.push_back(out[2 * f]);
      }
    }
    EXPECT_GE(left[0], 11000 - 60) << "the fade starts where the sound was";
    for (size_t f = 1; f < left.size(); ++f) {
      EXPECT_LE(left[f], left[f - 1]) << f;
      EXPECT_LE(left[f - 1] - left[f], 11000 / 220 + 1) << "no step is a click: " << f;
    }
    EXPECT_GT(left[218], 0);
    EXPECT_EQ(left[219], 0) << "silent after 220 frames, 5 ms";
    EXPECT_EQ(*std::max_element(left.begin() + 219, left.end()), 0);
    EXPECT_EQ(m.Active(), 0);
  }
}

TEST(Mixer, WithoutDeviceChannelsRunOnTheClock) {
  Mixer m;                                                              // not live
  auto ch = m.Start(MakePcm(std::vector<int16_t>(44100, 1), 1), 1000);  // one second
  EXPECT_TRUE(m.Playing(ch, 1000));
  EXPECT_TRUE(m.Playing(ch, 1999));
  EXPECT_FALSE(m.Playing(ch, 2000));
  auto wrap = m.Start(MakePcm(std::vector<int16_t>(4410, 1), 1), INT32_MAX - 50);
  EXPECT_TRUE(m.Playing(wrap, INT32_MIN + 10));  // clock wrapped, 61 ms later
  m.Stop(wrap);
  EXPECT_FALSE(m.Playing(wrap, INT32_MIN + 10));
  EXPECT_EQ(m.Active(), 0);
}

// A device that keeps the channels waiting too long: those in the mix go to
// the clock, unheard, and so does one started meanwhile, also once the
// mixer is live again; a device that opens late sounds only what has not
// waited long.
TEST(Mixer, ChannelsLeftWaitingPlayOnTheClockUnheard) {
  Mixer m;
  m.SetLive(true);
  auto waited = m.Start(MakePcm(std::vector<int16_t>(44100, 7), 1), 1000);
  m.SetLive(false);
  auto meanwhile = m.Start(MakePcm(std::vector<int16_t>(44100, 11), 1), 1000);
  m.SetLive(true);
  for (const auto& ch : {waited, meanwhile}) {
    EXPECT_TRUE(m.Playing(ch, 1999));
    EXPECT_FALSE(m.Playing(ch, 2000));
  }
  auto old = m.Start(MakePcm(std::vector<int16_t>(100, 13), 1), 0);
  old->started_us -= 2'000'000;  // two seconds ago
  auto fresh = m.Start(MakePcm(std::vector<int16_t>(100, 17), 1), 0);
  m.ClockThoseWaitingLongerThan(1'000'000);
  EXPECT_EQ(m.Active(), 1);
  std::vector<int16_t> out(2 * 200);
  m.Mix(out.data(), 200);
  EXPECT_EQ(out[0], 17) << "only the fresh one is heard";
  EXPECT_EQ(out[2 * 100], 0);
  EXPECT_FALSE(m.Playing(fresh, 0));
  EXPECT_TRUE(m.Playing(old, 1)) << "the other runs on the clock";
  EXPECT_TRUE(m.Idle());
}

TEST(Mixer, OtherRatesAreResampled) {
  Mixer m(44100);
  m.SetLive(true);
  auto p = std::make_shared<Mixer::Pcm>();
  p->samples.assign(22050, 500);  // half a second at 22050 Hz
  p->rate = 22050;
  p->channels = 1;
  auto ch = m.Start(p, 0);
  std::vector<int16_t> out(2 * 44110);
  m.Mix(out.data(), 44110);
  EXPECT_EQ(out[0], 500);
  EXPECT_EQ(out[2 * 44099 + 1], 500);  // the last frame of the half second
  EXPECT_EQ(out[2 * 44100], 0);
  EXPECT_FALSE(m.Playing(ch, 0));
}

// A long sound plays while the rest of it is still being decoded: the mixer
// reads only decoded frames and waits where they end, so what it mixes is
// the whole decode's samples in order.
TEST(Mixer, PlaysASoundWhileItIsDecoded) {
  const std::string path = std::string(VUD_SOURCE_DIR) + "/medien/Sounds/HelpMusic.ogg";
  auto whole = plat::LoadSound(path);
  ASSERT_TRUE(whole);
  whole->pcm->WaitEnded();
  const auto& ref = *whole->pcm;
  ASSERT_EQ(ref.rate, 44100);  // one output frame per source frame
  ASSERT_EQ(ref.Ready(), ref.Frames());
  EXPECT_NEAR(plat::SoundLength(whole), double(ref.Frames()) / ref.rate, 1e-9);

  auto sound = plat::LoadSound(path);
  ASSERT_TRUE(sound);
  EXPECT_EQ(plat::SoundLength(sound), plat::SoundLength(whole)) << "the length is known at once";
  Mixer m(44100);
  m.SetLive(true);
  auto ch = m.Start(sound->pcm, 0);
  std::vector<int16_t> out(2 * 1024), mixed;
  for (int calls = 0; !ch->finished && calls < 1000000; ++calls) {
    const uint64_t before = ch->pos >> 32;
    m.Mix(out.data(), 1024);
    const uint64_t played = (ch->pos >> 32) - before;  // a wait is only at a call's end
    mixed.insert(mixed.end(), out.begin(), out.begin() + 2 * played);
  }
  ASSERT_TRUE(ch->finished);
  ASSERT_EQ(mixed.size(), 2 * ref.Frames());
  const int nc = ref.channels;
  for (uint64_t f = 0; f < ref.Frames(); ++f) {
    ASSERT_EQ(mixed[2 * f], ref.samples[f * nc]) << f;
    ASSERT_EQ(mixed[2 * f + 1], ref.samples[f * nc + (nc > 1)]) << f;
  }

  // Dropped while its decode runs: the decoder lets go of it.
  for (int i = 0; i < 4; ++i) plat::LoadSound(path);
  auto last = plat::LoadSound(path);
  ASSERT_TRUE(last);
  last->pcm->WaitEnded();
  EXPECT_EQ(last->pcm->Ready(), ref.Frames());
}

// A stream damaged after its first frames: the sound keeps the length it was
// loaded with (a stream with no good page after the damage is as long as the
// part before), its decode ends, and from where the good data ends it is
// silent; the mixer plays it to its end.
TEST(Mixer, ASoundDamagedAfterItsHeadEndsInSilence) {
  std::ifstream f(std::string(VUD_SOURCE_DIR) + "/medien/Sounds/HelpMusic.ogg", std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(f)),
                                std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 100000u);
  struct Case {
    const char* what;
    size_t from, to;  // these bytes are overwritten
    bool silent_end;  // else the length is that of the good part
  } cases[] = {{"garbage in the middle", bytes.size() / 2, bytes.size() / 2 + 20000, true},
               {"garbage to the end", bytes.size() / 3, bytes.size(), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<char> bad = bytes;
    for (size_t i = c.from; i < c.to; ++i) bad[i] = static_cast<char>(i * 7919 >> 3);
    const std::string p = TestHome() + "/damaged.ogg";
    std::ofstream(p, std::ios::binary).write(bad.data(), std::streamsize(bad.size()));
    auto s = plat::LoadSound(p);
    ASSERT_TRUE(s);
    s->pcm->WaitEnded();
    const auto& pcm = *s->pcm;
    EXPECT_GT(pcm.Ready(), 44100u) << "the good part before the damage";
    if (c.silent_end) {
      EXPECT_LT(pcm.Ready(), pcm.Frames());
    } else {
      EXPECT_EQ(pcm.Ready(), pcm.Frames());
    }
    EXPECT_NEAR(plat::SoundLength(s), double(pcm.Frames()) / pcm.rate, 1e-9);
    Mixer m(44100);
    m.SetLive(true);
    auto ch = m.Start(s->pcm, 0);
    std::vector<int16_t> out(2 * 4096);
    uint64_t frames = 0;
    bool silent_tail = true;
    for (int calls = 0; !ch->finished && calls < 100000; ++calls) {
      m.Mix(out.data(), 4096);
      for (int i = 0; i < 4096; ++i)
        if (frames + i >= pcm.Ready() && frames + i < pcm.Frames())
          silent_tail &= out[2 * i] == 0 && out[2 * i + 1] == 0;
      frames += 4096;
    }
    EXPECT_TRUE(ch->finished);
    EXPECT_GE(frames, pcm.Frames());
    EXPECT_TRUE(silent_tail);
  }
}

// Where Mesa keeps its cache, by the variables that name it, first to last;
// a full file system there (/proc has no room at all) turns the cache off,
// unless the user has said whether to use it.
TEST(ShaderCache, FolderByMesasRuleAndTheUsersChoiceKept) {
  const char* names[] = {"MESA_SHADER_CACHE_DIR", "MESA_GLSL_CACHE_DIR", "XDG_CACHE_HOME",
                         "MESA_SHADER_CACHE_DISABLE", "MESA_GLSL_CACHE_DISABLE"};
  auto clear = [&] {
    for (const char* n : names) unsetenv(n);
  };
  clear();
  EXPECT_EQ(ShaderCacheFolder().substr(ShaderCacheFolder().size() - 7), "/.cache");
  setenv("XDG_CACHE_HOME", "/x", 1);
  EXPECT_EQ(ShaderCacheFolder(), "/x");
  setenv("MESA_GLSL_CACHE_DIR", "/g", 1);
  EXPECT_EQ(ShaderCacheFolder(), "/g");
  setenv("MESA_SHADER_CACHE_DIR", "/s", 1);
  EXPECT_EQ(ShaderCacheFolder(), "/s");

  // A folder not made yet counts by the nearest one that is there.
  EXPECT_EQ(FreeRoomUnder("/proc/no/such/folder"), 0u);
  EXPECT_GT(FreeRoomUnder(TestHome() + "/not/yet"), kShaderCacheRoom);

  setenv("MESA_SHADER_CACHE_DIR", TestHome().c_str(), 1);
  EXPECT_FALSE(KeepShaderCacheOffAFullDisk());
  EXPECT_EQ(std::getenv("MESA_SHADER_CACHE_DISABLE"), nullptr);
  setenv("MESA_SHADER_CACHE_DIR", "/proc/cache", 1);
  for (const char* users : {"MESA_SHADER_CACHE_DISABLE", "MESA_GLSL_CACHE_DISABLE"}) {
    setenv(users, "false", 1);
    EXPECT_FALSE(KeepShaderCacheOffAFullDisk());
    unsetenv(users);
  }
  EXPECT_TRUE(KeepShaderCacheOffAFullDisk());
  EXPECT_STREQ(std::getenv("MESA_SHADER_CACHE_DISABLE"), "true");
  clear();
}

// A start without a display names each video driver tried and why it could
// not show the game; for Wayland the socket it looked for, as libwayland
// does, and what became of the knock.
TEST(WhyNoVideo, NamesEachDriverTriedAndWhatItLacked) {
  const std::string run = TestHome() + "/run";
  std::filesystem::create_directories(run);
  // A socket file that no compositor listens at any more, and one that does.
  auto socket_at = [](const std::string& path, bool listening) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.data(), path.size());
    EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0) << path;
    if (listening) {
      EXPECT_EQ(listen(fd, 4), 0);
      return fd;
    }
    close(fd);
    return -1;
  };
  socket_at(run + "/wayland-gone", false);
  const int compositor = socket_at(run + "/wayland-up", true);
  const struct {
    const char *drivers, *display, *wayland, *runtime, *sdl_error;
    std::string why;
  } cases[] = {
      {"x11,wayland,KMSDRM", nullptr, nullptr, run.c_str(), "x11,wayland,KMSDRM not available",
       "DISPLAY is not set; WAYLAND_DISPLAY is not set; KMSDRM not available"},
      {"x11,wayland", "", "wayland-9", run.c_str(), "",
       "DISPLAY is not set; the Wayland display wayland-9 can't be reached (" + run +
           "/wayland-9: No such file or directory)"},
      {"Wayland", ":0", "wayland-gone", run.c_str(), "wayland not available",
       "the Wayland display wayland-gone can't be reached (" + run +
           "/wayland-gone: Connection refused)"},
      {"wayland", nullptr, "wayland-0", nullptr, "",
       "the Wayland display wayland-0 can't be reached (XDG_RUNTIME_DIR is not set)"},
      {"wayland", nullptr, "/nowhere/wayland-1", nullptr, "",
       "the Wayland display /nowhere/wayland-1 can't be reached (/nowhere/wayland-1: No such file "
       "or directory)"},
      {"wayland", nullptr, "wayland-up", run.c_str(), "wayland not available",
       "the Wayland display wayland-up takes a connection, but SDL's Wayland driver did not start "
       "on it"},
      {"x11", ":5", nullptr, nullptr, "x11 not available", "the X display :5 can't be reached"},
      {"offscreen", nullptr, nullptr, nullptr, "Could not initialize EGL",
       "offscreen not available (SDL: Could not initialize EGL)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.drivers + std::string(" WAYLAND_DISPLAY=") +
                 (c.wayland ? c.wayland : "(unset)"));
    EXPECT_EQ(WhyNoVideo(c.drivers, c.display, c.wayland, c.runtime, c.sdl_error), c.why);
  }
  close(compositor);
}
