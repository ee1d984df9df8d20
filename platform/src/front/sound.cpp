// Sounds: Ogg Vorbis decoded whole into 16-bit PCM when loaded; the backend
// mixes the channels.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

#include "front/front.h"

namespace plat {

namespace {

constexpr size_t kMaxSoundFileBytes = 64u << 20;
// Ten minutes of 48 kHz stereo; a longer stream is refused, not decoded.
constexpr size_t kMaxSamples = size_t{48000} * 2 * 600;

struct Memory {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

size_t ReadMem(void* out, size_t size, size_t count, void* source) {
  auto* m = static_cast<Memory*>(source);
  if (size == 0) return 0;
  const size_t n = std::min(count, (m->size - m->pos) / size);
  std::memcpy(out, m->data + m->pos, n * size);
  m->pos += n * size;
  return n;
}

int SeekMem(void* source, ogg_int64_t offset, int whence) {
  auto* m = static_cast<Memory*>(source);
  int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? int64_t(m->pos) : int64_t(m->size);
  const int64_t to = base + offset;
  if (to < 0 || to > int64_t(m->size)) return -1;
  m->pos = static_cast<size_t>(to);
  return 0;
}

long TellMem(void* source) { return static_cast<long>(static_cast<Memory*>(source)->pos); }

std::shared_ptr<detail::Backend::Pcm> DecodeVorbis(const std::vector<uint8_t>& bytes) {
  Memory mem{bytes.data(), bytes.size(), 0};
  const ov_callbacks callbacks{ReadMem, SeekMem, nullptr, TellMem};
  OggVorbis_File vf;
  if (ov_open_callbacks(&mem, &vf, nullptr, 0, callbacks) != 0) return nullptr;
  const vorbis_info* info = ov_info(&vf, -1);
  if (!info || info->channels < 1 || info->channels > 8 || info->rate < 1000 ||
      info->rate > 192000) {
    ov_clear(&vf);
    return nullptr;
  }
  auto pcm = std::make_shared<detail::Backend::Pcm>();
  pcm->channels = info->channels;
  pcm->rate = static_cast<int>(info->rate);
  const ogg_int64_t total = ov_pcm_total(&vf, -1);
  if (total > 0 && static_cast<uint64_t>(total) * pcm->channels <= kMaxSamples)
    pcm->samples.reserve(static_cast<size_t>(total) * pcm->channels);
  char buf[16384];
  int section = 0;
  for (;;) {
    const long got = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section);
    if (got == 0) break;
    if (got == OV_HOLE) continue;  // a gap in the data: skip it
    if (got < 0) {
      ov_clear(&vf);
      return nullptr;
    }
    // Chained streams with another layout are not mixed into one sound.
    const vorbis_info* now = ov_info(&vf, section);
    if (!now || now->channels != pcm->channels) {
      ov_clear(&vf);
      return nullptr;
    }
    const size_t n = static_cast<size_t>(got) / 2;
    if (pcm->samples.size() + n > kMaxSamples) {
      ov_clear(&vf);
      return nullptr;
    }
    const size_t at = pcm->samples.size();
    pcm->samples.resize(at + n);
    std::memcpy(pcm->samples.data() + at, buf, n * 2);
  }
  ov_clear(&vf);
  // Keep whole frames only.
  pcm->samples.resize(pcm->samples.size() / pcm->channels * pcm->channels);
  return pcm;
}

}  // namespace

SoundRef LoadSound(const std::string& url) {
  const auto bytes = ReadAllBytes(url, kMaxSoundFileBytes);
  if (bytes.empty()) return nullptr;
  auto pcm = DecodeVorbis(bytes);
  if (!pcm) return nullptr;
  auto sound = std::make_shared<TSound>();
  sound->name = url;
  sound->length = static_cast<double>(pcm->samples.size() / pcm->channels) / pcm->rate;
  sound->pcm = std::move(pcm);
  return sound;
}

ChannelRef PlaySound(const SoundRef& sound) {
  if (!sound || !sound->pcm) return nullptr;
  auto& b = detail::Current();
  auto channel = std::make_shared<TChannel>();
  channel->pcm = sound->pcm;
  channel->handle = b.StartChannel(sound->pcm);
  b.NoteSound(sound, channel);
  return channel;
}

void StopChannel(const ChannelRef& channel) {
  if (channel && channel->handle) detail::Current().StopChannel(channel->handle);
}

bool ChannelPlaying(const ChannelRef& channel) {
  return channel && channel->handle && detail::Current().ChannelPlaying(channel->handle);
}

double SoundLength(const SoundRef& sound) { return sound ? sound->length : 0; }

const std::string& SoundName(const SoundRef& sound) {
  static const std::string kNone;
  return sound ? sound->name : kNone;
}

}  // namespace plat
