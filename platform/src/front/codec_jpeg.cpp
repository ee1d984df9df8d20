// JPEG through libjpeg (release 6 interface), read from memory or streamed
// from the file in blocks. Errors longjmp back into ReadJpeg, which keeps
// every C++ object it needs outside the setjmp frame.
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <bitset>
#include <csetjmp>
#include <cstring>
#include <new>

#include "front/byte_source.h"
#include "front/front.h"

namespace plat::detail {

namespace {

struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

// Gives up on the picture: for a file the walk below or our own checks refuse.
[[noreturn]] void Refuse(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}
template <typename T>
[[noreturn]] void Refuse(T* cinfo) {
  Refuse(reinterpret_cast<j_common_ptr>(cinfo));
}

// libjpeg's own errors; one of them is its memory running short.
void OnError(j_common_ptr cinfo) {
  if (cinfo->err->msg_code == JERR_OUT_OF_MEMORY) NoteOutOfMemory();
  Refuse(cinfo);
}

// A file that ends early is damaged, not a picture with a grey bottom: also
// one whose Huffman-coded scan ends before its last block, where the decoder
// meets the next marker and fills the rest with zeros. A restart marker met
// early only costs the blocks up to it; the decoder goes on from there. (An
// arithmetic-coded scan may end early by design, and gives no such sign.)
void OnMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;
  const int code = cinfo->err->msg_code;
  const int marker =
      cinfo->is_decompressor ? reinterpret_cast<j_decompress_ptr>(cinfo)->unread_marker : 0;
  const bool restart = marker >= JPEG_RST0 && marker <= JPEG_RST0 + 7;
  if (code == JWRN_JPEG_EOF || (code == JWRN_HIT_MARKER && !restart)) Refuse(cinfo);
}

// Follows the file's markers as its bytes go to libjpeg, which passes over
// junk between markers and reads marker segments one byte at a time: 500 MB
// of junk, or of empty segments, would cost it seconds. No encoder writes
// more than a few KB outside the scans and the application segments (which
// are skipped in the file, unread), nor scan data beyond some bytes a sample
// of the picture its frame header claims, nor more restart markers in a scan
// than it has blocks; the walk refuses a file that does. It sees every byte
// libjpeg reads, and the skips, in order; a skip where the walk sees no
// segment that libjpeg passes over means the two parted, and refuses too. On
// the way it counts the scans and notes the components they begin.
class MarkerWalk {
 public:
  // The next n bytes; false when they go beyond a bound.
  bool Take(const uint8_t* p, size_t n) {
    const uint8_t* const end = p + n;
    while (p < end) {
      switch (state_) {
        case kDone:  // libjpeg reads nothing after the end marker
          return true;
        case kSegment: {
          const size_t k = size_t(std::min<uint64_t>(left_, uint64_t(end - p)));
          for (size_t i = 0; keep_head_ && i < k && head_got_ < sizeof head_; ++i)
            head_[head_got_++] = p[i];
          p += k, left_ -= k;
          if (left_ == 0) EndSegment();
          break;
        }
        case kScan: {
          const auto* ff = static_cast<const uint8_t*>(std::memchr(p, 0xFF, size_t(end - p)));
          const uint8_t* const to = ff ? ff + 1 : end;
          scan_bytes_ += uint64_t(to - p);
          if (scan_bytes_ > scan_limit_) return false;
          p = to;
          if (ff) state_ = kScanFF;
          break;
        }
        case kScanFF: {
          const uint8_t c = *p++;
          if (c == 0xFF) {
            if (!Read(1)) return false;  // a fill byte before a marker
          } else if (c == 0) {
            state_ = kScan;  // a stuffed 0xFF
          } else if (IsRestart(c)) {
            if (++restarts_ > restart_limit_) return false;
            state_ = kScan;
          } else if (!Marker(c)) {
            return false;
          }
          break;
        }
        case kJunk: {
          const uint8_t c = *p++;
          if (c == 0xFF)
            state_ = kFill;
          else if (!Read(1))
            return false;
          break;
        }
        case kFill: {
          const uint8_t c = *p++;
          if (c == 0xFF) {
            if (!Read(1)) return false;
          } else if (c == 0) {
            if (!Read(2)) return false;  // no marker: junk to libjpeg
            state_ = kJunk;
          } else if (!Marker(c)) {
            return false;
          }
          break;
        }
        case kLength1:
          length_ = uint32_t{*p++} << 8;
          state_ = kLength2;
          break;
        case kLength2:
          length_ |= *p++;
          // libjpeg takes a length under 2 as no data (or refuses the segment).
          left_ = length_ >= 2 ? length_ - 2 : 0;
          if (read_segment_ && !Read(left_)) return false;
          state_ = kSegment;
          if (left_ == 0) EndSegment();
          break;
      }
    }
    return true;
  }

