// A picture the player chose decodes beside the frames in a real window:
// while a slow one decodes, the window goes on showing its frame at the
// frame rate.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "child_process.h"
#include "front/front.h"
#include "platform/platform.h"
#include "sdl_window.h"
#include "test_home.h"

namespace {

using Clock = std::chrono::steady_clock;

// When this process ran each frame: presented, or left out as showing what
// the window showed (the backend tells the function below by name).
std::mutex g_mu;
std::vector<Clock::time_point> g_frames;
void NoteFrame() {
  std::lock_guard<std::mutex> lock(g_mu);
  g_frames.push_back(Clock::now());
}

}  // namespace

extern "C" void SDL_GL_SwapWindow(void* window) {
  static const auto real = reinterpret_cast<void (*)(void*)>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
  real(window);
  NoteFrame();
}

extern "C" void vud_unchanged_frame() { NoteFrame(); }

namespace {

// A progressive JPEG of w x h pixels with detail everywhere, by ImageMagick
// from a picture written here: each of its scans is a pass over the whole
// picture, so it takes long to decode. "" when it could not be made.
std::string SlowJpeg(int w, int h) {
  const std::string ppm = TestHome() + "/slow.ppm";
  std::string jpeg = TestHome() + "/slow.jpg";
  std::ofstream out(ppm, std::ios::binary);
  out << "P6\n" << w << " " << h << "\n255\n";
  std::vector<char> row(size_t(w) * 3);
  uint32_t seed = 7;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      seed = seed * 1664525u + 1013904223u;
      row[3 * x] = char(x * 255 / w);
      row[3 * x + 1] = char(seed >> 24);
      row[3 * x + 2] = char(y * 255 / h);
    }
    out.write(row.data(), std::streamsize(row.size()));
  }
  out.close();
  const std::string convert = child::FindProgram("convert");
  if (out.fail() || convert.empty() ||
      child::Run(
          {convert, ppm, "-quality", "95", "-sampling-factor", "1x1", "-interlace", "JPEG", jpeg},
          {}, 120) != 0)
    return "";
  return jpeg;
}

TEST(LoadWindow, ASlowPictureLeavesTheWindowShowingItsFrames) {
  InstallSdlOnce("VudivUdover load");
  const std::string path = SlowJpeg(4000, 3000);
  if (path.empty()) GTEST_SKIP() << "needs ImageMagick's convert to make the picture";
  ASSERT_TRUE(plat::Graphics(320, 240));
  plat::SetClsColor(30, 120, 200);
  plat::Cls();
  plat::Flip();

  const Clock::time_point start = Clock::now();
  plat::PixmapRef picture;
  {
    const plat::TLoadBesideFrames beside;
    picture = plat::LoadPixmap(path);
  }
  const Clock::time_point end = Clock::now();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->Width(), 4000);
  EXPECT_EQ(picture->Height(), 3000);

  std::vector<Clock::time_point> frames;
  {
    std::lock_guard<std::mutex> lock(g_mu);
    for (const Clock::time_point t : g_frames)
      if (t > start) frames.push_back(t);
  }
  const auto ms = [](Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
  };
  const double load = ms(end - start);
  // Frames came all through the decode: none of the gaps between them,
  // from its start to its end, comes near the whole load, however busy the
  // machine (a frame is due every 17 ms).
  double longest = 0;
  Clock::time_point last = start;
  for (const Clock::time_point t : frames) {
    longest = std::max(longest, ms(t - last));
    last = t;
  }
  longest = std::max(longest, ms(end - last));
  EXPECT_GE(frames.size(), 3u) << "a load of " << load << " ms";
  EXPECT_LT(longest, load / 2) << frames.size() << " frames in a load of " << load << " ms";
  // They showed the frame drawn before it.
  const plat::PixmapRef shown = plat::GrabPixmap(160, 120, 1, 1);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->ReadPixel(0, 0) & 0xFFFFFFu, 0x1E78C8u);
}

// Why a picture was refused reaches the game's thread from the one that
// decoded it: for its size alone, or for the memory.
TEST(LoadWindow, WhyAPictureWasRefusedIsToldOnTheGamesThread) {
  InstallSdlOnce("VudivUdover load");
  ASSERT_TRUE(plat::Graphics(320, 240));
  // A BMP of 2 x 2 pixels, 24 bits, bottom-up.
  std::string bmp = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  40,
                     0,   0,   0,  2, 0, 0, 0, 2, 0, 0, 0,  1, 0, 24, 0};
  bmp.resize(70, '\x40');
  std::fill(bmp.begin() + 30, bmp.begin() + 54, '\0');
  std::string wide = bmp;
  wide.replace(18, 4, std::string{'\xA0', '\x86', '\x01', '\0'});  // 100000 pixels wide
  const std::string path = TestHome() + "/small.bmp", too_wide = TestHome() + "/wide.bmp";
  std::ofstream(path, std::ios::binary) << bmp;
  std::ofstream(too_wide, std::ios::binary) << wide;
  const struct {
    const char* name;
    std::string file;
    bool short_of_memory, opens, too_large;
  } cases[] = {
      {"a picture that opens", path, false, true, false},
      {"one too wide", too_wide, false, false, true},
      {"one the memory can't hold", path, true, false, false},
  };
  for (const auto& c : cases) {
    plat::detail::SetPicturesShortOfMemory(c.short_of_memory, false);
    plat::PixmapRef picture;
    {
      const plat::TLoadBesideFrames beside;
      picture = plat::LoadPixmap(c.file);
    }
    plat::detail::SetPicturesShortOfMemory(false, false);
    EXPECT_EQ(picture != nullptr, c.opens) << c.name;
    EXPECT_EQ(plat::LastLoadTooLarge(), c.too_large) << c.name;
    EXPECT_EQ(plat::LastLoadOutOfMemory(), c.short_of_memory) << c.name;
  }
}

}  // namespace
