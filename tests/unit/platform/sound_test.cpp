// Sounds: Ogg Vorbis decoding and channels. data/tone.ogg is a quarter of a
// second of a 440 Hz tone, mono, 22050 Hz, made with libvorbisenc.
#include "fixture.h"
#include "front/front.h"

namespace {

namespace t = plat::test;

class Sound : public PlatformTest {
 protected:
  const std::string path = std::string(VUD_SOURCE_DIR) + "/tests/unit/platform/data/tone.ogg";
};

TEST_F(Sound, DecodesFromFileAndResource) {
  auto s = plat::LoadSound(path);
  ASSERT_TRUE(s);
  EXPECT_NEAR(plat::SoundLength(s), 0.25, 0.01);
  EXPECT_EQ(plat::SoundName(s), path);
  EXPECT_EQ(s->pcm->channels, 1);
  EXPECT_EQ(s->pcm->rate, 22050);
  s->pcm->WaitEnded();
  int16_t peak = 0;
  for (int16_t v : s->pcm->samples) peak = std::max<int16_t>(peak, v);
  EXPECT_GT(peak, 8000);  // a tone, not silence

  static const auto bytes = DataFile("tone.ogg");
  plat::RegisterResource("medien/Sounds/Tone.ogg", bytes.data(), bytes.size());
  auto r = plat::LoadSound("Incbin::medien/Sounds/Tone.ogg");
  ASSERT_TRUE(r);
  r->pcm->WaitEnded();
  EXPECT_EQ(r->pcm->samples, s->pcm->samples);
  EXPECT_EQ(plat::SoundName(r), "Incbin::medien/Sounds/Tone.ogg");
}

TEST_F(Sound, DamagedOrMissingGiveNothing) {
  EXPECT_FALSE(plat::LoadSound(path + ".missing"));
  EXPECT_FALSE(plat::LoadSound("incbin::medien/Sounds/None.ogg"));
  auto bytes = DataFile("tone.ogg");
  for (size_t cut : {size_t(10), size_t(100), bytes.size() / 2}) {
    const std::string p = TestHome() + "/cut.ogg";
    auto w = plat::WriteStream(p);
    w->Write(bytes.data(), cut);
    w->Close();
    auto s = plat::LoadSound(p);  // headers cut: nothing; audio cut: the part that is there
    if (s) {
      EXPECT_LT(plat::SoundLength(s), 0.25);
    }
  }
  EXPECT_FALSE(plat::LoadSound(std::string(VUD_SOURCE_DIR) + "/tests/unit/platform/data/grey.jpg"));
  EXPECT_EQ(plat::SoundLength(nullptr), 0);
  EXPECT_EQ(plat::SoundName(nullptr), "");
}

TEST_F(Sound, EveryPlayIsANewChannel) {
  auto s = plat::LoadSound(path);
  auto a = plat::PlaySound(s), b = plat::PlaySound(s);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->pcm, s->pcm);  // the channel keeps the samples alive
  EXPECT_TRUE(plat::ChannelPlaying(a));
  plat::StopChannel(a);
  EXPECT_FALSE(plat::ChannelPlaying(a));
  EXPECT_TRUE(plat::ChannelPlaying(b));
  t::AdvanceTime(300);  // past its end
  EXPECT_FALSE(plat::ChannelPlaying(b));
  plat::StopChannel(b);  // finished: nothing happens
  plat::StopChannel(nullptr);
  EXPECT_FALSE(plat::PlaySound(nullptr));
  const auto& played = t::PlayedSounds();
  ASSERT_EQ(played.size(), 2u);
  EXPECT_EQ(played[0].sound, s);
  EXPECT_EQ(played[0].channel, a);
  EXPECT_TRUE(played[0].stopped);
}

}  // namespace
