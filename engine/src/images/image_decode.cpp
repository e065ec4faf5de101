/* image_decode.cpp — image files to RGBA. PNG goes through libpng, which expands every colour
   type (grey, grey + alpha, palette, 16-bit, a tRNS transparent colour) to RGBA itself; JPEG
   through libjpeg, GIF through giflib, BMP and TGA through stb_image. No other format is decoded.
   In every format the size the header states is checked against the limit, and against the most
   its bytes can hold, before any memory is taken for pixels; rows take memory as they decode. */
#include "images/image_decode.h"
#include "api/diagnostics.h"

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

#include <gif_lib.h>
#include <jpeglib.h>
#include <jerror.h>
#include <png.h>
#include <stb/stb_image.h>

namespace e3d {

ImageFile::~ImageFile() {
  if (f) std::fclose(f);
}

namespace {

// The most pixels each format's coding can pack into one byte of file: what a file of a given
// size can fill at best. A header stating more than that is refused before memory is taken.
// Deflate expands one byte to at most 1032 (258-byte matches from 2-bit codes).
constexpr std::uint64_t kMaxDeflateRatio = 1032;
// A Huffman-coded JPEG spends at least one bit on every 8 x 8 block of its first component.
constexpr std::uint64_t kMaxJpegPixelsPerByte = 64 * 8;
// The memory libjpeg may take besides the pixels: two bytes a coefficient, three components.
constexpr std::size_t kMaxJpegWorkMemory = kMaxImagePixels * 2 * 3 + (std::size_t{1} << 20);
// An LZW code of at most 12 bits stands for at most 4096 pixels.
constexpr std::uint64_t kMaxGifPixelsPerByte = (4096 * 8 + 11) / 12;
// A small image is never refused for its file's size (a 64 x 64 one, in pixels or in bytes of
// samples at two bytes a channel): on top of the ratio, not multiplied by it, so that a file of
// a few dozen bytes cannot state millions of pixels.
constexpr std::uint64_t kSmallImagePixels = 64 * 64;
constexpr std::uint64_t kSmallImageBytes = kSmallImagePixels * 8;
// Entries of a PNG palette, at most.
constexpr int kPaletteSize = 256;
// The most memory libpng may take for one chunk's data: the palette, transparency and the like
// are far smaller; text and other ancillary chunks are skipped unread (see read_png).
constexpr png_alloc_size_t kMaxPngChunkBytes = 64 * 1024;
// The PNG chunks this engine uses: the header, palette, transparency, image data and end.
// Everything else, text (plain or compressed), colour profiles and private chunks alike, is
// passed over by its length and checksum, never inflated or kept.
constexpr png_byte kPngChunksSkipped[] =
    "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0sBIT\0sCAL\0sPLT\0sRGB\0"
    "sTER\0tEXt\0tIME\0zTXt";  // five bytes each (the last one's nul from the literal)
// The most scans a progressive JPEG may have: real files have about ten; each scan is a pass
// over every block of the image, so thousands of empty ones cost minutes.
constexpr int kMaxJpegScans = 100;
// And at most this many pixels passed over in all its scans together: 32 scans at the size limit.
constexpr std::uint64_t kMaxJpegScanPixels = std::uint64_t{kMaxImagePixels} * 32;

void report(const char* file, const std::string& reason) {
  e3d::report("cannot load image \"%s\": %s", file, reason.c_str());
}

std::string too_large(std::size_t width, std::size_t height) {
  return "image too large (" + std::to_string(width) + "x" + std::to_string(height) +
         " pixels; the limit is " + std::to_string(kMaxImagePixels) + " pixels)";
}

bool within_limit(std::size_t width, std::size_t height) {
  return width > 0 && height > 0 && width <= kMaxImagePixels / height;
}

std::string too_short(std::size_t width, std::size_t height, std::uint64_t file_size) {
  return "file too short for the image it states (" + std::to_string(width) + "x" +
         std::to_string(height) + " pixels in " + std::to_string(file_size) + " bytes)";
}

// Whether `file_size` bytes at `per_byte` pixels a byte can fill width x height pixels (both
// within the limit, so the products cannot overflow).
bool can_fill(std::size_t width, std::size_t height, std::uint64_t file_size,
              std::uint64_t per_byte) {
  return std::uint64_t{width} * height <= file_size * per_byte + kSmallImagePixels;
}

// ---- PNG ---------------------------------------------------------------------------------------

// libpng reports errors through this: the message is kept for the one stderr line, and control
// goes back to the setjmp in read_png.
struct PngErrors {
  char message[200] = "";
};

void png_failed(png_structp png, png_const_charp message) {
  auto* errors = static_cast<PngErrors*>(png_get_error_ptr(png));
  std::snprintf(errors->message, sizeof errors->message, "%s", message);
  png_longjmp(png, 1);
}

void png_warned(png_structp, png_const_charp) {}  // warnings change nothing in what is read

// The palette as RGBA entries, as libpng expands it: an index past the palette is black, past
// the transparency table opaque.
std::array<std::uint8_t[4], kPaletteSize> palette_table(png_structp png, png_infop info) {
  std::array<std::uint8_t[4], kPaletteSize> table{};
  png_colorp colours = nullptr;
  int count = 0;
  png_get_PLTE(png, info, &colours, &count);
  png_bytep alphas = nullptr;
  int alpha_count = 0;
  if (png_get_valid(png, info, PNG_INFO_tRNS)) {
    png_get_tRNS(png, info, &alphas, &alpha_count, nullptr);
  }
  for (int i = 0; i < kPaletteSize; ++i) {
    if (i < count) {
      table[i][0] = colours[i].red, table[i][1] = colours[i].green, table[i][2] = colours[i].blue;
    }
    table[i][3] = alphas && i < alpha_count ? alphas[i] : 0xFF;
  }
  return table;
}

// Rows of palette indices, each looked up into its place in out as it decodes (see read_png).
// A row's indices are read into the last quarter of its own place and expanded forwards: each
// index is read before the words written so far reach it. Nothing here owns memory of its own,
// since a longjmp out of libpng skips destructors.
bool read_palette_rows(png_structp png, png_infop info, std::size_t width, std::size_t height,
                       Image& out) {
  const auto table = palette_table(png, info);
  const std::size_t row_bytes = width * 4;
  out.rgba.reserve(row_bytes * height);
  for (std::size_t y = 0; y < height; ++y) {
    out.rgba.resize(out.rgba.size() + row_bytes);
    std::uint8_t* q = out.rgba.data() + y * row_bytes;
    const std::uint8_t* indices = q + 3 * width;
    png_read_row(png, q + 3 * width, nullptr);
    for (std::size_t x = 0; x < width; ++x) {
      const std::uint8_t index = indices[x];
      std::memcpy(q + 4 * x, table[index], 4);
    }
  }
  // Nothing after the image is needed: what follows its last row is not read at all.
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  return true;
}

// Everything that lives across the setjmp is created before it, in the caller, so that a
// longjmp out of libpng skips no destructor.
bool read_png(ImageFile& in, png_structp png, png_infop info, Image& out, std::string& reason) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, in.f);
  png_set_sig_bytes(png, 8);  // the signature has been read already
  // The engine's limit on the number of pixels, checked below, decides alone: libpng's own limit
  // of a million pixels a side is lifted.
  png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
  png_set_chunk_malloc_max(png, kMaxPngChunkBytes);
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kPngChunksSkipped,
                              static_cast<int>(sizeof kPngChunksSkipped / 5));
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, colour = 0, interlace = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
  if (!within_limit(width, height)) {
    reason = too_large(width, height);
    return false;
  }
  // The samples the file must inflate to, at the least (filter bytes not counted).
  const std::uint64_t bits_per_pixel = std::uint64_t{png_get_channels(png, info)} * depth;
  const std::uint64_t raw_bytes = (std::uint64_t{width} * height * bits_per_pixel + 7) / 8;
  if (raw_bytes > in.identity.size * kMaxDeflateRatio + kSmallImageBytes) {
    reason = too_short(width, height, in.identity.size);
    return false;
  }
  out.own_alpha = (colour & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS);

  // An 8-bit palette image, not interlaced, is read as indices and looked up here, a word a
  // pixel: what libpng's expansion gives, byte for byte, at a fraction of its cost.
  const bool lookup =
      colour == PNG_COLOR_TYPE_PALETTE && depth == 8 && interlace == PNG_INTERLACE_NONE;
  if (!lookup) {
    // Every colour type becomes 8-bit RGBA: palettes and small grey depths expand, a transparent
    // colour becomes an alpha channel, 16-bit samples are scaled down, grey is copied to RGB.
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    if (!out.own_alpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  }
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
  if (png_get_rowbytes(png, info) != (lookup ? row_bytes / 4 : row_bytes)) {
    reason = "unexpected pixel layout after conversion";
    return false;
  }
  if (lookup) return read_palette_rows(png, info, width, height, out);
  // Row by row into their places. The memory is reserved, not touched: each row is taken as it
  // decodes, so a file whose data ends early stops before the rest. An interlaced image writes
  // across the whole of it from its first pass, so it takes all at once.
  if (passes > 1) {
    out.rgba.resize(row_bytes * height);
  } else {
    out.rgba.reserve(row_bytes * height);
  }
  for (int pass = 0; pass < passes; ++pass) {
    for (std::size_t y = 0; y < height; ++y) {
      if (passes == 1) out.rgba.resize(out.rgba.size() + row_bytes);
      png_read_row(png, out.rgba.data() + y * row_bytes, nullptr);
    }
  }
  // Nothing after the image is needed: what follows its last row is not read at all.
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  return true;
}

