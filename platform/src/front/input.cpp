// Polled input, built from the backend's events alone: a flush can then make
// a physically held key read released until it is really pressed again.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <deque>

#include "front/front.h"

namespace plat {

namespace {

constexpr int kKeys = 512, kButtons = 8;

struct InputState {
  std::array<bool, kKeys> key_down{};
  std::array<int, kKeys> key_hits{};
  std::array<bool, kButtons> button_down{};
  std::array<int, kButtons> button_hits{};
  std::deque<int> chars;
  int mouse_x = 0, mouse_y = 0, wheel = 0;
  bool close = false;
  bool closing = false;   // a close request came; stays set once read
  uint64_t arrivals = 0;  // NoteArrival
  std::vector<detail::InputEvent> events;
};
InputState& In() {
  static InputState s;
  return s;
}

bool KeyOk(int key) { return key >= 0 && key < kKeys; }
bool ButtonOk(int b) { return b >= 0 && b < kButtons; }

void Apply(const detail::InputEvent& e) {
  auto& s = In();
  switch (e.kind) {
    case detail::InputEvent::KeyDown:
      // Repeats neither count as presses nor bring back a flushed key.
      if (KeyOk(e.code) && !e.repeat) {
        s.key_down[e.code] = true;
        ++s.key_hits[e.code];
      }
      break;
    case detail::InputEvent::KeyUp:
      if (KeyOk(e.code)) s.key_down[e.code] = false;
      break;
    case detail::InputEvent::Char: s.chars.push_back(e.code); break;
    case detail::InputEvent::MouseMove:
      s.mouse_x = e.x;
      s.mouse_y = e.y;
      break;
    case detail::InputEvent::MouseDown:
      if (ButtonOk(e.code)) {
        s.button_down[e.code] = true;
        ++s.button_hits[e.code];
      }
      break;
    case detail::InputEvent::MouseUp:
      if (ButtonOk(e.code)) s.button_down[e.code] = false;
      break;
    case detail::InputEvent::Wheel:
      // Saturates: a wrap would turn a held piece by 2^32 steps at once.
      s.wheel =
          static_cast<int>(std::clamp<int64_t>(int64_t{s.wheel} + e.code, INT32_MIN, INT32_MAX));
      break;
    case detail::InputEvent::Close:
      s.close = true;
      s.closing = true;
      break;
  }
}

}  // namespace

void detail::ResetInput() { In() = InputState(); }

void detail::NoteArrival() { ++In().arrivals; }
uint64_t detail::Arrivals() { return In().arrivals; }

namespace {
std::atomic<bool> g_woken{false};  // Wake, from any thread
}

void detail::Wake() {
  g_woken.store(true, std::memory_order_release);
  if (HasBackend()) Current().Wake();
}

bool detail::CloseRequested() {
  if (detail::SystemGone()) return true;
  PollSystem();
  return In().closing;
}

void PollSystem() {
  auto& events = In().events;
  events.clear();
  detail::Current().PumpEvents(events);
  const bool woken =
      g_woken.load(std::memory_order_relaxed) && g_woken.exchange(false, std::memory_order_acquire);
  if (!events.empty() || woken) detail::NoteArrival();
  for (const auto& e : events) Apply(e);
  events.clear();
}

int KeyHit(int key) {
  PollSystem();
  if (!KeyOk(key)) return 0;
  const int n = In().key_hits[key];
  In().key_hits[key] = 0;
  return n;
}

bool KeyDown(int key) {
  PollSystem();
  return KeyOk(key) && In().key_down[key];
}

int GetChar() {
  PollSystem();
  auto& q = In().chars;
  if (q.empty()) return 0;
  const int c = q.front();
  q.pop_front();
  return c;
}

// What happened before the flush is taken in first and dropped with the rest.
void FlushKeys() {
  PollSystem();
  auto& s = In();
  s.key_down.fill(false);
  s.key_hits.fill(0);
  s.chars.clear();
}

bool MouseDown(int button) {
  PollSystem();
  return ButtonOk(button) && In().button_down[button];
}

int MouseHit(int button) {
  PollSystem();
  if (!ButtonOk(button)) return 0;
  const int n = In().button_hits[button];
  In().button_hits[button] = 0;
  return n;
}

int MouseX() {
  PollSystem();
  return In().mouse_x;
}

int MouseY() {
  PollSystem();
  return In().mouse_y;
}

int MouseZ() {
  PollSystem();
  return In().wheel;
}

void FlushMouse() {
  PollSystem();
  auto& s = In();
  s.button_down.fill(false);
  s.button_hits.fill(0);
  s.wheel = 0;
}

bool AppTerminate() {
  PollSystem();
  const bool c = In().close;
  In().close = false;
  return c;
}

}  // namespace plat
