/* mesh_api.cpp — the C interface for meshes loaded from files and built by hand (surfaces,
   vertices, triangles, vertex colours), scaling and flipping their geometry, and shaping
   sprites. Each function
   checks its arguments — the kind of entity, indices inside the surface, finite numbers — and
   hands over to the scene; a refusal is one line and changes nothing. */
#include <cstddef>

#include "api/checks.h"
#include "api/entry.h"

using namespace e3d;

namespace {

bool vertex_index_ok(const E3DSurface& s, int v, const char* op) {
  if (v >= 0 && static_cast<std::size_t>(v) < s.vertices.size()) return true;
  return refuse(op, "vertex %d is not in the surface (it has %zu); nothing done", v,
                s.vertices.size());
}

}  // namespace

extern "C" {

Entity LoadMesh(const char* file, Entity parent) {
  const char* op = __func__;
  return enter(op, Entity{}, [&]() -> Entity {
    E3DEntity* p = nullptr;
    if (!parent_of(parent, op, &p)) return nullptr;  // before the file is read
    if (!file || !*file) return refuse(op, "no file name given; nothing loaded"), nullptr;
    return handle_of(load_mesh(file, p));
  });
}

Surface CreateSurface(Entity h, Brush /*brush*/) {
  const char* op = __func__;
  return enter(op, Surface{}, [&]() -> Surface {
    E3DEntity* mesh = mesh_of(h, op);
    if (!mesh) return nullptr;
    E3DSurface* s = add_surface(*mesh);
    if (s) mesh->sphere_segments = 0;  // no longer just the closed sphere
    return handle_of(s);
  });
}

int AddVertex(Surface h, float x, float y, float z, float u, float v, float /*w*/) {
  const char* op = __func__;
  return enter(op, -1, [&] {
    E3DSurface* s = surface_of(h, op);
    if (!s || !finite_args(op, {x, y, z, u, v})) return -1;
    return add_vertex(*s, glm::vec3(x, y, z), glm::vec2(u, v));
  });
}

void VertexColor(Surface h, int vertex, float red, float green, float blue, float alpha) {
  const char* op = __func__;
  enter(op, [&] {
    E3DSurface* s = surface_of(h, op);
    if (!s || !vertex_index_ok(*s, vertex, op) || !finite_args(op, {red, green, blue, alpha}))
      return;
    vertex_color(*s, static_cast<std::size_t>(vertex),
                 glm::vec4(red / 255.0f, green / 255.0f, blue / 255.0f, alpha));
  });
}

int AddTriangle(Surface h, int v0, int v1, int v2) {
  const char* op = __func__;
  return enter(op, -1, [&] {
    E3DSurface* s = surface_of(h, op);
    // Never draw from memory the surface does not own.
    if (!s || !vertex_index_ok(*s, v0, op) || !vertex_index_ok(*s, v1, op) ||
        !vertex_index_ok(*s, v2, op))
      return -1;
    return add_triangle(*s, static_cast<std::uint32_t>(v0), static_cast<std::uint32_t>(v1),
                        static_cast<std::uint32_t>(v2));
  });
}

void ScaleMesh(Entity h, float x, float y, float z) {
  const char* op = __func__;
  enter(op, [&] {
    E3DEntity* mesh = geometry_of(h, op);
    if (mesh && finite_args(op, {x, y, z})) scale_mesh(*mesh, glm::vec3(x, y, z));
  });
}

void FlipMesh(Entity h) {
  const char* op = __func__;
  enter(op, [&] {
    if (E3DEntity* mesh = geometry_of(h, op)) flip_mesh(*mesh);
  });
}

void ScaleSprite(Entity h, float x, float y) {
  const char* op = __func__;
  enter(op, [&] {
    E3DEntity* sprite = sprite_of(h, op);
    if (sprite && finite_args(op, {x, y})) sprite->sprite().half = glm::vec2(x, y);
  });
}

void SpriteViewMode(Entity h, int mode) {
  const char* op = __func__;
  enter(op, [&] {
    E3DEntity* sprite = sprite_of(h, op);
    if (!sprite) return;
    if (mode >= E3D_SPRITE_FACE_CAMERA && mode <= E3D_SPRITE_UPRIGHT_FREE) {
      sprite->sprite().view_mode = mode;
    } else {
      refuse(op, "unknown view mode %d; nothing done", mode);
    }
  });
}

}  // extern "C"
