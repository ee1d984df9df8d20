#include "renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "triangulate.h"

namespace plat::sdl {

namespace {

// Entry points beyond GL 1.1, loaded once the context exists.
PFNGLGENFRAMEBUFFERSPROC pGenFramebuffers;
PFNGLDELETEFRAMEBUFFERSPROC pDeleteFramebuffers;
PFNGLBINDFRAMEBUFFERPROC pBindFramebuffer;
PFNGLFRAMEBUFFERTEXTURE2DPROC pFramebufferTexture2D;
PFNGLCHECKFRAMEBUFFERSTATUSPROC pCheckFramebufferStatus;
PFNGLGENERATEMIPMAPPROC pGenerateMipmap;
PFNGLBLITFRAMEBUFFERPROC pBlitFramebuffer;
using ClipControlProc = void (*)(GLenum, GLenum);
ClipControlProc pClipControl;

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

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

void StateColor(const DrawState& s, float out[4]) {
  out[0] = std::clamp(s.red, 0, 255) / 255.0f;
  out[1] = std::clamp(s.green, 0, 255) / 255.0f;
  out[2] = std::clamp(s.blue, 0, 255) / 255.0f;
  out[3] = Clamp01(s.alpha);
}

// Alpha too: the target stays opaque.
void ClearTo(float r, float g, float b) {
  glClearColor(r, g, b, 1.0f);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
}

// Atlas borders repeat the edge texels so that bilinear filtering (and the
// first mip levels) never reach a neighbour.
int BorderFor(bool mipmapped) { return mipmapped ? 4 : 2; }

}  // namespace

struct Renderer::Page {
  GLuint texture = 0;
  bool filtered = false, mipmapped = false;
  bool mips_dirty = false;
  int size = kPageSize;
  ShelfPacker packer{kPageSize, kPageSize};
  float white_u = 0, white_v = 0;
};

struct Renderer::FrameTex {
  Page* page = nullptr;        // atlas entry, or
  GLuint own_texture = 0;      // a texture of its own
  ShelfPacker::Slot slot;
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  uint64_t version = 0;        // the image version last uploaded
  bool uploaded = false;       // its slot or texture holds pixels
  bool opaque = false;         // an own texture whose pixels all have alpha 255
  int w = 0, h = 0;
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
  int blend;        // kClearOp: a clear, its colour in the one vertex
  size_t first, count;
};

namespace {
constexpr int kClearOp = -1;

bool Opaque(const TPixmap& pm) {
  if (!HasAlpha(pm.Format())) return true;
  for (int y = 0; y < pm.Height(); ++y) {
    const uint8_t* row = pm.Pixels() + static_cast<size_t>(y) * pm.Pitch();
    for (int x = 0; x < pm.Width(); ++x)
      if (row[x * 4 + 3] != 255) return false;
  }
  return true;
}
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
  if (fbo_) pDeleteFramebuffers(1, &fbo_);
  if (fbo_tex_) glDeleteTextures(1, &fbo_tex_);
  fbo_ = fbo_tex_ = 0;
  for (StillLayer& l : layers_) {
    FreeStillLayer(l);
    l.now.reset();
    l = StillLayer();
  }
  recording_ = false;
  pending_ = stack_on_ = -1;
  fbo_w_ = fbo_h_ = 0;
  offscreen_ = false;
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
  if (!offscreen_) UseTarget(width, height);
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

Renderer::Stats Renderer::TakeStats() {
  Stats s = stats_;
  stats_ = {};
  return s;
}

// ---------------------------------------------------------------- textures

GLuint Renderer::NewTexture(bool filtered, bool mipmapped) {
  // Without any way to build levels a mipmapped texture would be incomplete.
  mipmapped = mipmapped && (features_.generate_mipmap || features_.auto_mipmap);
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  bound_tex_ = t;
  ++stats_.texture_binds;
  GLint min = filtered ? (mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR)
                       : (mipmapped ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filtered ? GL_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  if (mipmapped && !features_.generate_mipmap)
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
  return t;
}

Renderer::Page* Renderer::NewPage(bool filtered, bool mipmapped) {
  auto page = std::make_unique<Page>();
  page->filtered = filtered;
  page->mipmapped = mipmapped;
  page->texture = NewTexture(filtered, mipmapped);
  // Mipmapped pages are smaller: every upload into one rebuilds its levels.
  if (mipmapped) {
    page->size = kMipPageSize;
    page->packer = ShelfPacker(kMipPageSize, kMipPageSize);
  }
  // Left undefined: only uploaded slots (with their borders) are ever sampled.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, page->size, page->size, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               nullptr);
  // A white block for rectangles, lines and polygons, so they join the batch
  // of the images around them.
  constexpr int kWhite = 8;
  ShelfPacker::Slot w = page->packer.Reserve(kWhite, kWhite);
  std::vector<uint8_t> white(kWhite * kWhite * 4, 255);
  glTexSubImage2D(GL_TEXTURE_2D, 0, w.x, w.y, kWhite, kWhite, GL_RGBA, GL_UNSIGNED_BYTE,
                  white.data());
  page->white_u = (w.x + kWhite / 2.0f) / page->size;
  page->white_v = (w.y + kWhite / 2.0f) / page->size;
  page->mips_dirty = mipmapped;
  pages_.push_back(std::move(page));
  return pages_.back().get();
}

void Renderer::ReleaseFrame(FrameTex& ft) {
  if (!ready_) return;
  // Recorded draws from its slot are drawn before anything else moves in.
  if (recording_ && (ft.page || ft.own_texture)) Flush();
  if (ft.own_texture) {
    if (batch_tex_ == ft.own_texture) Flush();
    glDeleteTextures(1, &ft.own_texture);
    if (bound_tex_ == ft.own_texture) bound_tex_ = 0;
    ft.own_texture = 0;
  }
  if (ft.page) {
    // Quads batched from this slot are drawn before anything else moves in.
    if (ft.page == batch_page_) Flush();
    ft.page->packer.Release(ft.slot);
    ft.page = nullptr;
    DropEmptyPages();
  }
  ft.version = 0;
  ft.uploaded = false;
}

void Renderer::DropEmptyPages() {
  // Keep one empty page of each kind, so a puzzle cut anew doesn't churn.
  for (size_t i = 0; i < pages_.size();) {
    Page* p = pages_[i].get();
    bool spare = p->packer.Unused();
    if (spare) {
      bool another = false;
      for (auto& q : pages_)
        if (q.get() != p && q->filtered == p->filtered && q->mipmapped == p->mipmapped &&
            q->packer.Unused())
          another = true;
      if (another && p != batch_page_) {
        glDeleteTextures(1, &p->texture);
        if (bound_tex_ == p->texture) bound_tex_ = 0;
        pages_.erase(pages_.begin() + static_cast<long>(i));
        continue;
      }
    }
    ++i;
  }
}

void Renderer::ImageChanged(TImage& image, int frame) {
  if (auto* it = static_cast<ImageTex*>(image.backend_data.get())) {
    if (frame < 0) {
      for (FrameTex& ft : it->frames) ft.version = 0;
    } else if (frame < static_cast<int>(it->frames.size())) {
      it->frames[frame].version = 0;
    }
  }
  // Frames for the atlas go up at once: a cut then sends each piece while
  // its progress frame waits, not all of them in the fly-in's first frame.
  if (!ready_ || !atlas_enabled_) return;
  const int b = BorderFor((image.flags & MIPMAPPEDIMAGE) != 0);
  const int count = static_cast<int>(image.frames.size());
  for (int k = frame < 0 ? 0 : frame; k < (frame < 0 ? count : std::min(frame + 1, count)); ++k) {
    const PixmapRef& pm = image.frames[k];
    if (pm && pm->Width() + 2 * b <= kAtlasMaxSide && pm->Height() + 2 * b <= kAtlasMaxSide)
      Prepare(image, k);
  }
}

Renderer::FrameTex* Renderer::Prepare(TImage& image, int frame) {
  if (frame < 0 || frame >= static_cast<int>(image.frames.size()) || !image.frames[frame])
    return nullptr;
  auto* it = static_cast<ImageTex*>(image.backend_data.get());
  if (!it || it->owner.lock() != self_ || it->frames.size() != image.frames.size()) {
    auto fresh = std::make_shared<ImageTex>();
    fresh->owner = self_;
    fresh->frames.resize(image.frames.size());
    fresh->serial = next_serial_++;
    image.backend_data = fresh;  // the old entry, if any, gives its space back
    it = fresh.get();
  }
  FrameTex& ft = it->frames[frame];
  if (ft.version != image.version) {
    // Recorded draws of the old pixels are drawn before the new ones arrive.
    if (recording_ && ft.uploaded) Flush();
    Upload(image, frame, ft);
    // Only frames of their own texture are drawn unblended (DrawImage).
    ft.opaque = ft.own_texture && Opaque(*image.frames[frame]);
  }
  return (ft.page || ft.own_texture) ? &ft : nullptr;
}

void Renderer::Upload(TImage& image, int frame, FrameTex& ft) {
  PixmapRef pm = image.frames[frame];
  if (pm->Format() != PixFormat::RGBA8888) pm = pm->Convert(PixFormat::RGBA8888);
  const int w = pm->Width(), h = pm->Height();
  if (w <= 0 || h <= 0) return;
  const bool filtered = (image.flags & FILTEREDIMAGE) != 0;
  const bool mipmapped = (image.flags & MIPMAPPEDIMAGE) != 0;
  ++stats_.uploads;

  if (ft.w != w || ft.h != h) ReleaseFrame(ft);
  ft.w = w;
  ft.h = h;
  const int b = BorderFor(mipmapped);
  const bool small = w + 2 * b <= kAtlasMaxSide && h + 2 * b <= kAtlasMaxSide;

  // A frame drawn earlier in this batch and changed since must show its old
  // pixels there; fresh slots and textures are not in any batch yet.
  const bool reupload = ft.uploaded;
  if (atlas_enabled_ && small) {
    if (!ft.page) {
      // Mipmapped entries keep to a 4-texel grid so the first levels line up.
      int aw = w + 2 * b, ah = h + 2 * b;
      if (mipmapped) {
        aw = (aw + 3) & ~3;
        ah = (ah + 3) & ~3;
      }
      for (auto& p : pages_) {
        if (p->filtered != filtered || p->mipmapped != mipmapped) continue;
        ShelfPacker::Slot s = p->packer.Allocate(aw, ah);
        if (s.shelf >= 0) {
          ft.page = p.get();
          ft.slot = s;
          break;
        }
      }
      if (!ft.page) {
        Page* p = NewPage(filtered, mipmapped);
        ft.slot = p->packer.Allocate(aw, ah);
        ft.page = p;
      }
    }
    // The frame with its border of repeated edge texels, copied row by row.
    const int bw = w + 2 * b, bh = h + 2 * b;
    const auto buf = std::make_unique_for_overwrite<uint32_t[]>(static_cast<size_t>(bw) * bh);
    const uint8_t* src = pm->Pixels();
    for (int y = 0; y < h; ++y) {
      uint32_t* dst = &buf[static_cast<size_t>(y + b) * bw];
      std::memcpy(dst + b, src + static_cast<size_t>(y) * pm->Pitch(), static_cast<size_t>(w) * 4);
      std::fill_n(dst, b, dst[b]);
      std::fill_n(dst + b + w, b, dst[b + w - 1]);
    }
    const size_t row_bytes = static_cast<size_t>(bw) * 4;
    for (int y = 0; y < b; ++y) {
      std::memcpy(&buf[static_cast<size_t>(y) * bw], &buf[static_cast<size_t>(b) * bw], row_bytes);
      std::memcpy(&buf[static_cast<size_t>(b + h + y) * bw],
                  &buf[static_cast<size_t>(b + h - 1) * bw], row_bytes);
    }
    if (reupload && batch_tex_ == ft.page->texture) Flush();
    glBindTexture(GL_TEXTURE_2D, ft.page->texture);
    bound_tex_ = ft.page->texture;
    ++stats_.texture_binds;
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexSubImage2D(GL_TEXTURE_2D, 0, ft.slot.x, ft.slot.y, bw, bh, GL_RGBA, GL_UNSIGNED_BYTE,
                    buf.get());
    if (mipmapped) ft.page->mips_dirty = true;
    const float inv = 1.0f / ft.page->size;
    ft.u0 = (ft.slot.x + b) * inv;
    ft.v0 = (ft.slot.y + b) * inv;
    ft.u1 = (ft.slot.x + b + w) * inv;
    ft.v1 = (ft.slot.y + b + h) * inv;
  } else {
    if (ft.page) ReleaseFrame(ft);
    ft.w = w;
    ft.h = h;
    if (!ft.own_texture) {
      ft.own_texture = NewTexture(filtered, mipmapped);
    } else {
      if (batch_tex_ == ft.own_texture) Flush();
      glBindTexture(GL_TEXTURE_2D, ft.own_texture);
      bound_tex_ = ft.own_texture;
      ++stats_.texture_binds;
    }
    if (w <= max_texture_ && h <= max_texture_) {
      glPixelStorei(GL_UNPACK_ROW_LENGTH, pm->Pitch() / 4);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pm->Pixels());
      glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    } else {
      // Beyond what the GPU takes: a nearest-neighbour reduction that fits.
      const double f = std::min(static_cast<double>(max_texture_) / w,
                                static_cast<double>(max_texture_) / h);
      const int rw = std::max(1, static_cast<int>(w * f)), rh = std::max(1, static_cast<int>(h * f));
      std::vector<uint32_t> buf(static_cast<size_t>(rw) * rh);
      for (int y = 0; y < rh; ++y) {
        const uint8_t* row = pm->Pixels() + static_cast<size_t>(y * h / rh) * pm->Pitch();
        for (int x = 0; x < rw; ++x) std::memcpy(&buf[static_cast<size_t>(y) * rw + x],
                                                 row + static_cast<size_t>(x * w / rw) * 4, 4);
      }
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rw, rh, 0, GL_RGBA, GL_UNSIGNED_BYTE, buf.data());
    }
    if (mipmapped && features_.generate_mipmap) pGenerateMipmap(GL_TEXTURE_2D);
    ft.u0 = ft.v0 = 0;
    ft.u1 = ft.v1 = 1;
  }
  ft.version = image.version;
  ft.uploaded = true;
}

// ---------------------------------------------------------------- batching

void Renderer::ApplyBlend(Blend blend) {
  if (applied_blend_ == static_cast<int>(blend)) return;
  applied_blend_ = static_cast<int>(blend);
  switch (blend) {
    case Blend::Alpha:
      glEnable(GL_BLEND);
      glDisable(GL_ALPHA_TEST);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      break;
    case Blend::Light:
      glEnable(GL_BLEND);
      glDisable(GL_ALPHA_TEST);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      break;
    case Blend::Shade:
      glEnable(GL_BLEND);
      glDisable(GL_ALPHA_TEST);
      glBlendFunc(GL_DST_COLOR, GL_ZERO);
      break;
    case Blend::Mask:
      glDisable(GL_BLEND);
      glEnable(GL_ALPHA_TEST);
      break;
    case Blend::Solid:
    default:
      glDisable(GL_BLEND);
      glDisable(GL_ALPHA_TEST);
      break;
  }
}

void Renderer::Flush() {
  if (recording_) EndStill();
  // Whatever comes now is drawn over the still picture, or shows it.
  if (pending_ >= 0) {
    const int layer = pending_;
    pending_ = -1;
    ShowStillLayer(layer);
  }
  stack_on_ = -1;
  if (verts_.empty()) return;
  if (bound_tex_ != batch_tex_) {
    glBindTexture(GL_TEXTURE_2D, batch_tex_);
    bound_tex_ = batch_tex_;
    ++stats_.texture_binds;
  }
  if (batch_page_ && batch_page_->mips_dirty) {
    if (features_.generate_mipmap) pGenerateMipmap(GL_TEXTURE_2D);
    batch_page_->mips_dirty = false;
  }
  ApplyBlend(static_cast<Blend>(batch_blend_));
  const auto* base = reinterpret_cast<const uint8_t*>(verts_.data());
  glVertexPointer(2, GL_FLOAT, sizeof(Vertex), base);
  glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), base + 2 * sizeof(float));
  glColorPointer(4, GL_FLOAT, sizeof(Vertex), base + 4 * sizeof(float));
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(verts_.size()));
  ++stats_.draw_calls;
  verts_.clear();
}