bool decode_png(const char* file, ImageFile& in, Image& out) {
  PngErrors errors;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &errors, png_failed, png_warned);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    report(file, "out of memory");
    return false;
  }
  std::string reason;
  const bool ok = read_png(in, png, info, out, reason);
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) {
    out = Image();
    report(file, reason.empty() ? std::string(errors.message) : reason);
  }
  return ok;
}

// ---- JPEG --------------------------------------------------------------------------------------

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
    report(file, reason.empty() ? std::string(errors.message) : reason);
  }
  return ok;
}

// ---- GIF ---------------------------------------------------------------------------------------

// The size of a GIF's largest image, read from its blocks: a few dozen bytes of GIF can state a
// picture of billions of pixels. Every image counts, and stray bytes between blocks are walked
// over as lenient readers do, so no image any reader would reach escapes the limit. False when
// there is none; the stream is put back where it was.
bool gif_largest_image(std::FILE* f, std::size_t& width, std::size_t& height) {
  const long start = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  auto skip = [f](long n) { return std::fseek(f, n, SEEK_CUR) == 0; };
  auto byte = [f](int& b) {
    b = std::fgetc(f);
    return b != EOF;
  };
  // Data sub-blocks, each a length byte and that many bytes, up to an empty one.
  auto skip_sub_blocks = [&] {
    int n = 0;
    if (!byte(n)) return false;
    while (n > 0 && skip(n) && byte(n)) {
    }
    return n == 0;
  };
  auto colour_table = [](int flags) { return (flags & 0x80) ? 3 << ((flags & 7) + 1) : 0; };
  bool found = false;
  std::uint8_t header[13];
  if (std::fread(header, 1, sizeof header, f) == sizeof header && skip(colour_table(header[10]))) {
    int b = 0;
    while (byte(b) && b != 0x3B) {  // up to the trailer
      if (b == 0x2C) {  // image: left, top, width, height, flags; colour table; LZW data
        std::uint8_t d[9];
        if (std::fread(d, 1, sizeof d, f) != sizeof d) break;
        const std::size_t w = static_cast<std::size_t>(d[4] | (d[5] << 8));
        const std::size_t h = static_cast<std::size_t>(d[6] | (d[7] << 8));
        if (!found || w * h > width * height) {
          width = w;
          height = h;
        }
        found = true;
        int code_size = 0;
        if (!skip(colour_table(d[8])) || !byte(code_size) || !skip_sub_blocks()) break;
      } else if (b == 0x21) {  // extension: a label, then sub-blocks
        if (!byte(b) || !skip_sub_blocks()) break;
      }  // any other byte opens no block and is skipped
    }
  }
  std::fseek(f, start, SEEK_SET);
  return found;
}

