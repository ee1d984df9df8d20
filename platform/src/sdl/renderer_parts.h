// What the parts of the renderer share inside the SDL backend: the GL entry
// points beyond 1.1 (loaded by Init), small state helpers and the records of
// textures and of the still picture's draws. Code outside the renderer goes
// through renderer.h.
#pragma once

#include <SDL_opengl.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "renderer.h"

namespace plat::sdl {

// Entry points beyond GL 1.1, loaded once the context exists (renderer.cpp).
extern PFNGLGENFRAMEBUFFERSPROC pGenFramebuffers;
extern PFNGLDELETEFRAMEBUFFERSPROC pDeleteFramebuffers;
extern PFNGLBINDFRAMEBUFFERPROC pBindFramebuffer;
extern PFNGLFRAMEBUFFERTEXTURE2DPROC pFramebufferTexture2D;
extern PFNGLCHECKFRAMEBUFFERSTATUSPROC pCheckFramebufferStatus;
extern PFNGLGENERATEMIPMAPPROC pGenerateMipmap;
extern PFNGLBLITFRAMEBUFFERPROC pBlitFramebuffer;
using ClipControlProc = void (*)(GLenum, GLenum);
extern ClipControlProc pClipControl;

inline float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

inline void StateColor(const DrawState& s, float out[4]) {
  out[0] = std::clamp(s.red, 0, 255) / 255.0f;
  out[1] = std::clamp(s.green, 0, 255) / 255.0f;
  out[2] = std::clamp(s.blue, 0, 255) / 255.0f;
  out[3] = Clamp01(s.alpha);
}

// A draw these blends make wholly transparent changes no pixel: the
// overlays draw their words at alpha 0 before they fade in.
inline bool Invisible(const DrawState& s, const float c[4]) {
  return c[3] <= 0.0f && (s.blend == Blend::Alpha || s.blend == Blend::Light);
}

// Alpha too: the target stays opaque.
inline void ClearTo(float r, float g, float b) {
  glClearColor(r, g, b, 1.0f);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
}

// Atlas borders repeat the edge texels so that bilinear filtering (and the
// first mip levels) never reach a neighbour.
inline int BorderFor(bool mipmapped) { return mipmapped ? 4 : 2; }

// The transparent texels around a soft-edged image's frame: the filtered
// draw fades its edge into them instead of cutting it off where the
// triangles end, down to the half size at which the fly-in starts.
inline int MarginFor(int flags) { return (flags & SOFTEDGEIMAGE) ? 2 : 0; }

// A recorded clear in the still picture, its colour in the one vertex.
inline constexpr int kClearOp = -1;

struct Renderer::Page {
  GLuint texture = 0;
  bool filtered = false, mipmapped = false;
  bool mips_dirty = false;
  int size = kPageSize;
  ShelfPacker packer{kPageSize, kPageSize};
  float white_u = 0, white_v = 0;
};

struct Renderer::FrameTex {
  Page* page = nullptr;    // atlas entry, or
  GLuint own_texture = 0;  // a texture of its own
  ShelfPacker::Slot slot;
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  uint64_t version = 0;        // the image version last uploaded
  bool uploaded = false;       // its slot or texture holds pixels
  bool opaque = false;         // an own texture whose pixels all have alpha 255
  int w = 0, h = 0;            // its texels, the margin included
  int margin = 0;              // transparent texels around the image's frame
  std::vector<float> outline;  // what shows of it (CoverOutline), or empty
};

struct Renderer::ImageTex {
  std::weak_ptr<Renderer*> owner;
  std::vector<FrameTex> frames;
  uint64_t serial = 0;  // tells images apart in the still picture's record
  ~ImageTex() {
    if (auto r = owner.lock()) {
      for (FrameTex& ft : frames) (*r)->ReleaseFrame(ft);
    }
  }
};

// One recorded draw: what it shows and where its vertices are.
struct Renderer::StillOp {
  uint64_t key[3];  // image serial, frame, version; zeros for the white block
  GLuint texture;
  Page* page;
  int blend;  // kClearOp: a clear, its colour in the one vertex
  size_t first, count;
};

}  // namespace plat::sdl
