// The headless backend: records every drawing call with the state in force,
// rasterises on the CPU so that grabs work, and lets the test script the
// clock, the random numbers, the input and the answers of dialogs.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <stdexcept>

#include "front/front.h"
#include "platform/process.h"
#include "platform/testing.h"

namespace plat::test {

namespace {

using detail::InputEvent;

// What StartChannel hands out as a channel's handle. It holds when the channel began on the test
// clock and how long its samples last, so ChannelPlaying can answer from the clock alone. index
// links it to its entry in played once NoteSound has logged it, so StopChannel can mark that entry
// too.
struct TestChannel {
  int32_t start = 0;
  int64_t length_ms = 0;
  bool stopped = false;
  int index = -1;  // into the played-sounds log
};

// Everything the backend records or is scripted with, in the one instance that S() returns;
// Install replaces it with a fresh State, so each test starts from these defaults.
struct State {
  std::vector<DrawCall> calls;
  int flips = 0;
  int waits = 0;  // WaitForEvents
  // Present throws StuckLoop once flips exceeds this, so a loop that never ends fails its test
  // instead of hanging it.
  int flip_limit = 100000;
  std::function<void(int)> on_flip;
  int window_w = 0, window_h = 0;
  int desktop_w = 1280, desktop_h = 1024;
  std::string title;
  PixmapRef back;
  bool raster = true;
  // Milliseconds. Present moves it on by frame_time, and Delay and AdvanceTime move it by their
  // argument, all through Advance.
  int32_t clock = 0;
  int32_t frame_time = 16;
  std::vector<InputEvent> pending;
  std::deque<int> rand_script;
  std::deque<float> float_script;
  std::vector<RandCall> rand_log;
  std::vector<int32_t> seed_log;
  std::deque<bool> confirm_script;
  std::deque<std::string> file_script;
  int dialogs_to_close = 0;  // counts down; the dialog that reaches 0 is closed
  int loads_to_close = 0;    // the same for the loads beside the frames
  // Notify and Confirm then act as if no box could be shown: Confirm answers Unshown, and neither
  // counts towards dialogs_to_close.
  bool boxes_unshown = false;
  std::vector<Dialog> dialogs;
  std::vector<PlayedSound> played;
  // The last presented frame's calls, as the window's picture, when the
  // test left them all in calls; where this frame's begin in calls.
  std::vector<DrawCall> shown;
  // False when frame_start lay past the end of calls at the last Present, as when the test removed
  // calls itself; then neither the comparison in Present nor RepeatShown uses shown.
  bool shown_known = false;
  // Set by Present to the index just after its Flip record.
  size_t frame_start = 0;
  bool repeated = false;           // this frame took the shown one (RepeatShown)
  bool presented_nothing = false;  // the last present drew what was shown
  bool keeps_ahead = false;        // KeepPicturesAhead
  bool ahead = false;              // inside a part begun with BeginStillAhead
  size_t ahead_start = 0;          // where its calls begin