// giflib's message for an error, or a line of our own where it has none (it returns null for
// codes outside its table, 0 included).
std::string gif_error(int code) {
  const char* message = GifErrorString(code);
  if (message) return message;
  return code == 0 ? std::string("unreadable GIF data")
                   : "unreadable GIF data (giflib error " + std::to_string(code) + ")";
}

int gif_read(GifFileType* gif, GifByteType* data, int n) {
  return static_cast<int>(
      std::fread(data, 1, static_cast<std::size_t>(n), static_cast<std::FILE*>(gif->UserData)));
}

// The first image with pixels in it, in its own size, through its own colour table or the
// file's; the transparent index of the graphic control block before it, if any, becomes alpha.
bool read_gif(ImageFile& in, GifFileType* gif, Image& out, std::string& reason) {
  constexpr int kGraphicControlLength = 4;  // flags, delay (2 bytes), transparent index
  constexpr int kHasTransparentIndex = 1;
  int transparent = -1;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return false;
    if (type == TERMINATE_RECORD_TYPE) {
      reason = "no image in the file";
      return false;
    }
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
      if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= kGraphicControlLength) {
        transparent = (block[1] & kHasTransparentIndex) ? block[4] : -1;
      }
      while (block) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif) == GIF_ERROR) return false;
    const std::size_t w = static_cast<std::size_t>(std::max(0, gif->Image.Width));
    const std::size_t h = static_cast<std::size_t>(std::max(0, gif->Image.Height));
    if (w == 0 || h == 0) {  // nothing to show: on to the next image
      int code_size = 0;
      GifByteType* block = nullptr;
      if (DGifGetCode(gif, &code_size, &block) == GIF_ERROR) return false;
      while (block) {
        if (DGifGetCodeNext(gif, &block) == GIF_ERROR) return false;
      }
      transparent = -1;
      continue;
    }
    if (!within_limit(w, h)) {
      reason = too_large(w, h);
      return false;
    }
    if (!can_fill(w, h, in.identity.size, kMaxGifPixelsPerByte)) {
      reason = too_short(w, h, in.identity.size);
      return false;
    }
    const ColorMapObject* map = gif->Image.ColorMap ? gif->Image.ColorMap : gif->SColorMap;
    std::vector<GifPixelType> line(w);
    const std::size_t row_bytes = w * 4;
    // Interlaced rows arrive in four passes over the image, so it is taken whole; others row by
    // row as they decode.
    const bool interlaced = gif->Image.Interlace;
    if (interlaced) {
      out.rgba.resize(row_bytes * h);
    } else {
      out.rgba.reserve(row_bytes * h);
    }
    constexpr std::size_t kPassStart[] = {0, 4, 2, 1}, kPassStep[] = {8, 8, 4, 2};
    std::size_t pass = 0, y = 0;
    for (std::size_t i = 0; i < h; ++i) {
      if (DGifGetLine(gif, line.data(), static_cast<int>(w)) == GIF_ERROR) return false;
      if (!interlaced) {
        y = i;
        out.rgba.resize(out.rgba.size() + row_bytes);
      }
      std::uint8_t* p = out.rgba.data() + y * row_bytes;
      for (std::size_t x = 0; x < w; ++x, p += 4) {
        const int index = line[x];
        if (map && index < map->ColorCount) {
          p[0] = map->Colors[index].Red;
          p[1] = map->Colors[index].Green;
          p[2] = map->Colors[index].Blue;
        } else {  // no colour for it: the index as grey
          p[0] = p[1] = p[2] = static_cast<std::uint8_t>(index);
        }
        p[3] = index == transparent ? 0 : 255;
      }
      if (interlaced) {
        y += kPassStep[pass];
        while (y >= h && ++pass < std::size(kPassStart)) y = kPassStart[pass];
      }
    }
    out.width = static_cast<int>(w);
    out.height = static_cast<int>(h);
    out.own_alpha = transparent >= 0;
    return true;
  }
}

