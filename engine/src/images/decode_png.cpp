/* decode_png.cpp — PNG through libpng, which expands every colour type (grey, grey + alpha,
   palette, 16-bit, a tRNS transparent colour) to RGBA itself. The size the header states is
   checked against the limit and against what deflate can fill from the file's bytes; text and
   other ancillary chunks are passed over unread. */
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

#include <png.h>

namespace e3d {
namespace {

// The most pixels each format's coding can pack into one byte of file: what a file of a given
// size can fill at best. A header stating more than that is refused before memory is taken.
// Deflate expands one byte to at most 1032 (258-byte matches from 2-bit codes).
constexpr std::uint64_t kMaxDeflateRatio = 1032;
// The most memory libpng may take for one chunk's data: the palette, transparency and the like
// are far smaller; text and other ancillary chunks are skipped unread (see read_png).
constexpr png_alloc_size_t kMaxPngChunkBytes = 64 * 1024;
// The PNG chunks this engine uses: the header, palette, transparency, image data and end.
// Everything else, text (plain or compressed), colour profiles and private chunks alike, is
// passed over by its length and checksum, never inflated or kept.
constexpr png_byte kPngChunksSkipped[] =
    "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0sBIT\0sCAL\0sPLT\0sRGB\0"
    "sTER\0tEXt\0tIME\0zTXt";  // five bytes each (the last one's nul from the literal)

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

}  // namespace

bool decode_png(const char* file, ImageFile& in, Image& out) {
  PngErrors errors;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &errors, png_failed, png_warned);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    refuse_image(file, "out of memory");
    return false;
  }
  std::string reason;
  const bool ok = read_png(in, png, info, out, reason);
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) {
    out = Image();
    refuse_image(file, reason.empty() ? std::string(errors.message) : reason);
  }
  return ok;
}

}  // namespace e3d
