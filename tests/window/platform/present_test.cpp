// What the window shows when its frames go into it in parts: the still
// picture and the draws over it, frame after frame, must leave in the
// window (and in the back buffer) what drawing each frame whole shows; and
// a still screen sleeps until something comes. On an X server of its own:
// the windows of tests that run beside it would cover the pixels it reads
// from the window, and wake it.
#include <gtest/gtest.h>

#include <SDL.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "child_process.h"
#include "front/front.h"
#include "platform/platform.h"
#include "renderer.h"
#include "sdl_backend.h"
#include "sdl_window.h"

// After ours: X's macros (Status, None) would clash with their names.
#include <SDL_syswm.h>
#include <X11/Xutil.h>

using plat::Argb;

// The frames that left the window as it was: the backend tells this
// function, which it finds by name in the program.
std::atomic<int> g_unchanged_frames{0};
extern "C" void vud_unchanged_frame() { ++g_unchanged_frames; }

namespace {

constexpr int kW = 320, kH = 240;

void OwnDisplay() {
  static child::Child xvfb;
  static const std::string display = child::StartXvfb("640x480x24", xvfb, {"-terminate"});
  if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
}

bool X11Window(Display*& display, Window& window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(SDL_GL_GetCurrentWindow(), &info) || info.subsystem != SDL_SYSWM_X11)
    return false;
  display = info.info.x11.display;
  window = info.info.x11.window;
  return true;
}

// What the X server holds of the window, opaque, as the grabs give it.
std::vector<Argb> Shown() {
  Display* display = nullptr;
  Window window = 0;
  if (!X11Window(display, window)) return {};
  XImage* image = XGetImage(display, window, 0, 0, kW, kH, AllPlanes, ZPixmap);
  if (!image) return {};
  std::vector<Argb> out;
  if (image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 && image->blue_mask == 0xFF) {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        out.push_back(0xFF000000u | (static_cast<Argb>(XGetPixel(image, x, y)) & 0xFFFFFFu));
  }
  XDestroyImage(image);
  return out;
}

// The display paints over the window, as a window moved away from it can
// leave it, and tells the game.
void PaintOverAndExpose() {
  Display* display = nullptr;
  Window window = 0;
  if (!X11Window(display, window)) return;
  GC gc = XCreateGC(display, window, 0, nullptr);
  XSetForeground(display, gc, 0x00FF00FF);
  XFillRectangle(display, window, gc, 0, 0, kW, kH);
  XFreeGC(display, gc);
  XSync(display, False);
  SDL_Event ev{};
  ev.type = SDL_WINDOWEVENT;
  ev.window.event = SDL_WINDOWEVENT_EXPOSED;
  ev.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
  SDL_PushEvent(&ev);
  plat::PollSystem();
}

std::vector<Argb> Back() {
  plat::PixmapRef pm = plat::GrabPixmap(0, 0, kW, kH);
  std::vector<Argb> out;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) out.push_back(pm->ReadPixel(x, y));
  return out;
}

// How many pixels differ, and the first of them.
std::string Differing(const std::vector<Argb>& got, const std::vector<Argb>& want) {
  if (got.size() != want.size()) return "no picture";
  int n = 0, first = -1;
  for (size_t i = 0; i < got.size(); ++i)
    if (got[i] != want[i]) {
      if (first < 0) first = static_cast<int>(i);
      ++n;
    }
  if (n == 0) return "";
  return std::to_string(n) + " pixels, first at " + std::to_string(first % kW) + "," +
         std::to_string(first / kW);
}

plat::ImageRef Solid(int w, int h, Argb c, int flags) {
  plat::PixmapRef pm = plat::TPixmap::Create(w, h, plat::PixFormat::RGBA8888);
  pm->ClearPixels(c);
  plat::ImageRef image = plat::LoadImage(pm, flags);
  plat::MidHandleImage(image);
  return image;
}

// An opaque picture of the whole window whose every pixel differs from its
// neighbours: a stale pixel anywhere shows.
plat::ImageRef Ground() {
  plat::PixmapRef pm = plat::TPixmap::Create(kW, kH, plat::PixFormat::RGBA8888);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      pm->WritePixel(x, y,
                     0xFF000000u | ((x * 255 / kW) << 16) | ((y * 255 / kH) << 8) |
                         static_cast<unsigned>((x * 7 + y * 13) & 255));
  return plat::LoadImage(pm);
}

class Presenting : public testing::Test {
 protected:
  void SetUp() override {
    OwnDisplay();
    InstallSdlOnce("VudivUdover presenting");
    ASSERT_TRUE(plat::Graphics(kW, kH));
    Display* display = nullptr;
    Window window = 0;
    if (!X11Window(display, window)) GTEST_SKIP() << "no X11 window";
    plat::SetBlend(plat::ALPHABLEND);
  }
};

