// The backend in use, the window, Flip with its frame limiter, the clock,
// dialogs and the stop of a read from outside on a close request.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "front/front.h"

namespace plat::detail {

namespace {
std::unique_ptr<Backend> g_backend;
}

bool HasBackend() { return g_backend != nullptr; }

Backend& Current() {
  if (!g_backend) {
    std::fputs("platform: no backend selected (call SetGraphicsDriver first)\n", stderr);
    std::abort();
  }
  return *g_backend;
}

void Install(std::unique_ptr<Backend> backend) { g_backend = std::move(backend); }

int64_t FrameLimiter::Wait(int64_t now, int hertz) {
  if (hertz <= 0) {
    started_ = false;
    return 0;
  }
  const double period = 1e6 / hertz;
  const double t = static_cast<double>(now);
  if (!started_) {
    started_ = true;
    deadline_ = t + period;
    return 0;
  }
  const double rel = deadline_ - t;
  if (rel > -period) {
    deadline_ += period;
  } else {
    deadline_ = t + period;  // far behind: start afresh rather than hurry
  }
  return rel > 0 ? static_cast<int64_t>(std::ceil(rel)) : 0;
}

int64_t FrameLimiter::Until(int64_t now) const {
  if (!started_) return 0;
  const double rel = deadline_ - static_cast<double>(now);
  return rel > 0 ? static_cast<int64_t>(std::ceil(rel)) : 0;
}

}  // namespace plat::detail

