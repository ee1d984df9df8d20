// The files under medien/, compiled into the program by the build (vud_medien).
#pragma once

#include <cstddef>
#include <span>

namespace plat {

struct EmbeddedFile {
  const char* name;  // relative to the source root, e.g. "medien/etc/Background.jpg"
  const unsigned char* data;
  std::size_t size;
};
std::span<const EmbeddedFile> EmbeddedFiles();

}  // namespace plat
