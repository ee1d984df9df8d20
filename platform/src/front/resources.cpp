// The registry of embedded resources behind "incbin::" names.
#include <unordered_map>

#include "front/front.h"

namespace plat {

namespace {
// Only the pointer is kept, so the registered bytes must stay alive as long as the registry can
// hand them out.
struct Blob {
  const uint8_t* data;
  size_t size;
};
std::unordered_map<std::string, Blob>& Registry() {
  static std::unordered_map<std::string, Blob> r;
  return r;
}
}  // namespace

void RegisterResource(const std::string& name, const uint8_t* data, size_t size) {
  Registry().try_emplace(name, Blob{data, size});  // the first registration stays
}

// On a miss, data and size keep whatever they held.
bool FindResource(const std::string& name, const uint8_t*& data, size_t& size) {
  const auto it = Registry().find(name);
  if (it == Registry().end()) return false;
  data = it->second.data;
  size = it->second.size;
  return true;
}

bool IsResourceUrl(const std::string& url, std::string* name) {
  const size_t sep = url.find("::");
  // The first "::" must sit exactly at index 6. The kind is matched case-insensitively, so
  // "INCBIN::a" gives the name "a".
  if (sep != 6) return false;
  static const char kKind[] = "incbin";
  for (size_t i = 0; i < 6; ++i) {
    char c = url[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kKind[i]) return false;
  }
  if (name) *name = url.substr(sep + 2);
  return true;
}

}  // namespace plat
