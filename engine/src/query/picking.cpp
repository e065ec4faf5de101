/* picking.cpp — from the world to the window and back: where a world point lands in a camera's
   view (the support library's gluProject) and which mesh or ground plane is drawn under a window
   point (a ray from gluUnProject, tested against each triangle with the support library's
   triangle test, after a bounding-sphere test). Math only: it needs Graphics3D's window size,
   not a frame drawn. */
#include <algorithm>
#include <cmath>
#include <limits>

#include "render/camera.h"
#include "crosstest.h"
#include "scene/engine_state.h"
#include "project.h"

namespace e3d {
namespace {

// The ray is tested as a sliver triangle this wide for each unit of its length: far below any
// triangle a pixel can show, wide enough that the triangle test sees a plane through it.
constexpr float kSliverWidth = 1e-5f;

struct Pick {
  std::uint64_t serial = 0;  // 0: nothing; by serial, so a freed entity is never handed back
  glm::vec3 point{0.0f};
} last_pick;

const E3DEntity* camera_of(Entity h, const char* op) {
  const E3DEntity* e = entity_of(h, op);
  return e && e->kind == Kind::Camera ? e : nullptr;
}

bool shown(const E3DEntity& e) {
  for (const E3DEntity* p = &e; p; p = p->parent) {
    if (!p->visible) return false;
  }
  return e.alpha > 0.0f;
}

// The camera as it draws, placed from its transform now rather than at the last frame.
Camera camera_now(const E3DEntity& c) {
  E3DEntity placed = E3DEntity();
  placed.world = world_matrix(c);
  placed.near_plane = c.near_plane;
  placed.far_plane = c.far_plane;
  placed.zoom = c.zoom;
  std::copy(std::begin(c.viewport), std::end(c.viewport), std::begin(placed.viewport));
  const EngineState& s = state();
  return make_camera(placed, s.width, s.height);
}

struct Ray {
  glm::vec3 origin, direction;  // direction of unit length
};

// The line of sight through a window point (rows from the top), from the near plane on.
bool ray_through(const Camera& cam, float window_x, float window_y, Ray& ray) {
  const int window_height = state().height;
  const float gl_y = static_cast<float>(window_height) - window_y;
  if (!(window_x >= static_cast<float>(cam.x) &&
        window_x <= static_cast<float>(cam.x + cam.width) && gl_y >= static_cast<float>(cam.y) &&
        gl_y <= static_cast<float>(cam.y + cam.height)))
    return false;  // outside the camera's viewport (NaN included)
  const glm::mat4 proj = projection(cam);
  const int viewport[4] = {cam.x, cam.y, cam.width, cam.height};
  glm::vec3 near_point, deeper;
  // Window depth 0 is the near plane; 0.5 lies beyond it even with the far plane at infinity.
  if (!gluUnProject(window_x, gl_y, 0.0f, &cam.view[0][0], &proj[0][0], viewport, &near_point.x,
                    &near_point.y, &near_point.z) ||
      !gluUnProject(window_x, gl_y, 0.5f, &cam.view[0][0], &proj[0][0], viewport, &deeper.x,
                    &deeper.y, &deeper.z))
    return false;
  const glm::vec3 d = deeper - near_point;
  const float len = glm::length(d);
  if (!(len > 0.0f) || !std::isfinite(len)) return false;
  ray = Ray{near_point, d / len};
  return true;
}

// Distance along the ray to the nearest triangle of the mesh whose drawn side faces it, or
// infinity. Only the stretch of ray inside the mesh's bounding sphere is tested.
float hit_mesh(E3DEntity& e, const Ray& ray) {
  constexpr float kNone = std::numeric_limits<float>::infinity();
  const glm::mat4 world = world_matrix(e);
  const glm::vec3 centre(world[3]);
  const float radius = local_radius(e) * max_axis_scale(world);
  const float along = glm::dot(centre - ray.origin, ray.direction);
  const glm::vec3 off = centre - (ray.origin + along * ray.direction);
  if (glm::dot(off, off) > radius * radius || along + radius < 0.0f) return kNone;
  const float t0 = std::max(0.0f, along - radius), t1 = along + radius;
  // The stretch as a sliver triangle: the ray, widened a little at its far end.
  glm::vec3 side = glm::cross(ray.direction, glm::vec3(0, 1, 0));
  if (glm::length(side) < 0.5f) side = glm::cross(ray.direction, glm::vec3(1, 0, 0));
  side = glm::normalize(side);
  const glm::vec3 s0 = ray.origin + t0 * ray.direction, s1 = ray.origin + t1 * ray.direction;
  const glm::vec3 s2 = s1 + (kSliverWidth * std::max(t1 - t0, 1e-3f)) * side;
  // A mirroring transform turns every triangle over, as it does on screen.
  const bool mirrored = glm::determinant(glm::mat3(world)) < 0.0f;
  const bool both_sides = (e.fx & E3D_FX_NO_CULLING) != 0;
  float best = kNone;
  for (const auto& s : e.surfaces) {
    for (std::size_t i = 0; i + 2 < s->indices.size(); i += 3) {
      glm::vec3 p[3];
      for (int k = 0; k < 3; ++k) {
        p[k] = glm::vec3(world * glm::vec4(s->vertices[s->indices[i + k]].position, 1.0f));
      }
      glm::vec3 n = glm::cross(p[1] - p[0], p[2] - p[0]);
      if (mirrored) n = -n;
      const float facing = glm::dot(n, ray.direction);
      if (facing == 0.0f || (!both_sides && facing > 0.0f)) continue;  // edge-on, or its back
      // Both ends on one side of its plane: the ray misses it; no need to ask the full test.
      const float d0 = glm::dot(n, s0 - p[0]), d1 = glm::dot(n, s1 - p[0]);
      if ((d0 > 0.0f && d1 > 0.0f) || (d0 < 0.0f && d1 < 0.0f)) continue;
      if (!tri_tri_intersect(&p[0].x, &p[1].x, &p[2].x, &s0.x, &s1.x, &s2.x)) continue;
      const float t = glm::dot(n, p[0] - ray.origin) / facing;
      if (t >= 0.0f && t < best) best = t;
    }
  }
  return best;
}

// The ground plane: horizontal at the entity's height, seen from above (from both sides with
// E3D_FX_NO_CULLING), reaching as far round the camera as it is drawn.
float hit_plane(const E3DEntity& e, const Camera& cam, const Ray& ray) {
  constexpr float kNone = std::numeric_limits<float>::infinity();
  const float h = world_matrix(e)[3].y;
  if (ray.direction.y == 0.0f) return kNone;
  if (!(e.fx & E3D_FX_NO_CULLING) && !(ray.origin.y > h && ray.direction.y < 0.0f)) return kNone;
  const float t = (h - ray.origin.y) / ray.direction.y;
  if (!(t >= 0.0f)) return kNone;
  const glm::vec3 at = ray.origin + t * ray.direction;
  const float reach = std::min(cam.far_plane, kPlaneReachCap);
  if (std::fabs(at.x - cam.position.x) > reach || std::fabs(at.z - cam.position.z) > reach)
    return kNone;
  return t;
}

}  // namespace
}  // namespace e3d

