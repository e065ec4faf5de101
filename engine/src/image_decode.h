/* image_decode.h — image files to tightly packed RGBA for the engine's textures. PNG is decoded
   through libpng (every colour type, transparency chunk included); JPEG, BMP, GIF and TGA through
   SDL2_image. Size arithmetic never overflows, and the size a file states is checked before any
   memory is taken for its pixels. */
#ifndef ENGINE3D_IMAGE_DECODE_H
#define ENGINE3D_IMAGE_DECODE_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine3d.h"

namespace e3d {

// The largest image the engine decodes: 64 Mi pixels (256 MiB as RGBA, e.g. 8192 x 8192). Every
// format states its size in its header, so a larger one is refused before its pixels are read.
constexpr std::size_t kMaxImagePixels = E3D_MAX_IMAGE_PIXELS;

struct Image {
  int width = 0, height = 0;
  bool own_alpha = false;  // the file carries alpha: an alpha channel or a transparent colour
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom, no gaps
};

// Reads `file` into `out`. On failure prints one line on stderr naming the file and the reason,
// and returns false with `out` empty.
bool decode_image(const char* file, Image& out);

// Shrinks the image, keeping its shape, so that neither side exceeds max_side (each texel the
// average of the ones it covers). Does nothing to an image that already fits.
void fit_image(Image& image, int max_side);

}  // namespace e3d

#endif
