/* frame_grab.cpp — the frame as drawn so far, read back from the current GL context: into a
   caller's RGBA buffer with rows top to bottom, or into a PNG file. Refuses a wrong size, a
   missing buffer or name and an engine not bound to a context, each in one line. */
#include <png.h>

#include <GL/gl.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "api/diagnostics.h"
#include "api/entry.h"
#include "scene/engine_state.h"

namespace e3d {
namespace {

constexpr int kBytesPerPixel = 4;

// Reads Graphics3D's size of frame into rgba, rows top to bottom (GL gives them bottom up).
void read_frame(unsigned char* rgba, int width, int height) {
  const std::size_t row = static_cast<std::size_t>(width) * kBytesPerPixel;
  std::vector<unsigned char> bottom_up(row * static_cast<std::size_t>(height));
  // Pack state belongs to whoever set it last: set ours, then hand theirs back.
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glPixelStorei(GL_PACK_SKIP_ROWS, 0);
  glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
  glPixelStorei(GL_PACK_SWAP_BYTES, GL_FALSE);
  glPixelStorei(GL_PACK_LSB_FIRST, GL_FALSE);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
  glPopClientAttrib();
  for (int y = 0; y < height; ++y) {
    std::memcpy(rgba + static_cast<std::size_t>(y) * row,
                bottom_up.data() + static_cast<std::size_t>(height - 1 - y) * row, row);
  }
}

bool ready(const char* op) {
  const EngineState& s = state();
  if (s.graphics_ready && s.width > 0 && s.height > 0) return true;
  report("%s: no frame to read: Graphics3D has not bound a GL context", op);
  return false;
}

}  // namespace
}  // namespace e3d

using namespace e3d;

extern "C" {

int GrabFrame(unsigned char* rgba, int width, int height) {
  return enter(__func__, 0, [&] {
    if (!rgba) {
      report("GrabFrame: no buffer");
      return 0;
    }
    if (!ready("GrabFrame")) return 0;
    const EngineState& s = state();
    if (width != s.width || height != s.height) {
      report("GrabFrame: buffer of %dx%d, but the frame is %dx%d", width, height, s.width,
             s.height);
      return 0;
    }
    read_frame(rgba, width, height);
    return 1;
  });
}

int SaveFrame(const char* file) {
  return enter(__func__, 0, [&] {
    if (!file || !*file) {
      report("SaveFrame: no file name");
      return 0;
    }
    if (!ready("SaveFrame")) return 0;
    const EngineState& s = state();
    std::vector<unsigned char> rgba(static_cast<std::size_t>(s.width) *
                                    static_cast<std::size_t>(s.height) * kBytesPerPixel);
    read_frame(rgba.data(), s.width, s.height);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(s.width);
    image.height = static_cast<png_uint_32>(s.height);
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, file, 0, rgba.data(), 0, nullptr)) {
      report("SaveFrame: cannot write \"%s\": %s", file, image.message);
      png_image_free(&image);
      return 0;
    }
    return 1;
  });
}

}  // extern "C"