bool decode_gif(const char* file, ImageFile& in, Image& out) {
  // Every image is checked against the limit before any is decoded.
  std::size_t w = 0, h = 0;
  if (gif_largest_image(in.f, w, h) && w > 0 && h > 0 && !within_limit(w, h)) {
    report(file, too_large(w, h));
    return false;
  }
  std::fseek(in.f, 0, SEEK_SET);
  int error = 0;
  GifFileType* gif = DGifOpen(in.f, gif_read, &error);
  if (!gif) {
    report(file, gif_error(error));
    return false;
  }
  std::string reason;
  const bool ok = read_gif(in, gif, out, reason);
  if (!ok && reason.empty()) reason = gif_error(gif->Error);
  DGifCloseFile(gif, &error);
  if (!ok) {
    out = Image();
    report(file, reason);
  }
  return ok;
}

// ---- BMP and TGA -------------------------------------------------------------------------------

std::uint32_t le16(const std::uint8_t* p) {
  return p[0] | (p[1] << 8);
}
std::uint32_t le32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24);
}

// The size a BMP header states and the bytes its pixels need, from the header the file really
// has: a file too short for its own header is refused (`problem`), never read past. Only the
// plain forms are taken (1, 4, 8, 16, 24 or 32 bits a pixel, uncompressed or with bit fields), so
// that the file must hold every pixel; anything else is refused with `problem` saying what it is.
void bmp_size(const ImageFile& in, std::size_t& width, std::size_t& height, std::uint64_t& needed,
              std::string& problem) {
  constexpr std::size_t kFileHeader = 14;
  constexpr std::uint32_t kCoreHeader = 12;  // the old header: 16-bit sizes
  constexpr std::uint32_t kInfoFields = 20;  // of a newer header: up to the compression field
  constexpr std::uint32_t kPlain = 0, kBitFields = 3;
  const std::uint8_t* h = in.data;
  if (in.size < kFileHeader + 4) {
    problem = "file too short for its BMP header";
    return;
  }
  const std::uint32_t pixels_at = le32(h + 10), info_size = le32(h + 14);
  const std::size_t header_end =
      kFileHeader + (info_size == kCoreHeader ? kCoreHeader : kInfoFields);
  if (info_size < kCoreHeader || in.size < header_end || in.size < kFileHeader + info_size) {
    problem = "file too short for its BMP header";
    return;
  }
  std::uint32_t bits = 0, compression = kPlain;
  if (info_size == kCoreHeader) {
    width = le16(h + 18);
    height = le16(h + 20);
    bits = le16(h + 24);
  } else {
    // A negative height means rows top to bottom; the size is its magnitude.
    width = static_cast<std::size_t>(std::llabs(static_cast<std::int32_t>(le32(h + 18))));
    height = static_cast<std::size_t>(std::llabs(static_cast<std::int32_t>(le32(h + 22))));
    bits = le16(h + 28);
    compression = le32(h + 30);
  }
  if (width > 0 && height > 0 && !within_limit(width, height)) {
    problem = too_large(width, height);
    return;
  }
  const bool plain_bits =
      bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
  const bool plain_coding =
      compression == kPlain || (compression == kBitFields && (bits == 16 || bits == 32));
  if (!plain_bits || !plain_coding) {
    problem = "unsupported BMP (" + std::to_string(bits) + " bits a pixel, compression " +
              std::to_string(compression) + ")";
    return;
  }
  const std::uint64_t row = (std::uint64_t{width} * bits + 31) / 32 * 4;  // rows pad to 4 bytes
  needed = std::max<std::uint64_t>(pixels_at, header_end) + row * height;
}

