/* decode_gif.cpp — GIF through giflib: the first image, every image of the file checked against the
   limit and against what LZW can fill from the file's bytes before any is decoded. */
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

#include <gif_lib.h>

namespace e3d {
namespace {

// An LZW code of at most 12 bits stands for at most 4096 pixels.
constexpr std::uint64_t kMaxGifPixelsPerByte = (4096 * 8 + 11) / 12;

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

}  // namespace

bool decode_gif(const char* file, ImageFile& in, Image& out) {
  // Every image is checked against the limit before any is decoded.
  std::size_t w = 0, h = 0;
  if (gif_largest_image(in.f, w, h) && w > 0 && h > 0 && !within_limit(w, h)) {
    refuse_image(file, too_large(w, h));
    return false;
  }
  std::fseek(in.f, 0, SEEK_SET);
  int error = 0;
  GifFileType* gif = DGifOpen(in.f, gif_read, &error);
  if (!gif) {
    refuse_image(file, gif_error(error));
    return false;
  }
  std::string reason;
  const bool ok = read_gif(in, gif, out, reason);
  if (!ok && reason.empty()) reason = gif_error(gif->Error);
  DGifCloseFile(gif, &error);
  if (!ok) {
    out = Image();
    refuse_image(file, reason);
  }
  return ok;
}

}  // namespace e3d