void Renderer::Begin(GLuint texture, Page* page, Blend blend) {
  if (recording_) {
    StillRecord& r = *layers_[layer_].now;
    r.ops.push_back({{draw_key_[0], draw_key_[1], draw_key_[2]}, texture, page,
                     static_cast<int>(blend), r.verts.size(), 0});
    return;
  }
  if (texture != batch_tex_ || static_cast<int>(blend) != batch_blend_) {
    Flush();
    batch_tex_ = texture;
    batch_page_ = page;
    batch_blend_ = static_cast<int>(blend);
  }
}

Renderer::Page* Renderer::BeginUntextured(Blend blend) {
  Page* page = batch_page_;
  if (!page) {
    // Any page has the white block; prefer the one last drawn from.
    if (pages_.empty()) NewPage(true, false);
    page = pages_.front().get();
  }
  draw_key_[0] = draw_key_[1] = draw_key_[2] = 0;
  Begin(page->texture, page, blend);
  return page;
}

void Renderer::Push(float x, float y, float u, float v, const float c[4]) {
  if (recording_) {
    StillRecord& r = *layers_[layer_].now;
    r.verts.push_back({x, y, u, v, c[0], c[1], c[2], c[3]});
    ++r.ops.back().count;
    return;
  }
  verts_.push_back({x, y, u, v, c[0], c[1], c[2], c[3]});
}

