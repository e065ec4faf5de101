// sky_program.cpp — the demo's entry steps: start-up (window, engine, the sky scene), one pass of
// the frame loop, the image check and shutdown. The start-up order matters: the window exists
// before the engine, every image loads while the asset directory is current, and the sun group
// is parented before it is positioned.
#include <bitset>
#include <cstdio>
#include <string>

#include "libs/2d/overlay.h"
#include "sky.h"
#include "sky_images.h"
#include "window.h"

namespace {

constexpr int SCANCODE_W = 17;

// Images load by bare name from data/gfx/ beside the executable; the directory is entered for
// each group of loads and left again afterwards. When it cannot be entered, no image is looked
// for at all: a bare name would otherwise be read from whatever folder is current.
std::string ASSETDIRECTORY() {
  return GetExeDirectory() + "/data/gfx/";
}
bool INASSETS = false;
void ENTERASSETS() {
  INASSETS = ChangeDirectory(ASSETDIRECTORY()) == 1;
}
void LEAVEASSETS() {
  INASSETS = false;
  ChangeDirectory(GetExeDirectory());
}

// Every image of the table that failed to load at least once in this start-up, for CHECKIMAGES.
std::bitset<SKY_IMAGE_COUNT> MISSINGIMAGES;

Texture LOADTEXTURE(SkyImage image, int flags) {
  const Texture texture = INASSETS ? LoadTexture(SkyImageFile(image), flags) : nullptr;
  if (texture == nullptr) MISSINGIMAGES.set(static_cast<std::size_t>(image));
  return texture;
}
Entity LOADSPRITE(SkyImage image, int flags) {
  const Entity sprite = INASSETS ? LoadSprite(SkyImageFile(image), flags, nullptr) : nullptr;
  if (sprite == nullptr) MISSINGIMAGES.set(static_cast<std::size_t>(image));
  return sprite;
}

// Steps 1-5: runtime, window with its GL context and 2D page, engine, camera, light.
void OPENSCREEN3D(int argc, char** argv) {
  StartRuntime(argc, argv);
  SCREENRES(1024, 768, 32, 1, 0);
  Graphics3D(1024, 768, 32, 0, 60);
  CAMERA = CreateCamera(nullptr);
  LIGHT = CreateLight(E3D_LIGHT_POINT, nullptr);
  TurnEntity(LIGHT, 90, 0, 0, 0);
}

// Steps 6-14: three nested spheres turned inside out: day sky, dusk sky, stars.
void BUILDSKYSPHERES() {
  SKYSPHERE = CreateSphere(8, nullptr);
  ENTERASSETS();
  SKYSPHERETEX = LOADTEXTURE(SkyImage::DaySky, E3D_TEXTURE_COLOR);
  EntityTexture(SKYSPHERE, SKYSPHERETEX, 0, 0);
  STARSPHERETEX = LOADTEXTURE(SkyImage::Stars, E3D_TEXTURE_COLOR);
  ScaleTexture(STARSPHERETEX, 0.5f, 0.5f);
  DARKSPHERETEX = LOADTEXTURE(SkyImage::DuskSky, E3D_TEXTURE_COLOR);
  LEAVEASSETS();
  FlipMesh(SKYSPHERE);
  ScaleEntity(SKYSPHERE, 500, 500, 500, 0);
  STARSPHERE = CreateSphere(8, nullptr);
  FlipMesh(STARSPHERE);
  ScaleEntity(STARSPHERE, 501, 501, 501, 0);
  EntityTexture(STARSPHERE, STARSPHERETEX, 0, 0);
  DARKSPHERE = CreateSphere(8, nullptr);
  FlipMesh(DARKSPHERE);
  ScaleEntity(DARKSPHERE, 500.5f, 500.5f, 500.5f, 0);
  EntityTexture(DARKSPHERE, DARKSPHERETEX, 0, 0);
}

// Steps 15-24: the sun with its three halos on the sun pivot, the moon with its mask and halos.
void BUILDSUNANDMOON() {
  ENTERASSETS();
  SUNSPRITE = LOADSPRITE(SkyImage::Sun, E3D_TEXTURE_COLOR);
  EntityBlend(SUNSPRITE, E3D_BLEND_ADD);
  ScaleSprite(SUNSPRITE, 7, 7);
  MOONSPRITE = LOADSPRITE(SkyImage::Moon, E3D_TEXTURE_ALPHA);
  MOONMASK = LOADSPRITE(SkyImage::MoonMask, E3D_TEXTURE_COLOR);
  MOONHOF = LOADSPRITE(SkyImage::MoonHalo, E3D_TEXTURE_COLOR);
  MOONHOF2 = LOADSPRITE(SkyImage::SoftGlow, E3D_TEXTURE_COLOR);
  SUNHOF = LOADSPRITE(SkyImage::SunHalo, E3D_TEXTURE_COLOR);
  SUNHOF2 = LOADSPRITE(SkyImage::SoftGlow, E3D_TEXTURE_COLOR);
  SUNHOF3 = LOADSPRITE(SkyImage::SoftGlow, E3D_TEXTURE_COLOR);
  ScaleSprite(SUNHOF, 240, 110);
  ScaleSprite(MOONHOF, 13, 13);
  ScaleSprite(MOONSPRITE, 7, 7);
  ScaleSprite(MOONMASK, 7, 7);
  ScaleSprite(SUNHOF2, 60, 60);
  ScaleSprite(SUNHOF3, 340, 210);
  EntityBlend(SUNHOF, E3D_BLEND_ADD);
  ScaleSprite(MOONHOF2, 140, 140);
  LEAVEASSETS();

  SUNPIVOT = CreatePivot(nullptr);
  for (Entity child : {SUNSPRITE, SUNHOF, SUNHOF2, SUNHOF3, LIGHT})
    EntityParent(child, SUNPIVOT, 1);
  EntityFX(SUNHOF, E3D_FX_NO_CULLING);

  // The sun group's positions are local to the pivot, which is still unturned here.
  PositionEntity(SUNSPRITE, 0, 0, 99, 0);
  PositionEntity(MOONHOF, 0, 30, 100, 0);
  PositionEntity(MOONHOF2, 0, 30, 100, 0);
  PositionEntity(MOONSPRITE, 0, 30, 99, 0);
  PositionEntity(MOONMASK, 0, 30, 101, 0);
  PositionEntity(SUNHOF, 0, 0, 100, 0);
  PositionEntity(SUNHOF3, 0, 0, 102, 0);
  PositionEntity(SUNHOF2, 0, 0, 101, 0);

  for (Entity halo : {SUNHOF, SUNHOF2, SUNHOF3}) EntityFX(halo, E3D_FX_NO_CULLING);
  EntityOrder(SUNSPRITE, -2);
  EntityOrder(SUNHOF, -2);
  EntityOrder(SUNHOF2, -2);
  EntityOrder(SUNHOF3, -2);
  EntityOrder(MOONSPRITE, -2);
  EntityOrder(MOONHOF, -1);
  for (Entity e : {SUNSPRITE, SUNHOF, SUNHOF2, SUNHOF3, MOONSPRITE, MOONHOF, MOONHOF2}) {
    MeshCullRadius(e, 2000000);
  }
}

// Step 25: hide the pointer and hold it at the window's centre for mouse look.
void CENTREPOINTER() {
  int width = 0, height = 0;
  GetScreenSize(&width, &height);
  MOUSEX = width / 2;
  MOUSEY = height / 2;
  SetMouseState(MOUSEX, MOUSEY, 0, 0);
}

// Steps 26-30: the ground plane below everything, the cloud layer overhead.
void BUILDGROUNDANDCLOUDS() {
  Entity WATERPLANE = CreatePlane(1, nullptr);
  EntityOrder(WATERPLANE, -3);
  PositionEntity(WATERPLANE, 0, -10, 0, 0);

  ENTERASSETS();
  CLOUDSTEX = LOADTEXTURE(SkyImage::Clouds, E3D_TEXTURE_ALPHA);
  ScaleTexture(CLOUDSTEX, 0.125f, 0.125f);
  CLOUDS = CreateSprite(nullptr);
  EntityTexture(CLOUDS, CLOUDSTEX, 0, 0);
  ScaleSprite(CLOUDS, 5000, 5000);
  SpriteViewMode(CLOUDS, E3D_SPRITE_FIXED);
  PositionEntity(CLOUDS, 0, 200, 0, 0);
  EntityFX(CLOUDS, E3D_FX_FULLBRIGHT | E3D_FX_NO_CULLING);
  PointEntity(CLOUDS, CAMERA, 0);
  MeshCullRadius(CLOUDS, 2000000);
  EntityOrder(CLOUDS, -1);
  LEAVEASSETS();
}

// Mouse look: a pointer away from the centre turns the camera one degree per pixel, and goes
// back to the centre. No focus or pointer outside the window: nothing happens this pass.
void MOUSELOOK() {
  if (GetMouseState(&MOUSEX2, &MOUSEY2, nullptr, nullptr, nullptr) != 0) return;
  if (MOUSEX2 == MOUSEX && MOUSEY2 == MOUSEY) return;
  CAMERAPITCH = CAMERAPITCH + MOUSEY - MOUSEY2;
  CAMERAYAW = CAMERAYAW + MOUSEX - MOUSEX2;
  RotateEntity(CAMERA, static_cast<float>(CAMERAPITCH), static_cast<float>(CAMERAYAW), 0, 0);
  SetMouseState(MOUSEX, MOUSEY, -1, -1);
  SleepMilliseconds(1);
}

}  // namespace

