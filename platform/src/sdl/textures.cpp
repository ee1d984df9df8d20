// Textures mirroring the images' CPU frames: small frames packed into
// atlas pages (with a white block for untextured draws), big ones in a
// texture of their own, uploads and their mipmaps.
#include "renderer_parts.h"

#include <cstring>

#include "outline.h"

namespace plat::sdl {

namespace {

bool Opaque(const TPixmap& pm) {
  if (!HasAlpha(pm.Format())) return true;
  for (int y = 0; y < pm.Height(); ++y) {
    const uint8_t* row = pm.Pixels() + static_cast<size_t>(y) * pm.Pitch();
    for (int x = 0; x < pm.Width(); ++x)
      if (row[x * 4 + 3] != 255) return false;
  }
  return true;
}

// The frame with a border of b repeated edge texels on every side, copied
// row by row.
std::unique_ptr<uint32_t[]> WithBorder(const TPixmap& pm, int b) {
  const int w = pm.Width(), h = pm.Height();
  const int bw = w + 2 * b, bh = h + 2 * b;
  auto buf = std::make_unique_for_overwrite<uint32_t[]>(static_cast<size_t>(bw) * bh);
  const uint8_t* src = pm.Pixels();
  for (int y = 0; y < h; ++y) {
    uint32_t* dst = &buf[static_cast<size_t>(y + b) * bw];
    std::memcpy(dst + b, src + static_cast<size_t>(y) * pm.Pitch(), static_cast<size_t>(w) * 4);
    std::fill_n(dst, b, dst[b]);
    std::fill_n(dst + b + w, b, dst[b + w - 1]);
  }
  const size_t row_bytes = static_cast<size_t>(bw) * 4;
  for (int y = 0; y < b; ++y) {
    std::memcpy(&buf[static_cast<size_t>(y) * bw], &buf[static_cast<size_t>(b) * bw], row_bytes);
    std::memcpy(&buf[static_cast<size_t>(b + h + y) * bw],
                &buf[static_cast<size_t>(b + h - 1) * bw], row_bytes);
  }
  return buf;
}

// What a frame uploads: its pixels as RGBA, with a soft-edged image's margin
// around them. A margin texel has alpha 0 and the colour of the nearest edge
// texel, as the cut gives transparent piece pixels the picture's colour:
// straight alpha, so the fade into it keeps the edge's colour.
PixmapRef Texels(const TImage& image, int frame) {
  PixmapRef pm = image.frames[frame];
  if (pm->Format() != PixFormat::RGBA8888) pm = pm->Convert(PixFormat::RGBA8888);
  const int m = MarginFor(image.flags);
  const int w = pm->Width(), h = pm->Height();
  if (m == 0 || w <= 0 || h <= 0) return pm;
  PixmapRef out = TPixmap::Create(w + 2 * m, h + 2 * m, PixFormat::RGBA8888);
  for (int y = 0; y < h + 2 * m; ++y) {
    const size_t row = static_cast<size_t>(std::clamp(y - m, 0, h - 1));
    const uint8_t* src = pm->Pixels() + row * pm->Pitch();
    uint8_t* dst = out->Pixels() + static_cast<size_t>(y) * out->Pitch();
    const bool inside_row = y >= m && y < h + m;
    if (inside_row) std::memcpy(dst + 4 * m, src, static_cast<size_t>(w) * 4);
    for (int x = 0; x < w + 2 * m; ++x) {
      if (inside_row && x >= m && x < w + m) continue;
      std::memcpy(dst + 4 * x, src + 4 * std::clamp(x - m, 0, w - 1), 3);
      dst[4 * x + 3] = 0;
    }
  }
  return out;
}

// A frame beyond what the GPU takes: a nearest-neighbour reduction that fits
// in max_side x max_side, rw x rh.
std::vector<uint32_t> ReducedToFit(const TPixmap& pm, int max_side, int& rw, int& rh) {
  const int w = pm.Width(), h = pm.Height();
  const double f = std::min(static_cast<double>(max_side) / w, static_cast<double>(max_side) / h);
  rw = std::max(1, static_cast<int>(w * f)), rh = std::max(1, static_cast<int>(h * f));
  std::vector<uint32_t> buf(static_cast<size_t>(rw) * rh);
  for (int y = 0; y < rh; ++y) {
    const uint8_t* row = pm.Pixels() + static_cast<size_t>(y * h / rh) * pm.Pitch();
    for (int x = 0; x < rw; ++x)
      std::memcpy(&buf[static_cast<size_t>(y) * rw + x], row + static_cast<size_t>(x * w / rw) * 4,
                  4);
  }
  return buf;
}

}  // namespace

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
  const int b = BorderFor((image.flags & MIPMAPPEDIMAGE) != 0) + MarginFor(image.flags);
  const int count = static_cast<int>(image.frames.size());
  for (int k = frame < 0 ? 0 : frame; k < (frame < 0 ? count : std::min(frame + 1, count)); ++k) {
    const PixmapRef& pm = image.frames[k];
    if (pm && pm->Width() + 2 * b <= kAtlasMaxSide && pm->Height() + 2 * b <= kAtlasMaxSide)
      Prepare(image, k);
  }
}