// Whether every pixel of a BMP of 8 bits or fewer names a colour its palette has. stb_image
// takes the palette's length from the pixel offset, reads that many entries and looks every index
// up in a table of 256 without checking: an offset inside the header, or an index past the
// entries read, would show memory no file ever wrote. The file is known to hold every pixel.
bool bmp_palette_covers(const ImageFile& in, std::size_t width, std::size_t height,
                        std::string& problem) {
  constexpr std::size_t kFileHeader = 14;
  constexpr std::uint32_t kCoreHeader = 12;
  constexpr long kCoreTable = 24;  // what stb_image sets aside for the old header and its fields
  const std::uint8_t* h = in.data;
  const std::uint32_t info_size = le32(h + 14);
  const int bits = static_cast<int>(info_size == kCoreHeader ? le16(h + 24) : le16(h + 28));
  if (bits > 8) return true;
  const long offset = static_cast<std::int32_t>(le32(h + 10));
  const long entries =
      info_size == kCoreHeader
          ? (offset - static_cast<long>(kFileHeader) - kCoreTable) / 3
          : (offset - static_cast<long>(kFileHeader) - static_cast<long>(info_size)) / 4;
  if (entries < 1 || entries > kPaletteSize) {
    problem = "BMP palette out of place (pixel data at byte " + std::to_string(offset) + ")";
    return false;
  }
  if (entries >= (1L << bits)) return true;
  const std::size_t row = (width * static_cast<std::size_t>(bits) + 31) / 32 * 4;
  for (std::size_t y = 0; y < height; ++y) {
    const std::uint8_t* p = in.data + static_cast<std::size_t>(offset) + y * row;
    for (std::size_t x = 0; x < width; ++x) {
      const std::size_t bit = x * static_cast<std::size_t>(bits);
      const int index = (p[bit / 8] >> (8 - bits - static_cast<int>(bit % 8))) & ((1 << bits) - 1);
      if (index >= entries) {
        problem = "a BMP pixel names colour " + std::to_string(index) + " of a palette of " +
                  std::to_string(entries);
        return false;
      }
    }
  }
  return true;
}

