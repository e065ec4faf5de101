/* collision.cpp — whether two meshes touch (their surfaces share a point) or a mesh and a ground
   plane do (a vertex at or below its height), and their contact: a point, the normal that
   pushes the first out of the second, and the depth along it. Both meshes' triangle trees narrow
   the pairs to those whose boxes meet; the support library's triangle test decides each pair.
   A query stops at the first meeting pair; the whole meeting set, and so the contact, is found
   only when a contact is read. */
#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "api/entry.h"
#include "crosstest.h"
#include "query/triangle_tree.h"
#include "render/camera.h"
#include "scene/engine_state.h"

namespace e3d {
namespace {

// The last query's contact lives in the engine's state (queries.contact). Between two meshes it
// is worked out only when first read: a query asks only whether any pair of triangles meets, and
// stops at the first.
LastContact& last() {
  return state().queries.contact;
}

// The triangles of each side that meet the other, as places in their tree's refs.
struct Meeting {
  std::vector<std::uint32_t> a, b;
};

bool collidable_kind(const E3DEntity& e) {
  return e.kind == Kind::Mesh || e.kind == Kind::Plane;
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

void keep_once(std::vector<std::uint32_t>& refs) {
  std::sort(refs.begin(), refs.end());
  refs.erase(std::unique(refs.begin(), refs.end()), refs.end());
}

// Pairs of triangles, one of each mesh, that share a point, found by walking both trees down
// together where their nodes' world boxes overlap and neither their shells round each mesh's
// origin nor their fitted boxes tell them apart.
// With `out` null it stops at the first pair; true when there is one.
bool meet(const Placed& a, const Placed& b, Meeting* out) {
  const TriangleTree &ta = *a.tree, &tb = *b.tree;
  if (ta.nodes.empty() || tb.nodes.empty()) return false;
  const bool ma = mirrors(a.world), mb = mirrors(b.world);
  const std::uint64_t query = next_query();
  const Stretch sa = stretch_of(a.world), sb = stretch_of(b.world);
  auto& pending = state().queries.pair_stack;  // one query at a time
  pending.assign(1, {0, 0});
  bool found = false;
  while (!pending.empty()) {
    const auto [i, j] = pending.back();
    pending.pop_back();
    const TreeNode &na = ta.nodes[i], &nb = tb.nodes[j];
    const Box &ba = placed_box(ta, i, a.world, query), &bb = placed_box(tb, j, b.world, query);
    if (!ba.overlaps(bb) ||
        shells_apart(place_shell(na.shell, a.world, sa), place_shell(nb.shell, b.world, sb)) ||
        separated(ta.placed_shape[i], tb.placed_shape[j]))
      continue;
    if (na.leaf() && nb.leaf()) {
      const WorldTriangle* xs = placed_leaf(ta, na, a.world, ma, query);
      const WorldTriangle* ys = placed_leaf(tb, nb, b.world, mb, query);
      for (std::uint32_t r = 0; r < na.count; ++r) {
        const WorldTriangle& x = xs[r];
        if (!x.box.overlaps(bb)) continue;
        for (std::uint32_t q = 0; q < nb.count; ++q) {
          const WorldTriangle& y = ys[q];
          if (!x.box.overlaps(y.box) ||
              !tri_tri_intersect(&x.p[0].x, &x.p[1].x, &x.p[2].x, &y.p[0].x, &y.p[1].x, &y.p[2].x))
            continue;
          if (!out) return true;
          found = true;
          out->a.push_back(na.first + r);
          out->b.push_back(nb.first + q);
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
  return found;
}

// The contact of two meshes from their meeting triangles (as engine3d.h states it): of the
// directions the meeting faces give (b's front normals, a's reversed), the one along which a has
// least to move before its meeting triangles clear b's.
Contact mesh_contact(const Placed& a, const Placed& b) {
  Meeting m;
  meet(a, b, &m);
  keep_once(m.a);
  keep_once(m.b);
  std::vector<glm::vec3> pa, pb, candidates;
  Box box_a, box_b;
  const auto gather = [&](const Placed& e, const std::vector<std::uint32_t>& refs, float sign,
                          std::vector<glm::vec3>& points, Box& box) {
    for (std::uint32_t r : refs) {
      const WorldTriangle t = world_triangle(*e.tree, r, e.world, mirrors(e.world));
      points.insert(points.end(), std::begin(t.p), std::end(t.p));
      box.add(t.box);
      const float len = glm::length(t.normal);
      if (len > 0.0f && std::isfinite(len)) candidates.push_back(sign * t.normal / len);
    }
  };
  gather(b, m.b, 1.0f, pb, box_b);
  gather(a, m.a, -1.0f, pa, box_a);
  // Neighbouring triangles share corners: each is weighed once.
  const auto once = [](std::vector<glm::vec3>& points) {
    const auto key = [](const glm::vec3& p) { return std::tuple(p.x, p.y, p.z); };
    std::sort(points.begin(), points.end(),
              [&](const glm::vec3& x, const glm::vec3& y) { return key(x) < key(y); });
    points.erase(std::unique(points.begin(), points.end()), points.end());
  };
  once(pa);
  once(pb);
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
    const glm::vec3 apart = glm::vec3(a.world[3]) - glm::vec3(b.world[3]);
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
  auto& pending = state().queries.node_stack;  // one query at a time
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
      const WorldTriangle t = world_triangle(tree, r, world, mirrored);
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

// Whether a and b (collidable kinds, shown, placed at wa and wb) touch; when they do, `found`
// holds their contact, or with two meshes what it is worked out from.
bool touch(E3DEntity& a, const glm::mat4& wa, E3DEntity& b, const glm::mat4& wb,
           LastContact& found) {
  if (&a == &b) return false;
  if (a.kind == Kind::Plane && b.kind == Kind::Plane) return false;
  if (a.kind == Kind::Plane || b.kind == Kind::Plane) {
    const bool mesh_first = b.kind == Kind::Plane;
    E3DEntity& mesh = mesh_first ? a : b;
    const glm::mat4& wm = mesh_first ? wa : wb;
    const float h = (mesh_first ? wb : wa)[3].y;
    // Its bounding sphere wholly above the ground: nothing of it reaches down to it.
    if (wm[3].y - local_radius(mesh) * max_axis_scale(wm) > h) return false;
    Contact c;
    if (!meet_ground(mesh, wm, h, c)) return false;
    if (!mesh_first) c.normal = -c.normal;  // the plane is pushed out of the mesh: down
    found = LastContact{c, false, {}, {}};
    return true;
  }
  // Spheres round each mesh's local origin, as far out as its farthest vertex.
  const float reach = local_radius(a) * max_axis_scale(wa) + local_radius(b) * max_axis_scale(wb);
  if (glm::length(glm::vec3(wa[3]) - glm::vec3(wb[3])) > reach) return false;
  triangle_tree(a);
  triangle_tree(b);
  Placed pa{a.triangle_tree, wa}, pb{b.triangle_tree, wb};
  if (!meet(pa, pb, nullptr)) return false;
  found = LastContact{Contact(), true, std::move(pa), std::move(pb)};
  return true;
}

// The last query's contact, worked out now if it is owed.
const Contact& last_contact() {
  LastContact& recent = last();
  if (recent.owed) {
    recent.contact = mesh_contact(recent.a, recent.b);
    recent.owed = false;
    recent.a = recent.b = Placed();
  }
  return recent.contact;
}

}  // namespace
}  // namespace e3d

using namespace e3d;

extern "C" {

int EntitiesTouch(Entity a, Entity b) {
  const char* op = __func__;
  return enter(op, 0, [&] {
    last() = LastContact();
    E3DEntity* ea = entity_of(a, op);
    E3DEntity* eb = entity_of(b, op);
    if (!ea || !eb || !collidable_kind(*ea) || !collidable_kind(*eb) || !shown_now(*ea) ||
        !shown_now(*eb))
      return 0;
    return touch(*ea, world_matrix(*ea), *eb, world_matrix(*eb), last()) ? 1 : 0;
  });
}

Entity EntityCollided(Entity e) {
  const char* op = __func__;
  return enter(op, Entity{}, [&]() -> Entity {
    last() = LastContact();
    E3DEntity* me = entity_of(e, op);
    if (!me || !collidable_kind(*me)) return nullptr;
    update_world_matrices();  // each ancestor chain once, not once per entity
    if (!me->shown) return nullptr;
    for (E3DEntity* other : state().entities) {
      if (!collidable_kind(*other) || !other->shown) continue;
      if (touch(*me, me->world, *other, other->world, last())) return handle_of(other);
    }
    return nullptr;
  });
}

// Reading a contact may work it out, which takes memory: through the engine's entry.
float CollisionX(void) {
  return enter(__func__, 0.0f, [] { return last_contact().point.x; });
}
float CollisionY(void) {
  return enter(__func__, 0.0f, [] { return last_contact().point.y; });
}
float CollisionZ(void) {
  return enter(__func__, 0.0f, [] { return last_contact().point.z; });
}
float CollisionNX(void) {
  return enter(__func__, 0.0f, [] { return last_contact().normal.x; });
}
float CollisionNY(void) {
  return enter(__func__, 0.0f, [] { return last_contact().normal.y; });
}
float CollisionNZ(void) {
  return enter(__func__, 0.0f, [] { return last_contact().normal.z; });
}
float CollisionDepth(void) {
  return enter(__func__, 0.0f, [] { return last_contact().depth; });
}

}  // extern "C"
