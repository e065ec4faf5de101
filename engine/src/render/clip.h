/* clip.h — the one clipper of convex polygons, and the view frustum's planes every part of the
   renderer clips and culls against: the camera's test, the ground's clipping in double
   precision, and the visibility code's cuts. */
#ifndef ENGINE3D_CLIP_H
#define ENGINE3D_CLIP_H

#include <algorithm>
#include <array>

#include <glm/glm.hpp>

#include "render/camera.h"

namespace e3d {

// The near plane and the four sides of the camera's view in view space, each (n, w) with
// dot(n, p) + w >= 0 inside; `widen` scales the sides' slopes (1: the viewport's edges).
template <typename T>
std::array<glm::vec<4, T>, 5> frustum_planes(const Camera& cam, T widen = T(1)) {
  const T tx = widen / static_cast<T>(cam.zoom);
  const T ty = widen / (static_cast<T>(cam.zoom) * static_cast<T>(cam.aspect));
  return {{{0, 0, 1, -static_cast<T>(cam.near_plane)},
           {-1, 0, tx, 0},
           {1, 0, tx, 0},
           {0, -1, ty, 0},
           {0, 1, ty, 0}}};
}

// Clips the convex polygon poly[0..n) in place to where side(p) >= 0 and returns its new corner
// count, at most Max. mix(p, q, t) is the point a share t of the way from p to q, with whatever
// the corners carry (colour, texture coordinates) carried along. A corner exactly on the edge is
// kept once, never doubled.
template <int Max, typename P, typename Side, typename Mix>
int clip_convex(P* poly, int n, Side&& side, Mix&& mix) {
  P out[Max];
  int m = 0;
  for (int i = 0; i < n; ++i) {
    const P& p = poly[i];
    const P& q = poly[(i + 1) % n];
    const auto dp = side(p), dq = side(q);
    if (dp >= 0 && m < Max) out[m++] = p;
    if (((dp < 0 && dq > 0) || (dp > 0 && dq < 0)) && m < Max) out[m++] = mix(p, q, dp / (dp - dq));
  }
  std::copy(out, out + m, poly);
  return m;
}

// The same for points with + and * (glm vectors): mixed linearly.
template <int Max, typename P, typename Side>
int clip_convex(P* poly, int n, Side&& side) {
  return clip_convex<Max>(poly, n, side,
                          [](const P& p, const P& q, auto t) { return p + (q - p) * t; });
}

}  // namespace e3d

#endif