  // libjpeg passes over the next n bytes, which were not taken.
  bool Skip(uint64_t n) {
    if (state_ == kDone) return true;
    if (state_ != kSegment || read_segment_ || n > left_) return false;
    left_ -= n;
    if (left_ == 0) EndSegment();
    return true;
  }

  // Whether the end marker has come.
  bool Done() const { return state_ == kDone; }
  // The bytes of a segment that libjpeg passes over still to come, if the
  // walk is in one.
  uint64_t Skippable() const { return state_ == kSegment && !read_segment_ ? left_ : 0; }
  uint64_t Scans() const { return scans_; }
  // Whether a scan of the first coefficients (the DC ones) named the
  // component with this identifier.
  bool Begun(int id) const { return id >= 0 && id < 256 && begun_[size_t(id)]; }

 private:
  // Outside the scans and the skipped segments (tables, headers, junk).
  static constexpr uint64_t kMaxReadBytes = 4 << 20;
  static constexpr uint64_t kMaxMarkers = 1 << 16;
  // Scan data: the most a Huffman code takes for a sample, with every 0xFF
  // stuffed, is under 7 bytes; progressive scans add a few bits.
  static constexpr uint64_t kScanBytesPerSample = 32;
  static constexpr uint64_t kMinScanBytes = 1 << 20;

  enum State : uint8_t { kJunk, kFill, kLength1, kLength2, kSegment, kScan, kScanFF, kDone };
  // Marker codes jpeglib.h does not name.
  enum : uint8_t {
    kTem = 0x01,
    kDht = 0xC4,
    kJpg = 0xC8,
    kDac = 0xCC,
    kSoi = 0xD8,
    kSos = 0xDA,
    kDnl = 0xDC
  };
  static bool IsRestart(uint8_t code) { return code >= JPEG_RST0 && code <= JPEG_RST0 + 7; }

  bool Read(uint64_t n) { return (read_bytes_ += n) <= kMaxReadBytes; }

  bool Marker(uint8_t code) {
    if (++markers_ > kMaxMarkers) return false;
    marker_ = code;
    if (code == JPEG_EOI) {
      state_ = kDone;
    } else if (code == kSoi || code == kTem || IsRestart(code)) {
      state_ = kJunk;  // SOI, TEM, RSTn: no segment
    } else {
      // Application segments, comments and DNL are skipped; libjpeg reads
      // all others (or refuses them).
      read_segment_ =
          !((code >= JPEG_APP0 && code <= JPEG_APP0 + 15) || code == JPEG_COM || code == kDnl);
      // A frame header: SOFn, not DHT, JPG or DAC. Only the first counts.
      in_frame_ = code >= 0xC0 && code <= 0xCF && code != kDht && code != kJpg && code != kDac &&
                  !frame_seen_;
      frame_seen_ = frame_seen_ || in_frame_;
      keep_head_ = in_frame_ || code == kSos;
      head_got_ = 0;
      state_ = kLength1;
    }
    return true;
  }

