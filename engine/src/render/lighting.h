/* lighting.h — the one description of the scene's lights that every lit surface is drawn with.
   It is gathered once per frame; the GL state (set_lights) and the ground, which is lit on the
   processor, both read it, so a lit surface shows colour x texture x (ambient + lights) whatever
   kind of entity it is. */
#ifndef ENGINE3D_LIGHTING_H
#define ENGINE3D_LIGHTING_H

#include <glm/glm.hpp>

namespace e3d {

struct EngineState;

constexpr int kMaxLights = 8;               // the first shown lights, in creation order
constexpr float kDefaultSpotCone = 45.0f;   // a spot light's half-angle, degrees
constexpr float kMaxSpotCone = 90.0f;       // the widest cone fixed-function lighting draws

struct LightSource {
  bool directional = true, spot = false;
  glm::vec3 position{0.0f};   // world
  glm::vec3 direction{0.0f};  // world, along the light's +z, unit length
  glm::vec3 diffuse{1.0f};    // colour, 0..1
  float range = 0.0f;         // > 0: 1 / (1 + (d / range)^2); 0: never fades
  float cone = kDefaultSpotCone;  // spot lights: half-angle in degrees
  double cone_cos = 0.0;          // its cosine, for the ground's vertices
};

struct Lighting {
  glm::vec3 ambient{127.0f / 255.0f};  // 0..1
  int count = 0;
  LightSource lights[kMaxLights];
};

// The lights of the frame from the entities' world matrices (update_world_matrices first).
Lighting gather_lighting(const EngineState& s);

// What fixed-function lighting gives a vertex of colour `base` (0..1, alpha passed through) at
// a world position with a unit world normal: the material's ambient and diffuse colours are
// `base`, lights have no ambient or specular part, point and spot lights fade with their range.
glm::dvec4 light_vertex(const Lighting& l, const glm::dvec4& base, const glm::dvec3& position,
                        const glm::dvec3& normal);

}  // namespace e3d

#endif