// A board: the ground and pieces in the still picture, an overlay over it
// now and then, a piece in the hand drawn over both; each step changes it
// and presents a frame. The window must then show what drawing that frame
// whole shows, also after the display painted over it.
TEST_F(Presenting, FramesInPartsLeaveNoStalePixel) {
  plat::sdl::Renderer* r = plat::sdl::ActiveRenderer();
  ASSERT_NE(r, nullptr);
  const std::string hidden = [] {
    const char* h = std::getenv("MESA_EXTENSION_OVERRIDE");
    return std::string(h ? h : "");
  }();
  const bool mesa_glx =
      std::string(reinterpret_cast<const char*>(glGetString(GL_VERSION))).find("Mesa") !=
      std::string::npos;
  if (mesa_glx && hidden.find("-GLX_MESA_copy_sub_buffer") == std::string::npos) {
    EXPECT_TRUE(plat::sdl::PresentsInParts());
  }
  if (hidden.find("-GLX_MESA_copy_sub_buffer") != std::string::npos) {
    EXPECT_FALSE(plat::sdl::PresentsInParts());
  }

  plat::ImageRef ground = Ground();
  std::vector<plat::ImageRef> pieces;
  for (int i = 0; i < 6; ++i)
    pieces.push_back(Solid(40, 30, 0xC0FF4000u + 0x2000u * i,
                           plat::MASKEDIMAGE | plat::FILTEREDIMAGE | plat::SOFTEDGEIMAGE));
  plat::ImageRef held = Solid(50, 40, 0xE02080FFu, plat::FILTEREDIMAGE);
  plat::ImageRef panel = Solid(120, 80, 0xA0FFFFFFu, plat::FILTEREDIMAGE);
  struct Scene {
    float x[6] = {40, 100, 160, 220, 280, 100}, y[6] = {40, 60, 80, 100, 120, 190};
    float hx = 150, hy = 120, turn = 0;
    bool overlay = false, whole = false, in_hand = true;
    int cls = 0;
  };
  Scene s;
  auto board = [&] {
    plat::SetClsColor(s.cls, 0, 0);
    plat::Cls();
    plat::SetScale(0.5f, 0.5f);
    plat::SetRotation(0);
    plat::DrawImage(ground, 80, 60);
    plat::SetScale(1, 1);
    for (int i = 0; i < 6; ++i) {
      plat::SetRotation(15.0f * i);
      plat::DrawImage(pieces[i], s.x[i], s.y[i]);
    }
    plat::SetRotation(0);
  };
  auto over = [&] { plat::DrawImage(panel, 160, 120); };
  auto hand = [&] {
    if (!s.in_hand) return;
    plat::SetRotation(s.turn);
    plat::DrawImage(held, s.hx, s.hy);
    plat::SetRotation(0);
  };
  // In parts as the game draws it, or whole, every draw straight.
  auto frame = [&](bool straight) {
    if (straight || s.whole) {
      board();
      if (s.overlay) over();
    } else {
      plat::StillPart part;
      board();
      part.End();
      if (s.overlay) {
        part = plat::StillPart::Overlay();
        over();
        part.End();
      }
    }
    hand();
  };
  // How far a frame's still picture may go into the window: -1 for as it
  // likes; else the pixels of where the hand's piece lay and lies and what
  // changed beneath.
  const int held_box = 70 * 70, board_box = 80 * 80;
  struct Step {
    const char* what;
    std::function<void()> change;
    int most_shown = -1;
    bool paint_over = false;
  };
  std::vector<Step> steps = {
      {"first frame", [] {}},
      {"the piece in the hand moved", [&] { s.hx += 3, s.hy += 2; }, 2 * held_box},
      {"it moved far", [&] { s.hx = 40, s.hy = 200; }, 2 * held_box},
      {"nothing changed", [] {}, held_box},
      {"a piece on the board moved", [&] { s.x[2] += 20; }, held_box + 2 * board_box},
      {"both moved, far apart", [&] { s.x[4] -= 5, s.hx = 290, s.hy = 20; },
       2 * held_box + 2 * board_box},
      {"it turned", [&] { s.turn = 40; }, 2 * held_box},
      {"an overlay came", [&] { s.overlay = true; }},
      {"the piece moved over it", [&] { s.hx = 170, s.hy = 130; }},
      {"and moved again", [&] { s.hx = 180, s.hy = 126; }, 2 * held_box},
      {"the overlay went", [&] { s.overlay = false; }},
      {"the piece was put down", [&] { s.in_hand = false; }},
      {"it was taken up", [&] { s.in_hand = true; }, held_box},
      {"a frame drawn whole",
       [&] {
         s.whole = true;
         s.hx -= 30;
       }},
      {"the still picture again",
       [&] {
         s.whole = false;
         s.hx += 30;
       }},
      {"moved after that", [&] { s.hy += 9; }, 2 * held_box},
      {"the display painted over the window", [] {}, -1, true},
      {"moved after that", [&] { s.hx -= 7; }, 2 * held_box},
      {"the clear colour changed", [&] { s.cls = 90; }},
  };
  for (int k = 0; k < 12; ++k)
    steps.push_back({"moved in a circle",
                     [&s, k] {
                       s.hx = 160 + 60 * std::cos(k * 0.6f);
                       s.hy = 120 + 50 * std::sin(k * 0.6f);
                     },
                     2 * held_box});

  // The X server's own events about the new window (its map, exposes) may
  // come late on a busy machine, and each rightly has a frame go in whole:
  // frames until one is left out.
  for (int i = 0;; ++i) {
    ASSERT_LT(i, 200) << "the window never settled";
    const int before = g_unchanged_frames;
    frame(false);
    plat::Flip();
    if (g_unchanged_frames != before) break;
    SDL_Delay(10);
  }

  // The frames in parts first, each as the window shows it then; then the
  // same frames again, each drawn whole.
  std::vector<std::vector<Argb>> shown, back;
  r->TakeStats();
  for (const Step& step : steps) {
    step.change();
    if (step.paint_over) PaintOverAndExpose();
    frame(false);
    back.push_back(Back());
    const int64_t put = r->TakeStats().shown_pixels;
    if (step.most_shown >= 0 && plat::sdl::PresentsInParts()) {
      EXPECT_LE(put, step.most_shown) << step.what;
    }
    plat::Flip();
    shown.push_back(Shown());
  }
  s = Scene();
  for (size_t i = 0; i < steps.size(); ++i) {
    steps[i].change();
    frame(true);
    const std::vector<Argb> want = Back();
    plat::Flip();
    EXPECT_EQ(Differing(back[i], want), "") << i << ": " << steps[i].what << " (back buffer)";
    EXPECT_EQ(Differing(shown[i], want), "") << i << ": " << steps[i].what << " (window)";
  }
}

