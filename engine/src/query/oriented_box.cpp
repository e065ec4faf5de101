/* oriented_box.cpp — fitting a node's box to its triangles and telling two placed boxes apart.
   Every box is widened by a sliver of its size so that rounding never leaves a corner outside
   it: a box test may keep a pair that does not touch, never drop one that does. */
#include "query/oriented_box.h"

#include <algorithm>
#include <cmath>

namespace e3d {
namespace {

// How much wider than its points a box is made, as a share of its largest side.
constexpr float kWiden = 1e-5f;
// Rounding in a coordinate, as a share of its size (a few of float's steps).
constexpr float kRound = 1e-6f;
// Below this share of the largest side a side counts as flat when volumes are compared.
constexpr float kFlatShare = 1e-3f;

OrientedBox fit_along(const glm::vec3* points, std::size_t count, const glm::vec3 (&axis)[3]) {
  glm::vec3 lo(std::numeric_limits<float>::infinity()), hi(-lo);
  for (std::size_t i = 0; i < count; ++i) {
    for (int k = 0; k < 3; ++k) {
      const float d = glm::dot(points[i], axis[k]);
      lo[k] = std::min(lo[k], d);
      hi[k] = std::max(hi[k], d);
    }
  }
  OrientedBox box;
  const glm::vec3 mid = 0.5f * (lo + hi);
  box.half = 0.5f * (hi - lo);
  const float largest = std::max({box.half.x, box.half.y, box.half.z});
  box.half += glm::vec3(kWiden * largest + kRound * (glm::length(mid) + largest));
  for (int k = 0; k < 3; ++k) {
    box.axis[k] = axis[k];
    box.centre += mid[k] * axis[k];
  }
  return box;
}

float volume(const OrientedBox& b) {
  const float floor = kFlatShare * std::max({b.half.x, b.half.y, b.half.z});
  return (b.half.x + floor) * (b.half.y + floor) * (b.half.z + floor);
}

}  // namespace

OrientedBox fit_box(const glm::vec3* points, std::size_t count, const glm::vec3& facing) {
  const glm::vec3 straight[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  OrientedBox best = fit_along(points, count, straight);
  const float len = glm::length(facing);
  if (!(len > 0.0f) || !std::isfinite(len)) return best;
  const glm::vec3 n = facing / len;
  // Across the normal: the coordinate axis least along it, made square to it.
  const glm::vec3 a = glm::abs(n);
  const glm::vec3 pick = a.x <= a.y && a.x <= a.z ? straight[0]
                         : a.y <= a.z             ? straight[1]
                                                  : straight[2];
  const glm::vec3 u = glm::normalize(pick - glm::dot(pick, n) * n);
  const glm::vec3 turned[3] = {u, glm::cross(n, u), n};
  const OrientedBox other = fit_along(points, count, turned);
  return volume(other) < volume(best) ? other : best;
}

PlacedBox place_box(const OrientedBox& box, const glm::mat4& world) {
  PlacedBox p;
  p.centre = glm::vec3(world * glm::vec4(box.centre, 1.0f));
  const glm::mat3 linear(world);
  for (int k = 0; k < 3; ++k) {
    p.direction[k] = linear * box.axis[k];
    p.edge[k] = p.direction[k] * box.half[k];
  }
  for (int k = 0; k < 3; ++k) {
    p.face[k] = glm::cross(p.direction[(k + 1) % 3], p.direction[(k + 2) % 3]);
  }
  return p;
}

namespace {

// Whether the boxes' shadows on the line along `axis` are apart.
bool apart_along(const PlacedBox& a, const PlacedBox& b, const glm::vec3& axis,
                 const glm::vec3& between, float far) {
  const float scale = glm::dot(axis, axis);
  if (!(scale > 0.0f) || !std::isfinite(scale)) return false;  // no direction: proves nothing
  float reach = 0.0f;
  for (int k = 0; k < 3; ++k) {
    reach += std::abs(glm::dot(a.edge[k], axis)) + std::abs(glm::dot(b.edge[k], axis));
  }
  // Widened as the boxes are, against rounding in the products and in placing far from the
  // origin.
  return std::abs(glm::dot(between, axis)) >
         reach * (1.0f + kWiden) + kRound * far * std::sqrt(scale);
}

}  // namespace

bool separated(const PlacedBox& a, const PlacedBox& b) {
  const glm::vec3 between = b.centre - a.centre;
  const float far = glm::length(a.centre) + glm::length(b.centre);
  for (int k = 0; k < 3; ++k) {
    if (apart_along(a, b, a.face[k], between, far) || apart_along(a, b, b.face[k], between, far))
      return true;
  }
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      if (apart_along(a, b, glm::cross(a.direction[i], b.direction[j]), between, far)) return true;
    }
  }
  return false;
}

}  // namespace e3d
