/* lighting.cpp — the frame's lights gathered from the scene, and the fixed-function lighting
   equation worked out on the processor for the ground, term for term as GL works it out for
   every other lit surface. */
#include "render/lighting.h"

#include <algorithm>
#include <cmath>

#include "scene/engine_state.h"

namespace e3d {

// Copies each shown light's world translation as its position and its normalized +z column as its
// direction, scaling colour to 0..1; entities past the eighth shown light are still visited but
// ignored.
Lighting gather_lighting(const EngineState& s) {
  Lighting l;
  l.ambient = s.ambient / 255.0f;
  for (const E3DEntity* e : s.entities) {
    if (e->kind != Kind::Light || !e->shown || l.count == kMaxLights) continue;
    LightSource& src = l.lights[l.count++];
    const LightData& own = e->light();
    src.directional = own.type == E3D_LIGHT_DIRECTIONAL;
    src.spot = own.type == E3D_LIGHT_SPOT;
    src.position = glm::vec3(e->world[3]);
    src.direction = glm::normalize(glm::vec3(e->world[2]));
    src.diffuse = e->color / 255.0f;
    src.range = own.range;
    src.cone = own.cone;
    // Kept in double so that the spot test in light_vertex compares against the same cosine for
    // every ground vertex.
    src.cone_cos = std::cos(glm::radians(static_cast<double>(own.cone)));
  }
  return l;
}

glm::dvec4 light_vertex(const Lighting& l, const glm::dvec4& base, const glm::dvec3& position,
                        const glm::dvec3& normal) {
  const glm::dvec3 colour(base);
  glm::dvec3 sum = glm::dvec3(l.ambient) * colour;
  for (int i = 0; i < l.count; ++i) {
    const LightSource& src = l.lights[i];
    const glm::dvec3 direction(src.direction);
    glm::dvec3 to_light = -direction;
    double fade = 1.0;
    if (!src.directional) {
      const glm::dvec3 offset = glm::dvec3(src.position) - position;
      const double distance = glm::length(offset);
      // A vertex exactly at the light has no direction to it, so the light's own direction is used
      // instead of dividing by zero.
      to_light = distance > 0.0 ? offset / distance : -direction;
      if (src.range > 0.0f) {
        const double r = static_cast<double>(src.range);
        // At distance equal to range the fade is 1 / (1 + 1) = 0.5; at twice the range, 0.2.
        fade = 1.0 / (1.0 + distance * distance / (r * r));
      }
      // Outside the cone the light adds nothing at all: a 45-degree cone cuts off below a cosine
      // of about 0.707.
      if (src.spot && glm::dot(-to_light, direction) < src.cone_cos) continue;
    }
    sum += glm::dvec3(src.diffuse) * colour * (fade * std::max(0.0, glm::dot(normal, to_light)));
  }
  return glm::dvec4(glm::clamp(sum, 0.0, 1.0), glm::clamp(base.a, 0.0, 1.0));
}

}  // namespace e3d
