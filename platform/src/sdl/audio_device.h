// The audio device for the mixer. SDL's audio starts, and the device opens
// and closes, only on a thread of its own: a sound server that takes the
// connection and never answers (one stopped or deadlocked) holds that
// thread inside SDL, never the game, which plays on in silence; nor does
// the end wait for it. While a device is open SDL's audio thread wakes
// every period, even with nothing to mix; so the device closes after a
// while without a sound and opens again for the next. A channel started
// while the device opens waits in the mixer and is heard from its start;
// one that would wait longer than kWaitMs plays on the clock, unheard, and
// so does every later one until a device is open.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "mixer.h"

namespace plat::sdl {

class AudioDevice {
 public:
  static constexpr int kIdleMs = 1500;
  static constexpr int kWaitMs = 1000;

  explicit AudioDevice(std::shared_ptr<Mixer> mixer, int idle_ms = kIdleMs);
  ~AudioDevice() { Stop(); }
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  // Once, on the game's thread: the audio thread, which starts SDL's audio.
  // The mixer is live from here until SDL's audio or its device fails.
  void Init();
  // A channel waits in the mixer: the device opens unless it is open. A
  // wait that has lasted kWaitMs puts the mixer on the clock.
  void Want();
  // The same look at the wait, for a channel's state.
  void CheckWait();
  // Nothing opens afterwards. The thread closes the device and ends; one
  // that is held in SDL is left to it, never waited for.
  void Stop();
  // Whether a device is open now (SDL's audio thread runs).
  bool Open() const;

 private:
  struct Shared;
  static void Run(const std::shared_ptr<Shared>& s);
  static uint32_t OpenDevice(Shared& s);  // SDL's id, paused; 0 when it failed
  static void Callback(void* shared, uint8_t* stream, int len);
  // True when the wait has just put the mixer on the clock.
  static bool CheckWaitLocked(Shared& s);
  static void TellLate();

  // Shared with the thread, which may outlive this object when SDL holds it.
  std::shared_ptr<Shared> s_;
  std::thread thread_;
};

}  // namespace plat::sdl
