/* collision.cpp — whether two meshes touch: their surfaces, in the world, share a point. A
   bounding-sphere test and a box test first, so that only triangles near both meshes reach the
   support library's triangle test; nothing is kept between calls. */
#include <algorithm>
#include <vector>

#include "crosstest.h"
#include "scene/engine_state.h"

namespace e3d {
namespace {

struct Box {
  glm::vec3 lo{std::numeric_limits<float>::infinity()};
  glm::vec3 hi{-std::numeric_limits<float>::infinity()};
  void add(const glm::vec3& p) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  bool overlaps(const Box& o) const {
    return lo.x <= o.hi.x && o.lo.x <= hi.x && lo.y <= o.hi.y && o.lo.y <= hi.y && lo.z <= o.hi.z &&
           o.lo.z <= hi.z;
  }
};

struct Triangle {
  glm::vec3 p[3];
  Box box;
};

bool collidable(const E3DEntity& e) {
  if (e.kind != Kind::Mesh) return false;
  for (const E3DEntity* p = &e; p; p = p->parent) {
    if (!p->visible) return false;
  }
  return true;
}

float max_axis_scale(const glm::mat4& m) {
  return std::max(
      {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
}

// The mesh's triangles in the world, only those whose box meets `near`; and the box of them all.
void world_triangles(const E3DEntity& e, const glm::mat4& world, const Box* near,
                     std::vector<Triangle>& out, Box& all) {
  out.clear();
  for (const auto& s : e.surfaces) {
    for (std::size_t i = 0; i + 2 < s->indices.size(); i += 3) {
      Triangle t;
      for (int k = 0; k < 3; ++k) {
        t.p[k] = glm::vec3(world * glm::vec4(s->vertices[s->indices[i + k]].position, 1.0f));
        t.box.add(t.p[k]);
        all.add(t.p[k]);
      }
      if (!near || t.box.overlaps(*near)) out.push_back(t);
    }
  }
}

bool touch(E3DEntity& a, E3DEntity& b) {
  if (&a == &b || !collidable(a) || !collidable(b)) return false;
  const glm::mat4 wa = world_matrix(a), wb = world_matrix(b);
  // Spheres round each mesh's local origin, as far out as its farthest vertex.
  const float reach = local_radius(a) * max_axis_scale(wa) + local_radius(b) * max_axis_scale(wb);
  if (glm::length(glm::vec3(wa[3]) - glm::vec3(wb[3])) > reach) return false;

  static std::vector<Triangle> ta, tb;  // reused: one test at a time, on the caller's thread
  Box box_a, box_b;
  world_triangles(a, wa, nullptr, ta, box_a);
  world_triangles(b, wb, &box_a, tb, box_b);
  if (!box_a.overlaps(box_b)) return false;
  for (const Triangle& x : ta) {
    if (!x.box.overlaps(box_b)) continue;
    for (const Triangle& y : tb) {
      if (!x.box.overlaps(y.box)) continue;
      if (tri_tri_intersect(&x.p[0].x, &x.p[1].x, &x.p[2].x, &y.p[0].x, &y.p[1].x, &y.p[2].x)) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace
}  // namespace e3d

using namespace e3d;

extern "C" {

int EntitiesTouch(Entity a, Entity b) {
  E3DEntity* ea = entity_of(a, __func__);
  E3DEntity* eb = entity_of(b, __func__);
  return ea && eb && touch(*ea, *eb) ? 1 : 0;
}

Entity EntityCollided(Entity e) {
  E3DEntity* me = entity_of(e, __func__);
  if (!me || !collidable(*me)) return nullptr;
  for (E3DEntity* other : state().entities) {
    if (touch(*me, *other)) return handle_of(other);
  }
  return nullptr;
}

}  // extern "C"
