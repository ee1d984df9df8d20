// Picture files: the content picks the decoder, never the name.
#include <cstdio>
#include <cstring>

#include "core/front.h"

namespace plat {

namespace {
// No picture file the game can use comes near this; larger ones are refused
// before they are read.
constexpr size_t kMaxPictureFileBytes = 512u << 20;
}  // namespace

PixmapRef LoadPixmapFromMemory(const uint8_t* data, size_t size) {
  if (!data || size < 4) return nullptr;
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size >= 8 && std::memcmp(data, kPng, 8) == 0) return detail::DecodePng(data, size);
  if (data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return detail::DecodeJpeg(data, size);
  if (data[0] == 'B' && data[1] == 'M') return detail::DecodeBmp(data, size);
  // TGA has no signature: its header is checked field by field instead.
  return detail::DecodeTga(data, size);
}

PixmapRef LoadPixmap(const std::string& url) {
  const auto bytes = ReadAllBytes(url, kMaxPictureFileBytes);
  if (bytes.empty()) return nullptr;
  return LoadPixmapFromMemory(bytes.data(), bytes.size());
}

bool SavePixmapPNG(const PixmapRef& pixmap, const std::string& path, int level) {
  if (!pixmap || IsResourceUrl(path)) return false;
  std::vector<uint8_t> png;
  if (!detail::EncodePng(*pixmap, level, png)) return false;
  auto out = WriteStream(path);
  if (!out) return false;
  const bool written = out->Write(png.data(), png.size()) == png.size();
  out->Close();
  return written && !out->Failed();
}

}  // namespace plat
