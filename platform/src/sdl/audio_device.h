// The audio device for the mixer. While a device is open SDL's audio thread
// wakes every period, even with nothing to mix; so the device closes after a
// while without a sound and opens again for the next. Opening can take long:
// it happens on a thread of its own, and no frame waits for it. A channel
// started meanwhile waits in the mixer and is heard from its start.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "mixer.h"

namespace plat::sdl {

class AudioDevice {
 public:
  static constexpr int kIdleMs = 1500;

  explicit AudioDevice(Mixer& mixer, int idle_ms = kIdleMs) : mixer_(mixer), idle_ms_(idle_ms) {}
  ~AudioDevice() { Stop(); }
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  // Once, on the game's thread: SDL's audio. False when there is none; the
  // mixer then stays silent and channels run on the clock.
  bool Init();
  // A channel waits in the mixer: the device opens unless it is open.
  void Want();
  // Closes the device and ends the thread; nothing opens afterwards.
  void Stop();
  // Whether a device is open now (SDL's audio thread runs).
  bool Open() const { return device_.load() != 0; }

 private:
  void Run();
  uint32_t OpenDevice();  // SDL's id, 0 when it failed
  static void Callback(void* self, uint8_t* stream, int len);

  Mixer& mixer_;
  const int idle_ms_;
  bool inited_ = false;
  std::thread thread_;
  std::mutex mu_;
  std::condition_variable cv_;
  bool want_ = false, idle_ = false, quit_ = false, failed_ = false;  // under mu_
  std::atomic<uint32_t> device_{0};  // SDL's id of the open device
  // The audio thread's: frames mixed with no channel in the mix, the limit.
  int64_t idle_frames_ = 0, idle_limit_ = 0;
  bool idle_told_ = false;
};

}  // namespace plat::sdl
