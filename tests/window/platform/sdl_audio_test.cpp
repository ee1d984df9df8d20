// The mixer on a real audio device: SDL's disk driver writes what it mixes
// to a file, or to a pipe whose reader stands for a sound server that
// answers late.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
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
  for (const auto v : s) {
    sum += v;
    both += v == 2000;
    other += v != 0 && v != 1000 && v != 2000;
  }
  EXPECT_EQ(sum, int64_t{4410} * 2 * 2 * 1000)
      << "both channels, on both sides, for the whole sound";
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
  auto shared = std::make_shared<Mixer>(44100);
  Mixer& mixer = *shared;
  AudioDevice device(shared, 100);
  device.Init();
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

// The disk driver opens its file when the device opens: a pipe without a
// reader holds the open inside SDL, as a sound server that takes the
// connection and never answers does. Nothing on the caller's side waits
// for it: a channel waits for the device no longer than kWaitMs and then
// plays on the clock, as do later ones; the end does not wait. Once the
// reader comes (the server answers), the device opens, what waited long
// stays unheard and the next sound is heard whole.
TEST(SdlAudio, ADeviceThatOpensLateHoldsNothingAndSoundsWhatComesAfter) {
  const std::string pipe = TestHome() + "/late.raw";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", pipe.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "1", 1);
  using plat::sdl::AudioDevice;
  using plat::sdl::Mixer;
  const auto sound = [](int16_t value) {
    auto pcm = std::make_shared<Mixer::Pcm>();
    pcm->samples.assign(4410, value);  // 0.1 s mono
    pcm->channels = 1;
    return pcm;
  };
  const auto within = [](const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return done();
  };
  auto shared = std::make_shared<Mixer>(44100);
  Mixer& mixer = *shared;
  AudioDevice device(shared, 60000);
  device.Init();
  auto early = mixer.Start(sound(1000), 0);
  device.Want();
  EXPECT_TRUE(mixer.Playing(early, 100000)) << "it waits for the device at first";
  ASSERT_TRUE(within([&] {
    device.CheckWait();
    return !mixer.Live();
  })) << "the mixer never gave the device up";
  EXPECT_FALSE(device.Open());
  EXPECT_FALSE(mixer.Playing(early, 100000)) << "on the clock now";
  auto meanwhile = mixer.Start(sound(2000), 5000);
  device.Want();
  EXPECT_TRUE(mixer.Playing(meanwhile, 5099));
  EXPECT_FALSE(mixer.Playing(meanwhile, 5100));

  // The server answers: what the device writes is read from here on.
  const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  std::atomic<bool> stop{false};
  std::vector<int16_t> heard;
  std::thread drain([&] {
    int16_t buf[4096];
    for (pollfd p{reader, POLLIN, 0}; !stop;) {
      if (poll(&p, 1, 20) <= 0) continue;
      const ssize_t n = read(reader, buf, sizeof buf);
      if (n > 0) heard.insert(heard.end(), buf, buf + n / 2);
    }
  });
  ASSERT_TRUE(within([&] { return device.Open() && mixer.Live(); })) << "the device never opened";
  auto after = mixer.Start(sound(3000), 0);
  device.Want();
  EXPECT_TRUE(within([&] { return !mixer.Playing(after, 0); }));
  device.Stop();
  stop = true;
  drain.join();
  close(reader);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), int16_t{3000}), 4410 * 2)
      << "the sound after the answer, whole on both sides";
  EXPECT_EQ(
      std::count_if(heard.begin(), heard.end(), [](int16_t v) { return v != 0 && v != 3000; }), 0)
      << "the sounds of the wait stay unheard";

  // An end while the device's open is held in SDL returns at once.
  const std::string again = TestHome() + "/again.raw";
  ASSERT_EQ(mkfifo(again.c_str(), 0600), 0);
  setenv("SDL_DISKAUDIOFILE", again.c_str(), 1);
  auto held = std::make_unique<AudioDevice>(shared);
  held->Init();
  held->Want();
  auto ended = std::async(std::launch::async, [&] { held.reset(); });
  const bool at_once = ended.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  EXPECT_TRUE(at_once) << "the end waited for the held open";
  // Let the open go, so that the thread ends.
  const int late = open(again.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ended.wait();
  if (late >= 0) close(late);
}

}  // namespace
