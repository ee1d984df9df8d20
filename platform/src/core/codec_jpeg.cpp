// JPEG through libjpeg (release 6 interface). Errors longjmp back into
// ReadJpeg, which keeps every C++ object it needs outside the setjmp frame.
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>
#include <new>

#include "core/front.h"

namespace plat::detail {

namespace {

struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

void OnError(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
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
  if (code == JWRN_JPEG_EOF || (code == JWRN_HIT_MARKER && !restart)) OnError(cinfo);
}

// Each scan of a progressive file passes over the whole picture once more. A
// photograph has about ten; hundreds take many seconds. So the scans are
// counted, and their number times the pixels is bounded too: 20 scans of the
// largest picture decode in about a second.
constexpr int kMaxScans = 100;
constexpr uint64_t kMaxScanPixels = 20 * uint64_t{kMaxDecodePixels};

// The monitor also sees every scan once it has begun. In a file of several
// scans each component must begin in one of them: a file that ends before
// gives a picture without that component (grey, or without colour).
struct JpegProgress {
  jpeg_progress_mgr mgr;
  uint32_t components_begun = 0;
};

void OnProgress(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor) return;
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  const uint64_t scans = d->input_scan_number > 0 ? d->input_scan_number : 0;
  if (scans > kMaxScans || scans * d->image_width * d->image_height > kMaxScanPixels)
    OnError(cinfo);
  auto* progress = reinterpret_cast<JpegProgress*>(d->progress);
  if (d->Ss == 0)
    for (int i = 0; i < d->comps_in_scan; ++i)
      progress->components_begun |= 1u << d->cur_comp_info[i]->component_index;
}

struct JpegRead {
  JpegRead(const uint8_t* d, size_t n) : data(d), size(n) {}
  const uint8_t* data;
  size_t size;
  PixmapRef pixmap;
  std::vector<uint8_t> row;
};

bool ReadJpeg(JpegRead* r) {
  jpeg_decompress_struct cinfo;
  JpegError err;
  JpegProgress progress;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = OnError;
  err.mgr.emit_message = OnMessage;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  progress.mgr.progress_monitor = OnProgress;
  cinfo.progress = &progress.mgr;
  cinfo.mem->max_memory_to_use = 1024L * 1024 * 1024;
  jpeg_mem_src(&cinfo, r->data, static_cast<unsigned long>(r->size));
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) OnError(reinterpret_cast<j_common_ptr>(&cinfo));
  if (!DecodeSizeOk(cinfo.image_width, cinfo.image_height) || cinfo.image_width == 0 ||
      cinfo.image_height == 0)
    OnError(reinterpret_cast<j_common_ptr>(&cinfo));
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  // With several scans, the whole file is read here.
  jpeg_start_decompress(&cinfo);
  if (jpeg_has_multiple_scans(&cinfo) &&
      progress.components_begun != (1u << cinfo.num_components) - 1)
    OnError(reinterpret_cast<j_common_ptr>(&cinfo));
  const int comps = cinfo.output_components;
  if (comps != (cmyk ? 4 : 3)) OnError(reinterpret_cast<j_common_ptr>(&cinfo));
  r->pixmap = TPixmap::Create(cinfo.output_width, cinfo.output_height, PixFormat::RGB888);
  if (!r->pixmap) OnError(reinterpret_cast<j_common_ptr>(&cinfo));
  bool row_made = true;
  try {
    r->row.resize(size_t{cinfo.output_width} * comps);
  } catch (const std::bad_alloc&) {
    row_made = false;
  }
  if (!row_made) OnError(reinterpret_cast<j_common_ptr>(&cinfo));
  // Adobe writes CMYK inverted; that is what the marker tells.
  const bool inverted = cinfo.saw_Adobe_marker;
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = r->row.data();
    const JDIMENSION y = cinfo.output_scanline;
    if ((y % 64 == 0 && StopReading()) || jpeg_read_scanlines(&cinfo, &row, 1) != 1)
      OnError(reinterpret_cast<j_common_ptr>(&cinfo));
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

}  // namespace

PixmapRef DecodeJpeg(const uint8_t* data, size_t size) {
  JpegRead r(data, size);
  return ReadJpeg(&r) ? std::move(r.pixmap) : nullptr;
}

}  // namespace plat::detail
