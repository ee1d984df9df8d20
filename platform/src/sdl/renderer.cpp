#include "renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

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

template <class F>
void LoadProc(F& f, const char* name, const char* ext_name) {
  f = reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
  if (!f && ext_name) f = reinterpret_cast<F>(SDL_GL_GetProcAddress(ext_name));
}

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

void StateColor(const DrawState& s, float out[4]) {
  out[0] = std::clamp(s.red, 0, 255) / 255.0f;
  out[1] = std::clamp(s.green, 0, 255) / 255.0f;
  out[2] = std::clamp(s.blue, 0, 255) / 255.0f;
  out[3] = Clamp01(s.alpha);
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
  int w = 0, h = 0;
};

struct Renderer::ImageTex {
  std::weak_ptr<Renderer*> owner;
  std::vector<FrameTex> frames;
  ~ImageTex() {
    if (auto r = owner.lock()) {
      for (FrameTex& ft : frames) (*r)->ReleaseFrame(ft);
    }
  }
};

Renderer::Renderer() : self_(std::make_shared<Renderer*>(this)) {}

Renderer::~Renderer() { Shutdown(); }

bool Renderer::Init() {
  LoadProc(pGenFramebuffers, "glGenFramebuffers", "glGenFramebuffersEXT");
  LoadProc(pDeleteFramebuffers, "glDeleteFramebuffers", "glDeleteFramebuffersEXT");
  LoadProc(pBindFramebuffer, "glBindFramebuffer", "glBindFramebufferEXT");
  LoadProc(pFramebufferTexture2D, "glFramebufferTexture2D", "glFramebufferTexture2DEXT");
  LoadProc(pCheckFramebufferStatus, "glCheckFramebufferStatus", "glCheckFramebufferStatusEXT");
  LoadProc(pGenerateMipmap, "glGenerateMipmap", "glGenerateMipmapEXT");
  have_fbo_ = pGenFramebuffers && pDeleteFramebuffers && pBindFramebuffer &&
              pFramebufferTexture2D && pCheckFramebufferStatus;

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
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Window pixels, y down, pixel centres at +0.5.
  glOrtho(0, width, height, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
}

Renderer::Stats Renderer::TakeStats() {
  Stats s = stats_;
  stats_ = {};
  return s;
}

// ---------------------------------------------------------------- textures

GLuint Renderer::NewTexture(bool filtered, bool mipmapped) {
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
    image.backend_data = fresh;  // the old entry, if any, gives its space back
    it = fresh.get();
  }
  FrameTex& ft = it->frames[frame];
  if (ft.version != image.version) Upload(image, frame, ft);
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
    if (mipmapped && !pGenerateMipmap) glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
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
    if (mipmapped && pGenerateMipmap) pGenerateMipmap(GL_TEXTURE_2D);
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
  if (verts_.empty()) return;
  if (bound_tex_ != batch_tex_) {
    glBindTexture(GL_TEXTURE_2D, batch_tex_);
    bound_tex_ = batch_tex_;
    ++stats_.texture_binds;
  }
  if (batch_page_ && batch_page_->mips_dirty) {
    if (pGenerateMipmap) pGenerateMipmap(GL_TEXTURE_2D);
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
  if (texture != batch_tex_ || static_cast<int>(blend) != batch_blend_) {
    Flush();
    batch_tex_ = texture;
    batch_page_ = page;
    batch_blend_ = static_cast<int>(blend);
  }
}

void Renderer::BeginUntextured(Blend blend) {
  Page* page = batch_page_;
  if (!page) {
    // Any page has the white block; prefer the one last drawn from.
    if (pages_.empty()) NewPage(true, false);
    page = pages_.front().get();
  }
  Begin(page->texture, page, blend);
}

void Renderer::Push(float x, float y, float u, float v, const float c[4]) {
  verts_.push_back({x, y, u, v, c[0], c[1], c[2], c[3]});
}

void Renderer::PushQuadUntextured(const float x[4], const float y[4], const DrawState& s) {
  float c[4];
  StateColor(s, c);
  BeginUntextured(s.blend);
  const float u = batch_page_->white_u, v = batch_page_->white_v;
  const int order[6] = {0, 1, 2, 0, 2, 3};
  for (int i : order) Push(x[i], y[i], u, v, c);
}

// ---------------------------------------------------------------- drawing

void Renderer::Clear(const DrawState& s) {
  if (!ready_) return;
  Flush();
  glClearColor(std::clamp(s.cls_red, 0, 255) / 255.0f, std::clamp(s.cls_green, 0, 255) / 255.0f,
               std::clamp(s.cls_blue, 0, 255) / 255.0f, 1.0f);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
}

void Renderer::DrawImage(TImage& image, int frame, const detail::Quad& q, const DrawState& s) {
  if (!ready_) return;
  FrameTex* ft = Prepare(image, frame);
  if (!ft) return;
  float c[4];
  StateColor(s, c);
  if (ft->page)
    Begin(ft->page->texture, ft->page, s.blend);
  else
    Begin(ft->own_texture, nullptr, s.blend);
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
  BeginUntextured(s.blend);
  const float u = batch_page_->white_u, v = batch_page_->white_v;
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
  if (!have_fbo_) {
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

}  // namespace plat::sdl
