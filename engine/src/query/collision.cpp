/* collision.cpp — whether two meshes touch (their surfaces share a point) or a mesh and a ground
   plane do (a vertex at or below its height), and their contact: a point, the normal that
   pushes the first out of the second, and the depth along it. Both meshes' triangle trees narrow
   the pairs to those whose boxes meet; the support library's triangle test decides each pair. */
#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

#include "crosstest.h"
#include "query/triangle_tree.h"
#include "render/camera.h"
#include "scene/engine_state.h"

namespace e3d {
namespace {

struct Contact {
  glm::vec3 point{0.0f}, normal{0.0f};
  float depth = 0.0f;
} last_contact;

// The triangles of each side that meet the other.
struct Meeting {
  std::vector<TriangleRef> a, b;
};

bool collidable_kind(const E3DEntity& e) {
  return e.kind == Kind::Mesh || e.kind == Kind::Plane;
}

bool shown_now(const E3DEntity& e) {
  for (const E3DEntity* p = &e; p; p = p->parent) {
    if (!p->visible) return false;
  }
  return true;
}

// How large a box is, to split the larger of two first (a flat box has no volume but may be
// wide).
float size(const Box& b) {
  const glm::vec3 d = b.hi - b.lo;
  return glm::dot(d, d);
}

bool mirrors(const glm::mat4& world) {
  return glm::determinant(glm::mat3(world)) < 0.0f;
}

void keep_once(std::vector<TriangleRef>& refs) {
  const auto key = [](TriangleRef r) { return std::pair(r.surface, r.triangle); };
  std::sort(refs.begin(), refs.end(),
            [&](TriangleRef x, TriangleRef y) { return key(x) < key(y); });
  refs.erase(std::unique(refs.begin(), refs.end(),
                         [&](TriangleRef x, TriangleRef y) { return key(x) == key(y); }),
             refs.end());
}

// Every pair of triangles, one of each mesh, that shares a point, found by walking both trees
// down together where their world boxes overlap; true when there is one.
bool meet(E3DEntity& a, const glm::mat4& wa, E3DEntity& b, const glm::mat4& wb, Meeting& out) {
  const TriangleTree& ta = triangle_tree(a);
  const TriangleTree& tb = triangle_tree(b);
  if (ta.nodes.empty() || tb.nodes.empty()) return false;
  const bool ma = mirrors(wa), mb = mirrors(wb);
  const std::uint64_t query = next_query();
  static std::vector<std::pair<std::uint32_t, std::uint32_t>> pending;  // one query at a time
  pending.assign(1, {0, 0});
  while (!pending.empty()) {
    const auto [i, j] = pending.back();
    pending.pop_back();
    const TreeNode &na = ta.nodes[i], &nb = tb.nodes[j];
    const Box &ba = placed_box(ta, i, wa, query), &bb = placed_box(tb, j, wb, query);
    if (!ba.overlaps(bb)) continue;
    if (na.leaf() && nb.leaf()) {
      const WorldTriangle* xs = placed_leaf(ta, na, a, wa, ma, query);
      const WorldTriangle* ys = placed_leaf(tb, nb, b, wb, mb, query);
      for (std::uint32_t r = 0; r < na.count; ++r) {
        const WorldTriangle& x = xs[r];
        if (!x.box.overlaps(bb)) continue;
        for (std::uint32_t q = 0; q < nb.count; ++q) {
          const WorldTriangle& y = ys[q];
          if (!x.box.overlaps(y.box) ||
              !tri_tri_intersect(&x.p[0].x, &x.p[1].x, &x.p[2].x, &y.p[0].x, &y.p[1].x, &y.p[2].x))
            continue;
          out.a.push_back(ta.refs[na.first + r]);
          out.b.push_back(tb.refs[nb.first + q]);
        }
      }
    } else if (na.leaf() || (!nb.leaf() && size(bb) > size(ba))) {
      pending.emplace_back(i, j + 1);
      pending.emplace_back(i, nb.next);
    } else {
      pending.emplace_back(i + 1, j);
      pending.emplace_back(na.next, j);
    }
  }
  return !out.a.empty();
}

// The contact of two meshes from their meeting triangles (as engine3d.h states it): of the
// directions the meeting faces give (b's front normals, a's reversed), the one along which a has
// least to move before its meeting triangles clear b's.
Contact mesh_contact(const E3DEntity& a, const glm::mat4& wa, const E3DEntity& b,
                     const glm::mat4& wb, Meeting& m) {
  keep_once(m.a);
  keep_once(m.b);
  std::vector<glm::vec3> pa, pb, candidates;
  Box box_a, box_b;
  const auto gather = [&](const E3DEntity& e, const glm::mat4& w,
                          const std::vector<TriangleRef>& refs, float sign,
                          std::vector<glm::vec3>& points, Box& box) {
    for (TriangleRef r : refs) {
      const WorldTriangle t = world_triangle(e, r, w, mirrors(w));
      points.insert(points.end(), std::begin(t.p), std::end(t.p));
      box.add(t.box);
      const float len = glm::length(t.normal);
      if (len > 0.0f && std::isfinite(len)) candidates.push_back(sign * t.normal / len);
    }
  };
  gather(b, wb, m.b, 1.0f, pb, box_b);
  gather(a, wa, m.a, -1.0f, pa, box_a);
  // Faces of one plane give one direction: each is tried once.
  constexpr float kSameDirection = 1e5f;
  const auto key = [](const glm::vec3& n) {
    return std::tuple(std::lround(n.x * kSameDirection), std::lround(n.y * kSameDirection),
                      std::lround(n.z * kSameDirection));
  };
  std::stable_sort(candidates.begin(), candidates.end(),
                   [&](const glm::vec3& x, const glm::vec3& y) { return key(x) < key(y); });
  candidates.erase(
      std::unique(candidates.begin(), candidates.end(),
                  [&](const glm::vec3& x, const glm::vec3& y) { return key(x) == key(y); }),
      candidates.end());
  Contact c;
  c.depth = std::numeric_limits<float>::infinity();
  for (const glm::vec3& n : candidates) {
    float low_a = std::numeric_limits<float>::infinity();
    float high_b = -std::numeric_limits<float>::infinity();
    for (const glm::vec3& p : pa) low_a = std::min(low_a, glm::dot(p, n));
    for (const glm::vec3& p : pb) high_b = std::max(high_b, glm::dot(p, n));
    if (high_b - low_a < c.depth) {
      c.depth = high_b - low_a;
      c.normal = n;
    }
  }
  if (candidates.empty()) {  // only triangles of no area met: no face to push along
    const glm::vec3 apart = glm::vec3(wa[3]) - glm::vec3(wb[3]);
    c.normal = glm::length(apart) > 0.0f ? glm::normalize(apart) : glm::vec3(0.0f, 1.0f, 0.0f);
    c.depth = 0.0f;
  }
  c.depth = std::max(0.0f, c.depth);
  c.point = 0.5f * (glm::max(box_a.lo, box_b.lo) + glm::min(box_a.hi, box_b.hi));
  return c;
}

// A mesh and the ground at height h: its triangles with a vertex at or below h.
bool meet_ground(E3DEntity& mesh, const glm::mat4& world, float h, Contact& c) {
  const TriangleTree& tree = triangle_tree(mesh);
  if (tree.nodes.empty()) return false;
  const bool mirrored = mirrors(world);
  Box meeting;
  float lowest = std::numeric_limits<float>::infinity();
  static std::vector<std::uint32_t> pending;  // one query at a time
  pending.assign(1, 0);
  while (!pending.empty()) {
    const TreeNode& node = tree.nodes[pending.back()];
    pending.pop_back();
    if (!(world_box(node.box, world).lo.y <= h)) continue;
    if (!node.leaf()) {
      pending.push_back(static_cast<std::uint32_t>(&node - tree.nodes.data()) + 1);
      pending.push_back(node.next);
      continue;
    }
    for (std::uint32_t r = node.first; r < node.first + node.count; ++r) {
      const WorldTriangle t = world_triangle(mesh, tree.refs[r], world, mirrored);
      if (!(t.box.lo.y <= h)) continue;
      meeting.add(t.box);
      lowest = std::min(lowest, t.box.lo.y);
    }
  }
  if (!(lowest <= h)) return false;
  c.normal = glm::vec3(0.0f, 1.0f, 0.0f);
  c.depth = h - lowest;
  c.point =
      glm::vec3(0.5f * (meeting.lo.x + meeting.hi.x), h, 0.5f * (meeting.lo.z + meeting.hi.z));
  return true;
}

// Whether a and b (collidable kinds, shown, placed at wa and wb) touch; c is their contact.
bool touch(E3DEntity& a, const glm::mat4& wa, E3DEntity& b, const glm::mat4& wb, Contact& c) {
  if (&a == &b) return false;
  if (a.kind == Kind::Plane && b.kind == Kind::Plane) return false;
  if (a.kind == Kind::Plane || b.kind == Kind::Plane) {
    const bool mesh_first = b.kind == Kind::Plane;
    E3DEntity& mesh = mesh_first ? a : b;
    const glm::mat4& wm = mesh_first ? wa : wb;
    const float h = (mesh_first ? wb : wa)[3].y;
    // Its bounding sphere wholly above the ground: nothing of it reaches down to it.
    if (wm[3].y - local_radius(mesh) * max_axis_scale(wm) > h) return false;
    if (!meet_ground(mesh, wm, h, c)) return false;
    if (!mesh_first) c.normal = -c.normal;  // the plane is pushed out of the mesh: down
    return true;
  }
  // Spheres round each mesh's local origin, as far out as its farthest vertex.
  const float reach = local_radius(a) * max_axis_scale(wa) + local_radius(b) * max_axis_scale(wb);
  if (glm::length(glm::vec3(wa[3]) - glm::vec3(wb[3])) > reach) return false;
  Meeting m;
  if (!meet(a, wa, b, wb, m)) return false;
  c = mesh_contact(a, wa, b, wb, m);
  return true;
}

}  // namespace
}  // namespace e3d