// The size a TGA header states (16 bits a side, so up to 4 Gi pixels) and whether its pixels are
// all there: stored plainly, the bytes they need; run-length coded, its packets walked (a count
// byte, then one pixel or that many) until they cover the image, which costs at most a step a
// byte of the file. A file too short for its header, or whose data ends early, is refused
// (`problem`).
void tga_size(const ImageFile& in, std::size_t& width, std::size_t& height, std::string& problem) {
  constexpr std::size_t kHeader = 18;
  constexpr int kRunLength = 8;  // image types 9, 10, 11: types 1, 2, 3 run-length coded
  constexpr std::uint8_t kRepeat = 0x80, kCount = 0x7F;
  if (in.size < kHeader) {
    problem = "file too short for its TGA header";
    return;
  }
  const std::uint8_t* h = in.data;
  width = le16(h + 12);
  height = le16(h + 14);
  if (width > 0 && height > 0 && !within_limit(width, height)) {
    problem = too_large(width, height);
    return;
  }
  const std::uint64_t palette = h[1] ? std::uint64_t{le16(h + 5)} * ((h[7] + 7u) / 8) : 0;
  const std::uint64_t pixel = std::max(1u, (h[16] + 7u) / 8);
  const std::uint64_t start = kHeader + h[0] + palette;
  const std::uint64_t pixels = std::uint64_t{width} * height;
  if ((h[2] & kRunLength) == 0) {
    if (start + pixels * pixel > in.size) problem = too_short(width, height, in.size);
    return;
  }
  std::uint64_t at = start, covered = 0;
  while (covered < pixels && at < in.size) {
    const std::uint8_t packet = in.data[at++];
    const std::uint64_t count = (packet & kCount) + 1u;
    at += (packet & kRepeat) ? pixel : count * pixel;
    if (at > in.size) break;  // the packet's pixels are not all there
    covered += count;
  }
  if (covered < pixels)
    problem = "run-length data ends early (" + std::to_string(covered) + " of " +
              std::to_string(pixels) + " pixels)";
}

