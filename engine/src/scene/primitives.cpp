/* primitives.cpp — the cube, cylinder and cone: closed meshes (the cylinder and cone open at the
   ends unless made solid) around the local origin, every triangle facing out, with normals and
   texture coordinates made here, so that flat faces stay flat and round sides stay smooth. */
#include <algorithm>
#include <cmath>

#include "scene/engine_state.h"

namespace e3d {
namespace {

constexpr int kMinSegments = 3;
constexpr int kMaxSegments = 100;

std::uint32_t vertex(E3DSurface& s, glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
  s.vertices.push_back(Vertex{p, n, uv, glm::vec4(1.0f)});
  return static_cast<std::uint32_t>(s.vertices.size() - 1);
}

// Adds the triangle wound so that its front faces `out`: the winding follows from the geometry,
// so no face can come out inside-out whichever way its corners were listed.
void triangle(E3DSurface& s, std::uint32_t a, std::uint32_t b, std::uint32_t c, glm::vec3 out) {
  const glm::vec3 pa = s.vertices[a].position, pb = s.vertices[b].position,
                  pc = s.vertices[c].position;
  if (glm::dot(glm::cross(pb - pa, pc - pa), out) < 0.0f) std::swap(b, c);
  s.indices.insert(s.indices.end(), {a, b, c});
}

// A flat disc of radius 1 at height y facing up (y > 0) or down, as a fan round its centre.
void cap(E3DSurface& s, int n, float y) {
  const glm::vec3 normal(0, y > 0 ? 1 : -1, 0);
  const std::uint32_t centre = vertex(s, {0, y, 0}, normal, {0.5f, 0.5f});
  const std::uint32_t first = static_cast<std::uint32_t>(s.vertices.size());
  for (int j = 0; j <= n; ++j) {
    const float phi = glm::two_pi<float>() * static_cast<float>(j) / static_cast<float>(n);
    const float x = std::cos(phi), z = std::sin(phi);
    vertex(s, {x, y, z}, normal, {0.5f + 0.5f * x, 0.5f - 0.5f * z});
  }
  for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(n); ++j) {
    triangle(s, centre, first + j, first + j + 1, normal);
  }
}

// The side of a cylinder (top radius 1) or a cone (top radius 0) from y = -1 to y = 1: u runs
// once around, v from the top (0) to the bottom (1). The seam column is doubled so u reaches 1;
// a cone's apex has a vertex per slice, at the u of its middle, so the texture meets it evenly.
void side(E3DSurface& s, int n, bool cone) {
  // The side's slope: a cone's normals tilt up by atan(1 / 2) (radius 1 over height 2).
  const float rise = cone ? 0.5f : 0.0f;
  const std::uint32_t first = static_cast<std::uint32_t>(s.vertices.size());
  for (int j = 0; j <= n; ++j) {
    const float u = static_cast<float>(j) / static_cast<float>(n);
    const float phi = glm::two_pi<float>() * u;
    const float x = std::cos(phi), z = std::sin(phi);
    const glm::vec3 normal = glm::normalize(glm::vec3(x, rise, z));
    // (the last column's apex serves no slice)
    const float top_u = cone && j < n ? (static_cast<float>(j) + 0.5f) / static_cast<float>(n) : u;
    const float top_phi = glm::two_pi<float>() * top_u;
    const glm::vec3 top_normal =
        cone ? glm::normalize(glm::vec3(std::cos(top_phi), rise, std::sin(top_phi))) : normal;
    vertex(s, cone ? glm::vec3(0, 1, 0) : glm::vec3(x, 1, z), top_normal, {top_u, 0});
    vertex(s, {x, -1, z}, normal, {u, 1});
  }
  for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(n); ++j) {
    const std::uint32_t top = first + 2 * j, bottom = top + 1, next_top = top + 2,
                        next_bottom = top + 3;
    const float phi = glm::two_pi<float>() * (static_cast<float>(j) + 0.5f) / static_cast<float>(n);
    const glm::vec3 out(std::cos(phi), 0, std::sin(phi));
    triangle(s, top, bottom, next_bottom, out);
    if (!cone) triangle(s, top, next_bottom, next_top, out);
  }
}

}  // namespace

void build_round(E3DEntity& e, int segments, bool solid, bool cone) {
  E3DSurface* surface = add_surface(e);
  if (!surface) return;
  const int n = std::clamp(segments, kMinSegments, kMaxSegments);
  E3DSurface& s = *surface;
  side(s, n, cone);
  if (solid) {
    cap(s, n, -1.0f);
    if (!cone) cap(s, n, 1.0f);
  }
  e.bounds_dirty = true;
}

void build_cube(E3DEntity& e) {
  E3DSurface* surface = add_surface(e);
  if (!surface) return;
  E3DSurface& s = *surface;
  // Each face has its own four corners, so its normal is its own and the edges stay sharp.
  for (int axis = 0; axis < 3; ++axis) {
    for (const float side : {-1.0f, 1.0f}) {
      glm::vec3 normal(0.0f);
      normal[axis] = side;
      // Two axes across the face; the texture is upright on the four sides and lies on the
      // top and bottom with v running toward -z.
      glm::vec3 across(0.0f), down(0.0f);
      if (axis == 1) {
        across.x = 1, down.z = -side;
      } else {
        across[axis == 0 ? 2 : 0] = axis == 0 ? side : -side;  // the right hand of one facing it
        down.y = -1;
      }
      const std::uint32_t first = static_cast<std::uint32_t>(s.vertices.size());
      for (const glm::vec2 c :
           {glm::vec2(0, 0), glm::vec2(1, 0), glm::vec2(0, 1), glm::vec2(1, 1)}) {
        vertex(s, normal + (2.0f * c.x - 1.0f) * across + (2.0f * c.y - 1.0f) * down, normal, c);
      }
      triangle(s, first, first + 1, first + 2, normal);
      triangle(s, first + 2, first + 1, first + 3, normal);
    }
  }
  e.bounds_dirty = true;
}

}  // namespace e3d
