/* triangle_tree.cpp — building a mesh's triangle tree: each node splits its triangles at the
   median of their centres along the longest side of the box round those centres, down to a
   few triangles a leaf, so that the tree is balanced whatever the mesh looks like. Each node
   also gets a box turned to its triangles' facing, which hugs a patch of a curved shell, and
   its nearest and farthest reach from the mesh's origin. */
#include "query/triangle_tree.h"

#include <algorithm>
#include <cmath>

namespace e3d {
namespace {

// Ranges of at most this many triangles become leaves. For example, 20 triangles split 10/10, and
// each 10 splits 5/5 into leaves.
constexpr std::uint32_t kLeafTriangles = 8;

// Each triangle's reference, corner box, box centre and local corners travel together, so
// nth_element reorders them as one.
struct Item {
  TriangleRef ref;
  Box box;
  glm::vec3 centre;
  glm::vec3 p[3];
};

// Appends the node for items[begin, end) and its subtree to tree.nodes.
void build(std::vector<Item>& items, std::size_t begin, std::size_t end, TriangleTree& tree) {
  // The index is taken before recursing and children are appended right after it, so the first
  // child is always at + 1 and the second at `next`, the order hit_mesh pushes them in.
  const std::size_t at = tree.nodes.size();
  tree.nodes.emplace_back();
  Box box, centres;
  glm::vec3 facing(0.0f);
  // This scratch is filled and used by fit_box and fit_shell before the recursive calls clear it,
  // so it must not be read after them.
  std::vector<glm::vec3>& points = state().queries.tree_points;  // scratch: one build at a time
  points.clear();
  for (std::size_t i = begin; i < end; ++i) {
    const Item& item = items[i];
    box.add(item.box);
    centres.add(item.centre);
    // Unnormalised cross products weight each normal by twice its triangle's area. Opposed faces
    // can cancel to zero, and fit_box then keeps only the axis-aligned box.
    facing += glm::cross(item.p[1] - item.p[0], item.p[2] - item.p[0]);
    points.insert(points.end(), std::begin(item.p), std::end(item.p));
  }
  tree.nodes[at].box = box;
  tree.nodes[at].shape = fit_box(points.data(), points.size(), facing);
  if (end - begin <= kLeafTriangles) {
    // fit_shell reads the points three at a time, matching the three corners inserted per item
    // above.
    tree.nodes[at].shell = fit_shell(points.data(), end - begin);
    tree.nodes[at].first = static_cast<std::uint32_t>(tree.refs.size());
    tree.nodes[at].count = static_cast<std::uint32_t>(end - begin);
    for (std::size_t i = begin; i < end; ++i) {
      tree.refs.push_back(items[i].ref);
      // Corners follow refs order, so ref r's corners sit at 3r to 3r + 2, where world_triangle
      // reads them.
      tree.corners.insert(tree.corners.end(), std::begin(items[i].p), std::end(items[i].p));
    }
    return;
  }
  const glm::vec3 size = centres.hi - centres.lo;
  // Picks the longest side of the centres' box, with ties going to the lower axis: sizes (2, 2, 1)
  // pick x.
  const int axis = size.x >= size.y && size.x >= size.z ? 0 : size.y >= size.z ? 1 : 2;
  const std::size_t mid = begin + (end - begin) / 2;
  // Splitting by rank rather than by position keeps both halves equal in size even when many
  // centres coincide.
  std::nth_element(
      items.begin() + static_cast<std::ptrdiff_t>(begin),
      items.begin() + static_cast<std::ptrdiff_t>(mid),
      items.begin() + static_cast<std::ptrdiff_t>(end),
      [axis](const Item& a, const Item& b) { return a.centre[axis] < b.centre[axis]; });
  build(items, begin, mid, tree);
  tree.nodes[at].next = static_cast<std::uint32_t>(tree.nodes.size());
  build(items, mid, end, tree);
  // A node's shell holds its two children's.
  const Shell &first = tree.nodes[at + 1].shell, &second = tree.nodes[tree.nodes[at].next].shell;
  tree.nodes[at].shell = Shell{std::min(first.lo, second.lo), std::max(first.hi, second.hi)};
}

bool current(const TriangleTree& tree, const E3DEntity& mesh) {
  // A rebuild is triggered only by a change in the number of surfaces or in a surface's index
  // count.
  if (tree.index_counts.size() != mesh.surfaces.size()) return false;
  for (std::size_t i = 0; i < mesh.surfaces.size(); ++i) {
    if (tree.index_counts[i] != mesh.surfaces[i]->indices.size()) return false;
  }
  return true;
}

}  // namespace

const TriangleTree& triangle_tree(E3DEntity& mesh) {
  if (mesh.triangle_tree && current(*mesh.triangle_tree, mesh)) return *mesh.triangle_tree;
  auto tree = std::make_shared<TriangleTree>();
  std::vector<Item> items;
  for (std::size_t si = 0; si < mesh.surfaces.size(); ++si) {
    const E3DSurface& s = *mesh.surfaces[si];
    tree->index_counts.push_back(s.indices.size());
    // Indices short of a full triple at the end are skipped, and the triangle's number is i / 3.
    for (std::size_t i = 0; i + 2 < s.indices.size(); i += 3) {
      Item item{{static_cast<std::uint32_t>(si), static_cast<std::uint32_t>(i / 3)}, Box(), {}, {}};
      for (int k = 0; k < 3; ++k) {
        item.p[k] = s.vertices[s.indices[i + static_cast<std::size_t>(k)]].position;
        item.box.add(item.p[k]);
      }
      item.centre = 0.5f * (item.box.lo + item.box.hi);
      items.push_back(item);
    }
  }
  tree->refs.reserve(items.size());
  tree->corners.reserve(3 * items.size());
  // An empty mesh leaves nodes empty, which callers such as hit_mesh check.
  if (!items.empty()) build(items, 0, items.size(), *tree);
  mesh.triangle_tree = std::move(tree);
  return *mesh.triangle_tree;
}

Box world_box(const Box& local, const glm::mat4& world) {
  const glm::vec3 centre = 0.5f * (local.lo + local.hi), half = 0.5f * (local.hi - local.lo);
  const glm::vec3 c(world * glm::vec4(centre, 1.0f));
  glm::vec3 h(0.0f);
  // Each local half-side is spread over the world axes by its column's absolute values. Half (1,
  // 2, 0) turned 90° about z gives h = (2, 1, 0).
  for (int col = 0; col < 3; ++col) h += glm::abs(glm::vec3(world[col])) * half[col];
  Box b;
  b.lo = c - h;
  b.hi = c + h;
  return b;
}

WorldTriangle world_triangle(const TriangleTree& tree, std::uint32_t ref, const glm::mat4& world,
                             bool mirrored) {
  WorldTriangle t;
  for (std::size_t k = 0; k < 3; ++k) {
    t.p[k] = glm::vec3(world * glm::vec4(tree.corners[std::size_t{ref} * 3 + k], 1.0f));
    t.box.add(t.p[k]);
  }
  t.normal = glm::cross(t.p[1] - t.p[0], t.p[2] - t.p[0]);
  // Under a mirroring matrix the flipped normal stays on the drawn side.
  if (mirrored) t.normal = -t.normal;
  return t;
}

const Box& placed_box(const TriangleTree& tree, std::uint32_t node, const glm::mat4& world,
                      std::uint64_t query) {
  // Stamps restart at 0 whenever the node count changes, and the values from next_query are always
  // above the count they were taken from.
  if (tree.box_stamp.size() != tree.nodes.size()) {
    tree.placed_box.resize(tree.nodes.size());
    tree.placed_shape.resize(tree.nodes.size());
    tree.box_stamp.assign(tree.nodes.size(), 0);
  }
  // The world matrix is not stamped, so one query must pass the same matrix for a given tree.
  if (tree.box_stamp[node] != query) {
    tree.placed_box[node] = world_box(tree.nodes[node].box, world);
    tree.placed_shape[node] = place_box(tree.nodes[node].shape, world);
    tree.box_stamp[node] = query;
  }
  return tree.placed_box[node];
}

std::uint64_t next_query() {
  return ++state().queries.count;
}

const WorldTriangle* placed_leaf(const TriangleTree& tree, const TreeNode& leaf,
                                 const glm::mat4& world, bool mirrored, std::uint64_t query) {
  // The placed triangles are indexed by ref, while their stamps are indexed by leaf node.
  if (tree.placed.size() != tree.refs.size()) {
    tree.placed.resize(tree.refs.size());
    tree.stamp.assign(tree.nodes.size(), 0);
  }
  const std::size_t at = static_cast<std::size_t>(&leaf - tree.nodes.data());
  if (tree.stamp[at] != query) {
    for (std::uint32_t r = leaf.first; r < leaf.first + leaf.count; ++r) {
      tree.placed[r] = world_triangle(tree, r, world, mirrored);
    }
    tree.stamp[at] = query;
  }
  // Points to leaf.count consecutive triangles, which stay valid until placed is resized.
  return &tree.placed[leaf.first];
}

}  // namespace e3d