int stb_read(void* user, char* data, int size) {
  return static_cast<int>(
      std::fread(data, 1, static_cast<std::size_t>(size), static_cast<std::FILE*>(user)));
}
void stb_skip(void* user, int n) {
  std::fseek(static_cast<std::FILE*>(user), n, SEEK_CUR);
}
int stb_eof(void* user) {
  return std::feof(static_cast<std::FILE*>(user));
}

// BMP (told by its signature) and TGA (told by its name). Both state their size in plain header
// fields, checked first; stb_image fills missing data with zeros rather than failing, so a file
// too short for its header or its pixels is refused here before it is handed over.
bool decode_bmp_or_tga(const char* file, ImageFile& in, Image& out, bool bmp) {
  std::size_t w = 0, h = 0;
  std::uint64_t needed = 0;
  std::string problem;
  if (bmp) {
    bmp_size(in, w, h, needed, problem);
    if (problem.empty() && needed > in.size) problem = too_short(w, h, in.size);
    if (problem.empty() && w > 0 && h > 0) bmp_palette_covers(in, w, h, problem);
  } else {
    tga_size(in, w, h, problem);
  }
  // A side of 0 has no pixels, and stb_image would still walk every row of the other side.
  if (problem.empty() && (w == 0 || h == 0)) problem = "image has no pixels";
  if (!problem.empty()) {
    report(file, problem);
    return false;
  }
  std::fseek(in.f, 0, SEEK_SET);
  const stbi_io_callbacks io = {stb_read, stb_skip, stb_eof};
  int sw = 0, sh = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_callbacks(&io, in.f, &sw, &sh, &channels, 4);
  if (!pixels) {
    report(file, std::string(bmp ? "BMP" : "TGA") + ": " + stbi_failure_reason());
    return false;
  }
  if (!within_limit(static_cast<std::size_t>(std::max(sw, 0)),
                    static_cast<std::size_t>(std::max(sh, 0)))) {
    stbi_image_free(pixels);
    report(file, too_large(static_cast<std::size_t>(std::max(sw, 0)),
                           static_cast<std::size_t>(std::max(sh, 0))));
    return false;
  }
  const std::size_t bytes = static_cast<std::size_t>(sw) * static_cast<std::size_t>(sh) * 4;
  out.rgba.assign(pixels, pixels + bytes);
  stbi_image_free(pixels);
  out.width = sw;
  out.height = sh;
  out.own_alpha = channels == 2 || channels == 4;
  return true;
}

bool has_tga_extension(const char* file) {
  const std::size_t n = std::strlen(file);
  return n >= 4 && file[n - 4] == '.' &&
         std::tolower(static_cast<unsigned char>(file[n - 3])) == 't' &&
         std::tolower(static_cast<unsigned char>(file[n - 2])) == 'g' &&
         std::tolower(static_cast<unsigned char>(file[n - 1])) == 'a';
}

}  // namespace

bool open_image_file(const char* file, ImageFile& in) {
  std::string reason;
  if (!read_file(file, kMaxImageFileBytes, in.file, reason)) {
    report(file, reason);  // the file is closed by now
    return false;
  }
  if (!open_image_memory(in.file.bytes.data(), in.file.bytes.size(), in)) {
    report(file, std::strerror(errno));
    return false;
  }
  in.identity = in.file.identity;
  return true;
}

