// The mixer on a real audio device: SDL's disk driver writes what it mixes
// to a file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "backend.h"
#include "offscreen.h"
#include "platform/platform.h"
#include "test_home.h"

namespace {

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
  std::ifstream f(out, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  ASSERT_GE(bytes.size(), 4410u * 4);
  const auto* s = reinterpret_cast<const int16_t*>(bytes.data());
  int64_t sum = 0;
  int both = 0, other = 0;
  for (size_t i = 0; i < bytes.size() / 2; ++i) {
    sum += s[i];
    both += s[i] == 2000;
    other += s[i] != 0 && s[i] != 1000 && s[i] != 2000;
  }
  EXPECT_EQ(sum, int64_t{4410} * 2 * 2 * 1000) << "both channels, on both sides, for the whole sound";
  EXPECT_GT(both, 0) << "the two sounds mixed where they overlap";
  EXPECT_EQ(other, 0) << "only silence, one sound or both";
}

}  // namespace