  // Where drawing goes; nullptr when nothing is rasterised.
  TPixmap* Paint() { return raster && !ahead ? back.get() : nullptr; }
};
// A function-local static, so the state exists on first use; every function here reaches it
// through this.
State& S() {
  static State s;
  return s;
}

// Adds in unsigned arithmetic, so the clock wraps instead of overflowing as a signed value:
// 2147483647 plus 1 gives -2147483648.
void Advance(int32_t ms) {
  S().clock = static_cast<int32_t>(static_cast<uint32_t>(S().clock) + static_cast<uint32_t>(ms));
}

// Rounds to the nearest value and saturates: 127.5 gives 128, -3 gives 0, 300 gives 255. NaN fails
// v > 0 and gives 0.
inline uint8_t Clamp8(float v) {
  return v > 0 ? (v < 255 ? static_cast<uint8_t>(v + 0.5f) : 255) : 0;
}

// Mixes one source pixel (colour 0..255, coverage a 0..1) into the target.
inline void BlendPixel(uint8_t* d, float r, float g, float b, float a, Blend mode) {
  a = a > 0 ? (a < 1 ? a : 1) : 0;  // NaN too
  switch (mode) {
    // Mask leaves the pixel alone below half coverage; otherwise it writes the colour as Solid
    // does, whatever the coverage.
    case Blend::Mask:
      if (a < 0.5f) return;
      [[fallthrough]];
    case Blend::Solid: d[0] = Clamp8(r), d[1] = Clamp8(g), d[2] = Clamp8(b); break;
    case Blend::Alpha:
      if (a <= 0) return;
      // Linear mix by coverage: red 255 at a = 0.5 over 0 gives 127.5, which rounds to 128.
      d[0] = Clamp8(r * a + d[0] * (1 - a));
      d[1] = Clamp8(g * a + d[1] * (1 - a));
      d[2] = Clamp8(b * a + d[2] * (1 - a));
      break;
    // Adds the colour scaled by coverage, saturating at 255.
    case Blend::Light:
      d[0] = Clamp8(d[0] + r * a), d[1] = Clamp8(d[1] + g * a), d[2] = Clamp8(d[2] + b * a);
      break;
    // Multiplies by a factor running from 1 at no coverage to colour/255 at full coverage: 200
    // with red 0 at a = 0.5 gives 100.
    case Blend::Shade:
      d[0] = Clamp8(d[0] * (1 - a + a * r / 255));
      d[1] = Clamp8(d[1] * (1 - a + a * g / 255));
      d[2] = Clamp8(d[2] * (1 - a + a * b / 255));
      break;
  }
  d[3] = 255;  // the back buffer stays opaque
}

// Byte address of pixel (x, y), at four bytes a pixel and Pitch() bytes a row. Nothing is
// bounds-checked, so callers keep x and y inside the pixmap.
uint8_t* At(TPixmap& p, int x, int y) {
  return p.Pixels() + static_cast<size_t>(y) * p.Pitch() + static_cast<size_t>(x) * 4;
}

// One colour over many pixels: the blend of every destination value is
// looked up instead of computed.
void FillSolid(std::span<const float> xy, const DrawState& s) {
  TPixmap* t = S().Paint();
  if (!t) return;
  // Each channel's blend depends only on its own destination value and the fixed colour. So a grey
  // pixel of value v, blended once, gives every channel's result for destination v, and 256 blends
  // stand for all the pixels.
  uint8_t lut[3][256];
  for (int v = 0; v < 256; ++v) {
    uint8_t px[4] = {uint8_t(v), uint8_t(v), uint8_t(v), 255};
    BlendPixel(px, float(s.red), float(s.green), float(s.blue), s.alpha, s.blend);
    lut[0][v] = px[0], lut[1][v] = px[1], lut[2][v] = px[2];
  }
  // The spans are written without further checks, so they are expected to lie within the width and
  // height passed; x1 is exclusive.
  detail::RasterSpans(xy, t->Width(), t->Height(), [&](int y, int x0, int x1) {
    uint8_t* d = At(*t, x0, y);
    for (int x = x0; x < x1; ++x, d += 4) {
      d[0] = lut[0][d[0]], d[1] = lut[1][d[1]], d[2] = lut[2][d[2]];
      d[3] = 255;
    }
  });
}

// Value-initialised, so the fields a kind leaves unset compare equal in SameCall.
DrawCall Blank(DrawCall::Kind kind) {
  DrawCall call{};
  call.kind = kind;
  return call;
}

Dialog Asked(Dialog::Kind kind, const std::string& text, const std::string& title) {
  Dialog d{};
  d.kind = kind;
  d.text = text;
  d.title = title;
  return d;
}

// Two calls match only if every recorded field does; the draw state is compared byte for byte.
bool SameCall(const DrawCall& a, const DrawCall& b) {
  return a.kind == b.kind && a.image == b.image && a.frame == b.frame && a.x == b.x && a.y == b.y &&
         a.w == b.w && a.h == b.h && a.xy == b.xy && a.text == b.text && a.corners == b.corners &&
         std::memcmp(&a.state, &b.state, sizeof a.state) == 0;
}

// Image, frame, position, size and points come from detail::CurrentCall(), the call the front end
// is carrying out. Corners come from the quad when one is given; Cls, Line, Poly and Grab pass
// none, so theirs stay zero.
DrawCall Record(DrawCall::Kind kind, const DrawState& s, const detail::Quad* q = nullptr) {
  const auto& c = detail::CurrentCall();
  DrawCall call = Blank(kind);
  if (q)
    for (int i = 0; i < 4; ++i) call.corners[2 * i] = q->x[i], call.corners[2 * i + 1] = q->y[i];
  call.image = c.image;
  call.frame = c.frame;
  call.x = c.x, call.y = c.y, call.w = c.w, call.h = c.h;
  call.xy.assign(c.xy.begin(), c.xy.end());
  call.state = s;
  return call;
}

class TestBackend final : public detail::Backend {
 public:
  // The back buffer starts opaque black; the window fails to open only when it cannot be made.
  bool OpenWindow(int width, int height, int hertz, const std::string& title) override {
    auto& s = S();
    s.window_w = width;
    s.window_h = height;
    s.title = title;
    s.back = TPixmap::Create(width, height, PixFormat::RGBA8888);
    if (!s.back) return false;
    s.back->ClearPixels(0xFF000000);
    return true;
  }
  void SetTitle(const std::string& title) override { S().title = title; }
  void WindowSize(int& width, int& height) override {
    width = S().window_w;
    height = S().window_h;
  }
  void DesktopSize(int& width, int& height) override {
    width = S().desktop_w;
    height = S().desktop_h;
  }
  void CloseWindow() override {}
  void Present() override {
    auto& s = S();
    // Like the window, a frame that draws what was shown presents nothing.
    const bool known = s.frame_start <= s.calls.size();
    const auto begin = s.calls.begin() + static_cast<ptrdiff_t>(known ? s.frame_start : 0);
    // True when this frame repeated the shown one, or when its calls since frame_start equal the
    // shown calls one for one. Two frames that each record the same Cls and the same Image make
    // the second present nothing.
    s.presented_nothing =
        s.repeated || (known && s.shown_known &&
                       std::equal(begin, s.calls.end(), s.shown.begin(), s.shown.end(), SameCall));
    // A repeated frame's calls are the shown ones already, so shown stays as it was.
    if (!s.repeated) {
      s.shown.assign(begin, s.calls.end());
      s.shown_known = known;
    }
    s.repeated = false;
    s.calls.push_back(Blank(DrawCall::Flip));
    ++s.flips;
    Advance(s.frame_time);
    // Checked after the Flip is recorded and the clock has moved, so a test that catches StuckLoop
    // still sees the last frame.
    if (s.flips > s.flip_limit) throw StuckLoop{};
    if (s.on_flip) {
      auto script = s.on_flip;  // the script may replace itself
      script(s.flips);
    }
    // Set after the script has run, so anything the script records belongs to neither frame.
    s.frame_start = s.calls.size();
  }
  bool HoldFrameRate() override { return false; }
  // Tests run Release builds: misuse of the still parts must still fail them.
  bool ChecksMisuse() override { return true; }
  // Counts down as dialogs_to_close does; the load that reaches zero queues a Close, delivered by
  // the next PumpEvents.
  void LoadBesideBegins() override {
    if (S().loads_to_close > 0 && --S().loads_to_close == 0)
      S().pending.push_back({InputEvent::Close});
  }
  // The script's input is there at once: nothing to sleep for.
  void WaitForEvents() override { ++S().waits; }
  bool PresentedNothing() override { return S().presented_nothing; }
  // The shown frame's calls are recorded again; the back buffer already
  // holds their picture.
  bool RepeatShown() override {
    auto& s = S();
    // Refused when no shown frame is known, when this frame has repeated already, or when anything
    // has been recorded since the frame began.
    if (!s.shown_known || s.repeated || s.calls.size() != s.frame_start) return false;
    s.calls.insert(s.calls.end(), s.shown.begin(), s.shown.end());
    s.repeated = true;
    return true;
  }

