// A picture file as the game reads one: the head first, then the file
// streamed by the decoder the head names. It must give what decoding the
// same bytes from memory gives, pixel for pixel.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "front/front.h"
#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/vud-fuzz-picture-" + std::to_string(getpid());
  FILE* f = std::fopen(path.c_str(), "wb");
  FUZZ_CHECK(f && std::fwrite(data, 1, size, f) == size && std::fclose(f) == 0);
  const plat::PixmapRef streamed = plat::LoadPixmap(path);
  std::remove(path.c_str());
  const plat::PixmapRef whole = plat::LoadPixmapFromMemory(data, size);
  CheckPixmap(streamed);
  FUZZ_CHECK(!streamed == !whole);
  if (!streamed) return 0;
  FUZZ_CHECK(streamed->Width() == whole->Width() && streamed->Height() == whole->Height());
  for (int y = 0; y < whole->Height(); ++y)
    for (int x = 0; x < whole->Width(); ++x)
      FUZZ_CHECK(streamed->ReadPixel(x, y) == whole->ReadPixel(x, y));
  return 0;
}
