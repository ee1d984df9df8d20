// The PNG decoder on the bytes of a file: an accepted picture has a size
// within the caps and every pixel row in its buffer, and the game's encoder
// (which writes the puzzle files) gives it back pixel for pixel.
#include "front/front.h"
#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const plat::PixmapRef pm = plat::detail::DecodePng(data, size);
  CheckPixmap(pm);
  // Large pictures only cost time here.
  if (!pm || int64_t{pm->Width()} * pm->Height() > 256 * 256) return 0;
  const plat::PixmapRef rgba = pm->Convert(plat::PixFormat::RGBA8888);
  std::vector<uint8_t> png;
  FUZZ_CHECK(plat::detail::EncodePng(*rgba, 1, png, true));
  const plat::PixmapRef back = plat::detail::DecodePng(png.data(), png.size());
  FUZZ_CHECK(back && back->Width() == pm->Width() && back->Height() == pm->Height());
  for (int y = 0; y < pm->Height(); ++y)
    for (int x = 0; x < pm->Width(); ++x)
      FUZZ_CHECK(back->ReadPixel(x, y) == rgba->ReadPixel(x, y));
  return 0;
}