  // A picture drawn unseen: its calls are dropped at its end, and nothing of
  // it reaches the back buffer.
  bool BeginStillAhead(int) override {
    auto& s = S();
    // Only when the test asked for it with KeepPicturesAhead, and never nested.
    if (!s.keeps_ahead || s.ahead) return false;
    s.ahead = true;
    s.ahead_start = s.calls.size();
    return true;
  }
  void EndStill() override {
    auto& s = S();
    if (!s.ahead) return;
    s.ahead = false;
    // The test may have cleared calls meanwhile, leaving ahead_start past their end; then nothing
    // is erased.
    if (s.ahead_start <= s.calls.size())
      s.calls.erase(s.calls.begin() + static_cast<ptrdiff_t>(s.ahead_start), s.calls.end());
  }

  void Clear(const DrawState& st) override {
    S().calls.push_back(Record(DrawCall::Cls, st));
    // The clear colour becomes opaque ARGB from the low eight bits of each channel.
    if (auto* t = S().Paint())
      t->ClearPixels(0xFF000000u | (uint32_t(st.cls_red & 255) << 16) |
                     (uint32_t(st.cls_green & 255) << 8) | uint32_t(st.cls_blue & 255));
  }

  void DrawImage(TImage& image, int frame, const detail::Quad& q, const DrawState& st,
                 bool glyph) override {
    S().calls.push_back(Record(glyph ? DrawCall::Glyph : DrawCall::Image, st, &q));
    TPixmap* t = S().Paint();
    // The call stays recorded even when nothing is painted: a frame out of range, a missing or
    // non-RGBA frame, or an empty one draws nothing.
    if (!t || frame < 0 || frame >= static_cast<int>(image.frames.size())) return;
    const TPixmap* src = image.frames[frame].get();
    if (!src || src->Format() != PixFormat::RGBA8888 || src->Width() == 0 || src->Height() == 0)
      return;
    // The quad is a parallelogram: invert the map from frame to window.
    const double ex = q.x[1] - q.x[0], ey = q.y[1] - q.y[0];
    const double fx = q.x[3] - q.x[0], fy = q.y[3] - q.y[0];
    // Cross product of the edges from corner 0 to corner 1 (e) and from corner 0 to corner 3 (f);
    // only these two edges define the mapping. Zero means the quad has no area.
    const double det = ex * fy - ey * fx;
    if (det == 0 || !std::isfinite(det)) return;
    const float xy[8] = {q.x[0], q.y[0], q.x[1], q.y[1], q.x[2], q.y[2], q.x[3], q.y[3]};
    const int w = src->Width(), h = src->Height();
    // Frame coordinates step linearly along a row.
    const double du = fy / det * w, dv = -ey / det * h;
    const float kr = st.red / 255.0f, kg = st.green / 255.0f, kb = st.blue / 255.0f;
    const float ka = st.alpha / 255.0f;
    detail::RasterSpans(xy, t->Width(), t->Height(), [&](int y, int x0, int x1) {
      // Each pixel is sampled at its centre, measured from corner 0.
      const double px = x0 + 0.5 - q.x[0], py = y + 0.5 - q.y[0];
      double su = (px * fy - py * fx) / det * w, sv = (ex * py - ey * px) / det * h;
      uint8_t* d = At(*t, x0, y);
      for (int x = x0; x < x1; ++x, d += 4, su += du, sv += dv) {
        // Nearest pixel, with no filtering; the clamp keeps samples on the edges inside the frame.
        const int u = std::clamp(static_cast<int>(su), 0, w - 1);
        const int v = std::clamp(static_cast<int>(sv), 0, h - 1);
        const uint8_t* p = src->Pixels() + static_cast<size_t>(v) * src->Pitch() + u * 4;
        // The frame's colour is scaled by the draw colour and its alpha by the draw alpha.
        BlendPixel(d, p[0] * kr, p[1] * kg, p[2] * kb, p[3] * ka, st.blend);
      }
    });
  }

