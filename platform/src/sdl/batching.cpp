// Batching: draws that share a texture and a blend go to GL as one array
// of triangles; while the still picture records, they go into its record.
#include "renderer_parts.h"

#include <cmath>

namespace plat::sdl {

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
  // Texture 0: a plain fill, drawn with texturing off.
  const bool textured = batch_tex_ != 0;
  UseTexturing(textured);
  if (textured && bound_tex_ != batch_tex_) {
    glBindTexture(GL_TEXTURE_2D, batch_tex_);
    bound_tex_ = batch_tex_;
    ++stats_.texture_binds;
  }
  if (batch_page_ && batch_page_->mips_dirty) {
    if (features_.generate_mipmap) pGenerateMipmap(GL_TEXTURE_2D);
    batch_page_->mips_dirty = false;
  }
  ApplyBlend(static_cast<Blend>(batch_blend_));
  DrawTriangles(verts_.data(), verts_.size());
  ++stats_.draw_calls;
  verts_.clear();
}

void Renderer::UseTexturing(bool on) {
  if (on == texturing_) return;
  if (on)
    glEnable(GL_TEXTURE_2D);
  else
    glDisable(GL_TEXTURE_2D);
  texturing_ = on;
}

void Renderer::DrawTriangles(const Vertex* v, size_t count) {
  const auto* base = reinterpret_cast<const uint8_t*>(v);
  glVertexPointer(2, GL_FLOAT, sizeof(Vertex), base);
  glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), base + 2 * sizeof(float));
  glColorPointer(4, GL_FLOAT, sizeof(Vertex), base + 4 * sizeof(float));
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(count));
  if (offscreen_ || count == 0) return;
  float x0 = v[0].x, y0 = v[0].y, x1 = x0, y1 = y0;
  for (size_t i = 1; i < count; ++i) {
    x0 = std::min(x0, v[i].x);
    y0 = std::min(y0, v[i].y);
    x1 = std::max(x1, v[i].x);
    y1 = std::max(y1, v[i].y);
  }
  DrewIntoWindow(PixelsAround(x0, y0, x1, y1, window_w_, window_h_));
}

void Renderer::ClearTarget(float r, float g, float b) {
  ClearTo(r, g, b);
  if (offscreen_) return;
  // The window holds no still picture now.
  window_picture_ = 0;
  window_draws_.Clear();
  window_damage_.Add({0, 0, window_w_, window_h_});
}

void Renderer::DrewIntoWindow(const PixelRect& r) {
  window_draws_.Add(r);
  window_damage_.Add(r);
}

void Renderer::Begin(GLuint texture, Page* page, Blend blend) {
  if (recording_) {
    StillRecord& r = *layers_[layer_].now;
    r.ops.push_back({{draw_key_[0], draw_key_[1], draw_key_[2]},
                     texture,
                     page,
                     static_cast<int>(blend),
                     r.verts.size(),
                     0});
    return;
  }
  if (texture != batch_tex_ || static_cast<int>(blend) != batch_blend_) {
    Flush();
    batch_tex_ = texture;
    batch_page_ = page;
    batch_blend_ = static_cast<int>(blend);
  }
}

Renderer::Page* Renderer::BeginUntextured(Blend blend, bool large) {
  Page* page = batch_page_;
  if (large) {
    // Over much of the window the sampling counts: llvmpipe fills from a
    // page without mipmaps (nearest best) faster, and white is white there.
    Page* plain = nullptr;
    for (const auto& p : pages_) {
      if (p->mipmapped) continue;
      if (!p->filtered) {
        plain = p.get();
        break;
      }
      if (!plain) plain = p.get();
    }
    if (plain) page = plain;
  }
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
  if (Invisible(s, c)) return;
  const float area =
      0.5f * std::fabs((x[0] - x[2]) * (y[1] - y[3]) - (x[1] - x[3]) * (y[0] - y[2]));
  const int order[6] = {0, 1, 2, 0, 2, 3};
  if (area >= kLargeArea) {
    // Over much of the window (a backdrop) a fill without texturing costs
    // the software rasteriser a third. Its colour goes to the blend as it
    // is, a sampled one in steps of 1/255: in those steps both give the
    // same pixels.
    for (float& v : c) v = std::round(v * 255.0f) / 255.0f;
    draw_key_[0] = draw_key_[1] = draw_key_[2] = 0;
    Begin(0, nullptr, s.blend);
    for (int i : order) Push(x[i], y[i], 0, 0, c);
    return;
  }
  const Page* page = BeginUntextured(s.blend);
  const float u = page->white_u, v = page->white_v;
  for (int i : order) Push(x[i], y[i], u, v, c);
}

}  // namespace plat::sdl