namespace plat {

using detail::Current;

namespace {
struct WindowState {
  std::string title;
  int width = 0, height = 0, hertz = 60;
  bool open = false;
  detail::FrameLimiter limiter;
  // Frames in a row that presented nothing with nothing arriving, and the
  // arrivals counted at the last present.
  int still_frames = 0;
  uint64_t arrivals = 0;
  bool repeated = false;  // RepeatFrame took this frame
};
WindowState& W() {
  static WindowState w;
  return w;
}
}  // namespace

void detail::ResetWindow() { W() = WindowState(); }

void detail::ResetFront() {
  ResetWindow();
  ResetEnd();
  ResetDrawing();
  ResetStillParts();
  ResetInput();
  ResetFonts();
  ResetRandom();
}

void SetAppTitle(const std::string& title) {
  W().title = title;
  if (detail::HasBackend()) Current().SetTitle(title);
}

const std::string& AppTitle() { return W().title; }

bool Graphics(int width, int height, int depth, int hertz) {
  if (width <= 0 || height <= 0 || width > 32768 || height > 32768) return false;
  auto& w = W();
  if (!Current().OpenWindow(width, height, hertz, w.title)) return false;
  w.open = true;
  w.hertz = hertz;
  w.limiter.Reset();
  Current().WindowSize(w.width, w.height);
  // A new window starts from the default drawing state; the mask colour stays.
  int mr, mg, mb;
  GetMaskColor(mr, mg, mb);
  detail::ResetDrawing();
  SetMaskColor(mr, mg, mb);
  SetClsColor(0, 0, 0);
  SetImageFont(nullptr);
  return true;
}

int GraphicsWidth() { return W().width; }
int GraphicsHeight() { return W().height; }

int DesktopWidth() {
  int w = 0, h = 0;
  Current().DesktopSize(w, h);
  return w;
}

int DesktopHeight() {
  int w = 0, h = 0;
  Current().DesktopSize(w, h);
  return h;
}

void Flip() {
  detail::CheckNoStillPart("a frame presented inside a part");
  auto& b = Current();
  if (b.HoldFrameRate()) {
    // The frame is drawn to its end before the wait and shown after it, so
    // frames appear on the beat however long each took to draw.
    b.FinishDrawing();
    const int64_t wait = W().limiter.Wait(b.Microsecs(), W().hertz);
    if (wait > 0) b.DelayMicros(wait);
  }
  b.Present();
  auto& w = W();
  const bool repeated = std::exchange(w.repeated, false);
  const uint64_t arrivals = detail::Arrivals();
  const bool nothing = b.PresentedNothing() && arrivals == w.arrivals;
  w.still_frames = nothing ? w.still_frames + 1 : 0;
  w.arrivals = arrivals;
  // A screen that shows what it showed until input comes sleeps until it
  // comes, instead of looking for it 60 times a second. The sleep stands for
  // the frames it left out: input wakes it within a beat that starts then
  // and runs to its end before the input is taken in, as input that comes
  // during a running screen's wait for its beat is. A key pressed and let
  // go at once is then not seen held, and a wait that can't wait costs no
  // more than the beat did.
  if (repeated && nothing) {
    b.WaitForEvents();
    w.limiter.Reset();
    w.limiter.Wait(b.Microsecs(), w.hertz);
    if (b.HoldFrameRate()) {
      const int64_t wait = w.limiter.Wait(b.Microsecs(), w.hertz);
      if (wait > 0) b.DelayMicros(wait);
    }
  }
  PollSystem();
}

int64_t detail::UntilNextFrame() {
  auto& b = Current();
  return b.HoldFrameRate() && W().hertz > 0 ? W().limiter.Until(b.Microsecs()) : 0;
}

int64_t detail::FramePeriod() {
  return Current().HoldFrameRate() && W().hertz > 0 ? 1000000 / W().hertz : 0;
}

bool RepeatFrame() {
  // Two such frames, not one: a frame may set what only the next one draws.
  auto& w = W();
  w.repeated = w.still_frames >= 2 && detail::Arrivals() == w.arrivals && Current().RepeatShown();
  return w.repeated;
}

int32_t Millisecs() { return Current().Millisecs(); }

void Delay(int ms) {
  if (ms > 0) Current().Delay(ms);
}

// After a close request nothing may wait for the player: the program is
// on its way out, and the desktop kills a program that takes too long.
void Notify(const std::string& text) {
  if (!detail::CloseRequested()) {
    Current().Notify(W().title, text);
    if (!detail::CloseRequested()) return;
  }
  // A box that the close request took away may not have been read either.
  Report(text);
}

void Report(const std::string& text) {
  std::string line = text;
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  std::fprintf(stderr, "vudivudover: %s\n", line.c_str());
}

bool Confirm(const std::string& text, Unshown unshown) {
  if (detail::CloseRequested()) return false;
  switch (Current().Confirm(W().title, text)) {
    case detail::BoxAnswer::Ok: return true;
    case detail::BoxAnswer::Unshown: return unshown == Unshown::Ok;
    default: return false;
  }
}

std::string RequestFile(const std::string& title, const std::string& filter, bool save,
                        const std::string& initial) {
  if (detail::CloseRequested()) return "";
  return Current().RequestFile(W().title, title, filter, save, initial);
}

namespace {
int g_stoppable_reads = 0;  // on the game's thread only
thread_local const std::atomic<bool>* t_read_stop = nullptr;
}  // namespace

void detail::SetReadStop(const std::atomic<bool>* stop) { t_read_stop = stop; }

detail::StoppableRead::StoppableRead() {
  if (OnGameThread()) ++g_stoppable_reads;
}
detail::StoppableRead::~StoppableRead() {
  if (OnGameThread()) --g_stoppable_reads;
}

bool detail::StopReading() {
  if (t_read_stop) return t_read_stop->load(std::memory_order_relaxed);
  if (!OnGameThread() || g_stoppable_reads == 0 || !HasBackend()) return false;
  using Clock = std::chrono::steady_clock;
  static Clock::time_point next{};
  static bool stop = false;
  const Clock::time_point now = Clock::now();
  if (stop || now >= next) {
    next = now + std::chrono::milliseconds(10);
    stop = CloseRequested();
  }
  return stop;
}

}  // namespace plat