void Renderer::PushQuadUntextured(const float x[4], const float y[4], const DrawState& s) {
  float c[4];
  StateColor(s, c);
  const Page* page = BeginUntextured(s.blend);
  const float u = page->white_u, v = page->white_v;
  const int order[6] = {0, 1, 2, 0, 2, 3};
  for (int i : order) Push(x[i], y[i], u, v, c);
}

// ---------------------------------------------------------------- drawing

void Renderer::Clear(const DrawState& s) {
  if (!ready_) return;
  const float r = std::clamp(s.cls_red, 0, 255) / 255.0f;
  const float g = std::clamp(s.cls_green, 0, 255) / 255.0f;
  const float b = std::clamp(s.cls_blue, 0, 255) / 255.0f;
  if (recording_) {
    StillRecord& rec = *layers_[layer_].now;
    rec.ops.push_back({{0, 0, 0}, 0, nullptr, kClearOp, rec.verts.size(), 1});
    rec.verts.push_back({0, 0, 0, 0, r, g, b, 1});
    return;
  }
  Flush();
  ClearTo(r, g, b);
}

void Renderer::DrawImage(TImage& image, int frame, const detail::Quad& q, const DrawState& s) {
  if (!ready_) return;
  FrameTex* ft = Prepare(image, frame);
  if (!ft) return;
  float c[4];
  StateColor(s, c);
  // An opaque picture at full alpha covers what lies beneath whatever the
  // blend; without blending the software rasteriser fills faster. Only big
  // pictures gain: atlas entries keep the blend so they stay in one batch.
  Blend blend = s.blend;
  if (ft->opaque && c[3] >= 1.0f && (blend == Blend::Alpha || blend == Blend::Mask))
    blend = Blend::Solid;
  auto* it = static_cast<ImageTex*>(image.backend_data.get());
  draw_key_[0] = it->serial;
  draw_key_[1] = static_cast<uint64_t>(frame);
  draw_key_[2] = ft->version;
  if (ft->page)
    Begin(ft->page->texture, ft->page, blend);
  else
    Begin(ft->own_texture, nullptr, blend);
  const float u[4] = {ft->u0, ft->u1, ft->u1, ft->u0};
  const float v[4] = {ft->v0, ft->v0, ft->v1, ft->v1};
  const int order[6] = {0, 1, 2, 0, 2, 3};
  for (int i : order) Push(q.x[i], q.y[i], u[i], v[i], c);
}

