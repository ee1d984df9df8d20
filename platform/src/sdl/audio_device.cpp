#include "audio_device.h"

#include <SDL.h>
#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <system_error>
#include <utility>

namespace plat::sdl {

namespace {

// A close takes a period or two; a call into SDL that has lasted this long
// waits for a server that does not answer, and the end does not wait for it.
constexpr int kStopWaitMs = 500;

}  // namespace

struct AudioDevice::Shared {
  Shared(std::shared_ptr<Mixer> m, int idle) : mixer(std::move(m)), idle_ms(idle) {}
  const std::shared_ptr<Mixer> mixer;
  const int idle_ms;
  std::mutex mu;
  std::condition_variable cv;
  // Under mu. Mixer::NowUs() times, 0 for none.
  bool started = false, want = false, idle = false, quit = false, failed = false, ended = false;
  bool open = false;                // a device mixes: opened, and not closing
  int64_t waiting_since = 0;        // since channels wait for a device
  int64_t in_sdl_since = 0;         // since the thread is in a call of SDL's that may not return
  std::atomic<uint32_t> device{0};  // SDL's id of the open device
  // SDL's audio thread's: frames mixed with no channel in the mix, the limit.
  int64_t idle_frames = 0, idle_limit = 0;
  bool idle_told = false;
};

AudioDevice::AudioDevice(std::shared_ptr<Mixer> mixer, int idle_ms)
    : s_(std::make_shared<Shared>(std::move(mixer), idle_ms)) {}

bool AudioDevice::Open() const { return s_->device.load() != 0; }

void AudioDevice::Init() {
  std::lock_guard<std::mutex> lock(s_->mu);
  if (s_->started || s_->quit) return;
  s_->started = true;
  s_->in_sdl_since = Mixer::NowUs();
  s_->mixer->SetLive(true);
  // Signals are for the game's thread: this one, and SDL's that it starts,
  // take the mask.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  try {
    thread_ = std::thread([s = s_] {
      pthread_setname_np(pthread_self(), "vud-audio");
      Run(s);
    });
  } catch (const std::system_error&) {
    std::fputs("vudivudover: no audio (no thread for it): silent\n", stderr);
    s_->failed = true;
    s_->in_sdl_since = 0;
    s_->mixer->SetLive(false);
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

void AudioDevice::Want() {
  bool late;
  {
    std::lock_guard<std::mutex> lock(s_->mu);
    if (!s_->started || s_->quit || s_->failed) return;
    s_->want = true;
    if (!s_->open && !s_->waiting_since) s_->waiting_since = Mixer::NowUs();
    if (!s_->device) s_->cv.notify_all();
    late = CheckWaitLocked(*s_);
  }
  if (late) TellLate();
}

void AudioDevice::CheckWait() {
  bool late;
  {
    std::lock_guard<std::mutex> lock(s_->mu);
    late = CheckWaitLocked(*s_);
  }
  if (late) TellLate();
}

bool AudioDevice::CheckWaitLocked(Shared& s) {
  if (!s.waiting_since || s.open || s.failed || s.quit || !s.mixer->Live() ||
      Mixer::NowUs() - s.waiting_since < int64_t{kWaitMs} * 1000)
    return false;
  s.mixer->SetLive(false);
  return true;
}

void AudioDevice::TellLate() {
  std::fprintf(stderr,
               "vudivudover: the audio output has not answered within %d s: silent until it "
               "does\n",
               kWaitMs / 1000);
}

void AudioDevice::Stop() {
  std::unique_lock<std::mutex> lock(s_->mu);
  s_->quit = true;
  s_->cv.notify_all();
  if (thread_.joinable()) {
    const auto held = [this] {
      return s_->in_sdl_since && Mixer::NowUs() - s_->in_sdl_since >= int64_t{kStopWaitMs} * 1000;
    };
    s_->cv.wait_for(lock, std::chrono::milliseconds(kStopWaitMs),
                    [&] { return s_->ended || held(); });
    const bool ended = s_->ended;
    lock.unlock();
    // A thread held in SDL keeps what it uses (Shared, the mixer) alive, and
    // the process may end under it.
    if (ended)
      thread_.join();
    else
      thread_.detach();
  } else {
    lock.unlock();
  }
  s_->mixer->SetLive(false);
}

uint32_t AudioDevice::OpenDevice(Shared& s) {
  SDL_AudioSpec want{}, have{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = Callback;
  want.userdata = &s;
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (id == 0) return 0;
  // The device is paused until unpaused: its thread has not mixed yet.
  s.idle_frames = 0;
  s.idle_limit = int64_t{have.freq} * s.idle_ms / 1000;
  s.idle_told = false;
  return id;
}

void AudioDevice::Callback(void* shared, uint8_t* stream, int len) {
  auto* s = static_cast<Shared*>(shared);
  const int frames = len / 4;
  if (s->mixer->Mix(reinterpret_cast<int16_t*>(stream), frames)) {
    s->idle_frames = 0;
    s->idle_told = false;
    return;
  }
  s->idle_frames += frames;
  if (s->idle_told || s->idle_frames < s->idle_limit) return;
  s->idle_told = true;
  {
    std::lock_guard<std::mutex> lock(s->mu);
    s->idle = true;
  }
  s->cv.notify_all();
}

void AudioDevice::Run(const std::shared_ptr<Shared>& s) {
  // SDL's audio starts here, not on the game's thread: with a sound server
  // that takes the connection and never answers, this call may not return.
  const bool up = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (up)
    std::fprintf(stderr, "vudivudover: audio driver %s\n", SDL_GetCurrentAudioDriver());
  else
    std::fprintf(stderr, "vudivudover: no audio (%s): silent\n", SDL_GetError());
  std::string failure;  // told once the lock is let go
  std::unique_lock<std::mutex> lock(s->mu);
  s->in_sdl_since = 0;
  if (!up) {
    s->failed = true;
    s->mixer->SetLive(false);
  }
  while (up) {
    s->cv.wait(lock, [&] { return s->quit || (s->want && !s->device) || (s->idle && s->device); });
    if (s->quit) break;
    if (s->want && !s->device) {
      s->want = false;
      s->in_sdl_since = Mixer::NowUs();
      lock.unlock();
      const SDL_AudioDeviceID id = OpenDevice(*s);
      lock.lock();
      s->in_sdl_since = 0;
      s->idle = false;
      if (id == 0) {
        // Silent from here on; waiting channels run on the clock.
        failure = SDL_GetError();
        s->failed = true;
        s->mixer->SetLive(false);
        break;
      }
      s->device = id;
      if (s->quit) break;
      s->open = true;
      s->waiting_since = 0;
      // A channel that has waited long is not sounded late; the others, and
      // every later one, are heard from their start.
      s->mixer->ClockThoseWaitingLongerThan(int64_t{kWaitMs} * 1000);
      s->mixer->SetLive(true);
      lock.unlock();
      SDL_PauseAudioDevice(id, 0);
      lock.lock();
      continue;
    }
    // Long without a sound. A channel that starts from here on sets want
    // and opens the device again once it is closed; one that started
    // before is in the mixer, which then is not idle.
    s->idle = false;
    s->want = false;
    s->open = false;
    const SDL_AudioDeviceID id = s->device;
    lock.unlock();
    const bool close = s->mixer->Idle();
    if (close) {
      {
        std::lock_guard<std::mutex> again(s->mu);
        s->in_sdl_since = Mixer::NowUs();
      }
      SDL_CloseAudioDevice(id);
    }
    lock.lock();
    s->in_sdl_since = 0;
    if (close) {
      s->device = 0;
    } else {
      s->open = true;
      s->waiting_since = 0;
    }
  }
  const SDL_AudioDeviceID id = s->device.exchange(0);
  s->open = false;
  if (id) {
    s->in_sdl_since = Mixer::NowUs();
    lock.unlock();
    SDL_CloseAudioDevice(id);
    lock.lock();
    s->in_sdl_since = 0;
  }
  s->ended = true;
  s->cv.notify_all();
  lock.unlock();
  if (!failure.empty())
    std::fprintf(stderr, "vudivudover: the audio device did not open (%s): silent\n",
                 failure.c_str());
}

}  // namespace plat::sdl