// The voluntary context switches of a thread of this process so far: each
// one is a sleep and a wakeup.
long Sleeps(pid_t tid) {
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::atol(line.c_str() + 24);
  return -1;
}

// A screen that repeats its frame sleeps in Flip until something comes, and
// wakes for it wherever it comes from: input, an expose, a Wake on another
// thread, a close request by a signal that reached another thread. Meanwhile
// it never wakes; after it the frame is drawn again (or the close request is
// there).
TEST_F(Presenting, AStillScreenSleepsUntilSomethingComes) {
  plat::ImageRef img = Solid(20, 20, 0xFFFF0000u, 0);
  auto take = [&] {
    for (int i = 0; i < 200; ++i) {
      if (plat::RepeatFrame()) return true;
      plat::SetColor(255, 255, 255);
      plat::Cls();
      plat::DrawImage(img, 10, 10);
      plat::Flip();
      SDL_Delay(10);
    }
    return false;
  };
  const Uint32 window = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
  auto push = [](SDL_Event ev) { SDL_PushEvent(&ev); };
  const struct {
    const char* what;
    std::function<void()> come;
    bool close;
  } comings[] = {
      {"a mouse motion",
       [&] {
         SDL_Event ev{};
         ev.type = SDL_MOUSEMOTION;
         ev.motion.windowID = window;
         ev.motion.x = ev.motion.y = 7;
         push(ev);
       },
       false},
      {"an expose",
       [&] {
         SDL_Event ev{};
         ev.type = SDL_WINDOWEVENT;
         ev.window.event = SDL_WINDOWEVENT_EXPOSED;
         ev.window.windowID = window;
         push(ev);
       },
       false},
      {"a wake", [] { plat::detail::Wake(); }, false},
      // raise() sends it to the thread that calls it.
      {"SIGTERM on another thread", [] { raise(SIGTERM); }, true},
  };
  const pid_t game = gettid();
  for (const auto& c : comings) {
    SCOPED_TRACE(c.what);
    // The X server's own late events about the window rightly wake it
    // early: then again.
    bool slept = false, woken_by_it = false;
    std::atomic<bool> rescued{false};
    for (int tries = 0; tries < 5 && !woken_by_it; ++tries) {
      ASSERT_TRUE(take());
      std::atomic<bool> came{false}, back{false};
      std::thread other([&] {
        // Until the game's thread has slept 300 ms without a wakeup (it does
        // not while Flip polls at the frame rate), for at most 10 s.
        long last = Sleeps(game);
        for (int quiet = 0, waited = 0; quiet < 300 && waited < 10000; waited += 50) {
          SDL_Delay(50);
          const long now = Sleeps(game);
          quiet = now == last ? quiet + 50 : 0;
          slept = quiet >= 300;
          last = now;
        }
        came = true;
        c.come();
        // A game that sleeps on is woken after 10 s, to fail the test.
        for (int waited = 0; !back && waited < 10000; waited += 10) SDL_Delay(10);
        if (!back) {
          rescued = true;
          SDL_Event nothing{};
          nothing.type = SDL_USEREVENT;
          SDL_PushEvent(&nothing);
        }
      });
      plat::Flip();
      back = true;
      woken_by_it = came;
      other.join();
    }
    EXPECT_TRUE(slept) << "the game's thread kept waking";
    EXPECT_TRUE(woken_by_it);
    EXPECT_FALSE(rescued) << "it did not wake";
    if (c.close) {
      EXPECT_TRUE(plat::AppTerminate());
      plat::detail::ResetInput();
    } else {
      EXPECT_FALSE(plat::RepeatFrame());
    }
    plat::Flip();
  }
}

}  // namespace
