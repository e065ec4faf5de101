/* image_decode.cpp — image files to RGBA: a file read through the one careful opening (or bytes
   in memory), its format told from its signature (TGA from its name), and the file handed to
   that format's decoder (decode_png.cpp, decode_jpeg.cpp, decode_gif.cpp, decode_bmp_tga.cpp).
   No other format is decoded. Also the shrinking of an image to a largest side. */
#include "images/image_decode.h"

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

ImageFile::~ImageFile() {
  if (f) std::fclose(f);
}

bool open_image_file(const char* file, ImageFile& in) {
  std::string reason;
  if (!read_file(file, kMaxImageFileBytes, in.file, reason)) {
    refuse_image(file, reason);  // the file is closed by now
    return false;
  }
  if (!open_image_memory(in.file.bytes.data(), in.file.bytes.size(), in)) {
    refuse_image(file, std::strerror(errno));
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
    refuse_image(file, "empty file");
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
  refuse_image(file, "not a PNG, JPEG, BMP, GIF or TGA image");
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