using namespace e3d;

extern "C" {

int EntitiesTouch(Entity a, Entity b) {
  last_contact = Contact();
  E3DEntity* ea = entity_of(a, __func__);
  E3DEntity* eb = entity_of(b, __func__);
  if (!ea || !eb || !collidable_kind(*ea) || !collidable_kind(*eb) || !shown_now(*ea) ||
      !shown_now(*eb))
    return 0;
  Contact c;
  if (!touch(*ea, world_matrix(*ea), *eb, world_matrix(*eb), c)) return 0;
  last_contact = c;
  return 1;
}

Entity EntityCollided(Entity e) {
  last_contact = Contact();
  E3DEntity* me = entity_of(e, __func__);
  if (!me || !collidable_kind(*me)) return nullptr;
  update_world_matrices();  // each ancestor chain once, not once per entity
  if (!me->shown) return nullptr;
  for (E3DEntity* other : state().entities) {
    if (!collidable_kind(*other) || !other->shown) continue;
    Contact c;
    if (touch(*me, me->world, *other, other->world, c)) {
      last_contact = c;
      return handle_of(other);
    }
  }
  return nullptr;
}

float CollisionX(void) {
  return last_contact.point.x;
}
float CollisionY(void) {
  return last_contact.point.y;
}
float CollisionZ(void) {
  return last_contact.point.z;
}
float CollisionNX(void) {
  return last_contact.normal.x;
}
float CollisionNY(void) {
  return last_contact.normal.y;
}
float CollisionNZ(void) {
  return last_contact.normal.z;
}
float CollisionDepth(void) {
  return last_contact.depth;
}

}  // extern "C"
