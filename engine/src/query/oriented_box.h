/* oriented_box.h — a box turned to fit what it holds, for the triangle tree's nodes: a patch of
   a curved shell is thin along its own normal but not along the axes. Placed in the world by an
   entity's matrix it becomes a parallelepiped; two placed boxes that do not overlap are told
   apart by a separating-axis test that never calls overlapping boxes apart. */
#ifndef ENGINE3D_QUERY_ORIENTED_BOX_H
#define ENGINE3D_QUERY_ORIENTED_BOX_H

#include <cstddef>

#include "scene/engine_state.h"

namespace e3d {

// centre + sum of t_i * half_i * axis_i for t_i in [-1, 1]; the axes unit and at right angles.
struct OrientedBox {
  glm::vec3 centre{0.0f};
  glm::vec3 axis[3]{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  glm::vec3 half{0.0f};
};

// The box round `count` points (count > 0) of the smaller volume of two: one along the
// coordinate axes, one turned to the triangles' summed normal `facing` (any length; zero
// gives only the first).
OrientedBox fit_box(const glm::vec3* points, std::size_t count, const glm::vec3& facing);

// A box under an affine world matrix: its edges' directions and half-edges in the world, and
// the directions that separate it from another box.
struct PlacedBox {
  glm::vec3 centre{0.0f};
  glm::vec3 direction[3]{};  // the world matrix times each axis
  glm::vec3 edge[3]{};       // direction * half
  glm::vec3 face[3]{};       // the normals of its faces (cross products of two directions)
};

PlacedBox place_box(const OrientedBox& box, const glm::mat4& world);

// True when an axis shows the two apart; false when they overlap (or may: a degenerate matrix
// leaves some axes untried).
bool separated(const PlacedBox& a, const PlacedBox& b);

}  // namespace e3d

#endif
