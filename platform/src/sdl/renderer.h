// OpenGL drawing for the SDL backend: textures mirroring the images' CPU
// frames (small ones packed into atlas pages), batched triangles and
// read-back. Draws with a GL 2.1 context. The still
// picture also needs framebuffer objects with blitting (GL 3.0,
// ARB_framebuffer_object, or EXT_framebuffer_object with EXT_framebuffer_blit);
// without them everything is drawn straight. Mipmaps come
// from glGenerateMipmap, else from GL_GENERATE_MIPMAP.
#pragma once

#include <SDL_opengl.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "atlas.h"
#include "backend.h"
#include "damage.h"

namespace plat::sdl {

class Renderer {
 public:
  Renderer();
  ~Renderer();

  // After the context became current; false when it lacks what we need.
  bool Init();
  // Before the context goes: frees every texture.
  void Shutdown();
  // The size of the window's drawable, where drawing goes.
  void SetWindowSize(int width, int height);

  void Clear(const DrawState& s);
  void DrawImage(TImage& image, int frame, const detail::Quad& frame_quad, const DrawState& s);
  void DrawRect(const detail::Quad& q, const DrawState& s);
  void DrawLine(float x1, float y1, float x2, float y2, const DrawState& s);
  void DrawPoly(const std::vector<float>& xy, const DrawState& s);
  PixmapRef Grab(int x, int y, int width, int height);
  // The still picture: draws in between are recorded; EndStill redraws the
  // kept picture where the record differs from the last one and puts it into
  // the window (at the next draw outside it, or the present). Each of the
  // screens' pictures is kept while another one shows. An overlay begun right
  // after another part lies over its picture as a layer of its own.
  // Anything that flushes in between ends the record early.
  void BeginStill(int picture, bool overlay, bool ahead = false);
  void EndStill();
  void ImageChanged(TImage& image, int frame);
  // Uploads every frame that is not up to date.
  void PrepareImage(TImage& image);
  // Makes an empty atlas page for pieces, the still picture's targets, and
  // has the driver build the code of each kind of draw the screens make, in
  // one pixel of the overlay layer, which its next use then makes whole.
  // All of it, or (not `whole`) its next part: true while parts remain.
  bool PrepareDrawing(bool whole);
  // Sends what is batched; before presenting and reading back.
  void Flush();

  // The window's back buffer between presents. Where a present leaves it
  // as it was (one in parts), the still picture goes into it only where the
  // picture changed since the one it holds and where draws lay over that.
  // After a present that swapped the buffers, or when the window lost its
  // picture or took a new size, the next one goes in whole.
  void WindowLost();
  // What changed in the back buffer since the last present.
  const Damage& WindowDamage() const { return window_damage_; }
  // After a present; `kept`: the back buffer still holds what it did.
  void WindowPresented(bool kept);

  // What the context offers, as Init found it in its version and extensions.
  struct Features {
    bool fbo = false;              // framebuffer objects (ARB/3.0 or EXT names)
    bool blit = false;             // glBlitFramebuffer
    bool clip_control = false;     // glClipControl
    bool generate_mipmap = false;  // glGenerateMipmap
    bool auto_mipmap = false;      // GL_GENERATE_MIPMAP, levels built at each upload
  };
  const Features& features() const { return features_; }
  // The still picture needs both; without them everything draws straight.
  // Clip control only chooses how its rows are turned top down.
  bool StillPossible() const { return features_.fbo && features_.blit; }
  // Uses only what is both found and allowed, as a driver without the rest
  // would (for tests); allowing everything again gives back what was found.
  void LimitFeatures(const Features& allowed);

  // Small images share atlas pages unless this is off (for measuring).
  void SetAtlasEnabled(bool on) { atlas_enabled_ = on; }
  // Images with much transparency are drawn as their outline unless this
  // is off (for measuring, and for tests that compare the two).
  void SetOutlinesEnabled(bool on) { outlines_enabled_ = on; }
  struct Stats {
    int draw_calls = 0, texture_binds = 0, uploads = 0;
    int64_t still_pixels = 0;  // of the still picture's layers drawn anew
    int64_t shown_pixels = 0;  // of the still picture put into the window
  };
  Stats TakeStats();

  static constexpr int kPageSize = 2048;
  static constexpr int kMipPageSize = 1024;
  static constexpr int kAtlasMaxSide = 512;
  static constexpr float kLargeArea = 256 * 256;     // pixels of an untextured fill
  static constexpr int kOutlineMinTexels = 48 * 48;  // smaller frames draw as quads

  struct Page;
  struct FrameTex;
  struct ImageTex;

