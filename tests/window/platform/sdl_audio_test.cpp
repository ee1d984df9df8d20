// The mixer on a real audio device: SDL's disk driver writes what it mixes
// to a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <functional>
#include <iterator>
#include <thread>

#include "audio_device.h"
#include "backend.h"
#include "offscreen.h"
#include "platform/platform.h"
#include "test_home.h"

namespace {

std::vector<int16_t> ReadSamples(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::vector<int16_t> s(bytes.size() / 2);
  std::memcpy(s.data(), bytes.data(), s.size() * 2);
  return s;
}

TEST(SdlAudio, ChannelsAreMixedOntoTheDevice) {
  const std::string out = TestHome() + "/mixed.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "1", 1);
  OffscreenWithoutDisplay();
  plat::SetGraphicsDriver();
  auto& backend = plat::detail::Current();
  auto pcm = std::make_shared<plat::detail::Backend::Pcm>();
  pcm->samples.assign(4410, 1000);  // 0.1 s mono
  pcm->channels = 1;
  auto a = backend.StartChannel(pcm);
  auto b = backend.StartChannel(pcm);  // the same sound again: a channel of its own
  ASSERT_NE(a, b);
  EXPECT_TRUE(backend.ChannelPlaying(a));
  // The device's thread may mix a period between the two starts, so the
  // second sound can begin a little later: both are waited for, and every
  // sample of both must reach both sides, summed where they overlap.
  const int32_t t0 = backend.Millisecs();
  while ((backend.ChannelPlaying(a) || backend.ChannelPlaying(b)) &&
         backend.Millisecs() - t0 < 5000)
    backend.Delay(5);
  EXPECT_FALSE(backend.ChannelPlaying(a));
  EXPECT_FALSE(backend.ChannelPlaying(b));
  backend.Shutdown();
  const auto s = ReadSamples(out);
  ASSERT_GE(s.size(), 4410u * 2);
  int64_t sum = 0;
  int both = 0, other = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    sum += s[i];
    both += s[i] == 2000;
    other += s[i] != 0 && s[i] != 1000 && s[i] != 2000;
  }
  EXPECT_EQ(sum, int64_t{4410} * 2 * 2 * 1000) << "both channels, on both sides, for the whole sound";
  EXPECT_GT(both, 0) << "the two sounds mixed where they overlap";
  EXPECT_EQ(other, 0) << "only silence, one sound or both";
}

// SDL's audio thread wakes every period while a device is open: the device
// closes once nothing has been mixed for a while, and a sound started then
// opens it again and is heard from its start (the disk driver writes a new
// file at each open).
TEST(SdlAudio, TheDeviceClosesWhenIdleAndOpensForTheNextSound) {
  const std::string out = TestHome() + "/mixed.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "1", 1);
  const auto audio_threads = [] {
    int n = 0;
    for (const auto& t : std::filesystem::directory_iterator("/proc/self/task")) {
      std::ifstream comm(t.path() / "comm");
      std::string name;
      std::getline(comm, name);
      n += name.rfind("SDLAudio", 0) == 0;
    }
    return n;
  };
  const auto within = [](const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return done();
  };
  using plat::sdl::AudioDevice;
  using plat::sdl::Mixer;
  Mixer mixer(44100);
  AudioDevice device(mixer, 100);
  ASSERT_TRUE(device.Init());
  EXPECT_TRUE(mixer.Live());
  auto pcm = std::make_shared<Mixer::Pcm>();
  pcm->samples.assign(4410, 1000);  // 0.1 s mono
  pcm->channels = 1;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_FALSE(device.Open());
    auto ch = mixer.Start(pcm, 0);
    device.Want();
    EXPECT_TRUE(mixer.Playing(ch, 100000)) << "waits for the device, not for the clock";
    ASSERT_TRUE(within([&] { return !mixer.Playing(ch, 0); }));
    EXPECT_TRUE(device.Open());
    EXPECT_EQ(audio_threads(), 1);
    ASSERT_TRUE(within([&] { return !device.Open(); })) << "closed when idle";
    EXPECT_EQ(audio_threads(), 0);
    // SDL's thread may write a silent period before the device is unpaused.
    const auto s = ReadSamples(out);
    const auto first = std::find_if(s.begin(), s.end(), [](int16_t v) { return v != 0; });
    ASSERT_GE(s.end() - first, 4410 * 2);
    EXPECT_TRUE(std::all_of(first, first + 4410 * 2, [](int16_t v) { return v == 1000; }))
        << "the whole sound from its start, on both sides";
    EXPECT_TRUE(std::all_of(first + 4410 * 2, s.end(), [](int16_t v) { return v == 0; }));
  }
  device.Stop();
  EXPECT_FALSE(mixer.Live());
}

}  // namespace
