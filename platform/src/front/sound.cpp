// Sounds: Ogg Vorbis into 16-bit PCM. The stream's length and layout are
// known when it is loaded; its first frames are decoded at once, the rest on
// the decoder thread while the sound may already play, so that no frame
// waits for a long sound's decode.
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <list>
#include <mutex>
#include <thread>

#include "front/front.h"

namespace plat {

namespace {

using Pcm = detail::Backend::Pcm;

constexpr size_t kMaxSoundFileBytes = 64u << 20;
// Ten minutes of 48 kHz stereo; a longer stream is refused, not decoded.
constexpr size_t kMaxSamples = size_t{48000} * 2 * 600;
// Decoded while loading: a sound played at once has its first periods, and
// a stream whose first packets are bad is refused as before. About 0.1 s.
constexpr uint64_t kHeadFrames = 4096;
// The decoder thread's turn on each sound, so that a short one loaded behind
// a long one is not kept waiting.
constexpr uint64_t kTurnFrames = 16384;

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

// One stream's decode: its bytes and the decoder's state over them. Neither
// moves once opened (vorbisfile keeps pointers into both).
struct Decode {
  std::vector<uint8_t> bytes;
  Memory mem{};
  OggVorbis_File vf{};
  bool open = false;
  int channels = 1;
  uint64_t done = 0;       // frames written
  std::weak_ptr<Pcm> pcm;  // the decode ends when nobody wants the sound any more

  Decode() = default;
  Decode(const Decode&) = delete;
  Decode& operator=(const Decode&) = delete;
  ~Decode() {
    if (open) ov_clear(&vf);
  }
};

enum class Step { More, End, Failed };

// Decodes into the samples up to frame `until` (or the sound's end).
Step DecodeTo(Decode& d, Pcm& pcm, uint64_t until) {
  const uint64_t total = pcm.Frames();
  until = std::min(until, total);
  const size_t frame_bytes = static_cast<size_t>(d.channels) * 2;
  while (d.done < until) {
    const size_t room =
        static_cast<size_t>(std::min<uint64_t>((until - d.done) * frame_bytes, 16384));
    int section = 0;
    char* at = reinterpret_cast<char*>(pcm.samples.data() + d.done * d.channels);
    const long got = ov_read(&d.vf, at, static_cast<int>(room), 0, 2, 1, &section);
    if (got == 0) return Step::End;  // shorter than it said: the rest is silence
    if (got == OV_HOLE) continue;    // a gap in the data: skip it
    if (got < 0) return Step::Failed;
    // Every link's layout was checked when opened; this guards the decoder's word.
    const vorbis_info* now = ov_info(&d.vf, section);
    if (!now || now->channels != d.channels) return Step::Failed;
    d.done += static_cast<uint64_t>(got) / frame_bytes;
    pcm.decoded.store(d.done, std::memory_order_release);
  }
  return d.done >= total ? Step::End : Step::More;
}

void Finish(Decode& d, Pcm& pcm) {
  pcm.decoded.store(d.done, std::memory_order_release);
  pcm.ended.store(true, std::memory_order_release);
  pcm.ended.notify_all();
}

// The thread that decodes the rest of long sounds, each in turns. It waits
// without cost when there is nothing to decode, and ends with the program.
class Decoder {
 public:
  static Decoder& Get() {
    static Decoder decoder;
    return decoder;
  }

  void Add(std::unique_ptr<Decode> d) {
    std::lock_guard<std::mutex> lock(mu_);
    if (!thread_.joinable())
      thread_ = std::thread([this] {
        pthread_setname_np(pthread_self(), "vud-decode");
        // Behind the frames: on two cores a decode beside a long frame made
        // it longer still. Decoding runs far ahead of playing, so the lower
        // share costs the sound nothing.
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
        Run();
      });
    incoming_.push_back(std::move(d));
    cv_.notify_one();
  }

  ~Decoder() {
    {
      std::lock_guard<std::mutex> lock(mu_);
      quit_ = true;
    }
    cv_.notify_one();
    if (thread_.joinable()) thread_.join();
    // Sounds still decoding at the end end where their decode stopped.
    for (auto* list : {&incoming_, &working_})
      for (auto& d : *list)
        if (auto pcm = d->pcm.lock()) Finish(*d, *pcm);
  }

 private:
  Decoder() = default;

  void Run() {
    std::unique_lock<std::mutex> lock(mu_);
    for (;;) {
      cv_.wait(lock, [&] { return quit_ || !incoming_.empty() || !working_.empty(); });
      if (quit_) return;
      working_.splice(working_.end(), incoming_);
      lock.unlock();
      for (auto it = working_.begin(); it != working_.end();) {
        Decode& d = **it;
        bool keep = false;
        if (auto pcm = d.pcm.lock()) {
          const Step step = DecodeTo(d, *pcm, d.done + kTurnFrames);
          keep = step == Step::More;
          // A stream that fails after its head ends where its good data ends.
          if (!keep) Finish(d, *pcm);
        }
        it = keep ? std::next(it) : working_.erase(it);
      }
      lock.lock();
    }
  }

  std::mutex mu_;
  std::condition_variable cv_;
  bool quit_ = false;
  std::list<std::unique_ptr<Decode>> incoming_;  // under mu_
  std::list<std::unique_ptr<Decode>> working_;   // the thread's own
  std::thread thread_;
};

std::shared_ptr<Pcm> StartDecode(std::vector<uint8_t> bytes) {
  auto d = std::make_unique<Decode>();
  d->bytes = std::move(bytes);
  d->mem = {d->bytes.data(), d->bytes.size(), 0};
  const ov_callbacks callbacks{ReadMem, SeekMem, nullptr, TellMem};
  if (ov_open_callbacks(&d->mem, &d->vf, nullptr, 0, callbacks) != 0) return nullptr;
  d->open = true;
  const vorbis_info* info = ov_info(&d->vf, -1);
  if (!info || info->channels < 1 || info->channels > 8 || info->rate < 1000 || info->rate > 192000)
    return nullptr;
  // Chained streams with another layout are not mixed into one sound.
  for (int link = 0; link < ov_streams(&d->vf); ++link) {
    const vorbis_info* other = ov_info(&d->vf, link);
    if (!other || other->channels != info->channels) return nullptr;
  }
  const ogg_int64_t total = ov_pcm_total(&d->vf, -1);
  if (total < 0 || static_cast<uint64_t>(total) > kMaxSamples / info->channels) return nullptr;
  auto pcm = std::make_shared<Pcm>();
  pcm->channels = d->channels = info->channels;
  pcm->rate = static_cast<int>(info->rate);
  pcm->samples.resize(static_cast<size_t>(total) * info->channels);
  pcm->decoded.store(0, std::memory_order_relaxed);
  pcm->ended.store(false, std::memory_order_relaxed);
  switch (DecodeTo(*d, *pcm, kHeadFrames)) {
    case Step::Failed: return nullptr;
    case Step::End: Finish(*d, *pcm); break;
    case Step::More:
      d->pcm = pcm;
      Decoder::Get().Add(std::move(d));
      break;
  }
  return pcm;
}

}  // namespace

SoundRef LoadSound(const std::string& url) {
  auto bytes = ReadAllBytes(url, kMaxSoundFileBytes);
  if (bytes.empty()) return nullptr;
  auto pcm = StartDecode(std::move(bytes));
  if (!pcm) return nullptr;
  auto sound = std::make_shared<TSound>();
  sound->name = url;
  sound->length = static_cast<double>(pcm->Frames()) / pcm->rate;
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