void Renderer::DrawRect(const detail::Quad& q, const DrawState& s) {
  if (!ready_) return;
  PushQuadUntextured(q.x, q.y, s);
}

void Renderer::DrawLine(float x1, float y1, float x2, float y2, const DrawState& s) {
  if (!ready_) return;
  // A line is a rectangle along it, as wide as the line width, reaching half
  // the width beyond both ends so that the end pixels are covered.
  float dx = x2 - x1, dy = y2 - y1;
  float len = std::sqrt(dx * dx + dy * dy);
  if (len < 1e-6f) {
    dx = 1;
    dy = 0;
  } else {
    dx /= len;
    dy /= len;
  }
  const float half = std::max(1.0f, s.line_width) * 0.5f;
  const float ex = dx * half, ey = dy * half;  // along
  const float nx = -dy * half, ny = dx * half; // across
  const float x[4] = {x1 - ex + nx, x2 + ex + nx, x2 + ex - nx, x1 - ex - nx};
  const float y[4] = {y1 - ey + ny, y2 + ey + ny, y2 + ey - ny, y1 - ey - ny};
  PushQuadUntextured(x, y, s);
}

void Renderer::DrawPoly(const std::vector<float>& xy, const DrawState& s) {
  if (!ready_) return;
  std::vector<int> tris = Triangulate(xy);
  if (tris.empty()) return;
  float c[4];
  StateColor(s, c);
  const Page* page = BeginUntextured(s.blend);
  const float u = page->white_u, v = page->white_v;
  for (int i : tris) Push(xy[2 * i], xy[2 * i + 1], u, v, c);
}

