// The mixer on a real audio device: SDL's disk driver writes what it mixes
// to a file.
#include <gtest/gtest.h>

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
  const int32_t t0 = backend.Millisecs();
  while (backend.ChannelPlaying(a) && backend.Millisecs() - t0 < 5000) backend.Delay(5);
  EXPECT_FALSE(backend.ChannelPlaying(a));
  EXPECT_FALSE(backend.ChannelPlaying(b));
  backend.Shutdown();
  std::ifstream f(out, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  ASSERT_GE(bytes.size(), 4410u * 4);
  const auto* s = reinterpret_cast<const int16_t*>(bytes.data());
  int both = 0;
  for (size_t i = 0; i < bytes.size() / 2; ++i) both += s[i] == 2000;
  EXPECT_EQ(both, 4410 * 2) << "both channels, on both sides, for the whole sound";
}

}  // namespace
