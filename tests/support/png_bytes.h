// Bytes of hand-made PNGs, for the decoder tests and the hostile-picture
// bench: big-endian numbers, zlib streams, and zlib streams that go on with
// any number of zero bytes, made in a moment even when they are gigabytes.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace png_bytes {

using Bytes = std::vector<uint8_t>;

inline void Put32BE(Bytes& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
}

// `data` as one zlib stream.
inline Bytes Compressed(const Bytes& data, int level) {
  uLongf n = compressBound(uLong(data.size()));
  Bytes out(n);
  compress2(out.data(), &n, data.data(), uLong(data.size()), level);
  out.resize(n);
  return out;
}

// A zlib stream of `raw` and then `zeros` zero bytes. The zeros go in as
// copies of one compressed mebibyte, each after a full flush, and the
// checksum is worked out without them.
inline Bytes ZlibStream(const Bytes& raw, uint64_t zeros = 0) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  Bytes out = {0x78, 0xDA};
  const auto deflate_part = [&](const uint8_t* in, size_t n, int flush) {
    Bytes part(deflateBound(&z, uLong(n)) + 64);
    z.next_in = const_cast<Bytef*>(in);
    z.avail_in = uInt(n);
    z.next_out = part.data();
    z.avail_out = uInt(part.size());
    deflate(&z, flush);
    part.erase(part.end() - z.avail_out, part.end());  // only ever shrinks
    out.insert(out.end(), part.begin(), part.end());
    return part;
  };
  deflate_part(raw.data(), raw.size(), Z_FULL_FLUSH);
  const Bytes mib(1 << 20, 0);
  if (zeros >= mib.size()) {
    const Bytes block = deflate_part(mib.data(), mib.size(), Z_FULL_FLUSH);
    for (uint64_t n = mib.size(); n + mib.size() <= zeros; n += mib.size())
      out.insert(out.end(), block.begin(), block.end());
  }
  deflate_part(mib.data(), size_t(zeros % mib.size()), Z_FINISH);
  deflateEnd(&z);
  const uLong zeros_adler = uLong(zeros % 65521) << 16 | 1;
  Put32BE(out, uint32_t(adler32_combine64(adler32(1, raw.data(), uInt(raw.size())), zeros_adler,
                                          z_off64_t(zeros))));
  return out;
}

}  // namespace png_bytes
