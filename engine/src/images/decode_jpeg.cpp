/* decode_jpeg.cpp — JPEG through libjpeg: Huffman-coded baseline and progressive files, their
   size bounded by what their bytes can code and their scans capped; arithmetic coding refused. */
#include "images/decoders.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <jpeglib.h>
#include <jerror.h>

namespace e3d {
namespace {

// The most scans a progressive JPEG may have: real files have about ten; each scan is a pass
// over every block of the image, so thousands of empty ones cost minutes.
constexpr int kMaxJpegScans = 100;
// A Huffman-coded JPEG spends at least one bit on every 8 x 8 block of its first component.
constexpr std::uint64_t kMaxJpegPixelsPerByte = 64 * 8;
// The memory libjpeg may take besides the pixels: two bytes a coefficient, three components.
constexpr std::size_t kMaxJpegWorkMemory = kMaxImagePixels * 2 * 3 + (std::size_t{1} << 20);
// And at most this many pixels passed over in all its scans together: 32 scans at the size limit.
constexpr std::uint64_t kMaxJpegScanPixels = std::uint64_t{kMaxImagePixels} * 32;

struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX] = "";
};

// Counts scans as libjpeg reads them (it calls this at least once a scan) and stops a file with
// more than kMaxJpegScans, or more scans than its image can afford to be passed over.
struct JpegProgress {
  jpeg_progress_mgr manager;
  JpegErrors* errors = nullptr;
  int max_scans = kMaxJpegScans;
};

void jpeg_progress(j_common_ptr common) {
  auto* progress = reinterpret_cast<JpegProgress*>(common->progress);
  if (common->is_decompressor) {
    auto* cinfo = reinterpret_cast<j_decompress_ptr>(common);
    if (cinfo->input_scan_number > progress->max_scans) {
      std::snprintf(progress->errors->message, sizeof progress->errors->message,
                    "too many scans (more than %d)", progress->max_scans);
      std::longjmp(progress->errors->jump, 1);
    }
  }
}

[[noreturn]] void jpeg_failed(j_common_ptr cinfo) {
  auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, errors->message);
  std::longjmp(errors->jump, 1);
}

// libjpeg only warns when the data runs out, and makes up the rest of the picture as grey: a
// file cut short is refused here as it is in every other format. Other warnings pass.
void jpeg_warned(j_common_ptr cinfo, int level) {
  const int code = cinfo->err->msg_code;
  if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) jpeg_failed(cinfo);
}

bool read_jpeg(ImageFile& in, jpeg_decompress_struct& cinfo, JpegErrors& errors, Image& out,
               std::string& reason) {
  if (setjmp(errors.jump)) return false;
  jpeg_stdio_src(&cinfo, in.f);
  jpeg_read_header(&cinfo, TRUE);
  const std::size_t width = cinfo.image_width, height = cinfo.image_height;
  if (!within_limit(width, height)) {
    reason = too_large(width, height);
    return false;
  }
  // Arithmetic coding can spend far less than a bit on a block, so no file size bounds what it
  // states: it is refused (it is rare outside specialist tools).
  if (cinfo.arith_code) {
    reason = "arithmetic-coded JPEG is not supported";
    return false;
  }
  if (!can_fill(width, height, in.identity.size, kMaxJpegPixelsPerByte)) {
    reason = too_short(width, height, in.identity.size);
    return false;
  }
  auto* progress = reinterpret_cast<JpegProgress*>(cinfo.progress);
  progress->max_scans = static_cast<int>(std::clamp<std::uint64_t>(
      kMaxJpegScanPixels / (std::uint64_t{width} * height), 1, kMaxJpegScans));
  cinfo.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&cinfo);
  if (cinfo.output_components != 4 || cinfo.output_width != width ||
      cinfo.output_height != height) {
    reason = "unexpected pixel layout after conversion";
    return false;
  }
  const std::size_t row_bytes = width * 4;
  out.rgba.reserve(row_bytes * height);  // taken row by row as they decode
  while (cinfo.output_scanline < cinfo.output_height) {
    out.rgba.resize(out.rgba.size() + row_bytes);
    JSAMPROW row = out.rgba.data() + std::size_t{cinfo.output_scanline} * row_bytes;
    if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) {
      reason = "image data ends early";
      return false;
    }
  }
  jpeg_finish_decompress(&cinfo);
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  out.own_alpha = false;
  return true;
}

}  // namespace

bool decode_jpeg(const char* file, ImageFile& in, Image& out) {
  jpeg_decompress_struct cinfo{};
  JpegErrors errors;
  cinfo.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = jpeg_failed;
  errors.manager.emit_message = jpeg_warned;
  jpeg_create_decompress(&cinfo);
  // What libjpeg may take for itself (a progressive file keeps every coefficient of the image):
  // enough for three full-resolution components of an image within the limit, and no more.
  cinfo.mem->max_memory_to_use = static_cast<long>(kMaxJpegWorkMemory);
  JpegProgress progress;
  progress.manager.progress_monitor = jpeg_progress;
  progress.errors = &errors;
  cinfo.progress = &progress.manager;
  std::string reason;
  const bool ok = read_jpeg(in, cinfo, errors, out, reason);
  jpeg_destroy_decompress(&cinfo);
  if (!ok) {
    out = Image();
    refuse_image(file, reason.empty() ? std::string(errors.message) : reason);
  }
  return ok;
}

}  // namespace e3d