bool open_image_memory(const void* data, std::size_t size, ImageFile& in) {
  in.data = static_cast<const std::uint8_t*>(data);
  in.size = size;
  in.identity = FileIdentity();
  in.identity.size = size;
  // A stream over no bytes cannot be made: an empty file gets a stream over one byte of its own,
  // and decode_image refuses it by its size before reading.
  static std::uint8_t nothing = 0;
  in.f = ::fmemopen(size > 0 ? const_cast<std::uint8_t*>(in.data) : &nothing, size > 0 ? size : 1,
                    "rb");
  return in.f != nullptr;
}

bool decode_image(const char* file, ImageFile& in, Image& out) {
  out = Image();
  if (in.size == 0) {
    report(file, "empty file");
    return false;
  }
  std::uint8_t signature[8] = {};
  const std::size_t got = std::fread(signature, 1, sizeof signature, in.f);
  if (got == sizeof signature && png_sig_cmp(signature, 0, sizeof signature) == 0) {
    return decode_png(file, in, out);
  }
  std::fseek(in.f, 0, SEEK_SET);
  auto starts = [&](const char* magic) {
    const std::size_t n = std::strlen(magic);
    return got >= n && std::memcmp(signature, magic, n) == 0;
  };
  if (starts("\xFF\xD8\xFF")) return decode_jpeg(file, in, out);
  if (starts("GIF87a") || starts("GIF89a")) return decode_gif(file, in, out);
  if (starts("BM")) return decode_bmp_or_tga(file, in, out, true);
  if (has_tga_extension(file)) return decode_bmp_or_tga(file, in, out, false);
  report(file, "not a PNG, JPEG, BMP, GIF or TGA image");
  return false;
}

bool decode_image(const char* file, Image& out) {
  out = Image();
  ImageFile in;
  return open_image_file(file, in) && decode_image(file, in, out);
}

void fit_image(Image& image, int max_side) {
  if (max_side <= 0 || (image.width <= max_side && image.height <= max_side)) return;
  const std::size_t sw = static_cast<std::size_t>(image.width);
  const std::size_t sh = static_cast<std::size_t>(image.height);
  // The longer side becomes max_side; the other keeps the proportion, at least one texel.
  std::size_t dw = sw, dh = sh;
  if (sw >= sh) {
    dw = static_cast<std::size_t>(max_side);
    dh = std::max<std::size_t>(1, (sh * dw + sw / 2) / sw);
  } else {
    dh = static_cast<std::size_t>(max_side);
    dw = std::max<std::size_t>(1, (sw * dh + sh / 2) / sh);
  }
  Pixels out(dw * dh * 4);
  std::vector<std::uint64_t> sums(dw * 4);
  std::vector<std::uint64_t> counts(dw);
  for (std::size_t dy = 0; dy < dh; ++dy) {
    const std::size_t y0 = dy * sh / dh, y1 = std::max(y0 + 1, (dy + 1) * sh / dh);
    std::fill(sums.begin(), sums.end(), 0);
    std::fill(counts.begin(), counts.end(), 0);
    for (std::size_t y = y0; y < y1; ++y) {
      const std::uint8_t* row = &image.rgba[y * sw * 4];
      for (std::size_t dx = 0; dx < dw; ++dx) {
        const std::size_t x0 = dx * sw / dw, x1 = std::max(x0 + 1, (dx + 1) * sw / dw);
        for (std::size_t x = x0; x < x1; ++x) {
          for (int c = 0; c < 4; ++c) sums[dx * 4 + c] += row[x * 4 + c];
        }
        counts[dx] += x1 - x0;
      }
    }
    for (std::size_t dx = 0; dx < dw; ++dx) {
      for (int c = 0; c < 4; ++c) {
        out[(dy * dw + dx) * 4 + c] =
            static_cast<std::uint8_t>((sums[dx * 4 + c] + counts[dx] / 2) / counts[dx]);
      }
    }
  }
  image.rgba.swap(out);
  image.width = static_cast<int>(dw);
  image.height = static_cast<int>(dh);
}

}  // namespace e3d
