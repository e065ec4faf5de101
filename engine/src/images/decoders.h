/* decoders.h — what the image decoders share: the limits every format is held to and the
   one line a refusal gives, and each format's decoder. Each decoder checks the size its file
   states against the limit, and against the most its bytes can hold, before any memory is taken
   for pixels; on refusal it says so in one line naming the file and returns false. */
#ifndef ENGINE3D_IMAGES_DECODERS_H
#define ENGINE3D_IMAGES_DECODERS_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "api/diagnostics.h"
#include "images/image_decode.h"

namespace e3d {

// A small image is never refused for its file's size (a 64 x 64 one, in pixels or in bytes of
// samples at two bytes a channel): on top of the ratio, not multiplied by it, so that a file of
// a few dozen bytes cannot state millions of pixels.
constexpr std::uint64_t kSmallImagePixels = 64 * 64;
constexpr std::uint64_t kSmallImageBytes = kSmallImagePixels * 8;
// Entries of a PNG palette, at most.
constexpr int kPaletteSize = 256;

inline void refuse_image(const char* file, const std::string& reason) {
  report("cannot load image \"%s\": %s", file, reason.c_str());
}

inline std::string too_large(std::size_t width, std::size_t height) {
  return "image too large (" + std::to_string(width) + "x" + std::to_string(height) +
         " pixels; the limit is " + std::to_string(kMaxImagePixels) + " pixels)";
}

inline bool within_limit(std::size_t width, std::size_t height) {
  return width > 0 && height > 0 && width <= kMaxImagePixels / height;
}

inline std::string too_short(std::size_t width, std::size_t height, std::uint64_t file_size) {
  return "file too short for the image it states (" + std::to_string(width) + "x" +
         std::to_string(height) + " pixels in " + std::to_string(file_size) + " bytes)";
}

// Whether `file_size` bytes at `per_byte` pixels a byte can fill width x height pixels (both
// within the limit, so the products cannot overflow).
inline bool can_fill(std::size_t width, std::size_t height, std::uint64_t file_size,
                     std::uint64_t per_byte) {
  return std::uint64_t{width} * height <= file_size * per_byte + kSmallImagePixels;
}

bool decode_png(const char* file, ImageFile& in, Image& out);
bool decode_jpeg(const char* file, ImageFile& in, Image& out);
bool decode_gif(const char* file, ImageFile& in, Image& out);
// BMP (bmp true, told by its signature) or TGA (told by its name, see has_tga_extension).
bool decode_bmp_or_tga(const char* file, ImageFile& in, Image& out, bool bmp);
bool has_tga_extension(const char* file);

}  // namespace e3d

#endif
