/* shell.cpp — a node's nearest and farthest reach from its mesh's origin, and the test of two
   such shells. The nearest point of a triangle may lie inside it or on an edge, not only at a
   corner; every bound is widened by a sliver so that rounding never drops a touching pair. */
#include "query/shell.h"

#include <algorithm>
#include <cmath>

namespace e3d {
namespace {

// How much the radii are widened, as a share of their size, against rounding.
constexpr float kWiden = 1e-5f;
// Axes whose cosine is below this count as at right angles.
constexpr float kSquare = 1e-5f;

// The point of triangle abc nearest to the origin.
glm::vec3 nearest_to_origin(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
  const glm::vec3 ab = b - a, ac = c - a, ap = -a;
  const float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
  if (d1 <= 0.0f && d2 <= 0.0f) return a;
  const glm::vec3 bp = -b;
  const float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
  if (d3 >= 0.0f && d4 <= d3) return b;
  const float vc = d1 * d4 - d3 * d2;
  if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) return a + ab * (d1 / (d1 - d3));
  const glm::vec3 cp = -c;
  const float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
  if (d6 >= 0.0f && d5 <= d6) return c;
  const float vb = d5 * d2 - d1 * d6;
  if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) return a + ac * (d2 / (d2 - d6));
  const float va = d3 * d6 - d5 * d4;
  if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
    return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  const float sum = va + vb + vc;
  if (!(sum > 0.0f)) return a;  // no area: its corners and edges were tried above
  return a + ab * (vb / sum) + ac * (vc / sum);
}

}  // namespace

Shell fit_shell(const glm::vec3* corners, std::size_t count) {
  Shell s;
  s.lo = std::numeric_limits<float>::infinity();
  for (std::size_t t = 0; t < count; ++t) {
    const glm::vec3* p = corners + 3 * t;
    for (int k = 0; k < 3; ++k) s.hi = std::max(s.hi, glm::length(p[k]));
    s.lo = std::min(s.lo, glm::length(nearest_to_origin(p[0], p[1], p[2])));
  }
  s.lo = std::max(0.0f, s.lo * (1.0f - kWiden) - kWiden * s.hi);
  s.hi *= 1.0f + kWiden;
  if (!std::isfinite(s.lo) || !std::isfinite(s.hi)) s = Shell{0.0f, s.hi};
  return s;
}

Stretch stretch_of(const glm::mat4& world) {
  const glm::vec3 x(world[0]), y(world[1]), z(world[2]);
  const float lx = glm::length(x), ly = glm::length(y), lz = glm::length(z);
  const auto square = [](const glm::vec3& u, float lu, const glm::vec3& v, float lv) {
    return std::abs(glm::dot(u, v)) <= kSquare * lu * lv;
  };
  if (!square(x, lx, y, ly) || !square(y, ly, z, lz) || !square(x, lx, z, lz)) return {};
  return {std::min({lx, ly, lz}), std::max({lx, ly, lz})};
}

PlacedShell place_shell(const Shell& shell, const glm::mat4& world, Stretch stretch) {
  PlacedShell p;
  p.centre = glm::vec3(world[3]);
  if (!(stretch.most > 0.0f) || !std::isfinite(stretch.most)) {
    p.hi = std::numeric_limits<float>::infinity();  // proves nothing
    return p;
  }
  // Widened for the stretches' own rounding.
  p.lo = shell.lo * stretch.least * (1.0f - kWiden);
  p.hi = shell.hi * stretch.most * (1.0f + kWiden);
  return p;
}

bool shells_apart(const PlacedShell& a, const PlacedShell& b) {
  const float d = glm::length(a.centre - b.centre);
  const float slack = kWiden * (glm::length(a.centre) + glm::length(b.centre));
  return a.hi + d + slack < b.lo || b.hi + d + slack < a.lo || a.hi + b.hi + slack < d;
}

}  // namespace e3d