 private:
  struct Vertex {
    float x, y, u, v, r, g, b, a;
  };
  void UseTarget(int width, int height);
  void Project(int width, int height, bool rows_top_down);
  FrameTex* Prepare(TImage& image, int frame);
  void Upload(const TImage& image, FrameTex& ft, const TPixmap& pm);  // pm: the frame's texels
  // Upload's steps: a small frame into a slot of an atlas page (found or
  // made), with its border; a big one into a texture of its own.
  void PlaceInAtlas(FrameTex& ft, int w, int h, bool filtered, bool mipmapped);
  void UploadToAtlas(FrameTex& ft, const TPixmap& pm, bool filtered, bool mipmapped);
  void UploadToOwnTexture(FrameTex& ft, const TPixmap& pm, bool filtered, bool mipmapped);
  void ReleaseFrame(FrameTex& ft);
  GLuint NewTexture(bool filtered, bool mipmapped);  // bound, parameters set
  Page* NewPage(bool filtered, bool mipmapped);
  void Begin(GLuint texture, Page* page, Blend blend);
  // The page whose white block to use; a large fill takes one without mipmaps.
  Page* BeginUntextured(Blend blend, bool large = false);
  void Push(float x, float y, float u, float v, const float c[4]);
  void PushQuadUntextured(const float x[4], const float y[4], const DrawState& s);
  void ApplyBlend(Blend blend);
  void UseTexturing(bool on);  // GL_TEXTURE_2D, as texturing_ keeps it
  void DrawTriangles(const Vertex* v, size_t count);
  // A clear of the target drawn into: the window, or a still picture's.
  void ClearTarget(float r, float g, float b);
  void DrewIntoWindow(const PixelRect& r);
  void DropEmptyPages();
  struct StillOp;
  struct StillRecord;
  struct StillLayer;
  void DrawStillOps(const StillRecord& r, const PixelRect* within = nullptr);
  bool StillTarget(StillLayer& l);  // its picture at the target's size
  void FreeStillLayer(StillLayer& l);
  // Its pixels changed other than by its redraw: they are a version of their own.
  void Renewed(StillLayer& l) { l.version = ++still_versions_; }
  void SeedStillPicture(StillLayer& l, const StillLayer& from);
  void BottomPicture(int picture);
  void EndAhead();
  void ShowStillLayer(int layer);
  // EndStill's steps: where a layer's draws changed, and the draws either
  // straight into the window over the picture beneath, or into the layer's
  // own picture where it changed, its rows top down.
  struct StillDamage;
  void DrawStillStraight(int layer);
  void RedrawStillArea(const StillLayer& l, const StillLayer* below,
                       const std::vector<PixelRect>& rects);
  void StillRowsTopDown(bool top_down);

  bool ready_ = false;
  bool texturing_ = true;  // GL_TEXTURE_2D, off for plain fills
  bool atlas_enabled_ = true;
  bool outlines_enabled_ = true;
  Features detected_, features_;
  int max_texture_ = 2048;
  int window_w_ = 0, window_h_ = 0;
  int target_w_ = 0, target_h_ = 0;
  bool offscreen_ = false;  // drawing goes into a still picture's target
  // The still picture's version the window's back buffer holds (0: none
  // known), the draws over it since it went in, and all that changed there
  // since the last present.
  uint64_t window_picture_ = 0;
  Damage window_draws_, window_damage_;

  // The still picture's layers: the frame's bottom one, and one over it (the
  // overlays), each with its picture and the draws it was made of (ops index
  // into verts). The screens' other bottom pictures wait in kept_.
  struct StillRecord {
    std::vector<StillOp> ops;
    std::vector<Vertex> verts;
  };
  struct StillLayer {
    GLuint fbo = 0, tex = 0;
    int w = 0, h = 0;
    std::unique_ptr<StillRecord> now, last;
    PixelRect changed;             // what its last redraw covered (all that changed)
    std::vector<PixelRect> parts;  // the same, box by box
    uint64_t version = 0;          // of its pixels, unique among all pictures
    uint64_t previous = 0;         // its version before its last redraw
    uint64_t below_version = 0;    // the layer beneath's, when it was last made on it
    bool straight = false;         // went straight into the window this time
    bool stale = false;            // its picture lacks what `last` drew
  };
  static constexpr int kStillLayers = 2;
  bool recording_ = false;
  uint64_t draw_key_[3] = {0, 0, 0};  // what the next recorded draw shows
  uint64_t next_serial_ = 1;
  uint64_t still_versions_ = 0;
  StillLayer layers_[kStillLayers];
  // By screen; the one in layers_[0] is empty here.
  StillLayer kept_[kStillPictures];
  int bottom_picture_ = 0;                 // whose picture layers_[0] holds
  static constexpr int kPrepareParts = 7;  // PrepareDrawing's
  int prepared_ = 0;
  int layer_ = 0;     // the one being recorded
  int pending_ = -1;  // the one the window still waits for
  // While a picture is drawn unseen: the bottom picture to go back to.
  int ahead_return_ = -1;
  int stack_on_ = -1;  // the one just ended, which a next part may lie over

  std::vector<std::unique_ptr<Page>> pages_;
  std::vector<Vertex> verts_;
  GLuint batch_tex_ = 0;
  Page* batch_page_ = nullptr;
  int batch_blend_ = -1;
  GLuint bound_tex_ = 0;
  int applied_blend_ = -1;
  Stats stats_;
  std::shared_ptr<Renderer*> self_;  // images hold it weakly to give back space
};

}  // namespace plat::sdl
