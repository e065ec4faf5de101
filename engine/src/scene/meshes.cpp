/* meshes.cpp — meshes, surfaces and the built-in primitives (sphere, plane, sprite): vertex and
   triangle building with checked indices, ScaleMesh, FlipMesh, bounds, hand-built normals and
   the orientation of sprites for each view mode. */
#include <algorithm>
#include <cmath>

#include "scene/engine_state.h"

namespace e3d {

float local_radius(E3DEntity& e) {
  if (e.kind == Kind::Sprite) return std::sqrt(glm::dot(e.sprite().half, e.sprite().half));
  if (!e.bounds_dirty) return e.local_radius;
  float r2 = 0.0f;
  e.vertex_alpha = false;
  for (const auto& s : e.surfaces) {
    for (const Vertex& v : s->vertices) {
      r2 = std::max(r2, glm::dot(v.position, v.position));
      if (v.color.a < 1.0f) e.vertex_alpha = true;
    }
  }
  e.local_radius = std::sqrt(r2);
  e.bounds_dirty = false;
  return e.local_radius;
}

void refresh_normals(E3DSurface& s) {
  if (!s.normals_dirty) return;
  for (Vertex& v : s.vertices) v.normal = glm::vec3(0.0f);
  for (std::size_t i = 0; i + 2 < s.indices.size(); i += 3) {
    Vertex& a = s.vertices[s.indices[i]];
    Vertex& b = s.vertices[s.indices[i + 1]];
    Vertex& c = s.vertices[s.indices[i + 2]];
    // Front is where (v1 - v0) x (v2 - v0) points; the area weighting comes for free.
    const glm::vec3 n = glm::cross(b.position - a.position, c.position - a.position);
    a.normal += n;
    b.normal += n;
    c.normal += n;
  }
  for (Vertex& v : s.vertices) {
    const float len = glm::length(v.normal);
    v.normal = len > 0.0f ? v.normal / len : glm::vec3(0, 1, 0);
  }
  s.normals_dirty = false;
  s.buffers_stale = true;
}

// Every surface gets a handle, so that any of them can be given out and checked the same way.
E3DSurface* add_surface(E3DEntity& mesh) {
  auto owned = std::make_unique<E3DSurface>();
  if (!give_handle(*owned)) return nullptr;
  owned->mesh = &mesh;
  mesh.surfaces.push_back(std::move(owned));
  return mesh.surfaces.back().get();
}

// Unit sphere: 2n slices around y, n stacks from the top pole (v = 0) to the bottom (v = 1).
void build_sphere(E3DEntity& e, int segments) {
  const int n = std::clamp(segments, 2, 100);
  E3DSurface* s = add_surface(e);
  if (!s) return;
  const int cols = 2 * n + 1;  // the seam column is doubled so u runs 0..1
  s->vertices.reserve(static_cast<std::size_t>((n + 1) * cols));
  for (int i = 0; i <= n; ++i) {
    const float theta = glm::pi<float>() * static_cast<float>(i) / static_cast<float>(n);
    for (int j = 0; j < cols; ++j) {
      const float phi = glm::pi<float>() * static_cast<float>(j) / static_cast<float>(n);
      const glm::vec3 p(std::sin(theta) * std::cos(phi), std::cos(theta),
                        std::sin(theta) * std::sin(phi));
      // A pole is one point, but each slice's pole triangle has a pole vertex of its own: it
      // takes the u of its slice's middle, so the texture meets the pole without a pinwheel of
      // wedges. The top pole vertex j serves slice j - 1, the bottom one slice j.
      float u = static_cast<float>(j);
      if (i == 0) u -= 0.5f;
      if (i == n) u += 0.5f;
      s->vertices.push_back(Vertex{
          p, p,
          glm::vec2(u / static_cast<float>(2 * n), static_cast<float>(i) / static_cast<float>(n)),
          glm::vec4(1.0f)});
    }
  }
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < 2 * n; ++j) {
      const auto a = static_cast<std::uint32_t>(i * cols + j);  // upper ring
      const auto b = a + 1;
      const auto c = a + static_cast<std::uint32_t>(cols);  // lower ring
      const auto d = c + 1;
      // Both triangles wind so that their front faces outward; pole slivers are skipped.
      if (i != 0) s->indices.insert(s->indices.end(), {a, b, c});
      if (i != n - 1) s->indices.insert(s->indices.end(), {c, b, d});
    }
  }
  e.sphere_segments = n;
  e.shell_radius = 1.0f;
  e.bounds_dirty = true;
}

