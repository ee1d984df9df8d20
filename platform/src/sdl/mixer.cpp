/*
 * Mixes the started channels into one stereo 16-bit buffer: the main thread starts, stops and asks
 * about channels, and the audio thread calls Mix. mu_ guards mixing_, while each channel's flags
 * are atomics, so Stop and Playing take no lock. Channels that finished or went on the clock stay
 * in mixing_ until the next Start prunes them.
 */
#include "mixer.h"

#include <algorithm>
#include <chrono>

namespace plat::sdl {

int64_t Mixer::NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void Mixer::SetLive(bool live) {
  std::lock_guard<std::mutex> lock(mu_);
  live_ = live;
  if (live) return;
  // Every channel still sounding goes on the clock, so Playing keeps reporting it for the sound's
  // length.
  for (auto& c : mixing_)
    if (!c->finished) c->on_clock = true;
}

void Mixer::ClockThoseWaitingLongerThan(int64_t waited_us) {
  std::lock_guard<std::mutex> lock(mu_);
  const int64_t now = NowUs();
  for (auto& c : mixing_)
    if (!c->finished && c->pos == 0 && now - c->started_us > waited_us) c->on_clock = true;
}

Mixer::ChannelRef Mixer::Start(std::shared_ptr<const Pcm> pcm, int32_t now_ms) {
  auto ch = std::make_shared<Channel>();
  const int src_rate = pcm->rate > 0 ? pcm->rate : rate_;
  const uint64_t frames = pcm->Frames();
  // A 32.32 ratio: a 22050 Hz sound on a 44100 Hz device gets (22050 << 32) / 44100 = 0x80000000,
  // half a source frame per output frame.
  ch->step = (static_cast<uint64_t>(src_rate) << 32) / static_cast<uint64_t>(rate_);
  ch->start_ms = now_ms;
  // E.g. 44100 frames at 22050 Hz give 2000 ms.
  ch->length_ms = static_cast<int32_t>(frames * 1000 / static_cast<uint64_t>(src_rate));
  ch->pcm = std::move(pcm);
  ch->started_us = NowUs();
  if (frames == 0) ch->finished = true;
  std::lock_guard<std::mutex> lock(mu_);
  // Not added to mixing_, so Mix never sounds it.
  if (!live_) {
    ch->on_clock = true;
    return ch;
  }
  // Finished channels leave the list here, on the main thread, so the audio
  // thread never frees a sound.
  std::erase_if(mixing_, [](const ChannelRef& c) { return c->finished || c->on_clock; });
  if (!ch->finished) mixing_.push_back(ch);
  return ch;
}

void Mixer::Stop(const ChannelRef& ch) {
  if (ch) ch->stopped = true;
}

bool Mixer::Playing(const ChannelRef& ch, int32_t now_ms) const {
  if (!ch || ch->stopped) return false;
  if (!ch->on_clock) return !ch->finished;
  // The unsigned 32-bit subtraction keeps the elapsed time right when the millisecond counter
  // wraps.
  return static_cast<int32_t>(static_cast<uint32_t>(now_ms) - static_cast<uint32_t>(ch->start_ms)) <
         ch->length_ms;
}

int Mixer::Active() {
  std::lock_guard<std::mutex> lock(mu_);
  int n = 0;
  for (auto& c : mixing_) n += !c->finished && !c->stopped && !c->on_clock;
  return n;
}

bool Mixer::Idle() {
  std::lock_guard<std::mutex> lock(mu_);
  return std::all_of(mixing_.begin(), mixing_.end(),
                     [](const ChannelRef& c) { return c->finished || c->on_clock; });
}

bool Mixer::Mix(int16_t* out, int frames) {
  // Summed in 32 bits so several loud channels do not wrap before the clamp at the end.
  acc_.assign(static_cast<size_t>(frames) * 2, 0);
  // E.g. 44100 Hz gives 220 frames; at least 1, since it divides the gain below.
  const int fade_frames = std::max(1, rate_ * kFadeMs / 1000);
  bool any = false;
  {
    std::lock_guard<std::mutex> lock(mu_);
    for (auto& ch : mixing_) {
      if (ch->finished || ch->on_clock) continue;
      any = true;
      if (ch->stopped && ch->fade_left < 0) {
        // One that never sounded ends at once; one that did fades out.
        if (ch->pos == 0) {
          ch->finished = true;
          continue;
        }
        ch->fade_left = fade_frames;
      }
      const Pcm& p = *ch->pcm;
      const int nc = std::max(1, p.channels);
      const uint64_t total = p.Frames();
      // Ended before Ready: once the decode has ended its count is final.
      const bool ended = p.Ended();
      const uint64_t good = p.Ready();
      const uint64_t avail = ended ? total : good;  // frames past good are silence then
      const int16_t* s = p.samples.data();
      const auto at = [&](uint64_t i, int c) -> int32_t { return i < good ? s[i * nc + c] : 0; };
      const int c1 = nc > 1 ? 1 : 0;
      uint64_t pos = ch->pos;
      // A fading channel mixes no more than its remaining fade frames in this call.
      const int end = ch->fade_left >= 0 ? std::min(frames, ch->fade_left) : frames;
      int f = 0;
      for (; f < end; ++f) {
        const uint64_t i = pos >> 32;
        // Stops where the decoded frames end; pos is kept, so the next call resumes there.
        if (i >= avail) break;
        int32_t l, r;
        if (ch->step == (1ull << 32)) {
          l = at(i, 0);
          r = at(i, c1);
        } else {
          // Linear between neighbours for sounds of another rate.
          const uint64_t j = std::min(i + 1, total - 1);
          // The next neighbour is not decoded yet: waits rather than blend with silence.
          if (j >= avail) break;
          // The top 16 bits of the fraction, e.g. 0x80000000 gives 32768, halfway between the two
          // frames.
          const int64_t t = static_cast<int64_t>((pos & 0xFFFFFFFFull) >> 16);  // 0..65535
          l = static_cast<int32_t>(at(i, 0) + ((at(j, 0) - at(i, 0)) * t >> 16));
          r = static_cast<int32_t>(at(i, c1) + ((at(j, c1) - at(i, c1)) * t >> 16));
        }
        if (ch->fade_left >= 0) {
          // Linear down to 0 at the fade's last frame.
          const int left = ch->fade_left - 1 - f;
          // With 220 fade frames, the first is scaled by 219/220 and the last by 0.
          l = l * left / fade_frames;
          r = r * left / fade_frames;
        }
        acc_[2 * f] += l;
        acc_[2 * f + 1] += r;
        pos += ch->step;
      }
      ch->pos = pos;
      if (ch->fade_left >= 0) ch->fade_left -= f;
      // Ends once the position passes the sound's last frame or the fade has run out.
      if ((pos >> 32) >= total || ch->fade_left == 0) ch->finished = true;
    }
  }
  for (size_t i = 0; i < acc_.size(); ++i)
    out[i] = static_cast<int16_t>(std::clamp(acc_[i], -32768, 32767));
  return any;
}

}  // namespace plat::sdl
