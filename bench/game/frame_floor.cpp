// frame_floor.cpp — the demo's layers drawn the cheapest way plain GL allows: the sky layers as
// one screen-aligned quad over the half of the window above the horizon (opaque or blended, the
// texture magnified with the plain filter, as the demo's sphere bands are drawn),
// the cloud layer as its own square at the demo's height through the demo's projection (blended,
// mip-mapped, tiled as the demo tiles it), the glows as blended quads over the share of the window
// they cover, and the ground as one flat opaque quad over the lower half. The layers are those the
// demo draws in each view (game_view_bench --floor --detail lists them); their colours are not
// the demo's (no per-entity alpha or tint), only their work: the same blending and filtering of
// the same textures over the same pixels.
#include "frame_floor.h"

#include <GL/gl.h>
#include <png.h>

#include <cstdio>
#include <map>
#include <vector>

#include "sky_images.h"

namespace frame_floor {

namespace {

// The demo's camera: 90 degrees across a 1024x768 window, near plane 1.
constexpr double kHalfWide = 1.0, kHalfTall = 0.75, kNear = 1.0, kFar = 1.0e5;
// The cloud layer: a square of half-size 5000 at height 200 over the camera, the tile repeated
// 8 times across it (its texture scaled by 1/8).
constexpr float kCloudHeight = 200, kCloudHalf = 5000, kCloudRepeats = 8;
// How much of a sky image one window half shows: magnified, as on the demo's spheres.
constexpr float kSkySpan = 0.25f;
// The glows' shares of the window as the demo's draws cover them: at night the moon's wide glow,
// at sunset two glows over the whole sky and a third over a tenth of the window.
constexpr float kNightGlowTop = 0.5f + 0.293f, kSunsetSmallGlowTop = 0.5f + 0.101f;
constexpr GLfloat kGround[4] = {0.2f, 0.25f, 0.3f, 1};

std::map<SkyImage, GLuint> g_textures;

bool Load(const std::string& dir, SkyImage image, bool mipmapped) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  const std::string path = dir + SkyImageFile(image);
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    std::fprintf(stderr, "frame floor: cannot read %s\n", path.c_str());
    return false;
  }
  png.format = PNG_FORMAT_RGBA;
  std::vector<unsigned char> rgba(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr)) {
    std::fprintf(stderr, "frame floor: cannot decode %s\n", path.c_str());
    return false;
  }
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, mipmapped ? GL_TRUE : GL_FALSE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(png.width),
               static_cast<GLsizei>(png.height), 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  g_textures[image] = name;
  return true;
}

enum class Blend { None, Alpha, Add };

void SetBlend(Blend b) {
  if (b == Blend::None) {
    glDisable(GL_BLEND);
    return;
  }
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, b == Blend::Add ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
}

// A window-aligned quad from row share `bottom` to `top` (0 = the window's bottom, 1 its top).
void ScreenQuad(SkyImage image, Blend blend, float bottom, float top) {
  glBindTexture(GL_TEXTURE_2D, g_textures[image]);
  SetBlend(blend);
  const float y0 = 2 * bottom - 1, y1 = 2 * top - 1;
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2f(-1, y0);
  glTexCoord2f(kSkySpan, 0);
  glVertex2f(1, y0);
  glTexCoord2f(kSkySpan, kSkySpan);
  glVertex2f(1, y1);
  glTexCoord2f(0, kSkySpan);
  glVertex2f(-1, y1);
  glEnd();
}

void Ground() {
  glDisable(GL_TEXTURE_2D);
  SetBlend(Blend::None);
  glColor4fv(kGround);
  glRectf(-1, -1, 1, 0);
  glColor4f(1, 1, 1, 1);
  glEnable(GL_TEXTURE_2D);
}

// The cloud square through the demo's projection, the camera level at its centre.
void Clouds() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glFrustum(-kHalfWide, kHalfWide, -kHalfTall, kHalfTall, kNear, kFar);
  glBindTexture(GL_TEXTURE_2D, g_textures[SkyImage::Clouds]);
  SetBlend(Blend::Alpha);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex3f(-kCloudHalf, kCloudHeight, kCloudHalf);
  glTexCoord2f(kCloudRepeats, 0);
  glVertex3f(kCloudHalf, kCloudHeight, kCloudHalf);
  glTexCoord2f(kCloudRepeats, kCloudRepeats);
  glVertex3f(kCloudHalf, kCloudHeight, -kCloudHalf);
  glTexCoord2f(0, kCloudRepeats);
  glVertex3f(-kCloudHalf, kCloudHeight, -kCloudHalf);
  glEnd();
  glLoadIdentity();
}

}  // namespace

bool LoadFloorTextures(const std::string& gfx_dir) {
  return Load(gfx_dir, SkyImage::DaySky, false) && Load(gfx_dir, SkyImage::DuskSky, false) &&
         Load(gfx_dir, SkyImage::SunHalo, false) && Load(gfx_dir, SkyImage::SoftGlow, false) &&
         Load(gfx_dir, SkyImage::Clouds, true);
}

void DrawFloorLayers(FloorView view) {
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_FOG);
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glColor4f(1, 1, 1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  Ground();
  switch (view) {
    case FloorView::Noon:
      ScreenQuad(SkyImage::DaySky, Blend::None, 0.5f, 1);
      Clouds();
      break;
    case FloorView::Sunset:
      ScreenQuad(SkyImage::DaySky, Blend::None, 0.5f, 1);
      Clouds();
      ScreenQuad(SkyImage::SoftGlow, Blend::Alpha, 0.5f, 1);
      ScreenQuad(SkyImage::SunHalo, Blend::Add, 0.5f, 1);
      ScreenQuad(SkyImage::SoftGlow, Blend::Alpha, 0.5f, kSunsetSmallGlowTop);
      break;
    case FloorView::Night:
      ScreenQuad(SkyImage::DuskSky, Blend::None, 0.5f, 1);
      ScreenQuad(SkyImage::DaySky, Blend::Alpha, 0.5f, 1);
      ScreenQuad(SkyImage::SoftGlow, Blend::Alpha, 0.5f, kNightGlowTop);
      Clouds();
      break;
  }
  glDisable(GL_BLEND);
  glBindTexture(GL_TEXTURE_2D, 0);
}

void FreeFloorTextures() {
  for (auto& [image, name] : g_textures) glDeleteTextures(1, &name);
  g_textures.clear();
}

}  // namespace frame_floor
