/* triangle_tree.h — a bounding-volume hierarchy over a mesh's triangles, in the mesh's own space,
   so that picking and collision visit only the triangles whose boxes a ray or another mesh can
   reach. Built at a mesh's first query and kept until its geometry changes. */
#ifndef ENGINE3D_QUERY_TRIANGLE_TREE_H
#define ENGINE3D_QUERY_TRIANGLE_TREE_H

#include <cstdint>
#include <limits>
#include <vector>

#include "query/oriented_box.h"
#include "query/shell.h"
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
  Box box;            // local space
  OrientedBox shape;  // local space, turned to fit where that is smaller than box
  Shell shell;        // its reach from the mesh's own origin
  std::uint32_t first = 0, count = 0, next = 0;
  bool leaf() const { return count > 0; }
};

// A triangle in the world, with its front normal scaled by twice its area (turned over by a
// mirroring world matrix, as drawing turns it).
struct WorldTriangle {
  glm::vec3 p[3];
  glm::vec3 normal;
  Box box;
};

struct TriangleTree {
  std::vector<TreeNode> nodes;  // empty for a mesh with no triangles
  std::vector<TriangleRef> refs;
  // Each ref's triangle's corners in the mesh's own space, three a ref in refs' order: the tree
  // answers from these alone, so a query's contact can be worked out after the mesh has changed.
  std::vector<glm::vec3> corners;
  // What the tree was built from, to notice triangles added since.
  std::vector<std::size_t> index_counts;
  // Scratch for one query at a time: the leaves' triangles in the world, refs' order, each leaf
  // placed at most once a query (its stamp the query's number once done).
  mutable std::vector<WorldTriangle> placed;
  mutable std::vector<std::uint64_t> stamp;
  // The same for the nodes' world boxes.
  mutable std::vector<Box> placed_box;
  mutable std::vector<PlacedBox> placed_shape;
  mutable std::vector<std::uint64_t> box_stamp;
};

// The mesh's tree, built now if it has none or its triangles changed in number since.
const TriangleTree& triangle_tree(E3DEntity& mesh);

// The world box round a local box under an affine world matrix.
Box world_box(const Box& local, const glm::mat4& world);

// The triangle of refs[ref] in the world.
WorldTriangle world_triangle(const TriangleTree& tree, std::uint32_t ref, const glm::mat4& world,
                             bool mirrored);

// The node's world box and its placed shape for query number `query`, worked out now if not
// yet (the shape is at the same index of tree.placed_shape).
const Box& placed_box(const TriangleTree& tree, std::uint32_t node, const glm::mat4& world,
                      std::uint64_t query);
// A new number for a query that places leaves (never 0, which no leaf's stamp starts as done).
std::uint64_t next_query();
// The leaf's triangles in the world for query number `query`, placed now if not yet.
const WorldTriangle* placed_leaf(const TriangleTree& tree, const TreeNode& leaf,
                                 const glm::mat4& world, bool mirrored, std::uint64_t query);

}  // namespace e3d

#endif
