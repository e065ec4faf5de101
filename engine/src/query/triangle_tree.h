/* triangle_tree.h — a bounding-volume hierarchy over a mesh's triangles, in the mesh's own space,
   so that picking and collision visit only the triangles whose boxes a ray or another mesh can
   reach. Built at a mesh's first query and kept until its geometry changes. */
#ifndef ENGINE3D_QUERY_TRIANGLE_TREE_H
#define ENGINE3D_QUERY_TRIANGLE_TREE_H

#include <cstdint>
#include <limits>
#include <vector>

#include "scene/engine_state.h"

namespace e3d {

// An axis-aligned box; empty (lo above hi) until a point is added.
struct Box {
  glm::vec3 lo{std::numeric_limits<float>::infinity()};
  glm::vec3 hi{-std::numeric_limits<float>::infinity()};
  void add(const glm::vec3& p) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  void add(const Box& b) {
    lo = glm::min(lo, b.lo);
    hi = glm::max(hi, b.hi);
  }
  bool overlaps(const Box& o) const {
    return lo.x <= o.hi.x && o.lo.x <= hi.x && lo.y <= o.hi.y && o.lo.y <= hi.y && lo.z <= o.hi.z &&
           o.lo.z <= hi.z;
  }
};

// One triangle of the mesh: its surface's place in the mesh and its index in that surface.
struct TriangleRef {
  std::uint32_t surface, triangle;
};

// Nodes in depth-first order: an inner node's first child follows it, its second is at `next`.
// A leaf holds `count` (> 0) triangles from refs[first].
struct TreeNode {
  Box box;  // local space
  std::uint32_t first = 0, count = 0, next = 0;
  bool leaf() const { return count > 0; }
};

struct TriangleTree {
  std::vector<TreeNode> nodes;  // empty for a mesh with no triangles
  std::vector<TriangleRef> refs;
  // What the tree was built from, to notice triangles added since.
  std::vector<std::size_t> index_counts;
};

// The mesh's tree, built now if it has none or its triangles changed in number since.
const TriangleTree& triangle_tree(E3DEntity& mesh);

// The world box round a local box under an affine world matrix.
Box world_box(const Box& local, const glm::mat4& world);

// A triangle in the world, with its front normal scaled by twice its area (turned over by a
// mirroring world matrix, as drawing turns it).
struct WorldTriangle {
  glm::vec3 p[3];
  glm::vec3 normal;
  Box box;
};
WorldTriangle world_triangle(const E3DEntity& mesh, TriangleRef ref, const glm::mat4& world,
                             bool mirrored);

}  // namespace e3d

#endif