using namespace e3d;

extern "C" {

int CameraProject(Entity camera, float x, float y, float z, float* window_x, float* window_y) {
  const E3DEntity* c = camera_of(camera, __func__);
  if (!c || !window_x || !window_y) return 0;
  const Camera cam = camera_now(*c);
  if (cam.width <= 0 || cam.height <= 0) return 0;                  // no Graphics3D yet
  if (!((cam.view * glm::vec4(x, y, z, 1.0f)).z > 0.0f)) return 0;  // behind the eye
  const glm::mat4 proj = projection(cam);
  const int viewport[4] = {cam.x, cam.y, cam.width, cam.height};
  float wx = 0, wy = 0, wz = 0;
  if (!gluProject(x, y, z, &cam.view[0][0], &proj[0][0], viewport, &wx, &wy, &wz)) return 0;
  *window_x = wx;
  *window_y = static_cast<float>(state().height) - wy;  // rows from the top, as mice count
  return 1;
}

Entity CameraPick(Entity camera, float window_x, float window_y) {
  last_pick = Pick();
  const E3DEntity* c = camera_of(camera, __func__);
  if (!c) return nullptr;
  const Camera cam = camera_now(*c);
  if (cam.width <= 0 || cam.height <= 0) return nullptr;
  Ray ray;
  if (!ray_through(cam, window_x, window_y, ray)) return nullptr;
  const glm::vec3 forward = glm::vec3(cam.world[2]);
  float best = std::numeric_limits<float>::infinity();
  E3DEntity* found = nullptr;
  for (E3DEntity* owned : state().entities) {
    E3DEntity& e = *owned;
    if ((e.kind != Kind::Mesh && e.kind != Kind::Plane) || !shown(e)) continue;
    const float t = e.kind == Kind::Mesh ? hit_mesh(e, ray) : hit_plane(e, cam, ray);
    if (!(t < best)) continue;
    // Only what the camera's range lets it draw.
    const float depth = glm::dot(ray.origin + t * ray.direction - cam.position, forward);
    if (depth < cam.near_plane || (!cam.infinite && depth > cam.far_plane)) continue;
    best = t;
    found = &e;
  }
  if (found) last_pick = Pick{found->serial, ray.origin + best * ray.direction};
  return handle_of(found);
}

Entity PickedEntity(void) {
  if (last_pick.serial == 0) return nullptr;
  for (const E3DEntity* e : state().entities) {
    if (e->serial == last_pick.serial) return handle_of(e);
  }
  return nullptr;
}

float PickedX(void) {
  return last_pick.point.x;
}
float PickedY(void) {
  return last_pick.point.y;
}
float PickedZ(void) {
  return last_pick.point.z;
}

}  // extern "C"