// ---------------------------------------------------------------- read-back

PixmapRef Renderer::Grab(int x, int y, int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  PixmapRef out = TPixmap::Create(width, height, PixFormat::RGBA8888);
  // Only the part inside the target is read; the rest stays black.
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + width, target_w_), y1 = std::min(y + height, target_h_);
  const bool inside = ready_ && x0 == x && y0 == y && x1 == x + width && y1 == y + height;
  if (!inside) out->ClearPixels(0xFF000000u);
  if (!ready_) return out;
  Flush();
  if (x0 >= x1 || y0 >= y1) return out;
  const int rw = x1 - x0, rh = y1 - y0;
  // Straight into the pixmap; GL's rows run bottom up, so they are swapped after.
  const size_t row = static_cast<size_t>(rw) * 4;
  uint8_t* first = out->Pixels() + static_cast<size_t>(y0 - y) * out->Pitch() + (x0 - x) * 4;
  if (!offscreen_) glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ROW_LENGTH, out->Pitch() / 4);
  glReadPixels(x0, target_h_ - y1, rw, rh, GL_RGBA, GL_UNSIGNED_BYTE, first);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  std::vector<uint8_t> swap(row);
  for (int r = 0; r < rh / 2; ++r) {
    uint8_t* a = first + static_cast<size_t>(r) * out->Pitch();
    uint8_t* b = first + static_cast<size_t>(rh - 1 - r) * out->Pitch();
    std::memcpy(swap.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, swap.data(), row);
  }
  // The drawing surface may keep an alpha channel of its own; a grab is opaque.
  for (int r = 0; r < rh; ++r) {
    uint8_t* d = first + static_cast<size_t>(r) * out->Pitch();
    for (size_t i = 3; i < row; i += 4) d[i] = 255;
  }
  return out;
}