void STARTUP(int argc, char** argv) {
  MISSINGIMAGES.reset();
  OPENSCREEN3D(argc, argv);
  BUILDSKYSPHERES();
  BUILDSUNANDMOON();
  CENTREPOINTER();
  BUILDGROUNDANDCLOUDS();
}

void CHECKIMAGES() {
  std::string missing;
  for (std::size_t i = 0; i < SKY_IMAGE_COUNT; ++i) {
    if (!MISSINGIMAGES.test(i)) continue;
    missing += missing.empty() ? "" : ", ";
    missing += SKY_IMAGE_FILES[i];
  }
  if (missing.empty()) return;
  std::fprintf(stderr, "game: missing or unreadable images in %s: %s\n", ASSETDIRECTORY().c_str(),
               missing.c_str());
  ClearWorld(1, 1, 1);
  EndProgram(1);
}

bool FRAME() {
  CameraRange(CAMERA, 1, 1e10f);
  SleepMilliseconds(1);
  MOUSELOOK();
  if (IsKeyDown(SCANCODE_W) != 0) SUNANGLE += 0.1;
  UPDATESKY();
  UpdateWorld(1.0f);
  RenderWorld();

  // One text buffer for the whole run: the angle is often longer than a short string holds
  // inline, and the frame loop should not go to the heap for it every frame.
  static std::string text;
  text.resize(31);  // "%.16g" of a double needs at most 24 characters
  const int length = std::snprintf(text.data(), text.size() + 1, "%.16g", SUNANGLE);
  text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  LockPage();
  ClearPage();
  DrawText(10, 10, text);
  UnlockPage();
  SCREENSYNC();

  return ReadKey() != "\x1b";
}

void SHUTDOWN() {
  ClearWorld(1, 1, 1);
  EndProgram(0);
}