  void DrawRect(const detail::Quad& q, const DrawState& st) override {
    S().calls.push_back(Record(DrawCall::Rect, st, &q));
    const float xy[8] = {q.x[0], q.y[0], q.x[1], q.y[1], q.x[2], q.y[2], q.x[3], q.y[3]};
    FillSolid(xy, st);
  }

  void DrawLine(float x1, float y1, float x2, float y2, const DrawState& st) override {
    S().calls.push_back(Record(DrawCall::Line, st));
    TPixmap* t = S().Paint();
    if (!t || !std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
      return;
    const float dx = x2 - x1, dy = y2 - y1;
    // One step per pixel along the longer axis, capped at 65536, and both ends plotted: (0,0) to
    // (3,1) takes 3 steps, at f = 0, 1/3, 2/3 and 1.
    const int steps =
        static_cast<int>(std::min(std::ceil(std::max(std::fabs(dx), std::fabs(dy))), 65536.0f));
    for (int i = 0; i <= steps; ++i) {
      // A line of length zero plots the single point at its start.
      const float f = steps ? float(i) / steps : 0;
      const int x = static_cast<int>(std::floor(x1 + dx * f)),
                y = static_cast<int>(std::floor(y1 + dy * f));
      if (x >= 0 && y >= 0 && x < t->Width() && y < t->Height())
        BlendPixel(At(*t, x, y), float(st.red), float(st.green), float(st.blue), st.alpha,
                   st.blend);
    }
  }

  void DrawPoly(const std::vector<float>& xy, const DrawState& st) override {
    S().calls.push_back(Record(DrawCall::Poly, st));
    FillSolid(xy, st);
  }

  // Text is only recorded, with its own position and state, and paints nothing; the fields that
  // Record fills from the current call stay blank.
  void NoteText(const std::string& text, float x, float y, const DrawState& st) override {
    DrawCall call = Blank(DrawCall::Text);
    call.text = text;
    call.x = x, call.y = y;
    call.state = st;
    S().calls.push_back(std::move(call));
  }

  // Reads the back buffer whether rasterising is on or not; parts of the rectangle outside it stay
  // opaque black.
  PixmapRef Grab(int x, int y, int width, int height) override {
    S().calls.push_back(Record(DrawCall::Grab, CurrentDrawState()));
    auto out = TPixmap::Create(width, height, PixFormat::RGBA8888);
    if (!out) return nullptr;
    out->ClearPixels(0xFF000000);
    auto& t = S().back;
    if (!t) return out;
    // The columns that lie inside the target, then row by row.
    const int64_t c0 = std::clamp<int64_t>(-int64_t{x}, 0, width);
    const int64_t c1 = std::clamp<int64_t>(int64_t{t->Width()} - x, c0, width);
    for (int row = 0; row < height && c1 > c0; ++row) {
      const int64_t sy = int64_t{y} + row;
      if (sy < 0 || sy >= t->Height()) continue;
      uint8_t* d = At(*out, int(c0), row);
      std::copy_n(At(*t, int(x + c0), int(sy)), (c1 - c0) * 4, d);
      // Grabs come back opaque whatever alpha the back buffer holds.
      for (int64_t c = c0; c < c1; ++c, d += 4) d[3] = 255;
    }
    return out;
  }

  // Hands over every queued event in order and empties the queue.
  void PumpEvents(std::vector<InputEvent>& out) override {
    auto& p = S().pending;
    out.insert(out.end(), p.begin(), p.end());
    p.clear();
  }

  std::shared_ptr<void> StartChannel(std::shared_ptr<const Pcm> pcm) override {
    auto ch = std::make_shared<TestChannel>();
    ch->start = S().clock;
    if (pcm && pcm->channels > 0 && pcm->rate > 0)
      ch->length_ms = static_cast<int64_t>(pcm->samples.size() / pcm->channels) * 1000 / pcm->rate;
    return ch;
  }
  void StopChannel(const std::shared_ptr<void>& channel) override {
    auto* ch = static_cast<TestChannel*>(channel.get());
    if (!ch) return;
    ch->stopped = true;
    if (ch->index >= 0) S().played[ch->index].stopped = true;
  }
  bool ChannelPlaying(const std::shared_ptr<void>& channel) override {
    auto* ch = static_cast<TestChannel*>(channel.get());
    if (!ch || ch->stopped) return false;
    // An unsigned difference, so the elapsed time stays right across a wrap of the clock.
    const int32_t elapsed =
        static_cast<int32_t>(static_cast<uint32_t>(S().clock) - static_cast<uint32_t>(ch->start));
    return elapsed < ch->length_ms;
  }
  void NoteSound(const SoundRef& sound, const ChannelRef& channel) override {
    S().played.push_back({sound, channel, false});
    // Recording the log index in the channel lets a later StopChannel mark this entry.
    if (channel && channel->handle)
      static_cast<TestChannel*>(channel->handle.get())->index =
          static_cast<int>(S().played.size()) - 1;
  }

  void Notify(const std::string& title, const std::string& text) override {
    S().dialogs.push_back(Asked(Dialog::Notify, text, title));
    if (!S().boxes_unshown) ClosedWhileOpen();
  }
  detail::BoxAnswer Confirm(const std::string& title, const std::string& text) override {
    using detail::BoxAnswer;
    S().dialogs.push_back(Asked(Dialog::Confirm, text, title));
    // Tested before ClosedWhileOpen, so an unshown box leaves the close countdown untouched; with
    // the script empty the answer is Ok.
    if (S().boxes_unshown) return BoxAnswer::Unshown;
    if (ClosedWhileOpen()) return BoxAnswer::Cancel;
    auto& q = S().confirm_script;
    if (q.empty()) return BoxAnswer::Ok;
    const bool answer = q.front();
    q.pop_front();
    return answer ? BoxAnswer::Ok : BoxAnswer::Cancel;
  }
  std::string RequestFile(const std::string& app_title, const std::string& title,
                          const std::string& filter, bool save,
                          const std::string& initial) override {
    // The dialog's title goes in text and the application's title in title; boxes_unshown does not
    // affect it. It answers "" when closed or when the script has run out.
    Dialog d = Asked(Dialog::RequestFile, title, app_title);
    d.filter = filter;
    d.save = save;
    S().dialogs.push_back(std::move(d));
    if (ClosedWhileOpen()) return "";
    auto& q = S().file_script;
    if (q.empty()) return "";
    std::string path = std::move(q.front());
    q.pop_front();
    return path;
  }

  int32_t Millisecs() override { return S().clock; }
  void Delay(int ms) override { Advance(ms); }
  // Throwing lets a test catch the program's end without the process exiting.
  void Shutdown() override { throw ProgramEnded{}; }

 private:
  // Decrements a positive count and is true only for the dialog that brings it to zero, which also
  // queues a Close. With CloseDuringDialog(2), the first dialog leaves 1 and goes on, the second
  // closes, and any later one goes on.
  static bool ClosedWhileOpen() {
    if (S().dialogs_to_close <= 0 || --S().dialogs_to_close > 0) return false;
    S().pending.push_back({InputEvent::Close});
    return true;
  }
};

class ScriptedRandom final : public detail::RandomHook {
 public:
  // False when nothing is scripted. Either order of bounds is accepted: a = 5 and b = 1 allow 1 to
  // 5.
  bool ScriptedInt(int a, int b, int& value) override {
    auto& q = S().rand_script;
    if (q.empty()) return false;
    value = q.front();
    q.pop_front();
    if (value < std::min(a, b) || value > std::max(a, b))
      throw std::logic_error("scripted Rand value " + std::to_string(value) + " outside " +
                             std::to_string(a) + ".." + std::to_string(b));
    return true;
  }
  bool ScriptedFloat(float& value) override {
    auto& q = S().float_script;
    if (q.empty()) return false;
    value = q.front();
    q.pop_front();
    // Written as a negation so that NaN is rejected too.
    if (!(value >= 0 && value < 1))
      throw std::logic_error("scripted RndFloat value " + std::to_string(value) +
                             " outside [0, 1)");
    return true;
  }
  void DrewInt(int a, int b, int value) override {
    S().rand_log.push_back({a, b, value, false, 0});
  }
  void DrewFloat(float value) override { S().rand_log.push_back({0, 0, 0, true, value}); }
  void Seeded(int32_t seed) override { S().seed_log.push_back(seed); }
};
// The one hook Install gives the front end.
ScriptedRandom g_random;

void Queue(InputEvent e) { S().pending.push_back(e); }

}  // namespace

// Resets the front end and the memory flags, then replaces the state, before installing a new
// backend and the random hook.
void Install() {
  detail::ResetFront();
  detail::SetPicturesShortOfMemory(false, false);
  S() = State();
  detail::Install(std::make_unique<TestBackend>());
  detail::SetRandomHook(&g_random);
}

std::vector<DrawCall>& Calls() { return S().calls; }
// frame_start is reset as well, so the next Present compares from the first call.
void ClearCalls() {
  S().calls.clear();
  S().frame_start = 0;
}
std::vector<DrawCall> CallsOf(DrawCall::Kind kind) {
  std::vector<DrawCall> out;
  for (const auto& c : S().calls)
    if (c.kind == kind) out.push_back(c);
  return out;
}
// Searches from the newest call; the pointer is into calls and is only good until calls next
// changes.
const DrawCall* LastDrawOf(const ImageRef& image) {
  const auto& calls = S().calls;
  const auto c = std::find_if(calls.rbegin(), calls.rend(), [&](const DrawCall& d) {
    return d.kind == DrawCall::Image && d.image == image;
  });
  return c == calls.rend() ? nullptr : &*c;
}
int FlipCount() { return S().flips; }
int WaitCount() { return S().waits; }
PixmapRef BackBuffer() { return S().back; }
void SetRaster(bool on) { S().raster = on; }
void KeepPicturesAhead(bool on) { S().keeps_ahead = on; }

void SetDesktop(int width, int height) {
  S().desktop_w = width;
  S().desktop_h = height;
}

void SetTime(int32_t ms) { S().clock = ms; }
void AdvanceTime(int32_t ms) { Advance(ms); }
void SetFrameTime(int32_t ms) { S().frame_time = ms; }

void ScriptRand(std::vector<int> values) {
  S().rand_script.insert(S().rand_script.end(), values.begin(), values.end());
}
void ScriptRndFloat(std::vector<float> values) {
  S().float_script.insert(S().float_script.end(), values.begin(), values.end());
}
const std::vector<RandCall>& RandLog() { return S().rand_log; }
const std::vector<int32_t>& SeedLog() { return S().seed_log; }

// A key-down, then the typed character when it is not 0.
void KeyPress(int key, int typed_char) {
  Queue({InputEvent::KeyDown, key});
  if (typed_char) Queue({InputEvent::Char, typed_char});
}
void KeyRelease(int key) { Queue({InputEvent::KeyUp, key}); }
void KeyRepeat(int key, int typed_char) {
  // The same as KeyPress but with the key-down flagged as a repeat.
  Queue({InputEvent::KeyDown, key, 0, 0, true});
  if (typed_char) Queue({InputEvent::Char, typed_char});
}
void TypeChar(int ch) { Queue({InputEvent::Char, ch}); }
void MouseMove(int x, int y) { Queue({InputEvent::MouseMove, 0, x, y}); }
void MousePress(int button) { Queue({InputEvent::MouseDown, button}); }
void MouseRelease(int button) { Queue({InputEvent::MouseUp, button}); }
void Wheel(int steps) { Queue({InputEvent::Wheel, steps}); }
void RequestClose() { Queue({InputEvent::Close}); }
// Run after each Present with the flip count so far.
void OnFlip(std::function<void(int)> script) { S().on_flip = std::move(script); }
void SetFlipLimit(int flips) { S().flip_limit = flips; }

void ScriptConfirm(std::vector<bool> answers) {
  S().confirm_script.insert(S().confirm_script.end(), answers.begin(), answers.end());
}
void ScriptRequestFile(std::vector<std::string> paths) {
  S().file_script.insert(S().file_script.end(), paths.begin(), paths.end());
}
// The n-th dialog from now, counting as ClosedWhileOpen does.
void CloseDuringDialog(int n) { S().dialogs_to_close = n; }
void CloseDuringLoad(int n) { S().loads_to_close = n; }
void SetBoxesUnshown(bool on) { S().boxes_unshown = on; }
const std::vector<Dialog>& Dialogs() { return S().dialogs; }
const std::vector<PlayedSound>& PlayedSounds() { return S().played; }

void SetPicturesShortOfMemory(bool on, bool resources) {
  detail::SetPicturesShortOfMemory(on, resources);
}

}  // namespace plat::test

namespace plat {

// The test library's driver is the headless backend; Install selects it.
void SetGraphicsDriver() {
  // Installs only when no backend has been installed yet.
  if (!detail::HasBackend()) test::Install();
}

// Its dialogs are scripted: no process of its own shows a box.
void ShowBoxProcess(int, char**) {
  // Exits with status 2 through _Exit, which runs no destructors and no atexit handlers.
  std::fputs("vudivudover: the headless backend shows no message box\n", stderr);
  std::_Exit(2);
}

}  // namespace plat