void Renderer::BeginOffscreen(int width, int height) {
  if (!ready_ || width <= 0 || height <= 0) return;
  Flush();
  if (!features_.fbo) {
    // No framebuffer objects: the back buffer stands in (it is cleared by the
    // next frame before anyone sees it).
    offscreen_ = false;
    return;
  }
  if (!fbo_ || fbo_w_ != width || fbo_h_ != height) {
    if (!fbo_) pGenFramebuffers(1, &fbo_);
    if (!fbo_tex_) glGenTextures(1, &fbo_tex_);
    glBindTexture(GL_TEXTURE_2D, fbo_tex_);
    bound_tex_ = fbo_tex_;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    pBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    pFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, fbo_tex_, 0);
    if (pCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      pBindFramebuffer(GL_FRAMEBUFFER, 0);
      return;
    }
    fbo_w_ = width;
    fbo_h_ = height;
    // A new target starts black.
    glClearColor(0, 0, 0, 1);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  } else {
    pBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  }
  offscreen_ = true;
  UseTarget(width, height);
}

void Renderer::EndOffscreen() {
  if (!ready_ || !offscreen_) return;
  Flush();
  pBindFramebuffer(GL_FRAMEBUFFER, 0);
  offscreen_ = false;
  UseTarget(window_w_, window_h_);
}

// ---------------------------------------------------------------- still picture

