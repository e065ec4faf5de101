/* image_decode.h — image files to tightly packed RGBA for the engine's textures. PNG through
   libpng, JPEG through libjpeg, GIF through giflib, BMP and TGA through stb_image. Only regular
   files are opened; size arithmetic never overflows; the size a file states is checked against
   the limit, and against what the file's bytes can hold, before memory is taken for its pixels. */
#ifndef ENGINE3D_IMAGE_DECODE_H
#define ENGINE3D_IMAGE_DECODE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine3d.h"
#include "images/file_open.h"
#include "images/pixel_memory.h"

namespace e3d {

// The largest image the engine decodes: 64 Mi pixels (256 MiB as RGBA, e.g. 8192 x 8192). Every
// format states its size in its header, so a larger one is refused before its pixels are read.
constexpr std::size_t kMaxImagePixels = E3D_MAX_IMAGE_PIXELS;

struct Image {
  int width = 0, height = 0;
  bool own_alpha = false;  // the file carries alpha: an alpha channel or a transparent colour
  Pixels rgba;             // width * height * 4 bytes, rows top to bottom, no gaps
};

// The largest image file read: an uncompressed image at the pixel limit, and room for headers.
constexpr std::size_t kMaxImageFileBytes = kMaxImagePixels * 4 + (std::size_t{1} << 20);

// An image file's bytes, read whole through the careful opening (file_open.h), and a stream
// over them for the decoders. No descriptor stays open while it is decoded.
struct ImageFile {
  FileBytes file;                      // the bytes, when read from a file
  const std::uint8_t* data = nullptr;  // the bytes to decode: file.bytes, or the caller's
  std::size_t size = 0;
  std::FILE* f = nullptr;  // a stream over data (fmemopen)
  FileIdentity identity;
  ImageFile() = default;
  ImageFile(const ImageFile&) = delete;
  ImageFile& operator=(const ImageFile&) = delete;
  ~ImageFile();
};

// Reads `file` whole if it is a regular file of at most kMaxImageFileBytes. A FIFO, directory or
// device is refused at once, without waiting for a writer. On failure reports one line naming the
// file and the reason (after the file is closed) and returns false.
bool open_image_file(const char* file, ImageFile& in);

// Opens `size` bytes at `data` (which must outlive `in`) to be decoded as a file is.
bool open_image_memory(const void* data, std::size_t size, ImageFile& in);

// Decodes the opened file (`file` names it in messages) into `out`. On failure prints one line
// and returns false with `out` empty. The pixels take memory as the file's data fills them.
bool decode_image(const char* file, ImageFile& in, Image& out);

// open_image_file, then decode_image.
bool decode_image(const char* file, Image& out);

// Shrinks the image, keeping its shape, so that neither side exceeds max_side (each texel the
// average of the ones it covers). Does nothing to an image that already fits.
void fit_image(Image& image, int max_side);

}  // namespace e3d

#endif
