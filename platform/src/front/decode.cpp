// Picture files: the content picks the decoder, never the name.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>

#include "front/byte_source.h"
#include "front/front.h"

namespace plat {

namespace {
thread_local bool t_out_of_memory = false;
thread_local bool t_too_large = false;
std::atomic<bool> g_pictures_short_of_memory{false};
std::atomic<bool> g_resources_short_of_memory{false};

// No picture file the game can use comes near this; larger ones are refused
// before they are read.
constexpr size_t kMaxPictureFileBytes = 512u << 20;

const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool IsJpeg(const uint8_t* d) { return d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF; }

PixmapRef Decode(const uint8_t* data, size_t size) {
  if (size >= 8 && std::memcmp(data, kPng, 8) == 0) return detail::DecodePng(data, size);
  if (IsJpeg(data)) return detail::DecodeJpeg(data, size);
  if (data[0] == 'B' && data[1] == 'M') return detail::DecodeBmp(data, size);
  // TGA has no signature: its header is checked field by field instead.
  return detail::DecodeTga(data, size);
}

// Every format streams from the file: a PNG chunk by chunk, the others in
// blocks, each only as far as its picture needs.
PixmapRef ReadAndDecode(TStream& s) {
  const int64_t size = s.Size();
  if (size < 4 || static_cast<uint64_t>(size) > kMaxPictureFileBytes) return nullptr;
  uint8_t head[8];
  const size_t head_size = std::min<size_t>(static_cast<size_t>(size), sizeof head);
  if (s.Read(head, head_size) != head_size || !s.Seek(0)) return nullptr;
  if (head_size >= 8 && std::memcmp(head, kPng, 8) == 0) return detail::DecodePng(s);
  if (IsJpeg(head)) return detail::DecodeJpeg(s);
  if (head[0] == 'B' && head[1] == 'M') return detail::DecodeBmp(s);
  return detail::DecodeTga(s);
}

// A file or resource decoded on this thread.
PixmapRef ReadPicture(const std::string& url) {
  t_out_of_memory = t_too_large = false;
  PixmapRef p;
  try {
    detail::SoftAllocations soft;
    auto s = ReadStream(url);
    if (!s) return nullptr;
    const bool resource = IsResourceUrl(url);
    if (resource ? g_resources_short_of_memory : g_pictures_short_of_memory) {
      t_out_of_memory = true;
    } else if (resource) {
      p = ReadAndDecode(*s);
    } else {
      detail::StoppableRead stoppable;
      p = ReadAndDecode(*s);
    }
  } catch (const std::bad_alloc&) {
    t_out_of_memory = true;
    return nullptr;
  }
  // A shortage the decoder got over (libpng goes without what it may) is no
  // refusal.
  if (p) t_out_of_memory = t_too_large = false;
  return p;
}

}  // namespace

// Every size here comes from a file: what the memory can't hold is refused
// like a picture that does not decode.
PixmapRef LoadPixmapFromMemory(const uint8_t* data, size_t size) {
  t_out_of_memory = t_too_large = false;
  if (!data || size < 4) return nullptr;
  try {
    detail::SoftAllocations soft;
    PixmapRef p = Decode(data, size);
    if (p) t_out_of_memory = t_too_large = false;
    return p;
  } catch (const std::bad_alloc&) {
    t_out_of_memory = true;
    return nullptr;
  }
}

PixmapRef LoadPixmap(const std::string& url) { return LoadPixmap(url, nullptr); }

PixmapRef LoadPixmap(const std::string& url, const std::function<PixmapRef(PixmapRef)>& then) {
  if (!IsResourceUrl(url) && detail::LoadingBesideFrames())
    return detail::LoadBesideFrames(url, then);
  return detail::ReadPixmap(url, then);
}

PixmapRef detail::ReadPixmap(const std::string& url,
                             const std::function<PixmapRef(PixmapRef)>& then) {
  PixmapRef p = ReadPicture(url);
  if (!p || !then) return p;
  try {
    SoftAllocations soft;
    p = then(std::move(p));
  } catch (const std::bad_alloc&) {
    NoteOutOfMemory();
    return nullptr;
  }
  return p;
}

bool LastLoadOutOfMemory() { return t_out_of_memory; }
bool LastLoadTooLarge() { return t_too_large; }

void detail::NoteOutOfMemory() { t_out_of_memory = true; }
void detail::NoteTooLarge() { t_too_large = true; }

detail::LoadRefusal detail::LastLoadRefusal() { return {t_out_of_memory, t_too_large}; }
void detail::SetLastLoadRefusal(LoadRefusal refusal) {
  t_out_of_memory = refusal.out_of_memory;
  t_too_large = refusal.too_large;
}

void detail::SetPicturesShortOfMemory(bool on, bool resources) {
  g_pictures_short_of_memory = on;
  g_resources_short_of_memory = on && resources;
}

bool detail::MakeBlock(std::vector<uint8_t>& block, size_t bytes) {
  try {
    SoftAllocations soft;
    block.resize(bytes);
    return true;
  } catch (const std::bad_alloc&) {
    NoteOutOfMemory();
    return false;
  }
}

bool SavePixmapPNG(const PixmapRef& pixmap, const std::string& path, int level, bool rgba) {
  if (!pixmap || IsResourceUrl(path)) return false;
  std::vector<uint8_t> png;
  if (!detail::EncodePng(*pixmap, level, png, rgba)) return false;
  auto out = WriteStream(path);
  if (!out) return false;
  const bool written = out->Write(png.data(), png.size()) == png.size();
  out->Close();
  return written && !out->Failed();
}

}  // namespace plat
