/* triangle_tree.cpp — building a mesh's triangle tree: each node splits its triangles at the
   median of their centres along the longest side of the box round those centres, down to a
   few triangles a leaf, so that the tree is balanced whatever the mesh looks like. */
#include "query/triangle_tree.h"

#include <algorithm>
#include <cmath>

namespace e3d {
namespace {

constexpr std::uint32_t kLeafTriangles = 8;

struct Item {
  TriangleRef ref;
  Box box;
  glm::vec3 centre;
};

// Appends the node for items[begin, end) and its subtree to tree.nodes.
void build(std::vector<Item>& items, std::size_t begin, std::size_t end, TriangleTree& tree) {
  const std::size_t at = tree.nodes.size();
  tree.nodes.emplace_back();
  Box box, centres;
  for (std::size_t i = begin; i < end; ++i) {
    box.add(items[i].box);
    centres.add(items[i].centre);
  }
  tree.nodes[at].box = box;
  if (end - begin <= kLeafTriangles) {
    tree.nodes[at].first = static_cast<std::uint32_t>(tree.refs.size());
    tree.nodes[at].count = static_cast<std::uint32_t>(end - begin);
    for (std::size_t i = begin; i < end; ++i) tree.refs.push_back(items[i].ref);
    return;
  }
  const glm::vec3 size = centres.hi - centres.lo;
  const int axis = size.x >= size.y && size.x >= size.z ? 0 : size.y >= size.z ? 1 : 2;
  const std::size_t mid = begin + (end - begin) / 2;
  std::nth_element(
      items.begin() + static_cast<std::ptrdiff_t>(begin),
      items.begin() + static_cast<std::ptrdiff_t>(mid),
      items.begin() + static_cast<std::ptrdiff_t>(end),
      [axis](const Item& a, const Item& b) { return a.centre[axis] < b.centre[axis]; });
  build(items, begin, mid, tree);
  tree.nodes[at].next = static_cast<std::uint32_t>(tree.nodes.size());
  build(items, mid, end, tree);
}

bool current(const TriangleTree& tree, const E3DEntity& mesh) {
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
    for (std::size_t i = 0; i + 2 < s.indices.size(); i += 3) {
      Item item{{static_cast<std::uint32_t>(si), static_cast<std::uint32_t>(i / 3)}, Box(), {}};
      for (int k = 0; k < 3; ++k) item.box.add(s.vertices[s.indices[i + k]].position);
      item.centre = 0.5f * (item.box.lo + item.box.hi);
      items.push_back(item);
    }
  }
  tree->refs.reserve(items.size());
  if (!items.empty()) build(items, 0, items.size(), *tree);
  mesh.triangle_tree = std::move(tree);
  return *mesh.triangle_tree;
}

Box world_box(const Box& local, const glm::mat4& world) {
  const glm::vec3 centre = 0.5f * (local.lo + local.hi), half = 0.5f * (local.hi - local.lo);
  const glm::vec3 c(world * glm::vec4(centre, 1.0f));
  glm::vec3 h(0.0f);
  for (int col = 0; col < 3; ++col) h += glm::abs(glm::vec3(world[col])) * half[col];
  Box b;
  b.lo = c - h;
  b.hi = c + h;
  return b;
}

WorldTriangle world_triangle(const E3DEntity& mesh, TriangleRef ref, const glm::mat4& world,
                             bool mirrored) {
  const E3DSurface& s = *mesh.surfaces[ref.surface];
  WorldTriangle t;
  for (int k = 0; k < 3; ++k) {
    const std::size_t index =
        s.indices[std::size_t{ref.triangle} * 3 + static_cast<std::size_t>(k)];
    t.p[k] = glm::vec3(world * glm::vec4(s.vertices[index].position, 1.0f));
    t.box.add(t.p[k]);
  }
  t.normal = glm::cross(t.p[1] - t.p[0], t.p[2] - t.p[0]);
  if (mirrored) t.normal = -t.normal;
  return t;
}

const Box& placed_box(const TriangleTree& tree, std::uint32_t node, const glm::mat4& world,
                      std::uint64_t query) {
  if (tree.box_stamp.size() != tree.nodes.size()) {
    tree.placed_box.resize(tree.nodes.size());
    tree.box_stamp.assign(tree.nodes.size(), 0);
  }
  if (tree.box_stamp[node] != query) {
    tree.placed_box[node] = world_box(tree.nodes[node].box, world);
    tree.box_stamp[node] = query;
  }
  return tree.placed_box[node];
}

std::uint64_t next_query() {
  static std::uint64_t count = 0;
  return ++count;
}

const WorldTriangle* placed_leaf(const TriangleTree& tree, const TreeNode& leaf,
                                 const E3DEntity& mesh, const glm::mat4& world, bool mirrored,
                                 std::uint64_t query) {
  if (tree.placed.size() != tree.refs.size()) {
    tree.placed.resize(tree.refs.size());
    tree.stamp.assign(tree.nodes.size(), 0);
  }
  const std::size_t at = static_cast<std::size_t>(&leaf - tree.nodes.data());
  if (tree.stamp[at] != query) {
    for (std::uint32_t r = leaf.first; r < leaf.first + leaf.count; ++r) {
      tree.placed[r] = world_triangle(mesh, tree.refs[r], world, mirrored);
    }
    tree.stamp[at] = query;
  }
  return &tree.placed[leaf.first];
}

}  // namespace e3d