  void EndSegment() {
    if (in_frame_ && head_got_ >= 6) {
      const uint64_t height = uint64_t{head_[1]} << 8 | head_[2];
      const uint64_t width = uint64_t{head_[3]} << 8 | head_[4];
      const uint64_t components = std::max<uint64_t>(head_[5], 1);
      scan_limit_ = kMinScanBytes + kScanBytesPerSample * width * height * components;
      blocks_ = ((width + 7) / 8) * ((height + 7) / 8);
    }
    in_frame_ = keep_head_ = false;
    if (marker_ == kSos) {
      // Its components (at most four, each with its tables), then the first
      // coefficient it codes.
      const size_t n = head_got_ > 0 ? head_[0] : 0;
      if (n >= 1 && n <= 4 && head_got_ >= 2 + 2 * n && head_[1 + 2 * n] == 0)
        for (size_t i = 0; i < n; ++i) begun_.set(head_[1 + 2 * i]);
      ++scans_;
      restarts_ = 0;
      restart_limit_ = blocks_ + 64;
      state_ = kScan;
    } else {
      state_ = kJunk;
    }
  }

  State state_ = kJunk;
  uint8_t marker_ = 0;
  bool read_segment_ = false;
  uint32_t length_ = 0;
  uint64_t left_ = 0;  // of the segment
  // The head of the first frame header (precision, height, width, component
  // count) or of a scan header.
  uint8_t head_[12] = {};
  size_t head_got_ = 0;
  bool keep_head_ = false, in_frame_ = false, frame_seen_ = false;
  uint64_t read_bytes_ = 0, markers_ = 0, scan_bytes_ = 0, restarts_ = 0, scans_ = 0;
  std::bitset<256> begun_;
  uint64_t scan_limit_ = kMinScanBytes, blocks_ = 0, restart_limit_ = 64;
};

// libjpeg's source: the file's bytes in blocks, each walked before libjpeg
// sees it; segments it passes over are skipped in the file. After a skip the
// blocks start small, so that a file of many large segments is not read
// whole all the same.
constexpr size_t kBlockBytes = 64 << 10;
constexpr size_t kFirstBlockBytes = 4 << 10;

struct JpegSource {
  jpeg_source_mgr mgr;
  Source* bytes;
  size_t want = kFirstBlockBytes;
  MarkerWalk walk;
};

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

// The next block of the file, at p; 0 at its end.
size_t NextBlock(Source& bytes, size_t& want, const uint8_t*& p) {
  const size_t got = bytes.Next(want, p);
  want = std::min(2 * want, kBlockBytes);
  return got;
}

boolean FillInput(j_decompress_ptr cinfo) {
  auto* s = reinterpret_cast<JpegSource*>(cinfo->src);
  if (StopReading()) Refuse(cinfo);
  const uint8_t* p = nullptr;
  const size_t got = NextBlock(*s->bytes, s->want, p);
  if (got == 0) {
    // As libjpeg's own sources do: an end marker after the warning, which
    // OnMessage turns into the refusal of a file that ends early.
    static const JOCTET kEnd[2] = {0xFF, JPEG_EOI};
    WARNMS(cinfo, JWRN_JPEG_EOF);
    s->mgr.next_input_byte = kEnd;
    s->mgr.bytes_in_buffer = 2;
    return TRUE;
  }
  if (!s->walk.Take(p, got)) Refuse(cinfo);
  s->mgr.next_input_byte = p;
  s->mgr.bytes_in_buffer = got;
  return TRUE;
}

void SkipInput(j_decompress_ptr cinfo, long n) {
  if (n <= 0) return;
  auto* s = reinterpret_cast<JpegSource*>(cinfo->src);
  if (size_t(n) <= s->mgr.bytes_in_buffer) {
    s->mgr.next_input_byte += n;
    s->mgr.bytes_in_buffer -= size_t(n);
    return;
  }
  const uint64_t beyond = uint64_t(n) - s->mgr.bytes_in_buffer;
  s->mgr.bytes_in_buffer = 0;
  s->want = kFirstBlockBytes;
  // A file that ends inside the segment is cut short.
  if (!s->walk.Skip(beyond) || !s->bytes->Skip(beyond)) Refuse(cinfo);
}

// A file of several scans is decoded into a store of every coefficient of
// the picture, which libjpeg fills scan by scan and turns into pixels only
// once the last scan is in: 2 bytes for each sample of each component, over
// the picture rounded up to whole MCUs. That is 6 bytes a pixel with colour
// at full resolution (4:4:4), 4 at 4:2:2, 3 at 4:2:0, 2 for grey and 8 for
// CMYK, beside the picture's own 3. So the store is bounded by the picture
// it gives, at what four components take, and a file of more is refused.
// Before the store is made the rest of the file is walked to its end
// marker: a file cut short, or one whose scans decoding would refuse, gives
// nothing and costs no store.
constexpr uint64_t kMaxStoreBytesPerPixel = 4 * sizeof(JCOEF);
// libjpeg's own tables and rows beside the store: a few MiB for the widest
// picture.
constexpr uint64_t kWorkBytes = 64 << 20;

uint64_t RoundUp(uint64_t n, uint64_t m) { return (n + m - 1) / m * m; }

uint64_t StoreBytes(const jpeg_decompress_struct& cinfo) {
  uint64_t bytes = 0;
  for (int i = 0; i < cinfo.num_components; ++i) {
    const jpeg_component_info& c = cinfo.comp_info[i];
    bytes += RoundUp(c.width_in_blocks, uint64_t(c.h_samp_factor)) *
             RoundUp(c.height_in_blocks, uint64_t(c.v_samp_factor)) * sizeof(JBLOCK);
  }
  return bytes;
}

uint64_t MaxStoreBytes(const jpeg_decompress_struct& cinfo) {
  return kMaxStoreBytesPerPixel *
         RoundUp(cinfo.image_width, uint64_t(DCTSIZE * cinfo.max_h_samp_factor)) *
         RoundUp(cinfo.image_height, uint64_t(DCTSIZE * cinfo.max_v_samp_factor));
}

// Each scan of a progressive file passes over the whole picture once more. A
// photograph has about ten; hundreds take many seconds. So the scans are
// counted, and their number times the pixels is bounded too: 20 scans of the
// largest picture decode in about a second.
constexpr uint64_t kMaxScans = 100;
constexpr uint64_t kMaxScanPixels = 20 * uint64_t{kMaxDecodePixels};

// Walks the file from where the source has got to on to its end marker, as
// the source's own walk would, then goes back and gives libjpeg the bytes it
// has not read yet once more. False when the file ends before the end marker
// or goes beyond a bound of the walk, or when its scans are too many or
// leave a component without its first coefficients (a grey picture, or one
// without colour): also a component whose identifier an earlier one has,
// as scans name them.
bool ScansWhole(const jpeg_decompress_struct& cinfo, JpegSource& s) {
  Source& bytes = *s.bytes;
  const uint64_t resume = bytes.Pos();
  MarkerWalk ahead = s.walk;
  size_t want = kFirstBlockBytes;
  while (!ahead.Done()) {
    if (const uint64_t n = ahead.Skippable()) {
      if (!ahead.Skip(n) || !bytes.Skip(n)) return false;
      want = kFirstBlockBytes;
      continue;
    }
    if (StopReading()) return false;
    const uint8_t* p = nullptr;
    const size_t got = NextBlock(bytes, want, p);
    if (got == 0 || !ahead.Take(p, got)) return false;
  }
  const uint64_t scans = ahead.Scans();
  if (scans > kMaxScans || scans * cinfo.image_width * cinfo.image_height > kMaxScanPixels)
    return false;
  for (int i = 0; i < cinfo.num_components; ++i) {
    const int id = cinfo.comp_info[i].component_id;
    for (int j = 0; j < i; ++j)
      if (cinfo.comp_info[j].component_id == id) return false;
    if (!ahead.Begun(id)) return false;
  }
  // What libjpeg has not read are the last bytes of the last block.
  const size_t left = s.mgr.bytes_in_buffer;
  const uint8_t* p = nullptr;
  if (!bytes.Seek(resume - left) || bytes.Next(left, p) != left) return false;
  s.mgr.next_input_byte = p;
  return true;
}

struct JpegRead {
  explicit JpegRead(Source& s) : bytes(s) {}
  Source& bytes;
  PixmapRef pixmap;
  std::vector<uint8_t> row;
};

bool ReadJpeg(JpegRead* r) {
  jpeg_decompress_struct cinfo;
  JpegError err;
  JpegSource source;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = OnError;
  err.mgr.emit_message = OnMessage;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  source.mgr = {nullptr, 0, InitSource, FillInput, SkipInput, jpeg_resync_to_restart, TermSource};
  source.bytes = &r->bytes;
  cinfo.src = &source.mgr;
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) Refuse(&cinfo);
  if (cinfo.image_width == 0 || cinfo.image_height == 0) Refuse(&cinfo);
  if (!DecodeSizeOk(cinfo.image_width, cinfo.image_height)) {
    NoteTooLarge();
    Refuse(&cinfo);
  }
  const uint64_t store = StoreBytes(cinfo);
  if (jpeg_has_multiple_scans(&cinfo) &&
      (store > MaxStoreBytes(cinfo) || !ScansWhole(cinfo, source)))
    Refuse(&cinfo);
  // libjpeg keeps the store within this, with the rest of its memory, or
  // refuses the file: it has no backing store to put the rest in.
  cinfo.mem->max_memory_to_use = long(store + kWorkBytes);
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  // With several scans, the whole file is read here.
  jpeg_start_decompress(&cinfo);
  const int comps = cinfo.output_components;
  if (comps != (cmyk ? 4 : 3)) Refuse(&cinfo);
  r->pixmap = TPixmap::Create(cinfo.output_width, cinfo.output_height, PixFormat::RGB888);
  if (!r->pixmap) Refuse(&cinfo);
  bool row_made = true;
  try {
    r->row.resize(size_t{cinfo.output_width} * comps);
  } catch (const std::bad_alloc&) {
    row_made = false;
  }
  if (!row_made) {
    NoteOutOfMemory();
    Refuse(&cinfo);
  }
  // Adobe writes CMYK inverted; that is what the marker tells.
  const bool inverted = cinfo.saw_Adobe_marker;
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = r->row.data();
    const JDIMENSION y = cinfo.output_scanline;
    if ((y % 64 == 0 && StopReading()) || jpeg_read_scanlines(&cinfo, &row, 1) != 1) Refuse(&cinfo);
    uint8_t* d = r->pixmap->Pixels() + size_t{y} * r->pixmap->Pitch();
    if (!cmyk) {
      std::copy_n(r->row.data(), r->row.size(), d);
      continue;
    }
    for (JDIMENSION x = 0; x < cinfo.output_width; ++x, d += 3) {
      const uint8_t* s = r->row.data() + size_t{x} * 4;
      const int c = inverted ? s[0] : 255 - s[0], m = inverted ? s[1] : 255 - s[1];
      const int yy = inverted ? s[2] : 255 - s[2], k = inverted ? s[3] : 255 - s[3];
      d[0] = static_cast<uint8_t>(c * k / 255);
      d[1] = static_cast<uint8_t>(m * k / 255);
      d[2] = static_cast<uint8_t>(yy * k / 255);
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

PixmapRef Decode(Source& bytes) {
  JpegRead r(bytes);
  return ReadJpeg(&r) ? std::move(r.pixmap) : nullptr;
}

}  // namespace

PixmapRef DecodeJpeg(const uint8_t* data, size_t size) {
  MemorySource bytes(data, size);
  return Decode(bytes);
}

PixmapRef DecodeJpeg(TStream& stream) {
  std::vector<uint8_t> block;
  if (!MakeBlock(block, kBlockBytes)) return nullptr;
  StreamSource bytes(stream, block);
  return Decode(bytes);
}

}  // namespace plat::detail
