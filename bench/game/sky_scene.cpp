// sky_scene.cpp — the demo's scene as benchmarks and measuring tools drive it: its frame, and
// the window as shown or saved. Nothing here changes what the demo draws.
#include "sky_scene.h"

#include <GL/gl.h>

#include <cstdint>
#include <cstdio>

#include "libs/2d/overlay.h"
#include "sky.h"
#include "window.h"
#include "x_display.h"

namespace sky_scene {

// The value is formatted with "%.16g", so it shows up to 16 significant digits; snprintf cuts the
// text to fit the 32-byte buffer and always ends it with a terminator. The page is cleared and
// drawn between LockPage and UnlockPage, and SCREENSYNC then presents it.
void LayAngleOverWindow() {
  char text[32];
  std::snprintf(text, sizeof text, "%.16g", SUNANGLE);
  LockPage();
  ClearPage();
  DrawText(10, 10, text);
  UnlockPage();
  SCREENSYNC();
}

void DemoFrame(bool step) {
  CameraRange(CAMERA, 1, 1e10f);
  // When step is false the sky state is left as it is, so the same state can be drawn again.
  if (step) UPDATESKY();
  UpdateWorld(1.0f);
  RenderWorld();
  LayAngleOverWindow();
}

std::vector<unsigned char> CaptureShown() {
  const CapturedImage shown = CaptureRuntimeWindow();
  // The product is taken in size_t, so width times height cannot overflow int; each pixel takes
  // three bytes.
  std::vector<unsigned char> px(static_cast<std::size_t>(shown.width) * shown.height * 3);
  for (int y = 0; y < shown.height; ++y) {
    for (int x = 0; x < shown.width; ++x) {
      const std::uint32_t c = shown.At(x, y);
      // Captured row y goes to row height-1-y: with height 768, row 0 lands at row 767, which
      // makes the buffer bottom-up.
      unsigned char* q =
          &px[(static_cast<std::size_t>(shown.height - 1 - y) * shown.width + x) * 3];
      q[0] = static_cast<unsigned char>(Red(c));
      q[1] = static_cast<unsigned char>(Green(c));
      q[2] = static_cast<unsigned char>(Blue(c));
    }
  }
  return px;
}

bool SavePpm(const std::vector<unsigned char>& px, const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  // The header and the row loop use OGL::SCRX and OGL::SCRY rather than the size of px, so px must
  // hold at least SCRX*SCRY*3 bytes.
  std::fprintf(f, "P6 %d %d 255\n", OGL::SCRX, OGL::SCRY);
  // Rows are written from the last to the first, which turns the bottom-up buffer into the
  // top-down order PPM expects.
  for (int y = OGL::SCRY - 1; y >= 0; --y) {
    std::fwrite(&px[static_cast<std::size_t>(y) * OGL::SCRX * 3], 1,
                static_cast<std::size_t>(OGL::SCRX) * 3, f);
  }
  // The result is fclose's, so a failed flush on close also returns false.
  return std::fclose(f) == 0;
}

}  // namespace sky_scene