// Unit grid over x, z in [-1, 1] at y = 0, front up; the renderer stretches it to the camera's
// far range around the camera each frame.
void build_plane(E3DEntity& e, int divisions) {
  const int n = std::clamp(divisions, 1, 256);
  E3DSurface* s = add_surface(e);
  if (!s) return;
  const float step = 2.0f / static_cast<float>(n);
  for (int i = 0; i <= n; ++i) {
    for (int j = 0; j <= n; ++j) {
      const float x = -1.0f + step * static_cast<float>(j);
      const float z = -1.0f + step * static_cast<float>(i);
      s->vertices.push_back(
          Vertex{glm::vec3(x, 0, z), glm::vec3(0, 1, 0), glm::vec2(x, -z), glm::vec4(1.0f)});
    }
  }
  const auto row = static_cast<std::uint32_t>(n + 1);
  for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(n); ++i) {
    for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(n); ++j) {
      const std::uint32_t a = i * row + j, b = a + 1, c = a + row, d = c + 1;
      s->indices.insert(s->indices.end(), {a, c, b, b, c, d});
    }
  }
  e.bounds_dirty = true;
}

glm::quat sprite_rotation(const E3DEntity& sprite, const glm::mat4& cam_world) {
  const glm::vec3 to_sprite = glm::vec3(sprite.world[3]) - glm::vec3(cam_world[3]);
  const float flat = std::sqrt(to_sprite.x * to_sprite.x + to_sprite.z * to_sprite.z);
  switch (sprite.sprite().view_mode) {
    case E3D_SPRITE_FIXED:  // fixed: the sprite's own orientation
      return rotation_of(sprite.world);
    case E3D_SPRITE_UPRIGHT:  // upright, turned about y only to face the camera
      if (flat < 1e-12f) return rotation_of(cam_world);
      return euler_rotation(0.0f, glm::degrees(std::atan2(-to_sprite.x, to_sprite.z)), 0.0f);
    case E3D_SPRITE_UPRIGHT_FREE:  // upright (no roll), turned and tilted toward the camera
      if (flat < 1e-12f && std::fabs(to_sprite.y) < 1e-12f) return rotation_of(cam_world);
      return euler_rotation(glm::degrees(std::atan2(to_sprite.y, flat)),
                            glm::degrees(std::atan2(-to_sprite.x, to_sprite.z)), 0.0f);
    default:  // 1: parallel to the camera's image plane, whole even straight overhead
      return rotation_of(cam_world);
  }
}

int add_vertex(E3DSurface& s, const glm::vec3& position, const glm::vec2& uv) {
  s.vertices.push_back(Vertex{position, glm::vec3(0, 1, 0), uv, glm::vec4(1.0f)});
  s.normals_dirty = true;
  s.buffers_stale = true;
  s.mesh->bounds_dirty = true;
  s.mesh->sphere_segments = 0;
  return static_cast<int>(s.vertices.size() - 1);
}

void vertex_color(E3DSurface& s, std::size_t vertex, const glm::vec4& rgba) {
  s.vertices[vertex].color = rgba;
  s.buffers_stale = true;
  s.mesh->bounds_dirty = true;
}

int add_triangle(E3DSurface& s, std::uint32_t v0, std::uint32_t v1, std::uint32_t v2) {
  s.indices.insert(s.indices.end(), {v0, v1, v2});
  s.normals_dirty = true;
  s.buffers_stale = true;
  s.mesh->sphere_segments = 0;
  return static_cast<int>(s.indices.size() / 3 - 1);
}

void scale_mesh(E3DEntity& mesh, const glm::vec3& k) {
  for (auto& s : mesh.surfaces) {
    s->buffers_stale = true;
    for (Vertex& v : s->vertices) {
      v.position *= k;
      // Normals transform by the inverse transpose: divide, then renormalise.
      glm::vec3 n = v.normal;
      for (int i = 0; i < 3; ++i) n[i] = k[i] != 0.0f ? n[i] / k[i] : 0.0f;
      const float len = glm::length(n);
      if (len > 0.0f) v.normal = n / len;
    }
  }
  mesh.bounds_dirty = true;
  mesh.triangle_tree.reset();
  if (k.x == k.y && k.y == k.z && k.x > 0.0f) {
    mesh.shell_radius *= k.x;
  } else {
    mesh.sphere_segments = 0;
  }
}

void flip_mesh(E3DEntity& mesh) {
  for (auto& s : mesh.surfaces) {
    s->buffers_stale = true;
    for (std::size_t i = 0; i + 2 < s->indices.size(); i += 3) {
      std::swap(s->indices[i + 1], s->indices[i + 2]);
    }
    for (Vertex& v : s->vertices) v.normal = -v.normal;
  }
  mesh.triangle_tree.reset();  // it holds the corners in their old order
  mesh.inside_out = !mesh.inside_out;
}

}  // namespace e3d