void Renderer::BeginStill() {
  if (!ready_ || offscreen_ || !StillPossible() || recording_) return;
  // Right after another still part, with nothing drawn in between, the part
  // is a layer over that one's picture; otherwise it starts the frame's.
  const bool stacked = stack_on_ >= 0 && stack_on_ + 1 < kStillLayers && verts_.empty();
  if (stacked) {
    layer_ = stack_on_ + 1;
    pending_ = -1;  // the upper picture goes into the window instead
  } else {
    Flush();
    layer_ = 0;
  }
  stack_on_ = -1;
  StillLayer& l = layers_[layer_];
  if (!l.now) l.now = std::make_unique<StillRecord>();
  l.now->ops.clear();
  l.now->verts.clear();
  recording_ = true;
}

bool Renderer::StillTarget(StillLayer& l, bool& fresh) {
  fresh = false;
  if (l.fbo && l.w == target_w_ && l.h == target_h_) return true;
  if (!l.fbo) pGenFramebuffers(1, &l.fbo);
  if (!l.tex) glGenTextures(1, &l.tex);
  glBindTexture(GL_TEXTURE_2D, l.tex);
  bound_tex_ = l.tex;
  ++stats_.texture_binds;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Laid out as the window is, 8-bit BGRA without depth: on such targets
  // llvmpipe hands triangles that reach past the edge to the rasteriser
  // whole (a guard band), on others (RGBA) it clips them into new triangles
  // first, whose edges and shades come out a little different. The unsized
  // format lets the driver take the layout of the pixels named.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, target_w_, target_h_, 0, GL_BGRA, GL_UNSIGNED_BYTE,
               nullptr);
  pBindFramebuffer(GL_FRAMEBUFFER, l.fbo);
  pFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, l.tex, 0);
  const bool ok = pCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  pBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok) {
    FreeStillLayer(l);
    return false;
  }
  l.w = target_w_;
  l.h = target_h_;
  fresh = true;
  return true;
}

void Renderer::FreeStillLayer(StillLayer& l) {
  if (l.fbo) pDeleteFramebuffers(1, &l.fbo);
  if (l.tex) glDeleteTextures(1, &l.tex);
  if (bound_tex_ == l.tex) bound_tex_ = 0;
  l.fbo = l.tex = 0;
  l.w = l.h = 0;
  l.last.reset();
}

void Renderer::DrawStillOps(const StillRecord& r) {
  for (const StillOp& op : r.ops) {
    if (op.blend == kClearOp) {
      Flush();
      const Vertex& c = r.verts[op.first];
      ClearTo(c.r, c.g, c.b);
      continue;
    }
    Begin(op.texture, op.page, static_cast<Blend>(op.blend));
    verts_.insert(verts_.end(), r.verts.begin() + static_cast<long>(op.first),
                  r.verts.begin() + static_cast<long>(op.first + op.count));
  }
  Flush();
}

