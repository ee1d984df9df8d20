// One picture decoder (VUD_FUZZ_DECODER names it) on the bytes of a file: an
// accepted picture has a size within the caps and every pixel row in its
// buffer. Built once for each of JPEG, BMP and TGA.
#include "front/front.h"
#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckPixmap(plat::detail::VUD_FUZZ_DECODER(data, size));
  return 0;
}
