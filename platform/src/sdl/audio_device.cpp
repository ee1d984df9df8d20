#include "audio_device.h"

#include <SDL.h>
#include <pthread.h>

#include <cstdio>

namespace plat::sdl {

bool AudioDevice::Init() {
  if (inited_) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  inited_ = true;
  mixer_.SetLive(true);
  thread_ = std::thread([this] {
    pthread_setname_np(pthread_self(), "vud-audio");
    Run();
  });
  return true;
}

void AudioDevice::Want() {
  std::lock_guard<std::mutex> lock(mu_);
  if (!inited_ || quit_ || failed_) return;
  want_ = true;
  if (!device_) cv_.notify_one();
}

void AudioDevice::Stop() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    quit_ = true;
  }
  cv_.notify_one();
  if (thread_.joinable()) thread_.join();
  mixer_.SetLive(false);
}

uint32_t AudioDevice::OpenDevice() {
  SDL_AudioSpec want{}, have{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = Callback;
  want.userdata = this;
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (id == 0) return 0;
  // The device is paused until here: its thread has not mixed yet.
  idle_frames_ = 0;
  idle_limit_ = int64_t{have.freq} * idle_ms_ / 1000;
  idle_told_ = false;
  SDL_PauseAudioDevice(id, 0);
  return id;
}

void AudioDevice::Callback(void* self, uint8_t* stream, int len) {
  auto* d = static_cast<AudioDevice*>(self);
  const int frames = len / 4;
  if (d->mixer_.Mix(reinterpret_cast<int16_t*>(stream), frames)) {
    d->idle_frames_ = 0;
    d->idle_told_ = false;
    return;
  }
  d->idle_frames_ += frames;
  if (d->idle_told_ || d->idle_frames_ < d->idle_limit_) return;
  d->idle_told_ = true;
  {
    std::lock_guard<std::mutex> lock(d->mu_);
    d->idle_ = true;
  }
  d->cv_.notify_one();
}

void AudioDevice::Run() {
  std::unique_lock<std::mutex> lock(mu_);
  for (;;) {
    cv_.wait(lock, [&] { return quit_ || (want_ && !device_) || (idle_ && device_); });
    if (quit_) break;
    if (want_ && !device_) {
      want_ = false;
      lock.unlock();
      const SDL_AudioDeviceID id = OpenDevice();
      lock.lock();
      device_ = id;
      idle_ = false;
      if (id == 0) {
        // Silent from here on; waiting channels run on the clock.
        std::fprintf(stderr, "vudivudover: the audio device did not open (%s): silent\n",
                     SDL_GetError());
        failed_ = true;
        mixer_.SetLive(false);
        break;
      }
      continue;
    }
    // Long without a sound. A channel that starts from here on sets want_
    // and opens the device again once it is closed; one that started
    // before is in the mixer, which then is not idle.
    idle_ = false;
    want_ = false;
    lock.unlock();
    const bool close = mixer_.Idle();
    if (close) SDL_CloseAudioDevice(device_);
    lock.lock();
    if (close) device_ = 0;
  }
  const SDL_AudioDeviceID id = device_.exchange(0);
  lock.unlock();
  if (id) SDL_CloseAudioDevice(id);
}

}  // namespace plat::sdl