void Renderer::ShowStillLayer(int layer) {
  // The picture into the window, texel for pixel, turned the right way up.
  // It brings its alpha along, which is 1 as in the window.
  const StillLayer& l = layers_[layer];
  pBindFramebuffer(GL_READ_FRAMEBUFFER, l.fbo);
  pBlitFramebuffer(0, 0, l.w, l.h, 0, l.h, l.w, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  pBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::EndStill() {
  if (!recording_) return;
  recording_ = false;
  const int index = layer_;
  StillLayer& l = layers_[index];
  StillLayer* below = index > 0 ? &layers_[index - 1] : nullptr;
  bool fresh = false;
  if (!StillTarget(l, fresh)) {
    if (below && !below->straight) ShowStillLayer(index - 1);
    DrawStillOps(*l.now);
    l.last.reset();
    return;
  }

  // The area to redraw: every pixel a draw that differs from last frame's
  // touched then or touches now; all of it when the draws don't pair up. A
  // layer also redraws what changed beneath it, and all of it when it was
  // not made on the picture beneath of the frame before.
  const StillRecord& now = *l.now;
  const StillRecord* last = l.last.get();
  const int w = target_w_, h = target_h_;
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  auto all = [&] {
    x0 = y0 = -1e30f;
    x1 = y1 = 1e30f;
  };
  auto grow = [&](const StillRecord& r, const StillOp& op) {
    if (op.blend == kClearOp) return all();
    for (size_t k = op.first; k < op.first + op.count; ++k) {
      x0 = std::min(x0, r.verts[k].x);
      y0 = std::min(y0, r.verts[k].y);
      x1 = std::max(x1, r.verts[k].x);
      y1 = std::max(y1, r.verts[k].y);
    }
  };
  if (!last || last->ops.size() != now.ops.size() ||
      (below && (below->straight || below->version != l.below_version + 1))) {
    all();
  } else {
    for (size_t i = 0; i < now.ops.size(); ++i) {
      const StillOp& a = last->ops[i];
      const StillOp& b = now.ops[i];
      const bool same =
          std::memcmp(a.key, b.key, sizeof a.key) == 0 && a.texture == b.texture &&
          a.blend == b.blend && a.count == b.count &&
          std::memcmp(&last->verts[a.first], &now.verts[b.first], a.count * sizeof(Vertex)) == 0;
      if (same) continue;
      grow(*last, a);
      grow(now, b);
    }
    if (below && below->changed.x0 < below->changed.x1) {
      x0 = std::min(x0, static_cast<float>(below->changed.x0));
      y0 = std::min(y0, static_cast<float>(below->changed.y0));
      x1 = std::max(x1, static_cast<float>(below->changed.x1));
      y1 = std::max(y1, static_cast<float>(below->changed.y1));
    }
  }
  // A pixel beyond the vertices' bounds on each side, for the rounding;
  // limited to the target first, so that the conversion cannot overflow.
  auto inside = [](float v, int size) {
    return std::fmax(-2.0f, std::fmin(v, static_cast<float>(size) + 2.0f));
  };
  PixelRect& r = l.changed;
  r.x0 = std::max(0, static_cast<int>(std::floor(inside(x0, w))) - 1);
  r.y0 = std::max(0, static_cast<int>(std::floor(inside(y0, h))) - 1);
  r.x1 = std::min(w, static_cast<int>(std::ceil(inside(x1, w))) + 1);
  r.y1 = std::min(h, static_cast<int>(std::ceil(inside(y1, h))) + 1);
  const bool whole = r.x0 == 0 && r.y0 == 0 && r.x1 == w && r.y1 == h;
  ++l.version;
  if (below) l.below_version = below->version;

  // A layer changed whole (an overlay fading) is drawn straight over the
  // picture beneath, which saves a copy; its own picture then waits for a
  // frame that changes less, and is made whole then.
  l.straight = below && whole;
  if (!l.straight && (fresh || l.stale)) r = {0, 0, w, h};
  if (l.straight) {
    if (!below->straight) ShowStillLayer(index - 1);
    DrawStillOps(now);
    l.stale = true;
  } else {
    if (r.x0 < r.x1 && r.y0 < r.y1) {
      pBindFramebuffer(GL_FRAMEBUFFER, l.fbo);
      // Upper-left origin on a target laid out as the window (StillTarget):
      // the rasteriser sees the very coordinates it sees for the window and
      // takes the same path, so every pixel comes out as it would there. The
      // picture's rows then run top down. Without clip control a projection
      // turned upside down puts the rows the same way, with the same pixels.
      if (features_.clip_control) {
        pClipControl(GL_UPPER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
      } else {
        Project(w, h, true);
      }
      if (below) {
        // What lies beneath, as its own picture holds it.
        pBindFramebuffer(GL_READ_FRAMEBUFFER, below->fbo);
        pBlitFramebuffer(r.x0, r.y0, r.x1, r.y1, r.x0, r.y0, r.x1, r.y1, GL_COLOR_BUFFER_BIT,
                         GL_NEAREST);
        pBindFramebuffer(GL_READ_FRAMEBUFFER, l.fbo);
      }
      glEnable(GL_SCISSOR_TEST);
      glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
      // A picture of its own is redrawn from black, as one made whole would be.
      if (!below) ClearTo(0, 0, 0);
      DrawStillOps(now);
      glDisable(GL_SCISSOR_TEST);
      if (features_.clip_control) {
        pClipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
      } else {
        Project(w, h, false);
      }
      pBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    l.stale = false;
    // Into the window at the next draw outside the still picture (or the
    // present), unless a layer over this one comes first.
    pending_ = index;
  }
  std::swap(l.now, l.last);
  stack_on_ = index;
}

}  // namespace plat::sdl
