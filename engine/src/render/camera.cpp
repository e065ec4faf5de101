/* camera.cpp — the camera's matrices, the frustum test and the placement of sprites and of the
   ground plane for one frame. Pure math: the same inputs give the same matrices on any context. */
#include "render/camera.h"

#include "render/clip.h"

#include <algorithm>
#include <cmath>

namespace e3d {
namespace {

// Beyond this far/near ratio the projection sends the far plane to infinity: a finite matrix
// gains nothing in depth precision there and only clips distant geometry by rounding.
constexpr float kInfiniteFarRatio = 1e6f;
constexpr float kInfiniteEpsilon = 1e-6f;

}  // namespace

const Vertex kSpriteQuad[4] = {
    {{-1, -1, 0}, {0, 0, -1}, {0, 1}, {1, 1, 1, 1}},
    {{-1, 1, 0}, {0, 0, -1}, {0, 0}, {1, 1, 1, 1}},
    {{1, -1, 0}, {0, 0, -1}, {1, 1}, {1, 1, 1, 1}},
    {{1, 1, 0}, {0, 0, -1}, {1, 0}, {1, 1, 1, 1}},
};
const std::uint32_t kSpriteIndices[6] = {0, 1, 2, 2, 1, 3};

float max_axis_scale(const glm::mat4& m) {
  return std::max(
      {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
}

float min_axis_scale(const glm::mat4& m) {
  return std::min(
      {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
}

float texture_scale(float v) {
  return v != 0.0f ? v : 1.0f;
}

bool is_shell(const E3DEntity& e) {
  return e.kind == Kind::Mesh && e.sphere_segments > 0;
}

float shell_inner_radius(const E3DEntity& e) {
  // The facets of a sphere with n segments lie at least cos(pi / n) of its radius from the centre.
  return e.shell_radius * min_axis_scale(e.world) *
         std::cos(glm::pi<float>() / static_cast<float>(e.sphere_segments));
}

Camera make_camera(const E3DEntity& camera, int window_width, int window_height) {
  return make_camera(camera.world, camera.camera(), window_width, window_height);
}

Camera make_camera(const glm::mat4& world, const CameraData& c, int window_width,
                   int window_height) {
  Camera cam{};
  cam.position = glm::vec3(world[3]);
  cam.rotation = rotation_of(world);
  cam.world = glm::mat4_cast(cam.rotation);
  cam.world[3] = glm::vec4(cam.position, 1);
  cam.view = glm::inverse(cam.world);
  cam.near_plane = c.near_plane;
  cam.far_plane = c.far_plane;
  cam.infinite = c.far_plane / c.near_plane > kInfiniteFarRatio;
  cam.zoom = c.zoom;
  if (c.viewport[2] > 0 && c.viewport[3] > 0) {
    cam.width = c.viewport[2];
    cam.height = c.viewport[3];
    cam.x = c.viewport[0];
    cam.y = window_height - (c.viewport[1] + c.viewport[3]);  // GL counts rows from the bottom
  } else {
    cam.x = cam.y = 0;
    cam.width = window_width;
    cam.height = window_height;
  }
  cam.aspect =
      cam.height > 0 ? static_cast<float>(cam.width) / static_cast<float>(cam.height) : 1.0f;
  return cam;
}

glm::mat4 projection(const Camera& cam) {
  glm::mat4 p(0.0f);
  p[0][0] = cam.zoom;               // 1 / tan(half the field of view)
  p[1][1] = cam.zoom * cam.aspect;  // the vertical extent follows the viewport's shape
  p[2][3] = 1.0f;                   // w = z
  const float n = cam.near_plane, f = cam.far_plane;
  if (cam.infinite) {
    p[2][2] = 1.0f - kInfiniteEpsilon;
    p[3][2] = (kInfiniteEpsilon - 2.0f) * n;
  } else {
    p[2][2] = (f + n) / (f - n);
    p[3][2] = -2.0f * f * n / (f - n);
  }
  return p;
}

bool outside_frustum(const Camera& cam, const glm::vec3& c, float r) {
  if (!cam.infinite && c.z - r > cam.far_plane) return true;
  // Wholly on the outer side of one plane: its distance from it, along the unit normal, past r.
  for (const glm::vec4& plane : frustum_planes(cam, 1.0f)) {
    const glm::vec3 n(plane);
    if (glm::dot(n, c) + plane.w < -r * glm::length(n)) return true;
  }
  return false;
}

glm::mat4 entity_model(const Camera& cam, const E3DEntity& e) {
  if (e.kind == Kind::Sprite) {
    const glm::vec2 half = e.sprite().half * glm::vec2(glm::length(glm::vec3(e.world[0])),
                                                     glm::length(glm::vec3(e.world[1])));
    glm::mat4 model = glm::mat4_cast(sprite_rotation(e, cam.world));
    model[0] *= half.x;
    model[1] *= half.y;
    model[3] = e.world[3];
    return model;
  }
  if (e.kind == Kind::Plane) {
    // Horizontal at the entity's height, centred under the camera, out to the far range.
    const float reach = std::min(cam.far_plane, kPlaneReachCap);
    glm::mat4 model(1.0f);
    model[0][0] = reach;
    model[2][2] = reach;
    model[3] = glm::vec4(cam.position.x, e.world[3].y, cam.position.z, 1);
    return model;
  }
  return e.world;
}

}  // namespace e3d
