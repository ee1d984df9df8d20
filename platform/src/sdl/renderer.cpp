// The renderer's set-up: what the context offers (its version and
// extensions, and the entry points that go with them), the fixed GL state,
// the target's size and projection, and the end of it all.
#include "renderer_parts.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace plat::sdl {

// Entry points beyond GL 1.1, loaded once the context exists.
PFNGLGENFRAMEBUFFERSPROC pGenFramebuffers;
PFNGLDELETEFRAMEBUFFERSPROC pDeleteFramebuffers;
PFNGLBINDFRAMEBUFFERPROC pBindFramebuffer;
PFNGLFRAMEBUFFERTEXTURE2DPROC pFramebufferTexture2D;
PFNGLCHECKFRAMEBUFFERSTATUSPROC pCheckFramebufferStatus;
PFNGLGENERATEMIPMAPPROC pGenerateMipmap;
PFNGLBLITFRAMEBUFFERPROC pBlitFramebuffer;
ClipControlProc pClipControl;

namespace {

template <class F>
bool LoadProc(F& f, const std::string& name) {
  f = reinterpret_cast<F>(SDL_GL_GetProcAddress(name.c_str()));
  return f != nullptr;
}

// major * 10 + minor, from the start of GL_VERSION ("4.5 (Compatibility ...").
int GlVersion() {
  const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  int major = 0, minor = 0;
  if (!v || std::sscanf(v, "%d.%d", &major, &minor) != 2) return 0;
  return major * 10 + std::min(minor, 9);
}

bool HasExtension(const char* name) { return SDL_GL_ExtensionSupported(name) == SDL_TRUE; }

}  // namespace

Renderer::Renderer() : self_(std::make_shared<Renderer*>(this)) {}

Renderer::~Renderer() { Shutdown(); }

bool Renderer::Init() {
  // A non-null pointer from SDL_GL_GetProcAddress proves nothing (GLX hands
  // one out for any name): what the context offers is its version and its
  // extensions. EXT_framebuffer_object's entry points carry its suffix.
  const int version = GlVersion();
  const bool core_fbo = version >= 30 || HasExtension("GL_ARB_framebuffer_object");
  const std::string s = core_fbo ? "" : "EXT";
  detected_ = {};
  if (core_fbo || HasExtension("GL_EXT_framebuffer_object")) {
    detected_.fbo = LoadProc(pGenFramebuffers, "glGenFramebuffers" + s) &&
                    LoadProc(pDeleteFramebuffers, "glDeleteFramebuffers" + s) &&
                    LoadProc(pBindFramebuffer, "glBindFramebuffer" + s) &&
                    LoadProc(pFramebufferTexture2D, "glFramebufferTexture2D" + s) &&
                    LoadProc(pCheckFramebufferStatus, "glCheckFramebufferStatus" + s);
    detected_.generate_mipmap = LoadProc(pGenerateMipmap, "glGenerateMipmap" + s);
    if (detected_.fbo && (core_fbo || HasExtension("GL_EXT_framebuffer_blit")))
      detected_.blit = LoadProc(pBlitFramebuffer, "glBlitFramebuffer" + s);
  }
  if (version >= 45 || HasExtension("GL_ARB_clip_control"))
    detected_.clip_control = LoadProc(pClipControl, "glClipControl");
  // GL 1.4 builds the levels at each upload when asked to.
  detected_.auto_mipmap = version >= 14 || HasExtension("GL_SGIS_generate_mipmap");
  features_ = detected_;

  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_texture_);
  if (max_texture_ < 64) max_texture_ = 64;

  // Exact colours: no dithering, no smoothing, nothing but what we blend.
  glDisable(GL_DITHER);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glDisable(GL_LINE_SMOOTH);
  glDisable(GL_POLYGON_SMOOTH);
  glDisable(GL_MULTISAMPLE);
  glEnable(GL_TEXTURE_2D);
  texturing_ = true;
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glAlphaFunc(GL_GEQUAL, 0.5f);
  // Destination alpha stays as cleared (1): grabs and the window never see
  // anything but opaque pixels.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  ready_ = true;
  return true;
}

void Renderer::Shutdown() {
  if (!ready_) return;
  verts_.clear();
  for (auto& p : pages_) glDeleteTextures(1, &p->texture);
  pages_.clear();
  auto free = [this](StillLayer& l) {
    FreeStillLayer(l);
    l = StillLayer();
  };
  for (StillLayer& l : layers_) free(l);
  for (StillLayer& l : kept_) free(l);
  bottom_picture_ = 0;
  recording_ = false;
  pending_ = stack_on_ = ahead_return_ = -1;
  offscreen_ = false;
  window_picture_ = 0;
  window_draws_.Clear();
  window_damage_.Clear();
  batch_tex_ = bound_tex_ = 0;
  batch_page_ = nullptr;
  batch_blend_ = applied_blend_ = -1;
  // Images that outlive the context must not touch it.
  self_ = std::make_shared<Renderer*>(this);
  ready_ = false;
}

