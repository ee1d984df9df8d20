// The offscreen target: a framebuffer object drawn and grabbed like the
// back buffer but never shown; without framebuffer objects, the back buffer.
#include "renderer_parts.h"

namespace plat::sdl {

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

}  // namespace plat::sdl
