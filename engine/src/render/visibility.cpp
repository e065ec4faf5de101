/* visibility.cpp — what shows from a camera: shells that enclose the view, the cover and its
   rows, the part of a sprite its texture can give anything to, draws that add nothing. Every test
   errs towards drawing: where something cannot be shown hidden, it is drawn. */
#include "render/visibility.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "render/clip.h"

namespace e3d {
namespace {

// How far outside the window a sprite part's box may reach, in pixels, before it is bounded.
constexpr float kBoxMargin = 4.0f;
constexpr int kMaxQuadCorners = 12;      // a quad cut by the frustum's five planes, with room
constexpr int kMaxFootprintCorners = 8;  // a box cut by a footprint's four diagonal bounds
// How far from a sprite's edge on screen its edge fade can reach: the mask's clear ring is a
// texel of the mip level the filter picks, about a pixel, blended with the next level's.
constexpr float kEdgeFadeReach = 8.0f;

// An enclosing shell is a closed sphere, opaque, showing its inside, around the camera: it fills
// the whole view, so order-0 geometry wholly outside it cannot show and is not drawn at all.
void collect_enclosing_shells(const Camera& cam, EngineState& s) {
  s.enclosing_shells.clear();
  for (const DrawItem& item : s.draw_list) {
    const E3DEntity& e = *item.entity;
    if (item.blended || e.order != 0 || !is_shell(e)) continue;
    if (!e.inside_out && !(e.fx & E3D_FX_NO_CULLING)) continue;
    if (e.texture && e.texture->masked) continue;
    const glm::vec3 c(e.world[3]);
    if (glm::length(cam.position - c) + 2.0f * cam.near_plane >= shell_inner_radius(e)) continue;
    s.enclosing_shells.push_back(item.entity);
  }
}

bool enclosed(const DrawItem& item, const EngineState& s) {
  const E3DEntity& e = *item.entity;
  if (e.order != 0 || e.kind == Kind::Plane) return false;
  const glm::vec3 c(e.world[3]);
  for (const E3DEntity* occ : s.enclosing_shells) {
    if (occ == &e) continue;
    const glm::vec3 oc(occ->world[3]);
    const float outer = occ->shell_radius * max_axis_scale(occ->world);
    const float d = glm::length(c - oc);
    const float r = item.extent - item.distance;  // the entity's world radius
    if (d - r >= outer) return true;              // wholly outside the shell
    if (is_shell(e)) {
      if (shell_inner_radius(e) - d >= outer) return true;  // a shell around that shell
      // The same sphere scaled up about the same centre contains it exactly.
      const float own = e.shell_radius * min_axis_scale(e.world);
      if (e.sphere_segments == occ->sphere_segments && d <= 1e-5f * outer &&
          std::fabs(glm::dot(rotation_of(e.world), rotation_of(occ->world))) > 1.0f - 1e-6f &&
          max_axis_scale(e.world) - min_axis_scale(e.world) <= 1e-5f * own &&
          max_axis_scale(occ->world) - min_axis_scale(occ->world) <= 1e-5f * outer &&
          (own > outer || (own == outer && e.serial > occ->serial))) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

// The ratio is known in three cases:
// - a sprite in any other view mode: bounded through the farthest point of it in view;
// - a sprite facing the camera: its quad is parallel to the image, so the ratio is the same all
//   over it;
// - a sphere around the camera: every facet faces the eye, and texture coordinates run on each
//   flat facet at the rate of the ring of its vertices nearest the pole (the pole triangles take
//   their slice's middle), so the steepest rate is that of the first ring's chords.

float texels_per_pixel(const Camera& cam, const E3DEntity& e, const glm::mat4& model) {
  const E3DTexture* t = e.texture;
  constexpr float kUnknown = std::numeric_limits<float>::infinity();
  if (!t || t->gl_name == 0 || t->upload_width <= 0 || t->upload_height <= 0) return kUnknown;
  const float wide = static_cast<float>(t->upload_width) / std::fabs(texture_scale(t->scale_u));
  const float tall = static_cast<float>(t->upload_height) / std::fabs(texture_scale(t->scale_v));
  const float focal =
      static_cast<float>(cam.width) * 0.5f * cam.zoom;  // pixels per unit at depth 1
  if (e.kind == Kind::Sprite && e.sprite().view_mode != E3D_SPRITE_FACE_CAMERA) {
    // Any flat piece at distance D from the eye, in a plane h from the eye, spans at least
    // focal * h / D^2 pixels per unit whichever way it runs; the farthest point in view bounds D.
    const glm::vec3 x(model[0]), y(model[1]);
    const glm::vec3 normal = glm::normalize(glm::cross(x, y));
    const glm::vec3 centre(model[3]);
    const float h = std::fabs(glm::dot(cam.position - centre, normal));
    // Only the part inside the view counts: the quad clipped to the frustum, in view space.
    glm::vec3 poly[kMaxQuadCorners];
    int n = 0;
    for (const int k : {0, 1, 3, 2}) {  // the corners in order round the quad
      const glm::vec3 corner =
          centre + kSpriteQuad[k].position.x * x + kSpriteQuad[k].position.y * y;
      poly[n++] = glm::vec3(cam.view * glm::vec4(corner, 1));
    }
    for (const glm::vec4& plane : frustum_planes(cam, 1.0f)) {
      n = clip_convex<kMaxQuadCorners>(
          poly, n, [&](const glm::vec3& p) { return glm::dot(glm::vec3(plane), p) + plane.w; });
    }
    if (n < 3) return kUnknown;
    float far2 = 0.0f;
    for (int i = 0; i < n; ++i) far2 = std::max(far2, glm::dot(poly[i], poly[i]));
    const float per_unit =
        std::max(wide / (2.0f * glm::length(x)), tall / (2.0f * glm::length(y)));  // texels
    if (!(h > 0.0f) || !std::isfinite(per_unit)) return kUnknown;
    return per_unit * far2 / (focal * h);
  }
  if (e.kind == Kind::Sprite) {
    const float depth = (cam.view * model[3]).z;
    if (!(depth > cam.near_plane)) return kUnknown;
    const float across = 2.0f * glm::length(glm::vec3(model[0])) * focal / depth;
    const float down = 2.0f * glm::length(glm::vec3(model[1])) * focal / depth;
    if (!(across > 0.0f) || !(down > 0.0f)) return kUnknown;
    return std::max(wide / across, tall / down);
  }
  if (!is_shell(e)) return kUnknown;
  const float radius = e.shell_radius * min_axis_scale(e.world);
  if (max_axis_scale(e.world) - min_axis_scale(e.world) > 1e-4f * radius) return kUnknown;
  if (glm::length(cam.position - glm::vec3(e.world[3])) > 1e-3f * radius) return kUnknown;
  const float n = static_cast<float>(e.sphere_segments), pi = glm::pi<float>();
  // Angles the chords subtend at the centre: one slice on the first ring, one stack.
  const float slice = 2.0f * std::asin(std::sin(pi / n) * std::sin(pi / (2.0f * n)));
  const float stack = pi / n;
  const float along_u = wide / (2.0f * n) / slice, along_v = tall / n / stack;  // per radian
  // A pixel spans at most 1 / focal radians; a step may move along u and v at once.
  return std::sqrt(along_u * along_u + along_v * along_v) / focal;
}

namespace {

// Clips a convex polygon in (u, v) to a * u + b * v <= c.
int clip_polygon(glm::vec2* poly, int n, float a, float b, float c) {
  return clip_convex<kMaxFootprintCorners>(
      poly, n, [&](const glm::vec2& p) { return c - (a * p.x + b * p.y); });
}

// Which texels a sprite can show depends on the mip levels its pixels sample and on how far the
// filter reaches, both set by the texels per pixel. A sprite facing the camera keeps that ratio
// the same all over its quad, so the levels are known; other sprites are left whole.
// `texels` is the entity's texels per pixel, as texels_per_pixel gives it.
VisiblePart sprite_part(const E3DEntity& e, float texels) {
  VisiblePart cut;
  const E3DTexture* t = e.texture;
  if (!t || t->gl_name == 0 || e.sprite().view_mode != E3D_SPRITE_FACE_CAMERA ||
      (e.blend != E3D_BLEND_ALPHA && e.blend != E3D_BLEND_ADD))
    return cut;
  if (texture_scale(t->scale_u) != 1.0f || texture_scale(t->scale_v) != 1.0f) return cut;
  const auto& reach = e.blend == E3D_BLEND_ADD ? t->colour_reach : t->alpha_reach;
  if (reach.empty() || !std::isfinite(texels)) return cut;
  // Room for the driver's rounding when it picks the level.
  const float ratio = kLevelMargin * texels;
  int last = ratio <= 1.0f ? 0 : static_cast<int>(std::floor(std::log2(ratio))) + 1;
  last = std::min(last, static_cast<int>(reach.size()) - 1);
  Footprint f;
  for (int k = 0; k <= last; ++k) {
    const Footprint& r = reach[static_cast<std::size_t>(k)];
    if (r.empty) continue;
    if (f.empty) {
      f = r;
      continue;
    }
    f.u0 = std::min(f.u0, r.u0), f.u1 = std::max(f.u1, r.u1);
    f.v0 = std::min(f.v0, r.v0), f.v1 = std::max(f.v1, r.v1);
    f.s0 = std::min(f.s0, r.s0), f.s1 = std::max(f.s1, r.s1);
    f.d0 = std::min(f.d0, r.d0), f.d1 = std::max(f.d1, r.d1);
  }
  cut.whole = false;
  if (f.empty) return cut;  // count 0: nothing to draw
  // An anisotropic filter spreads its samples along the pixel's footprint, up to `ratio` texels.
  const float mu = ratio / static_cast<float>(t->upload_width);
  const float mv = ratio / static_cast<float>(t->upload_height);
  glm::vec2 poly[kMaxFootprintCorners] = {{std::max(0.0f, f.u0 - mu), std::max(0.0f, f.v0 - mv)},
                       {std::min(1.0f, f.u1 + mu), std::max(0.0f, f.v0 - mv)},
                       {std::min(1.0f, f.u1 + mu), std::min(1.0f, f.v1 + mv)},
                       {std::max(0.0f, f.u0 - mu), std::min(1.0f, f.v1 + mv)}};
  if (!(poly[0].x < poly[1].x) || !(poly[0].y < poly[3].y)) return cut;
  int n = 4;
  n = clip_polygon(poly, n, -1, -1, -(f.s0 - mu - mv));  // u + v >= s0
  n = clip_polygon(poly, n, 1, 1, f.s1 + mu + mv);       // u + v <= s1
  n = clip_polygon(poly, n, -1, 1, -(f.d0 - mu - mv));   // u - v >= d0
  n = clip_polygon(poly, n, 1, -1, f.d1 + mu + mv);      // u - v <= d1
  if (n < 3) return cut;
  float area = 0;
  for (int i = 0; i < n; ++i) {
    const glm::vec2 p = poly[i], q = poly[(i + 1) % n];
    area += p.x * q.y - q.x * p.y;
  }
  if (std::fabs(area) * 0.5f >= 0.999f) {
    cut.whole = true;  // the whole quad: draw it as it is
    return cut;
  }
  for (int i = 0; i < n; ++i)
    cut.corners[i] = {2.0f * poly[i].x - 1.0f, 1.0f - 2.0f * poly[i].y, 0};
  cut.count = n;
  return cut;
}

// Blended draws that leave every pixel as it was: adding black, or a texture that gives nothing
// where the blend looks (alpha 0 everywhere for alpha blending, black everywhere for adding).
bool adds_nothing(const DrawItem& item) {
  if (!item.blended) return false;
  const E3DEntity& e = *item.entity;
  const E3DTexture* t = e.texture && e.texture->gl_name != 0 ? e.texture : nullptr;
  if (e.blend == E3D_BLEND_ADD) {
    // Lit or not, the colour scales every channel: a colour at or below 0 adds 0.
    if (!(e.fx & E3D_FX_VERTEX_COLORS) && std::max({e.color.r, e.color.g, e.color.b}) <= 0.0f)
      return true;
    return t && !t->colour_reach.empty() && t->colour_reach[0].empty;
  }
  if (e.blend == E3D_BLEND_ALPHA) return t && !t->alpha_reach.empty() && t->alpha_reach[0].empty;
  return false;
}

// The cover: an opaque entity drawn without the depth test after everything before it in the
// list, so it hides them wherever it is (the demo's ground). It is drawn first instead, leaving
// depth 0 where it is, and everything before it in the list fails the depth test there. Only a
// negative order qualifies: everything after it is then drawn without the depth test, over it as
// before, and never sees the mark. A masked texture would cut holes in it.
int find_cover(const EngineState& s) {
  for (int i = static_cast<int>(s.draw_list.size()) - 1; i >= 0; --i) {
    const DrawItem& item = s.draw_list[static_cast<std::size_t>(i)];
    const E3DEntity& e = *item.entity;
    if (e.order >= 0) break;
    if (item.blended || e.kind == Kind::Sprite) continue;
    if (e.texture && e.texture->gl_name != 0 && e.texture->masked) continue;
    return i;
  }
  return -1;
}

// A sprite hidden by the ground plane drawn after it: every corner of it lies below the plane,
// in front of the camera, and seen through a point of the plane well inside its reach and past
// the near plane. The quad is convex and the plane is seen from above, so all of it is hidden.
bool under_ground(const Camera& cam, const E3DEntity& plane, const glm::mat4& model,
                  const VisiblePart& cut) {
  if (plane.kind != Kind::Plane) return false;
  const float h = plane.world[3].y;
  const float height = cam.position.y - h;
  if (!(height > 0.0f)) return false;
  const float reach = 0.99f * std::min(cam.far_plane, kPlaneReachCap);
  const int n = cut.whole ? 4 : cut.count;
  for (int i = 0; i < n; ++i) {
    const glm::vec3 local = cut.whole ? kSpriteQuad[i].position : cut.corners[i];
    const glm::vec3 p(model * glm::vec4(local, 1));
    if (!(p.y < h)) return false;
    const float z = (cam.view * glm::vec4(p, 1)).z;
    const float t = height / (cam.position.y - p.y);
    const glm::vec3 hit = cam.position + t * (p - cam.position);
    if (!(z * t > 1.01f * cam.near_plane)) return false;
    if (std::fabs(hit.x - cam.position.x) > reach || std::fabs(hit.z - cam.position.z) > reach) {
      return false;
    }
  }
  return true;
}

// A sprite all above the eye, over a ground plane below it: every line of sight to it rises, so
// none of its pixels is one the ground covers.
bool above_eye(const Camera& cam, const E3DEntity& plane, const glm::mat4& model,
               const VisiblePart& cut) {
  if (plane.kind != Kind::Plane || !(cam.position.y > plane.world[3].y)) return false;
  const int n = cut.whole ? 4 : cut.count;
  for (int i = 0; i < n; ++i) {
    const glm::vec3 local = cut.whole ? kSpriteQuad[i].position : cut.corners[i];
    if (!(glm::vec3(model * glm::vec4(local, 1)).y >= cam.position.y)) return false;
  }
  return true;
}

// The window pixels round the sprite's part: its corners' box on screen, a pixel wider each way.
// The whole window where a corner does not lie in front of the eye.
PixelBox part_box(const Camera& cam, const glm::mat4& modelview, const VisiblePart& cut) {
  const PixelBox window{0, 0, cam.width, cam.height};
  const glm::mat4 clip = projection(cam) * modelview;
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (int i = 0; i < cut.count; ++i) {
    const glm::vec4 p = clip * glm::vec4(cut.corners[i], 1);
    if (!(p.w > cam.near_plane * 0.5f)) return window;
    float x = (p.x / p.w * 0.5f + 0.5f) * static_cast<float>(cam.width);
    float y = (p.y / p.w * 0.5f + 0.5f) * static_cast<float>(cam.height);
    if (!std::isfinite(x) || !std::isfinite(y)) return window;
    // Bounded to just outside the window before any conversion: a huge sprite's corners lie
    // far beyond the range of int.
    x = std::clamp(x, -kBoxMargin, static_cast<float>(cam.width) + kBoxMargin);
    y = std::clamp(y, -kBoxMargin, static_cast<float>(cam.height) + kBoxMargin);
    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
  if (cut.count == 0) return window;
  return PixelBox{std::clamp(static_cast<int>(std::floor(x0)) - 1, 0, cam.width),
             std::clamp(static_cast<int>(std::floor(y0)) - 1, 0, cam.height),
             std::clamp(static_cast<int>(std::ceil(x1)) + 1, 0, cam.width),
             std::clamp(static_cast<int>(std::ceil(y1)) + 1, 0, cam.height)};
}

// The lowest window row that the ground plane drawn as the cover may leave uncovered: every row
// below it lies wholly under the horizon, where each line of sight meets the plane well inside
// its reach. Layers drawn before the cover would fail the depth test there anyway; cut off by
// the scissor, those rows are not even rasterised. 0 where that cannot be shown.
int ground_row(const Camera& cam, const E3DEntity& plane) {
  if (plane.kind != Kind::Plane) return 0;
  const float height = cam.position.y - plane.world[3].y;
  // High enough that the ground under every pixel lies beyond the near plane.
  if (!(height > 4.0f * cam.near_plane)) return 0;
  // A pixel's line of sight in view space is (x, y / aspect, zoom) for x, y in -1..1; it is level
  // where a * x + b * y / aspect + c * zoom = 0, with a, b, c the world heights of the view axes.
  const glm::mat3 axes = glm::mat3_cast(cam.rotation);
  const float a = axes[0].y, b = axes[1].y, c = axes[2].y;
  if (!(b > 0.05f)) return 0;  // the camera upside down or nearly on its side
  float lowest = 1.0f;
  for (const float x : {-1.0f, 1.0f})
    lowest = std::min(lowest, -cam.aspect * (c * cam.zoom + a * x) / b);
  const float row = (lowest * 0.5f + 0.5f) * static_cast<float>(cam.height) - 2.0f;
  return std::clamp(static_cast<int>(std::floor(row)), 0, cam.height);
}

}  // namespace

void drop_enclosed(const Camera& cam, EngineState& s) {
  collect_enclosing_shells(cam, s);
  if (s.enclosing_shells.empty()) return;
  auto hidden = [&s](const DrawItem& item) { return enclosed(item, s); };
  s.draw_list.erase(std::remove_if(s.draw_list.begin(), s.draw_list.end(), hidden),
                    s.draw_list.end());
}

Visibility plan_visibility(const Camera& cam, const EngineState& s) {
  Visibility vis;
  vis.on = s.visibility_tests;
  if (!vis.on) return vis;
  vis.cover = find_cover(s);
  if (vis.cover >= 0)
    vis.cover_row = ground_row(cam, *s.draw_list[static_cast<std::size_t>(vis.cover)].entity);
  return vis;
}

ItemVisibility item_visibility(const Camera& cam, const Visibility& vis, const EngineState& s,
                               int index, const glm::mat4& model, float texels) {
  ItemVisibility shown;
  shown.box = PixelBox{0, 0, cam.width, cam.height};
  if (!vis.on) return shown;
  if (index == vis.cover) {
    shown.pass = Pass::Cover;
    return shown;
  }
  const DrawItem& item = s.draw_list[static_cast<std::size_t>(index)];
  const E3DEntity& e = *item.entity;
  if (adds_nothing(item)) {
    shown.skip = true;
    return shown;
  }
  bool under_cover = index < vis.cover;
  VisiblePart part;
  if (e.kind == Kind::Sprite) {
    part = sprite_part(e, texels);
    if (!part.whole && part.count == 0) {
      shown.skip = true;
      return shown;
    }
    if (under_cover) {
      const E3DEntity& ground = *s.draw_list[static_cast<std::size_t>(vis.cover)].entity;
      if (under_ground(cam, ground, model, part)) {
        shown.skip = true;
        return shown;
      }
      // Wholly above the eye it never meets the ground on screen: no test needed there.
      if (above_eye(cam, ground, model, part)) under_cover = false;
    }
  }
  if (under_cover) {
    shown.pass = Pass::UnderCover;
    shown.box.bottom = vis.cover_row;
  }
  if (!part.whole) {
    const PixelBox around = part_box(cam, cam.view * model, part);
    shown.box =
        PixelBox{std::max(shown.box.left, around.left), std::max(shown.box.bottom, around.bottom),
            std::min(shown.box.right, around.right), std::min(shown.box.top, around.top)};
  }
  shown.skip = shown.box.right <= shown.box.left || shown.box.top <= shown.box.bottom;
  return shown;
}

bool edge_box(const Camera& cam, const glm::mat4& model, PixelBox* out) {
  const float tx = 1.0f / cam.zoom, ty = 1.0f / (cam.zoom * cam.aspect);
  const auto planes = frustum_planes(cam, 1.0f);
  glm::vec3 corners[4];
  for (int k = 0; k < 4; ++k) {
    const glm::vec3 local = kSpriteQuad[k].position;
    corners[k] = glm::vec3(cam.view * model * glm::vec4(local, 1));
  }
  const float w = static_cast<float>(cam.width), h = static_cast<float>(cam.height);
  float x0 = w, y0 = h, x1 = 0, y1 = 0;
  bool any = false;
  const int ring[5] = {0, 1, 3, 2, 0};  // the quad's corners in order round it
  for (int k = 0; k < 4; ++k) {
    glm::vec3 p = corners[ring[k]], q = corners[ring[k + 1]];
    bool inside = true;
    for (const glm::vec4& plane : planes) {
      const float dp = glm::dot(glm::vec3(plane), p) + plane.w;
      const float dq = glm::dot(glm::vec3(plane), q) + plane.w;
      if (dp < 0 && dq < 0) {
        inside = false;
        break;
      }
      if (dp < 0) p = p + (q - p) * (dp / (dp - dq));
      if (dq < 0) q = q + (p - q) * (dq / (dq - dp));
    }
    if (!inside) continue;
    for (const glm::vec3& v : {p, q}) {
      if (!(v.z > 0.0f)) continue;
      const float x = std::clamp((v.x / (v.z * tx) * 0.5f + 0.5f) * w, 0.0f, w);
      const float y = std::clamp((v.y / (v.z * ty) * 0.5f + 0.5f) * h, 0.0f, h);
      x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      any = true;
    }
  }
  if (!any) return false;
  *out = PixelBox{std::clamp(static_cast<int>(std::floor(x0 - kEdgeFadeReach)), 0, cam.width),
             std::clamp(static_cast<int>(std::floor(y0 - kEdgeFadeReach)), 0, cam.height),
             std::clamp(static_cast<int>(std::ceil(x1 + kEdgeFadeReach)), 0, cam.width),
             std::clamp(static_cast<int>(std::ceil(y1 + kEdgeFadeReach)), 0, cam.height)};
  return true;
}

}  // namespace e3d
