// Our own software mixer: every play is a channel of its own, summed into the
// device's stereo 16-bit stream on the audio thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "backend.h"

namespace plat::sdl {

class Mixer {
 public:
  using Pcm = detail::Backend::Pcm;
  struct Channel {
    std::shared_ptr<const Pcm> pcm;
    uint64_t pos = 0;   // in source frames, 32.32 fixed point
    uint64_t step = 0;  // source frames per output frame, 32.32
    int32_t start_ms = 0, length_ms = 0;
    std::atomic<bool> stopped{false};
    std::atomic<bool> finished{false};
    // Out of the mix, or never in it: it plays on the clock, unheard.
    std::atomic<bool> on_clock{false};
    int64_t started_us = 0;  // the mixer's own clock, when it started
    int fade_left = -1;      // audio thread: output frames of the stop's fade still to mix
  };
  using ChannelRef = std::shared_ptr<Channel>;

  static constexpr int kFadeMs = 5;

  explicit Mixer(int rate = 44100) : rate_(rate) {}

  // Without a device nothing is mixed and a channel plays on the clock alone:
  // it counts as playing for the length of its sound, in silence.
  // Live: a device mixes or is opening for the channels waiting. Ending it
  // (a device that failed to open, or one that keeps the channels waiting
  // too long) puts the channels still in the mix on the clock; a channel
  // started while the mixer is not live stays there, also when it is live
  // again.
  void SetLive(bool live);
  bool Live() const { return live_; }
  // Channels that have waited longer than `waited_us` without a frame mixed
  // go to the clock: a device that opens late is not to sound them late.
  void ClockThoseWaitingLongerThan(int64_t waited_us);

  ChannelRef Start(std::shared_ptr<const Pcm> pcm, int32_t now_ms);
  // A playing channel ends with a short fade (kFadeMs) rather than cut off
  // mid-waveform, which clicks; to the game it has stopped at once.
  void Stop(const ChannelRef& ch);
  bool Playing(const ChannelRef& ch, int32_t now_ms) const;
  // Audio thread: fills frames of interleaved stereo. A channel whose sound
  // is still being decoded waits where the decoded frames end. False when no
  // channel was in the mix.
  bool Mix(int16_t* out, int frames);
  int Active();            // channels still in the mix
  bool Idle();             // no channel in the mix, not even one fading out
  static int64_t NowUs();  // the mixer's own clock

 private:
  int rate_;
  std::atomic<bool> live_{false};
  std::mutex mu_;
  std::vector<ChannelRef> mixing_;
  std::vector<int32_t> acc_;
};

}  // namespace plat::sdl
