/* ground.cpp — the ground plane clipped to the view in double precision. Its triangles reach a
   million units from the eye; clipped in float, a cut near the eye lands a tenth of a unit off,
   which is pixels there, and a strip of the window edge went uncovered. Cut here instead, the
   rasteriser gets vertices on the frustum's sides (a little outside them) and has nothing left
   to cut where it shows. Colours and texture coordinates are worked out at the plane's own
   vertices and interpolated along every cut, as GL's own clipping does. */
#include "render/ground.h"

#include "render/clip.h"
#include "render/lighting.h"

#include <algorithm>
#include <cmath>

namespace e3d {
namespace {

// The clipped polygon reaches this far past the window's edges, as a share of the half-width:
// about two pixels, so that rounding can never open a gap at the edge.
constexpr double kGuardBand = 1.004;
constexpr int kMaxCorners = 9;                          // a triangle cut by five planes

using Corner = GroundCorner;

Corner mix(const Corner& a, const Corner& b, double t) {
  return Corner{a.view + (b.view - a.view) * t, a.color + (b.color - a.color) * t,
                a.uv + (b.uv - a.uv) * t};
}

}  // namespace

void clip_ground(const Camera& cam, const E3DEntity& e, const glm::mat4& model,
                 const EngineState& s, GroundBuffers& out) {
  std::vector<Vertex>& vertices = out.vertices;
  std::vector<std::uint32_t>& indices = out.indices;
  std::vector<Corner>& corners = out.corners;
  vertices.clear();
  indices.clear();
  const glm::dmat4 to_world(model);
  const glm::dmat4 to_view = glm::inverse(glm::dmat4(cam.world));
  const glm::dmat3 normal_to_world = glm::transpose(glm::inverse(glm::dmat3(to_world)));
  const bool lighting = !(e.fx & E3D_FX_FULLBRIGHT);
  const glm::dvec4 tint(glm::dvec3(e.color) / 255.0, e.alpha);
  const bool vertex_colors = (e.fx & E3D_FX_VERTEX_COLORS) != 0;
  // The texture's coordinates as the texture matrix gave them: fixed in the world as the plane
  // follows the camera.
  const E3DTexture* tex = e.texture;
  glm::dvec2 uv_scale(1.0), uv_offset(0.0);
  if (tex && tex->gl_name != 0) {
    const double su = texture_scale(tex->scale_u), sv = texture_scale(tex->scale_v);
    uv_scale = glm::dvec2(to_world[0][0] / su, to_world[2][2] / sv);
    uv_offset = glm::dvec2(std::fmod(static_cast<double>(cam.position.x) / su, 1.0),
                           std::fmod(-static_cast<double>(cam.position.z) / sv, 1.0));
  }
  // The view frustum, a little wider than the window, and the near plane.
  const auto planes = frustum_planes(cam, kGuardBand);
  for (const auto& surf : e.surfaces) {
    const auto& vs = surf->vertices;
    corners.resize(vs.size());
    for (std::size_t i = 0; i < vs.size(); ++i) {
      const Vertex& v = vs[i];
      const glm::dvec3 world(to_world * glm::dvec4(glm::dvec3(v.position), 1.0));
      const glm::dvec4 base =
          vertex_colors ? glm::dvec4(v.color) * glm::dvec4(1, 1, 1, e.alpha) : tint;
      const glm::dvec3 normal = glm::normalize(normal_to_world * glm::dvec3(v.normal));
      corners[i] = Corner{glm::dvec3(to_view * glm::dvec4(world, 1.0)),
                          lighting ? light_vertex(s.lighting, base, world, normal) : base,
                          glm::dvec2(v.uv) * uv_scale + uv_offset};
    }
    for (std::size_t t = 0; t + 2 < surf->indices.size(); t += 3) {
      Corner poly[kMaxCorners];
      int n = 0;
      for (std::size_t k = 0; k < 3; ++k) {
        const std::uint32_t index = surf->indices[t + k];
        if (index >= corners.size()) break;
        poly[n++] = corners[index];
      }
      for (const glm::dvec4& plane : planes) {
        if (n < 3) break;
        n = clip_convex<kMaxCorners>(
            poly, n, [&](const Corner& c) { return glm::dot(glm::dvec3(plane), c.view) + plane.w; },
            mix);
      }
      if (n < 3) continue;
      const auto first = static_cast<std::uint32_t>(vertices.size());
      for (int i = 0; i < n; ++i) {
        vertices.push_back(Vertex{glm::vec3(poly[i].view), glm::vec3(0, 0, -1),
                                  glm::vec2(poly[i].uv), glm::vec4(poly[i].color)});
      }
      for (int i = 1; i + 1 < n; ++i) {
        indices.insert(indices.end(), {first, first + static_cast<std::uint32_t>(i),
                                       first + static_cast<std::uint32_t>(i + 1)});
      }
    }
  }
}

}  // namespace e3d
