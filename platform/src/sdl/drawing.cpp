// The drawing calls: clears, image quads, rectangles, lines and polygons,
// each turned into triangles for the batch.
#include "renderer_parts.h"

#include <cmath>

#include "triangulate.h"

namespace plat::sdl {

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
  ClearTarget(r, g, b);
}

namespace {

// The quad of a frame grown by its margin: the frame's own quad spans the
// texels inside it, and the quad is a parallelogram (scale, turn, place).
detail::Quad WithMargin(const detail::Quad& q, int margin, int w, int h) {
  const int fw = w - 2 * margin, fh = h - 2 * margin;
  if (margin == 0 || fw <= 0 || fh <= 0) return q;
  const float ex = (q.x[1] - q.x[0]) / fw, ey = (q.y[1] - q.y[0]) / fw;  // one texel across
  const float dx = (q.x[3] - q.x[0]) / fh, dy = (q.y[3] - q.y[0]) / fh;  // one texel down
  const float m = static_cast<float>(margin);
  const float su[4] = {-m, m, m, -m}, sv[4] = {-m, -m, m, m};
  detail::Quad out;
  for (int i = 0; i < 4; ++i) {
    out.x[i] = q.x[i] + su[i] * ex + sv[i] * dx;
    out.y[i] = q.y[i] + su[i] * ey + sv[i] * dy;
  }
  return out;
}

}  // namespace

void Renderer::DrawImage(TImage& image, int frame, const detail::Quad& frame_quad,
                         const DrawState& s) {
  if (!ready_) return;
  // Sent even when it draws nothing: the frame that first shows it then
  // need not.
  FrameTex* ft = Prepare(image, frame);
  if (!ft) return;
  const detail::Quad q = WithMargin(frame_quad, ft->margin, ft->w, ft->h);
  float c[4];
  StateColor(s, c);
  if (Invisible(s, c)) return;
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
  // Where a frame is transparent these blends keep what lies beneath: its
  // outline covers every pixel it changes, with fewer to fill. The frame's
  // rectangle must come through whole (turned and scaled). Not for the
  // alpha test: a level more or less could turn a pixel on or off there.
  const bool keeps_beneath = blend == Blend::Alpha || blend == Blend::Light;
  const bool whole = std::fabs(q.x[0] + q.x[2] - q.x[1] - q.x[3]) < 1e-3f &&
                     std::fabs(q.y[0] + q.y[2] - q.y[1] - q.y[3]) < 1e-3f;
  if (outlines_enabled_ && keeps_beneath && whole && !ft->outline.empty()) {
    const std::vector<float>& o = ft->outline;
    const size_t n = o.size() / 2;
    const float iw = 1.0f / static_cast<float>(ft->w), ih = 1.0f / static_cast<float>(ft->h);
    auto corner = [&](size_t k) {
      const float s = o[2 * k] * iw, t = o[2 * k + 1] * ih;
      Push(q.x[0] + s * (q.x[1] - q.x[0]) + t * (q.x[3] - q.x[0]),
           q.y[0] + s * (q.y[1] - q.y[0]) + t * (q.y[3] - q.y[0]), ft->u0 + s * (ft->u1 - ft->u0),
           ft->v0 + t * (ft->v1 - ft->v0), c);
    };
    for (size_t k = 1; k + 1 < n; ++k) {
      corner(0);
      corner(k);
      corner(k + 1);
    }
    return;
  }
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
  const float ex = dx * half, ey = dy * half;   // along
  const float nx = -dy * half, ny = dx * half;  // across
  const float x[4] = {x1 - ex + nx, x2 + ex + nx, x2 + ex - nx, x1 - ex - nx};
  const float y[4] = {y1 - ey + ny, y2 + ey + ny, y2 + ey - ny, y1 - ey - ny};
  PushQuadUntextured(x, y, s);
}

void Renderer::DrawPoly(const std::vector<float>& xy, const DrawState& s) {
  if (!ready_) return;
  float c[4];
  StateColor(s, c);
  if (Invisible(s, c)) return;
  std::vector<int> tris = Triangulate(xy);
  if (tris.empty()) return;
  const Page* page = BeginUntextured(s.blend);
  const float u = page->white_u, v = page->white_v;
  for (int i : tris) Push(xy[2 * i], xy[2 * i + 1], u, v, c);
}

}  // namespace plat::sdl