void Renderer::SetWindowSize(int width, int height) {
  window_w_ = width;
  window_h_ = height;
  UseTarget(width, height);
  WindowLost();
}

void Renderer::WindowLost() {
  window_picture_ = 0;
  window_draws_.Clear();
  window_damage_.Add({0, 0, window_w_, window_h_});
}

void Renderer::WindowPresented(bool kept) {
  window_damage_.Clear();
  if (!kept) {
    window_picture_ = 0;
    window_draws_.Clear();
  }
}

void Renderer::UseTarget(int width, int height) {
  Flush();
  target_w_ = width;
  target_h_ = height;
  glViewport(0, 0, width, height);
  Project(width, height, false);
}

void Renderer::Project(int width, int height, bool rows_top_down) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Window pixels, y down, pixel centres at +0.5; the target's first row is
  // the window's bottom one, or its top one when turned.
  if (rows_top_down) {
    glOrtho(0, width, 0, height, -1, 1);
  } else {
    glOrtho(0, width, height, 0, -1, 1);
  }
  glMatrixMode(GL_MODELVIEW);
}

void Renderer::LimitFeatures(const Features& allowed) {
  Flush();
  features_.fbo = detected_.fbo && allowed.fbo;
  features_.blit = detected_.blit && allowed.blit;
  features_.clip_control = detected_.clip_control && allowed.clip_control;
  features_.generate_mipmap = detected_.generate_mipmap && allowed.generate_mipmap;
  features_.auto_mipmap = detected_.auto_mipmap && allowed.auto_mipmap;
}

bool Renderer::PrepareDrawing(bool whole) {
  if (whole) {
    // Again for a new window: what is made already costs nothing.
    prepared_ = 0;
    while (PrepareDrawing(false)) {
    }
    return false;
  }
  if (!ready_ || recording_ || prepared_ >= kPrepareParts) return false;
  Flush();
  const int part = prepared_++;
  if (part == 0) {
    // A cut sends its pieces (filtered, without mipmaps) in its progress
    // frames: an empty page ready keeps the making of one out of them.
    bool spare = false;
    for (const auto& p : pages_)
      spare = spare || (p->filtered && !p->mipmapped && p->packer.Unused());
    if (atlas_enabled_ && !spare) NewPage(true, false);
    return true;
  }
  bool targets = StillPossible();
  if (part == 1) {
    for (StillLayer& l : layers_) targets = targets && StillTarget(l);
    // The other screens' pictures too; the driver takes their memory only
    // where they are drawn.
    for (int k = 0; k < kStillPictures; ++k)
      if (k != bottom_picture_) targets = targets && StillTarget(kept_[k]);
  }
  // The draws below go into a layer that no screen shows yet, so that the
  // window's picture need not be made whole again for them.
  StillLayer& spare = layers_[kStillLayers - 1];
  if (!targets || !spare.fbo || spare.w != target_w_ || spare.h != target_h_) {
    prepared_ = kPrepareParts;
    return false;
  }
  if (part == 1) return true;
  pBindFramebuffer(GL_FRAMEBUFFER, spare.fbo);
  offscreen_ = true;
  StillRowsTopDown(true);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 1, 1);
  // llvmpipe builds the code of a draw for each blend and kind of texture
  // (a power of two or not, filtered), and clears part of a target by
  // drawing: a partial redraw of the still picture's. Each one takes tens of
  // milliseconds, so each is a part of its own.
  if (part == 2) {
    ClearTo(0, 0, 0);
  } else {
    // An atlas page's draws, an own texture's (the menu table, the board's
    // picture) and a backdrop's fill.
    const struct {
      int texels;  // on a side; 0 for none
      Blend blend;
    } kinds[] = {{4, Blend::Alpha}, {4, Blend::Light}, {3, Blend::Alpha}, {0, Blend::Alpha}};
    static_assert(3 + std::size(kinds) == kPrepareParts);
    const auto& kind = kinds[part - 3];
    const uint8_t texels[4 * 4 * 4] = {};
    GLuint texture = 0;
    if (kind.texels > 0) {
      texture = NewTexture(true, false);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kind.texels, kind.texels, 0, GL_RGBA,
                   GL_UNSIGNED_BYTE, texels);
    }
    const Vertex tri[3] = {
        {0, 0, 0, 0, 1, 1, 1, 0.5f}, {1, 0, 1, 0, 1, 1, 1, 0.5f}, {0, 1, 0, 1, 1, 1, 1, 0.5f}};
    UseTexturing(texture != 0);
    ApplyBlend(kind.blend);
    DrawTriangles(tri, 3);
    if (texture) glDeleteTextures(1, &texture);
    bound_tex_ = 0;
  }
  glDisable(GL_SCISSOR_TEST);
  StillRowsTopDown(false);
  offscreen_ = false;
  pBindFramebuffer(GL_FRAMEBUFFER, 0);
  spare.stale = true;
  Renewed(spare);
  return prepared_ < kPrepareParts;
}

Renderer::Stats Renderer::TakeStats() {
  Stats s = stats_;
  stats_ = {};
  return s;
}

}  // namespace plat::sdl
