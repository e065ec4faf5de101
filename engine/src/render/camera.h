/* camera.h — the camera a frame is drawn from and where each entity's geometry goes for it: view
   and projection matrices, the frustum test, the sprite quad and the ground plane's placement.
   Pure math on the engine's data; no GL calls. */
#ifndef ENGINE3D_CAMERA_H
#define ENGINE3D_CAMERA_H

#include <cstdint>

#include "scene/engine_state.h"

namespace e3d {

// How far the ground plane reaches when the camera range is larger than any float grid can
// hold precisely; from a camera a few units above it the gap to the horizon is far below a pixel.
constexpr float kPlaneReachCap = 1e6f;

struct Camera {
  glm::vec3 position;
  glm::quat rotation;
  glm::mat4 world;  // without scale
  glm::mat4 view;
  float near_plane, far_plane;
  bool infinite;  // the far plane sent to infinity (see projection)
  float aspect;
  float zoom;               // 1 / tan(half the horizontal field of view)
  int x, y, width, height;  // the viewport, in GL's window pixels (rows from the bottom)
};

// The sprite's unit quad, two triangles, as every sprite is drawn.
extern const Vertex kSpriteQuad[4];
extern const std::uint32_t kSpriteIndices[6];

// The camera as it draws into a window of the given size (its viewport inside it).
Camera make_camera(const E3DEntity& camera, int window_width, int window_height);
// The same for a camera placed at `world` with those settings.
Camera make_camera(const glm::mat4& world, const CameraData& settings, int window_width,
                   int window_height);
// Left-handed perspective (view space +z forward), 2 atan(1 / zoom) horizontal field of view.
glm::mat4 projection(const Camera& cam);
// A sphere (centre in view space) wholly outside the view frustum.
bool outside_frustum(const Camera& cam, const glm::vec3& centre, float radius);
// Where the entity's unit geometry goes in the world this frame.
glm::mat4 entity_model(const Camera& cam, const E3DEntity& e);

float max_axis_scale(const glm::mat4& m);
float min_axis_scale(const glm::mat4& m);
float texture_scale(float v);  // a texture's scale, 0 read as 1

// A mesh that is still the closed sphere CreateSphere made.
bool is_shell(const E3DEntity& e);
// The least distance of the shell's facets from its centre, in the world.
float shell_inner_radius(const E3DEntity& e);

}  // namespace e3d

#endif
