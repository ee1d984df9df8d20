// Draws 100 rotated, alpha-blended 200 x 200 textured quads per frame in a
// 1500 x 1125 window and reports, per frame, the CPU time our own code spends
// building and submitting the draw calls and the whole frame time (submission,
// the rasteriser's work and the buffer swap), with and without atlas packing;
// then the fill of a full-window backdrop, plain and sampled.
//
//   xvfb-run -a -s '-screen 0 1920x1200x24' build/bench/draw/draw_bench [frames]
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <SDL_opengl.h>

#include "backend.h"
#include "platform/platform.h"
#include "renderer.h"
#include "sdl_backend.h"

namespace {

double Now(clockid_t clock) {
  timespec ts;
  clock_gettime(clock, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct Result {
  double submit_cpu, submit_wall, frame_wall;
  int draw_calls, binds;
};

Result Run(bool atlas, int frames) {
  plat::sdl::Renderer* r = plat::sdl::ActiveRenderer();
  r->SetAtlasEnabled(atlas);
  std::vector<plat::ImageRef> pieces;
  for (int i = 0; i < 100; ++i) {
    plat::PixmapRef pm = plat::TPixmap::Create(200, 200, plat::PixFormat::RGBA8888);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 200; ++x) {
        const int dx = x - 100, dy = y - 100;
        const uint32_t a = dx * dx + dy * dy < 95 * 95 ? 255u : 0u;  // a round piece
        pm->WritePixel(x, y,
                       a << 24 | static_cast<uint32_t>((x + i * 7) & 255) << 16 |
                           static_cast<uint32_t>((y + i * 13) & 255) << 8 | (i * 37 & 255));
      }
    plat::ImageRef img = plat::LoadImage(pm, plat::FILTEREDIMAGE);
    plat::MidHandleImage(img);
    pieces.push_back(img);
  }
  auto frame = [&](int f) {
    plat::Cls();
    plat::SetBlend(plat::ALPHABLEND);
    for (int i = 0; i < 100; ++i) {
      plat::SetRotation(static_cast<float>(i * 17 + f * 2));
      plat::SetAlpha(0.6f + 0.4f * static_cast<float>((i * 7) % 10) / 10.0f);
      plat::DrawImage(pieces[i], 150.0f + 130.0f * (i % 10), 120.0f + 100.0f * (i / 10));
    }
    plat::SetAlpha(1);
    plat::SetRotation(0);
  };
  // The first frames upload the textures; they are not measured.
  for (int f = 0; f < 5; ++f) {
    frame(f);
    plat::detail::Current().Present();
  }
  glFinish();
  r->TakeStats();
  Result res{};
  double t_all = Now(CLOCK_MONOTONIC);
  for (int f = 0; f < frames; ++f) {
    const double c0 = Now(CLOCK_THREAD_CPUTIME_ID), w0 = Now(CLOCK_MONOTONIC);
    frame(f);
    plat::sdl::FlushDrawing();  // the draws to the renderer, its batch to GL: our submission
    res.submit_cpu += Now(CLOCK_THREAD_CPUTIME_ID) - c0;
    res.submit_wall += Now(CLOCK_MONOTONIC) - w0;
    plat::detail::Current().Present();
    glFinish();
    plat::PollSystem();
  }
  res.frame_wall = (Now(CLOCK_MONOTONIC) - t_all) / frames;
  res.submit_cpu /= frames;
  res.submit_wall /= frames;
  plat::sdl::Renderer::Stats st = r->TakeStats();
  res.draw_calls = st.draw_calls / frames;
  res.binds = st.texture_binds / frames;
  return res;
}

// A fading overlay's backdrop: black at a changing alpha over the whole
// window, as one rectangle (a plain fill) and as tiles below the large-fill
// size (white sampled from an atlas page, as small rectangles are). Only
// the fill is timed, from a finished pipeline to a finished one.
void Backdrops(int frames) {
  plat::PixmapRef pm = plat::TPixmap::Create(1500, 1125, plat::PixFormat::RGBA8888);
  for (int y = 0; y < 1125; ++y)
    for (int x = 0; x < 1500; ++x)
      pm->WritePixel(x, y,
                     0xFF000000u | static_cast<uint32_t>(x & 255) << 16 |
                         static_cast<uint32_t>(y & 255) << 8 | ((x ^ y) & 255));
  plat::ImageRef ground = plat::LoadImage(pm);
  std::printf("\n%-34s %12s %12s\n", "backdrop, 1500x1125 at alpha 0-0.8", "median ms", "p90 ms");
  for (bool whole : {true, false}) {
    std::vector<double> ms;
    for (int f = 0; f < frames + 5; ++f) {
      plat::SetBlend(plat::ALPHABLEND);
      plat::SetAlpha(1);
      plat::SetColor(255, 255, 255);
      plat::DrawImage(ground, 0, 0);
      plat::sdl::FlushDrawing();
      glFinish();
      const double t0 = Now(CLOCK_MONOTONIC);
      plat::SetColor(0, 0, 0);
      plat::SetAlpha(0.8f * static_cast<float>(f % 90) / 90.0f);
      if (whole) {
        plat::DrawRect(0, 0, 1500, 1125);
      } else {
        for (int y = 0; y < 1125; y += 100)
          for (int x = 0; x < 1500; x += 100) plat::DrawRect(x, y, 100, std::min(100, 1125 - y));
      }
      plat::sdl::FlushDrawing();
      glFinish();
      if (f >= 5) ms.push_back(Now(CLOCK_MONOTONIC) - t0);
      plat::detail::Current().Present();
      plat::PollSystem();
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-34s %12.3f %12.3f\n",
                whole ? "one rectangle (plain fill)" : "100x100 tiles (sampled white)",
                ms[ms.size() / 2], ms[ms.size() * 9 / 10]);
  }
  plat::SetAlpha(1);
  plat::SetColor(255, 255, 255);
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
  plat::SetGraphicsDriver();
  plat::SetAppTitle("VudivUdover draw bench");
  if (!plat::Graphics(1500, 1125)) {
    std::fprintf(stderr, "draw_bench: no 1500 x 1125 window\n");
    return 1;
  }
  plat::SetClsColor(40, 60, 80);
  std::printf("100 rotated alpha-blended 200x200 quads, 1500x1125, %d frames, %s\n", frames,
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  std::printf("%-10s %16s %16s %16s %11s %9s\n", "textures", "submit CPU ms", "submit wall ms",
              "frame ms", "draw calls", "binds");
  for (bool atlas : {true, false}) {
    Result r = Run(atlas, frames);
    std::printf("%-10s %16.3f %16.3f %16.3f %11d %9d\n", atlas ? "atlas" : "separate", r.submit_cpu,
                r.submit_wall, r.frame_wall, r.draw_calls, r.binds);
  }
  Backdrops(frames);
  plat::detail::Current().Shutdown();
  return 0;
}