void Renderer::PrepareImage(TImage& image) {
  if (!ready_) return;
  for (int k = 0; k < static_cast<int>(image.frames.size()); ++k) Prepare(image, k);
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
    const PixmapRef texels = Texels(image, frame);
    const TPixmap& pm = *texels;
    Upload(image, ft, pm);
    // Only frames of their own texture are drawn unblended (DrawImage).
    ft.opaque = ft.own_texture && Opaque(pm);
    // An outline holds for the level drawn at full size; coarser levels,
    // and a texture reduced to fit, would reach further.
    const int w = pm.Width(), h = pm.Height();
    ft.outline.clear();
    if (!ft.opaque && !(image.flags & MIPMAPPEDIMAGE) && w * h >= kOutlineMinTexels &&
        w <= max_texture_ && h <= max_texture_)
      ft.outline = CoverOutline(pm.Pixels(), w, h, static_cast<size_t>(pm.Pitch()));
  }
  return (ft.page || ft.own_texture) ? &ft : nullptr;
}

void Renderer::PlaceInAtlas(FrameTex& ft, int w, int h, bool filtered, bool mipmapped) {
  const int b = BorderFor(mipmapped);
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

void Renderer::UploadToAtlas(FrameTex& ft, const TPixmap& pm, bool filtered, bool mipmapped) {
  const int w = pm.Width(), h = pm.Height();
  const int b = BorderFor(mipmapped);
  // A frame drawn earlier in this batch and changed since must show its old
  // pixels there; fresh slots and textures are not in any batch yet.
  const bool reupload = ft.uploaded;
  if (!ft.page) PlaceInAtlas(ft, w, h, filtered, mipmapped);
  const int bw = w + 2 * b, bh = h + 2 * b;
  const auto buf = WithBorder(pm, b);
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
}

void Renderer::UploadToOwnTexture(FrameTex& ft, const TPixmap& pm, bool filtered, bool mipmapped) {
  const int w = pm.Width(), h = pm.Height();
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
    glPixelStorei(GL_UNPACK_ROW_LENGTH, pm.Pitch() / 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pm.Pixels());
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  } else {
    int rw = 0, rh = 0;
    const std::vector<uint32_t> buf = ReducedToFit(pm, max_texture_, rw, rh);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rw, rh, 0, GL_RGBA, GL_UNSIGNED_BYTE, buf.data());
  }
  if (mipmapped && features_.generate_mipmap) pGenerateMipmap(GL_TEXTURE_2D);
  ft.u0 = ft.v0 = 0;
  ft.u1 = ft.v1 = 1;
}

void Renderer::Upload(const TImage& image, FrameTex& ft, const TPixmap& pm) {
  const int w = pm.Width(), h = pm.Height();
  if (w <= 0 || h <= 0) return;
  const bool filtered = (image.flags & FILTEREDIMAGE) != 0;
  const bool mipmapped = (image.flags & MIPMAPPEDIMAGE) != 0;
  ++stats_.uploads;

  if (ft.w != w || ft.h != h) ReleaseFrame(ft);
  ft.w = w;
  ft.h = h;
  ft.margin = MarginFor(image.flags);
  const int b = BorderFor(mipmapped);
  const bool small = w + 2 * b <= kAtlasMaxSide && h + 2 * b <= kAtlasMaxSide;
  if (atlas_enabled_ && small)
    UploadToAtlas(ft, pm, filtered, mipmapped);
  else
    UploadToOwnTexture(ft, pm, filtered, mipmapped);
  ft.version = image.version;
  ft.uploaded = true;
}

}  // namespace plat::sdl
