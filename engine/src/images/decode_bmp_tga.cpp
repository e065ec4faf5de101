/* decode_bmp_tga.cpp — BMP and TGA through stb_image: their plain header fields read from the bytes
   the file really has and checked first, run-length TGA data walked to its end, so that a file
   too short for what it states is refused before stb_image (which fills missing data with
   zeros) sees it. */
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

#include <stb/stb_image.h>

namespace e3d {
namespace {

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

}  // namespace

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
    refuse_image(file, problem);
    return false;
  }
  std::fseek(in.f, 0, SEEK_SET);
  const stbi_io_callbacks io = {stb_read, stb_skip, stb_eof};
  int sw = 0, sh = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_callbacks(&io, in.f, &sw, &sh, &channels, 4);
  if (!pixels) {
    refuse_image(file, std::string(bmp ? "BMP" : "TGA") + ": " + stbi_failure_reason());
    return false;
  }
  if (!within_limit(static_cast<std::size_t>(std::max(sw, 0)),
                    static_cast<std::size_t>(std::max(sh, 0)))) {
    stbi_image_free(pixels);
    refuse_image(file, too_large(static_cast<std::size_t>(std::max(sw, 0)),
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

}  // namespace e3d
