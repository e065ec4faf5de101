/* camera_api.cpp — the settings a camera draws with (zoom, viewport, clear colour, linear fog),
   the colour and range of lights and the ambient light. Each checks its arguments and stores
   them; draw.cpp and gl_state.cpp apply them every frame. */
#include <algorithm>
#include <cmath>

#include "scene/engine_state.h"

namespace e3d {
namespace {

// The largest viewport position or size kept: 16 Mi pixels, far past any window or GL limit.
constexpr int kMaxViewportPixels = 1 << 24;

E3DEntity* camera_of(Entity h, const char* op) {
  E3DEntity* e = entity_of(h, op);
  return e && e->kind == Kind::Camera ? e : nullptr;
}

E3DEntity* light_of(Entity h, const char* op) {
  E3DEntity* e = entity_of(h, op);
  return e && e->kind == Kind::Light ? e : nullptr;
}

bool finite(float a, float b, float c) {
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c);
}

}  // namespace
}  // namespace e3d

using namespace e3d;

extern "C" {

void CameraZoom(Entity camera, float zoom) {
  E3DEntity* c = camera_of(camera, __func__);
  // Zero, negative or NaN would turn the picture over or empty it: ignored.
  if (c && zoom > 0.0f && std::isfinite(zoom)) c->zoom = zoom;
}

void CameraViewport(Entity camera, int x, int y, int width, int height) {
  E3DEntity* c = camera_of(camera, __func__);
  if (!c) return;
  if (width <= 0 || height <= 0) {
    c->viewport[0] = c->viewport[1] = c->viewport[2] = c->viewport[3] = 0;
    return;
  }
  // Clamped to far beyond any window, so that no sum or difference of them with a window size
  // can overflow an int.
  c->viewport[0] = std::clamp(x, -kMaxViewportPixels, kMaxViewportPixels);
  c->viewport[1] = std::clamp(y, -kMaxViewportPixels, kMaxViewportPixels);
  c->viewport[2] = std::min(width, kMaxViewportPixels);
  c->viewport[3] = std::min(height, kMaxViewportPixels);
}

void CameraClsColor(Entity camera, float red, float green, float blue) {
  E3DEntity* c = camera_of(camera, __func__);
  if (!c || !finite(red, green, blue)) return;
  c->clears_colour = true;
  c->clear_colour = glm::vec3(red, green, blue);
}

void CameraFogMode(Entity camera, int mode) {
  E3DEntity* c = camera_of(camera, __func__);
  if (c && (mode == E3D_FOG_NONE || mode == E3D_FOG_LINEAR)) c->fog_mode = mode;
}

void CameraFogRange(Entity camera, float near_distance, float far_distance) {
  E3DEntity* c = camera_of(camera, __func__);
  if (!c || !(near_distance >= 0.0f) || !(far_distance > near_distance) ||
      !std::isfinite(far_distance))
    return;
  c->fog_near = near_distance;
  c->fog_far = far_distance;
}

void CameraFogColor(Entity camera, float red, float green, float blue) {
  E3DEntity* c = camera_of(camera, __func__);
  if (c && finite(red, green, blue)) c->fog_colour = glm::vec3(red, green, blue);
}

void LightColor(Entity light, float red, float green, float blue) {
  E3DEntity* l = light_of(light, __func__);
  if (l) l->color = glm::vec3(red, green, blue);
}

void LightRange(Entity light, float range) {
  E3DEntity* l = light_of(light, __func__);
  if (!l || std::isnan(range)) return;
  l->light_range = range > 0.0f && std::isfinite(range) ? range : 0.0f;
}

void AmbientLight(float red, float green, float blue) {
  if (finite(red, green, blue)) state().ambient = glm::vec3(red, green, blue);
}

}  // extern "C"
