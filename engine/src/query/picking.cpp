/* picking.cpp — from the world to the window and back: where a world point lands in a camera's
   view (the support library's gluProject), and what a ray meets first, from a window point
   (CameraPick, through gluUnProject) or from anywhere (LinePick): each mesh's triangle tree
   narrows it to the triangles near the ray, which the support library's triangle test decides;
   the point, normal, distance, surface and triangle are kept for the Picked* calls. */
#include <algorithm>
#include <cmath>
#include <limits>

#include "api/diagnostics.h"
#include "crosstest.h"
#include "project.h"
#include "query/triangle_tree.h"
#include "render/camera.h"
#include "api/checks.h"
#include "api/entry.h"
#include "scene/engine_state.h"

namespace e3d {
namespace {

// The ray is tested as a sliver triangle this wide for each unit of its length: far below any
// triangle a pixel can show, wide enough that the triangle test sees a plane through it.
constexpr float kSliverWidth = 1e-5f;

// What the last pick found lives in the engine's state (queries.pick).
using Pick = PickRecord;
Pick& last_pick() {
  return state().queries.pick;
}

// The camera as it draws, placed from its transform now rather than at the last frame.
Camera camera_now(const E3DEntity& c) {
  const EngineState& s = state();
  return make_camera(world_matrix(c), c.camera(), s.width, s.height);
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

// The nearest hit so far along a ray: where, facing which way, on which triangle.
struct Hit {
  float t = std::numeric_limits<float>::infinity();
  glm::vec3 normal{0.0f};  // unit, facing the ray's start
  std::uint32_t surface = 0;
  int triangle = -1;  // -1: the ground plane
};

// Where the ray enters the box, if it meets it between `from` and `to`; else infinity.
float enters(const Box& b, const Ray& ray, float from, float to) {
  for (int k = 0; k < 3; ++k) {
    const float o = ray.origin[k], d = ray.direction[k];
    if (d == 0.0f) {
      if (o < b.lo[k] || o > b.hi[k]) return std::numeric_limits<float>::infinity();
      continue;
    }
    float near_t = (b.lo[k] - o) / d, far_t = (b.hi[k] - o) / d;
    if (near_t > far_t) std::swap(near_t, far_t);
    from = std::max(from, near_t);
    to = std::min(to, far_t);
    if (!(from <= to)) return std::numeric_limits<float>::infinity();
  }
  return from;
}

// The nearest triangle of the mesh whose drawn side faces the ray, nearer than hit.t and within
// `limit` along it: hit is updated and true returned. Only the stretch of ray inside the mesh's
// bounding sphere is tested, and of that only where the triangle tree's boxes lie.
bool hit_mesh(E3DEntity& e, const glm::mat4& world, const Ray& ray, float limit, Hit& hit) {
  const glm::vec3 centre(world[3]);
  const float radius = local_radius(e) * max_axis_scale(world);
  const float along = glm::dot(centre - ray.origin, ray.direction);
  const glm::vec3 off = centre - (ray.origin + along * ray.direction);
  if (glm::dot(off, off) > radius * radius || along + radius < 0.0f) return false;
  const float t0 = std::max(0.0f, along - radius), t1 = std::min(along + radius, limit);
  if (!(t0 <= t1)) return false;
  // The stretch as a sliver triangle: the ray, widened a little at its far end.
  glm::vec3 side = glm::cross(ray.direction, glm::vec3(0, 1, 0));
  if (glm::length(side) < 0.5f) side = glm::cross(ray.direction, glm::vec3(1, 0, 0));
  side = glm::normalize(side);
  const float width = kSliverWidth * std::max(t1 - t0, 1e-3f);
  const glm::vec3 s0 = ray.origin + t0 * ray.direction, s1 = ray.origin + t1 * ray.direction;
  const glm::vec3 s2 = s1 + width * side;
  // A mirroring transform turns every triangle over, as it does on screen.
  const bool mirrored = glm::determinant(glm::mat3(world)) < 0.0f;
  const bool both_sides = (e.fx & E3D_FX_NO_CULLING) != 0;
  const TriangleTree& tree = triangle_tree(e);
  if (tree.nodes.empty()) return false;
  const glm::vec3 pad(2.0f * width);  // the sliver reaches this far off the ray
  bool found = false;
  std::uint32_t stack[64];
  int depth = 0;
  stack[depth++] = 0;
  while (depth > 0) {
    const TreeNode& node = tree.nodes[stack[--depth]];
    Box box = world_box(node.box, world);
    box.lo -= pad;
    box.hi += pad;
    if (!(enters(box, ray, t0 - width, std::min(t1, hit.t) + width) < hit.t)) continue;
    if (!node.leaf()) {
      if (depth + 2 > static_cast<int>(std::size(stack))) continue;  // deeper than any tree built
      stack[depth++] = node.next;
      stack[depth++] = static_cast<std::uint32_t>(&node - tree.nodes.data()) + 1;
      continue;
    }
    for (std::uint32_t r = node.first; r < node.first + node.count; ++r) {
      const WorldTriangle tri = world_triangle(tree, r, world, mirrored);
      const glm::vec3* p = tri.p;
      const glm::vec3 n = tri.normal;
      const float facing = glm::dot(n, ray.direction);
      if (facing == 0.0f || (!both_sides && facing > 0.0f)) continue;  // edge-on, or its back
      // Both ends on one side of its plane: the ray misses it; no need to ask the full test.
      const float d0 = glm::dot(n, s0 - p[0]), d1 = glm::dot(n, s1 - p[0]);
      if ((d0 > 0.0f && d1 > 0.0f) || (d0 < 0.0f && d1 < 0.0f)) continue;
      if (!tri_tri_intersect(&p[0].x, &p[1].x, &p[2].x, &s0.x, &s1.x, &s2.x)) continue;
      const float t = glm::dot(n, p[0] - ray.origin) / facing;
      if (!(t >= 0.0f && t < hit.t)) continue;
      hit.t = t;
      hit.normal = glm::normalize(facing > 0.0f ? -n : n);
      hit.surface = tree.refs[r].surface;
      hit.triangle = static_cast<int>(tree.refs[r].triangle);
      found = true;
    }
  }
  return found;
}

// The ground plane: horizontal at the entity's height, seen from above (from both sides with
// E3D_FX_NO_CULLING). A camera sees it as far round itself as it is drawn; a ray from anywhere
// else (cam null) meets it without end.
bool hit_plane(const E3DEntity& e, const glm::mat4& world, const Camera* cam, const Ray& ray,
               float limit, Hit& hit) {
  const float h = world[3].y;
  if (ray.direction.y == 0.0f) return false;
  if (!(e.fx & E3D_FX_NO_CULLING) && !(ray.origin.y > h && ray.direction.y < 0.0f)) return false;
  const float t = (h - ray.origin.y) / ray.direction.y;
  if (!(t >= 0.0f && t <= limit && t < hit.t)) return false;
  const glm::vec3 at = ray.origin + t * ray.direction;
  if (cam) {
    const float reach = std::min(cam->far_plane, kPlaneReachCap);
    if (std::fabs(at.x - cam->position.x) > reach || std::fabs(at.z - cam->position.z) > reach)
      return false;
  }
  hit = Hit{t, glm::vec3(0.0f, ray.direction.y < 0.0f ? 1.0f : -1.0f, 0.0f), 0, -1};
  return true;
}

// What a ray meets first among the shown meshes and ground planes (alpha 0 is not shown). A
// camera's range, where given, limits each entity's nearest hit to what the camera draws.
E3DEntity* cast(const Ray& ray, float limit, const Camera* cam, Hit& best) {
  update_world_matrices();  // each ancestor chain once, not once per entity
  const glm::vec3 forward = cam ? glm::vec3(cam->world[2]) : glm::vec3(0.0f);
  E3DEntity* found = nullptr;
  for (E3DEntity* owned : state().entities) {
    E3DEntity& e = *owned;
    if ((e.kind != Kind::Mesh && e.kind != Kind::Plane) || !e.shown || !(e.alpha > 0.0f)) continue;
    Hit hit;
    hit.t = best.t;
    const bool met = e.kind == Kind::Mesh ? hit_mesh(e, e.world, ray, limit, hit)
                                          : hit_plane(e, e.world, cam, ray, limit, hit);
    if (!met) continue;
    if (cam) {  // only what the camera's range lets it draw
      const float depth = glm::dot(ray.origin + hit.t * ray.direction - cam->position, forward);
      if (depth < cam->near_plane || (!cam->infinite && depth > cam->far_plane)) continue;
    }
    best = hit;
    found = &e;
  }
  return found;
}

void remember(const E3DEntity* found, const Ray& ray, const Hit& hit, const glm::vec3& from) {
  last_pick() = Pick();
  if (!found) return;
  last_pick().serial = found->serial;
  last_pick().point = ray.origin + hit.t * ray.direction;
  last_pick().normal = hit.normal;
  last_pick().distance = glm::length(last_pick().point - from);
  last_pick().surface = hit.surface;
  last_pick().triangle = hit.triangle;
}

bool finite(float v) {
  return std::isfinite(v);
}

}  // namespace
}  // namespace e3d

using namespace e3d;

extern "C" {

int CameraProject(Entity camera, float x, float y, float z, float* window_x, float* window_y) {
  const char* op = __func__;
  return enter(op, 0, [&] {
    const E3DEntity* c = camera_of(camera, op);
    if (!c || !finite_args(op, {x, y, z})) return 0;
    const Camera cam = camera_now(*c);
    if (cam.width <= 0 || cam.height <= 0) return 0;                  // no Graphics3D yet
    if (!((cam.view * glm::vec4(x, y, z, 1.0f)).z > 0.0f)) return 0;  // behind the eye
    const glm::mat4 proj = projection(cam);
    const int viewport[4] = {cam.x, cam.y, cam.width, cam.height};
    float wx = 0, wy = 0, wz = 0;
    if (!gluProject(x, y, z, &cam.view[0][0], &proj[0][0], viewport, &wx, &wy, &wz)) return 0;
    // Either output may be null: a program asking only whether the point is in front.
    if (window_x) *window_x = wx;
    if (window_y) *window_y = static_cast<float>(state().height) - wy;  // rows from the top
    return 1;
  });
}

Entity CameraPick(Entity camera, float window_x, float window_y) {
  const char* op = __func__;
  return enter(op, Entity{}, [&]() -> Entity {
    last_pick() = Pick();
    const E3DEntity* c = camera_of(camera, op);
    if (!c || !finite_args(op, {window_x, window_y})) return nullptr;
    const Camera cam = camera_now(*c);
    if (cam.width <= 0 || cam.height <= 0) return nullptr;
    Ray ray;
    if (!ray_through(cam, window_x, window_y, ray)) return nullptr;
    Hit hit;
    const E3DEntity* found = cast(ray, std::numeric_limits<float>::infinity(), &cam, hit);
    remember(found, ray, hit, cam.position);
    return handle_of(found);
  });
}

Entity LinePick(float x, float y, float z, float dx, float dy, float dz, float length) {
  return enter(__func__, Entity{}, [&]() -> Entity {
    last_pick() = Pick();
    const glm::vec3 from(x, y, z), along(dx, dy, dz);
    const float norm = glm::length(along);
    if (!finite(x) || !finite(y) || !finite(z) || !std::isfinite(norm) || !(norm > 0.0f) ||
        !(length > 0.0f)) {
      report("LinePick: needs a finite start, a finite non-zero direction and a length > 0");
      return nullptr;
    }
    const Ray ray{from, along / norm};
    Hit hit;
    const E3DEntity* found = cast(ray, length, nullptr, hit);
    remember(found, ray, hit, from);
    return handle_of(found);
  });
}

Entity PickedEntity(void) {
  if (last_pick().serial == 0) return nullptr;
  for (const E3DEntity* e : state().entities) {
    if (e->serial == last_pick().serial) return handle_of(e);
  }
  return nullptr;
}

float PickedNX(void) {
  return last_pick().normal.x;
}
float PickedNY(void) {
  return last_pick().normal.y;
}
float PickedNZ(void) {
  return last_pick().normal.z;
}
float PickedDistance(void) {
  return last_pick().distance;
}

Surface PickedSurface(void) {
  if (last_pick().triangle < 0) return nullptr;
  const Entity e = PickedEntity();
  if (!e) return nullptr;
  const E3DEntity* mesh = entity_of(e, __func__);
  if (!mesh || last_pick().surface >= mesh->surfaces.size()) return nullptr;
  return handle_of(mesh->surfaces[last_pick().surface].get());
}

int PickedTriangle(void) {
  return PickedEntity() ? last_pick().triangle : -1;
}

float PickedX(void) {
  return last_pick().point.x;
}
float PickedY(void) {
  return last_pick().point.y;
}
float PickedZ(void) {
  return last_pick().point.z;
}

}  // extern "C"
