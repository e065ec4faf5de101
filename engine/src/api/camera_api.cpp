/* camera_api.cpp — the C interface for what a camera draws with (range, zoom, viewport, clear
   colour, linear fog) and for lights (colour, range, spot cone) and the ambient light. Each
   checks its arguments — a camera or a light, finite numbers, values the drawing can use — and
   stores them; a refusal is one line and the old setting stays. The renderer applies them
   every frame. */
#include <algorithm>

#include "api/checks.h"
#include "api/entry.h"

using namespace e3d;

namespace {

// The largest viewport position or size kept: 16 Mi pixels, far past any window or GL limit.
constexpr int kMaxViewportPixels = 1 << 24;

template <typename Set>
void with_camera(Entity h, const char* op, Set&& set) {
  enter_with(h, op, camera_of, set);
}

template <typename Set>
void with_light(Entity h, const char* op, Set&& set) {
  enter_with(h, op, light_of, set);
}

}  // namespace

extern "C" {

void CameraRange(Entity h, float near_plane, float far_plane) {
  const char* op = __func__;
  with_camera(h, op, [&](E3DEntity& entity) {
    CameraData& c = entity.camera();
    // A range the projection cannot use is refused rather than turned into a broken matrix.
    if (!finite_args(op, {near_plane, far_plane})) return;
    if (!(near_plane > 0.0f) || !(far_plane > near_plane)) {
      refuse(op, "needs 0 < near < far, given %g, %g; nothing done", near_plane, far_plane);
      return;
    }
    c.near_plane = near_plane;
    c.far_plane = far_plane;
  });
}

void CameraZoom(Entity h, float zoom) {
  const char* op = __func__;
  with_camera(h, op, [&](E3DEntity& entity) {
    CameraData& c = entity.camera();
    // Zero or negative would turn the picture over or empty it.
    if (!finite_args(op, {zoom})) return;
    if (zoom > 0.0f) {
      c.zoom = zoom;
    } else {
      refuse(op, "needs a zoom above 0, given %g; nothing done", zoom);
    }
  });
}

void CameraViewport(Entity h, int x, int y, int width, int height) {
  const char* op = __func__;
  with_camera(h, op, [&](E3DEntity& entity) {
    CameraData& c = entity.camera();
    if (width <= 0 || height <= 0) {  // the whole window, as documented
      c.viewport[0] = c.viewport[1] = c.viewport[2] = c.viewport[3] = 0;
      return;
    }
    // Clamped to far beyond any window, so that no sum or difference of them with a window size
    // can overflow an int.
    c.viewport[0] = std::clamp(x, -kMaxViewportPixels, kMaxViewportPixels);
    c.viewport[1] = std::clamp(y, -kMaxViewportPixels, kMaxViewportPixels);
    c.viewport[2] = std::min(width, kMaxViewportPixels);
    c.viewport[3] = std::min(height, kMaxViewportPixels);
  });
}

void CameraClsColor(Entity h, float red, float green, float blue) {
  const char* op = __func__;
  with_camera(h, op, [&](E3DEntity& entity) {
    CameraData& c = entity.camera();
    if (!finite_args(op, {red, green, blue})) return;
    c.clears_colour = true;
    c.clear_colour = glm::vec3(red, green, blue);
  });
}

void CameraFogMode(Entity h, int mode) {
  const char* op = __func__;
  with_camera(h, op, [&](E3DEntity& entity) {
    CameraData& c = entity.camera();
    if (mode == E3D_FOG_NONE || mode == E3D_FOG_LINEAR) {
      c.fog_mode = mode;
    } else {
      refuse(op, "unknown fog mode %d; nothing done", mode);
    }
  });
}

void CameraFogRange(Entity h, float near_distance, float far_distance) {
  const char* op = __func__;
  with_camera(h, op, [&](E3DEntity& entity) {
    CameraData& c = entity.camera();
    if (!finite_args(op, {near_distance, far_distance})) return;
    if (!(near_distance >= 0.0f) || !(far_distance > near_distance)) {
      refuse(op, "needs 0 <= near < far, given %g, %g; nothing done", near_distance,
             far_distance);
      return;
    }
    c.fog_near = near_distance;
    c.fog_far = far_distance;
  });
}

void CameraFogColor(Entity h, float red, float green, float blue) {
  const char* op = __func__;
  with_camera(h, op, [&](E3DEntity& entity) {
    CameraData& c = entity.camera();
    if (finite_args(op, {red, green, blue})) c.fog_colour = glm::vec3(red, green, blue);
  });
}

void LightColor(Entity h, float red, float green, float blue) {
  const char* op = __func__;
  with_light(h, op, [&](E3DEntity& entity) {
    if (finite_args(op, {red, green, blue})) entity.color = glm::vec3(red, green, blue);
  });
}

void LightRange(Entity h, float range) {
  const char* op = __func__;
  with_light(h, op, [&](E3DEntity& entity) {
    LightData& l = entity.light();
    if (finite_args(op, {range})) l.range = range > 0.0f ? range : 0.0f;
  });
}

void LightCone(Entity h, float degrees) {
  const char* op = __func__;
  with_light(h, op, [&](E3DEntity& entity) {
    LightData& l = entity.light();
    if (!finite_args(op, {degrees})) return;
    if (degrees > 0.0f && degrees <= kMaxSpotCone) {
      l.cone = degrees;
    } else {
      refuse(op, "needs a half-angle above 0 and up to %g degrees, given %g; nothing done",
             static_cast<double>(kMaxSpotCone), degrees);
    }
  });
}

void AmbientLight(float red, float green, float blue) {
  const char* op = __func__;
  enter(op, [&] {
    if (finite_args(op, {red, green, blue})) state().ambient = glm::vec3(red, green, blue);
  });
}

}  // extern "C"
