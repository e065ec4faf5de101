/* shell_bands.cpp — the stacks of a sky sphere round the camera that no pixel minifies. A sphere
   with n segments has 2n slices; on the ring at polar angle theta a slice's chord subtends
   2 asin(sin theta sin(pi / 2n)) at the centre, so its texels per radian grow without bound
   towards the poles and are smallest at the equator. Stacks whose every texel covers at least
   a pixel (with kLevelMargin for the driver's rounding) never read a level past the first: drawn
   with the plain filter they show the same pixels for less work. */
#include "render/shell_bands.h"

#include <cmath>

#include "render/visibility.h"

namespace e3d {

namespace {

// Indices of stack i as CreateSphere lays them out: the pole stacks have one triangle a slice,
// the others two; `slices` = 2n.
std::size_t stack_start(int i, int n) {
  const std::size_t slices = 2 * static_cast<std::size_t>(n);
  if (i <= 0) return 0;
  return 3 * slices + 6 * slices * static_cast<std::size_t>(i - 1);
}

}  // namespace

ShellBands shell_bands(const Camera& cam, const E3DEntity& e) {
  ShellBands out;
  const E3DTexture* t = e.texture;
  const int n = e.sphere_segments;
  if (!t || t->gl_name == 0 || n < 3 || e.surfaces.size() != 1) return out;
  if (e.surfaces[0]->indices.size() != stack_start(n, n) - 3 * 2 * static_cast<std::size_t>(n))
    return out;  // not the layout CreateSphere made
  const float radius = e.shell_radius * min_axis_scale(e.world);
  if (max_axis_scale(e.world) - min_axis_scale(e.world) > 1e-4f * radius) return out;
  if (glm::length(cam.position - glm::vec3(e.world[3])) > 1e-3f * radius) return out;
  const float wide = static_cast<float>(t->upload_width) / std::fabs(texture_scale(t->scale_u));
  const float tall = static_cast<float>(t->upload_height) / std::fabs(texture_scale(t->scale_v));
  const float focal = static_cast<float>(cam.width) * 0.5f * cam.zoom;  // pixels per radian
  const float pi = glm::pi<float>(), fn = static_cast<float>(n);
  const float stack = pi / fn, along_v = tall / fn / stack;  // texels per radian
  // Stack i spans polar angles i pi / n .. (i + 1) pi / n; its narrowest ring is the one nearer
  // its pole. The stacks are symmetric about the equator: count from the top.
  int caps = 0;
  for (; caps < n / 2; ++caps) {
    const float near_pole = std::sin(static_cast<float>(caps) * stack);
    const float slice = 2.0f * std::asin(near_pole * std::sin(pi / (2.0f * fn)));
    if (!(slice > 0.0f)) continue;
    const float along_u = wide / (2.0f * fn) / slice;
    const float texels = std::sqrt(along_u * along_u + along_v * along_v) / focal;
    if (kLevelMargin * texels <= 1.0f) break;
  }
  if (caps >= n / 2) return out;
  out.band_first = stack_start(caps, n);
  out.band_end = stack_start(n - caps, n);
  return out;
}

}  // namespace e3d
