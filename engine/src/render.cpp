/* render.cpp — binding to the current GL context and drawing the world: every camera in creation
   order, lights, frustum culling, order groups, opaque-then-blended passes sorted by distance,
   all fixed-function state set here before use and handed back clean. Only what shows is shaded
   (the ground drawn first and marked in depth, sprites cut to what their texture gives, empty
   draws skipped) without changing a pixel. The frame's draw list reuses its storage. */
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <limits>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "engine_state.h"
#include "diagnostics.h"

namespace e3d {
namespace {

// Beyond this far/near ratio the projection sends the far plane to infinity: a finite matrix
// gains nothing in depth precision there and only clips distant geometry by rounding.
constexpr float kInfiniteFarRatio = 1e6f;
constexpr float kInfiniteEpsilon = 1e-6f;
// How far the ground plane reaches when the camera range is larger than any float grid can
// hold precisely; from a camera a few units above it the gap to the horizon is far below a pixel.
constexpr float kPlaneReachCap = 1e6f;
constexpr int kMaxLights = 8;
// Enough to keep the cloud layer sharp towards the horizon; more costs fill for no visible gain.
constexpr float kMaxAnisotropy = 8.0f;
// Headroom on the mip level a pixel is known to take: drivers estimate it from pixel differences.
constexpr float kLevelMargin = 1.25f;

struct Camera {
  glm::vec3 position;
  glm::quat rotation;
  glm::mat4 world;  // without scale
  glm::mat4 view;
  float near_plane, far_plane;
  bool infinite;
  float aspect;
};

const Vertex kSpriteQuad[4] = {
    {{-1, -1, 0}, {0, 0, -1}, {0, 1}, {1, 1, 1, 1}},
    {{-1, 1, 0}, {0, 0, -1}, {0, 0}, {1, 1, 1, 1}},
    {{1, -1, 0}, {0, 0, -1}, {1, 1}, {1, 1, 1, 1}},
    {{1, 1, 0}, {0, 0, -1}, {1, 0}, {1, 1, 1, 1}},
};
const std::uint32_t kSpriteIndices[6] = {0, 1, 2, 2, 1, 3};

bool has_extension(const char* list, const char* name) {
  if (!list) return false;
  const std::size_t n = std::strlen(name);
  for (const char* p = std::strstr(list, name); p; p = std::strstr(p + n, name)) {
    if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  }
  return false;
}

// Software rasterisers offer anisotropic filtering through a slow general path: on the cloud
// layer it costs five to eight times the fill of trilinear filtering alone, more than the whole
// rest of the frame. Trilinear filtering already keeps the layer from shimmering; there it stays.
bool software_rasteriser(const char* renderer) {
  if (!renderer) return false;
  for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
    if (std::strstr(renderer, name)) return true;
  }
  return false;
}

float max_axis_scale(const glm::mat4& m) {
  return std::max(
      {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
}

float min_axis_scale(const glm::mat4& m) {
  return std::min(
      {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
}

Camera make_camera(const E3DEntity& c, int width, int height) {
  Camera cam{};
  cam.position = glm::vec3(c.world[3]);
  cam.rotation = rotation_of(c.world);
  cam.world = glm::mat4_cast(cam.rotation);
  cam.world[3] = glm::vec4(cam.position, 1);
  cam.view = glm::inverse(cam.world);
  cam.near_plane = c.near_plane;
  cam.far_plane = c.far_plane;
  cam.infinite = c.far_plane / c.near_plane > kInfiniteFarRatio;
  cam.aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
  return cam;
}

// Left-handed perspective (view space +z forward), 90 degree horizontal field of view.
glm::mat4 projection(const Camera& cam) {
  glm::mat4 p(0.0f);
  p[0][0] = 1.0f;        // 1 / tan(45 deg)
  p[1][1] = cam.aspect;  // the vertical extent follows the window's shape
  p[2][3] = 1.0f;        // w = z
  const float n = cam.near_plane, f = cam.far_plane;
  if (cam.infinite) {
    p[2][2] = 1.0f - kInfiniteEpsilon;
    p[3][2] = (kInfiniteEpsilon - 2.0f) * n;
  } else {
    p[2][2] = (f + n) / (f - n);
    p[3][2] = -2.0f * f * n / (f - n);
  }
  return p;
}

// Sphere against the view frustum, in view space.
bool outside_frustum(const Camera& cam, const glm::vec3& c, float r) {
  if (c.z + r < cam.near_plane) return true;
  if (!cam.infinite && c.z - r > cam.far_plane) return true;
  constexpr float kInvSqrt2 = 0.70710678f;
  if ((c.x - c.z) * kInvSqrt2 > r || (-c.x - c.z) * kInvSqrt2 > r) return true;
  const float ty = 1.0f / cam.aspect;
  const float inv = 1.0f / std::sqrt(1.0f + ty * ty);
  return (c.y - ty * c.z) * inv > r || (-c.y - ty * c.z) * inv > r;
}

bool is_drawable(const E3DEntity& e) {
  return e.kind == Kind::Mesh || e.kind == Kind::Plane || e.kind == Kind::Sprite;
}

bool needs_blending(E3DEntity& e) {
  if (e.alpha < 1.0f || e.blend != E3D_BLEND_ALPHA || (e.fx & E3D_FX_FORCE_BLEND)) return true;
  if (e.texture && e.texture->has_alpha) return true;
  if ((e.fx & E3D_FX_VERTEX_COLORS) && e.kind != Kind::Sprite) {
    local_radius(e);  // refreshes vertex_alpha too
    return e.vertex_alpha;
  }
  return false;
}

float world_radius(E3DEntity& e) {
  if (e.kind == Kind::Plane) return 0.0f;
  if (e.kind == Kind::Sprite) {
    const float sx = glm::length(glm::vec3(e.world[0])), sy = glm::length(glm::vec3(e.world[1]));
    return glm::length(e.sprite_half * glm::vec2(sx, sy));
  }
  return local_radius(e) * max_axis_scale(e.world);
}

float shell_inner_radius(const E3DEntity& e) {
  // The facets of a sphere with n segments lie at least cos(pi / n) of its radius from the centre.
  return e.shell_radius * min_axis_scale(e.world) *
         std::cos(glm::pi<float>() / static_cast<float>(e.sphere_segments));
}

bool is_shell(const E3DEntity& e) {
  return e.kind == Kind::Mesh && e.sphere_segments > 0;
}

// An occluder is a closed sphere, opaque, showing its inside, around the camera: it covers the
// whole view, so order-0 geometry wholly outside it cannot show and is not drawn at all.
void collect_occluders(const Camera& cam, EngineState& s) {
  s.occluders.clear();
  for (const DrawItem& item : s.draw_list) {
    const E3DEntity& e = *item.entity;
    if (item.blended || e.order != 0 || !is_shell(e)) continue;
    if (!e.inside_out && !(e.fx & E3D_FX_NO_CULLING)) continue;
    if (e.texture && e.texture->masked) continue;
    const glm::vec3 c(e.world[3]);
    if (glm::length(cam.position - c) + 2.0f * cam.near_plane >= shell_inner_radius(e)) continue;
    s.occluders.push_back(item.entity);
  }
}

bool hidden_by_occluder(const DrawItem& item, const EngineState& s) {
  const E3DEntity& e = *item.entity;
  if (e.order != 0 || e.kind == Kind::Plane) return false;
  const glm::vec3 c(e.world[3]);
  for (const E3DEntity* occ : s.occluders) {
    if (occ == &e) continue;
    const glm::vec3 oc(occ->world[3]);
    const float outer = occ->shell_radius * max_axis_scale(occ->world);
    const float d = glm::length(c - oc);
    const float r = item.extent - item.distance;  // the entity's world radius
    if (d - r >= outer) return true;              // wholly outside the occluder
    if (is_shell(e)) {
      if (shell_inner_radius(e) - d >= outer) return true;  // a shell around the occluder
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

// Orders descending (positive first, 0, then -1, -2, ...); opaque before blended in a group;
// order-0 opaque near to far for the depth test's sake, everything else far to near.
bool draw_before(const DrawItem& a, const DrawItem& b) {
  const E3DEntity& ea = *a.entity;
  const E3DEntity& eb = *b.entity;
  if (ea.order != eb.order) return ea.order > eb.order;
  if (a.blended != b.blended) return !a.blended;
  if (!a.blended && ea.order == 0) {
    if (a.distance != b.distance) return a.distance < b.distance;
  } else if (a.extent != b.extent) {
    return a.extent > b.extent;  // farthest reach first: nested shells go outside in
  }
  return ea.serial < eb.serial;
}

void set_base_state(const EngineState& s) {
  if (s.have_programs) glUseProgram(0);
  if (s.have_buffer_objects) {
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  }
  for (int unit = s.texture_units - 1; unit >= 0; --unit) {
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    glClientActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_3D);
    glDisable(GL_TEXTURE_CUBE_MAP);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_GEN_R);
    glDisable(GL_TEXTURE_GEN_Q);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
  }
  glBindTexture(GL_TEXTURE_2D, 0);

  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_INDEX_ARRAY);
  glDisableClientState(GL_EDGE_FLAG_ARRAY);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);

  glDisable(GL_ALPHA_TEST);
  glAlphaFunc(GL_GREATER, 0.5f);
  glDisable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ZERO);
  if (s.blend_equation) glBlendEquation(GL_FUNC_ADD);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_FOG);
  glDisable(GL_COLOR_LOGIC_OP);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_POLYGON_STIPPLE);
  glDisable(GL_AUTO_NORMAL);
  for (int i = 0; i < 6; ++i) glDisable(static_cast<GLenum>(GL_CLIP_PLANE0 + i));
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glDepthRange(0.0, 1.0);

  glFrontFace(GL_CW);  // our front winding, seen through a left-handed projection
  glCullFace(GL_BACK);
  glEnable(GL_CULL_FACE);

  glEnable(GL_NORMALIZE);  // entities are scaled, often unevenly
  glShadeModel(GL_SMOOTH);
  glEnable(GL_LIGHTING);
  const GLfloat ambient[4] = {127.0f / 255.0f, 127.0f / 255.0f, 127.0f / 255.0f, 1.0f};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_FALSE);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
  glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SINGLE_COLOR);
  const GLfloat zero[4] = {0, 0, 0, 1};
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, zero);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, zero);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0.0f);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_COLOR_MATERIAL);
  for (int i = 0; i < kMaxLights; ++i) glDisable(static_cast<GLenum>(GL_LIGHT0 + i));

  glViewport(0, 0, s.width, s.height);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void set_lights(const Camera& cam, const EngineState& s) {
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(&cam.view[0][0]);  // light positions are given in the world
  int n = 0;
  for (const auto& owned : s.entities) {
    const E3DEntity& e = *owned;
    if (e.kind != Kind::Light || !e.shown || n == kMaxLights) continue;
    const GLenum light = static_cast<GLenum>(GL_LIGHT0 + n++);
    const glm::vec3 pos(e.world[3]);
    const glm::vec3 dir = glm::normalize(glm::vec3(e.world[2]));
    const GLfloat diffuse[4] = {e.color.r / 255.0f, e.color.g / 255.0f, e.color.b / 255.0f, 1};
    const GLfloat black[4] = {0, 0, 0, 1};
    glLightfv(light, GL_AMBIENT, black);
    glLightfv(light, GL_DIFFUSE, diffuse);
    glLightfv(light, GL_SPECULAR, black);
    glLightf(light, GL_CONSTANT_ATTENUATION, 1.0f);
    glLightf(light, GL_LINEAR_ATTENUATION, 0.0f);
    glLightf(light, GL_QUADRATIC_ATTENUATION, 0.0f);
    if (e.light_type == E3D_LIGHT_DIRECTIONAL) {
      const GLfloat towards[4] = {-dir.x, -dir.y, -dir.z, 0};  // GL wants the way to the light
      glLightfv(light, GL_POSITION, towards);
      glLightf(light, GL_SPOT_CUTOFF, 180.0f);
    } else {
      const GLfloat at[4] = {pos.x, pos.y, pos.z, 1};
      glLightfv(light, GL_POSITION, at);
      if (e.light_type == E3D_LIGHT_SPOT) {
        const GLfloat spot[3] = {dir.x, dir.y, dir.z};
        glLightfv(light, GL_SPOT_DIRECTION, spot);
        glLightf(light, GL_SPOT_CUTOFF, 45.0f);
        glLightf(light, GL_SPOT_EXPONENT, 0.0f);
      } else {
        glLightf(light, GL_SPOT_CUTOFF, 180.0f);
      }
    }
    glEnable(light);
  }
}

void build_draw_list(const Camera& cam, EngineState& s) {
  s.draw_list.clear();
  for (const auto& owned : s.entities) {
    E3DEntity& e = *owned;
    if (!is_drawable(e) || !e.shown || !(e.alpha > 0.0f)) continue;
    const glm::vec3 centre(e.world[3]);
    float radius = world_radius(e);
    float distance = glm::length(centre - cam.position);
    if (e.kind == Kind::Plane) {
      distance = std::fabs(cam.position.y - centre.y);
    } else {
      const float cull =
          e.cull_radius >= 0.0f
              ? e.cull_radius * (e.kind == Kind::Sprite ? 1.0f : max_axis_scale(e.world))
              : radius;
      if (outside_frustum(cam, glm::vec3(cam.view * glm::vec4(centre, 1)), cull)) continue;
    }
    s.draw_list.push_back(DrawItem{&e, distance, distance + radius, needs_blending(e)});
  }
  collect_occluders(cam, s);
  if (!s.occluders.empty()) {
    auto hidden = [&s](const DrawItem& item) { return hidden_by_occluder(item, s); };
    s.draw_list.erase(std::remove_if(s.draw_list.begin(), s.draw_list.end(), hidden),
                      s.draw_list.end());
  }
  std::sort(s.draw_list.begin(), s.draw_list.end(), draw_before);
}

void apply_blend(const DrawItem& item) {
  if (!item.blended) {
    glDisable(GL_BLEND);
    return;
  }
  glEnable(GL_BLEND);
  switch (item.entity->blend) {
    case 2:
      glBlendFunc(GL_DST_COLOR, GL_ZERO);
      break;
    case 3:
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      break;
    default:
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      break;
  }
}

// Vertices and indices either in client memory or, where the context has them, in buffers.
struct Geometry {
  const Vertex* vertices;
  std::size_t vertex_count;
  const std::uint32_t* indices;
  std::size_t index_count;
  unsigned vertex_buffer, index_buffer;  // 0: draw from client memory
};

void refresh_buffers(E3DSurface& surf, const EngineState& s) {
  if (!s.have_buffer_objects) return;
  if (surf.vertex_buffer == 0) {
    glGenBuffers(1, &surf.vertex_buffer);
    glGenBuffers(1, &surf.index_buffer);
    surf.buffers_stale = true;
  }
  if (!surf.buffers_stale) return;
  glBindBuffer(GL_ARRAY_BUFFER, surf.vertex_buffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(surf.vertices.size() * sizeof(Vertex)),
               surf.vertices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, surf.index_buffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(surf.indices.size() * sizeof(std::uint32_t)),
               surf.indices.data(), GL_STATIC_DRAW);
  surf.buffers_stale = false;
}

void draw_geometry(const Geometry& g, bool textured, const glm::vec4* colors) {
  if (g.index_count == 0 || g.vertex_count == 0) return;
  const bool buffered = g.vertex_buffer != 0;
  auto at = [&](std::size_t offset) -> const void* {
    return buffered ? reinterpret_cast<const void*>(offset)
                    : reinterpret_cast<const char*>(g.vertices) + offset;
  };
  if (buffered) {
    glBindBuffer(GL_ARRAY_BUFFER, g.vertex_buffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.index_buffer);
  }
  glVertexPointer(3, GL_FLOAT, sizeof(Vertex), at(offsetof(Vertex, position)));
  glNormalPointer(GL_FLOAT, sizeof(Vertex), at(offsetof(Vertex, normal)));
  if (textured) {
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), at(offsetof(Vertex, uv)));
  } else {
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  if (colors) {
    if (buffered) glBindBuffer(GL_ARRAY_BUFFER, 0);  // the tinted colours live in client memory
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_FLOAT, sizeof(glm::vec4), colors);
  } else {
    glDisableClientState(GL_COLOR_ARRAY);
  }
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(g.index_count), GL_UNSIGNED_INT,
                 buffered ? nullptr : g.indices);
  if (buffered) {
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  }
}

float texture_scale(float v) {
  return v != 0.0f ? v : 1.0f;
}

// Where the entity's unit geometry goes in the world this frame.
glm::mat4 entity_model(const Camera& cam, const E3DEntity& e) {
  if (e.kind == Kind::Sprite) {
    const glm::vec2 half = e.sprite_half * glm::vec2(glm::length(glm::vec3(e.world[0])),
                                                     glm::length(glm::vec3(e.world[1])));
    glm::mat4 model = glm::mat4_cast(sprite_rotation(e, cam.world));
    model[0] *= half.x;
    model[1] *= half.y;
    model[3] = e.world[3];
    return model;
  }
  if (e.kind == Kind::Plane) {
    // Horizontal at the entity's height, centred under the camera, out to the far range.
    const float reach = std::min(cam.far_plane, kPlaneReachCap);
    glm::mat4 model(1.0f);
    model[0][0] = reach;
    model[2][2] = reach;
    model[3] = glm::vec4(cam.position.x, e.world[3].y, cam.position.z, 1);
    return model;
  }
  return e.world;
}

// Clips a convex polygon in view space to the side of a plane where dot(plane.xyz, p) + plane.w
// is at least 0; at most 12 corners.
int clip_to_plane(glm::vec3* poly, int n, const glm::vec4& plane) {
  glm::vec3 out[12];
  int m = 0;
  for (int i = 0; i < n; ++i) {
    const glm::vec3 p = poly[i], q = poly[(i + 1) % n];
    const float dp = glm::dot(glm::vec3(plane), p) + plane.w;
    const float dq = glm::dot(glm::vec3(plane), q) + plane.w;
    if (dp >= 0 && m < 12) out[m++] = p;
    if ((dp < 0) != (dq < 0) && m < 12) out[m++] = p + (q - p) * (dp / (dp - dq));
  }
  std::copy(out, out + m, poly);
  return m;
}

// An upper bound on the texels a pixel of the entity's texture spans (the mip level's ratio), or
// infinity where it is not known. Two cases are known:
// - a sprite facing the camera: its quad is parallel to the image, so the ratio is the same all
//   over it;
// - a sphere around the camera: every facet faces the eye, and texture coordinates run on each
//   flat facet at the rate of the ring of its vertices nearest the pole (the pole triangles take
//   their slice's middle), so the steepest rate is that of the first ring's chords.
float texels_per_pixel(const Camera& cam, const E3DEntity& e, const glm::mat4& model,
                       const EngineState& s) {
  const E3DTexture* t = e.texture;
  constexpr float kUnknown = std::numeric_limits<float>::infinity();
  if (!t || t->gl_name == 0 || t->upload_width <= 0 || t->upload_height <= 0) return kUnknown;
  const float wide = static_cast<float>(t->upload_width) / std::fabs(texture_scale(t->scale_u));
  const float tall = static_cast<float>(t->upload_height) / std::fabs(texture_scale(t->scale_v));
  const float focal = static_cast<float>(s.width) * 0.5f;  // pixels per unit at depth 1
  if (e.kind == Kind::Sprite && e.view_mode != E3D_SPRITE_FACE_CAMERA) {
    // Any flat piece at distance D from the eye, in a plane h from the eye, spans at least
    // focal * h / D^2 pixels per unit whichever way it runs; the farthest point in view bounds D.
    const glm::vec3 x(model[0]), y(model[1]);
    const glm::vec3 normal = glm::normalize(glm::cross(x, y));
    const glm::vec3 centre(model[3]);
    const float h = std::fabs(glm::dot(cam.position - centre, normal));
    // Only the part inside the view counts: the quad clipped to the frustum, in view space.
    glm::vec3 poly[12];
    int n = 0;
    for (const int k : {0, 1, 3, 2}) {  // the corners in order round the quad
      const glm::vec3 corner =
          centre + kSpriteQuad[k].position.x * x + kSpriteQuad[k].position.y * y;
      poly[n++] = glm::vec3(cam.view * glm::vec4(corner, 1));
    }
    const float ty = 1.0f / cam.aspect;  // the frustum's slope up and down
    const glm::vec4 planes[5] = {
        {0, 0, 1, -cam.near_plane}, {-1, 0, 1, 0}, {1, 0, 1, 0}, {0, -1, ty, 0}, {0, 1, ty, 0}};
    for (const glm::vec4& plane : planes) n = clip_to_plane(poly, n, plane);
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

// A sprite cut down to the part of its quad where its texture can give anything: at most an
// octagon in the sprite's own space. The quad itself is still what is drawn, inside the cut's
// box on screen: a lit sprite's colour comes from its corners, so other corners would shade it
// differently.
struct SpriteCut {
  glm::vec3 corners[8];
  int count = 0;  // corners; 0 with nothing left to draw
  bool whole = true;
};

// Clips a convex polygon in (u, v) to a * u + b * v <= c.
int clip_polygon(glm::vec2* poly, int n, float a, float b, float c) {
  glm::vec2 out[8];
  int m = 0;
  for (int i = 0; i < n; ++i) {
    const glm::vec2 p = poly[i], q = poly[(i + 1) % n];
    const float dp = a * p.x + b * p.y - c, dq = a * q.x + b * q.y - c;
    if (dp <= 0 && m < 8) out[m++] = p;
    if ((dp < 0) != (dq < 0) && dp != dq && m < 8) out[m++] = p + (q - p) * (dp / (dp - dq));
  }
  std::copy(out, out + m, poly);
  return m;
}

// Which texels a sprite can show depends on the mip levels its pixels sample and on how far the
// filter reaches, both set by the texels per pixel. A sprite facing the camera keeps that ratio
// the same all over its quad, so the levels are known; other sprites are left whole.
// `texels` is the entity's texels per pixel, as texels_per_pixel gives it.
SpriteCut cut_sprite(const E3DEntity& e, float texels) {
  SpriteCut cut;
  const E3DTexture* t = e.texture;
  if (!t || t->gl_name == 0 || e.view_mode != E3D_SPRITE_FACE_CAMERA ||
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
  glm::vec2 poly[8] = {{std::max(0.0f, f.u0 - mu), std::max(0.0f, f.v0 - mv)},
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
// list, so it hides them wherever it is. It is drawn first instead, leaving depth 0 where it is,
// and everything before it in the list fails the depth test there. Only a negative order
// qualifies: everything after it is then drawn without the depth test, over it as before, and
// never sees the mark. A masked texture would cut holes in it.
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
                  const SpriteCut& cut) {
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
               const SpriteCut& cut) {
  if (plane.kind != Kind::Plane || !(cam.position.y > plane.world[3].y)) return false;
  const int n = cut.whole ? 4 : cut.count;
  for (int i = 0; i < n; ++i) {
    const glm::vec3 local = cut.whole ? kSpriteQuad[i].position : cut.corners[i];
    if (!(glm::vec3(model * glm::vec4(local, 1)).y >= cam.position.y)) return false;
  }
  return true;
}

// A box of window pixels, rows counted from the bottom as GL does.
struct Box {
  int left, bottom, right, top;
};

// The window pixels round the cut: its corners' box on screen, a pixel wider each way. The whole
// window where a corner does not lie in front of the eye.
Box cut_box(const Camera& cam, const glm::mat4& modelview, const SpriteCut& cut,
            const EngineState& s) {
  const Box window{0, 0, s.width, s.height};
  const glm::mat4 clip = projection(cam) * modelview;
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (int i = 0; i < cut.count; ++i) {
    const glm::vec4 p = clip * glm::vec4(cut.corners[i], 1);
    if (!(p.w > cam.near_plane * 0.5f)) return window;
    const float x = (p.x / p.w * 0.5f + 0.5f) * static_cast<float>(s.width);
    const float y = (p.y / p.w * 0.5f + 0.5f) * static_cast<float>(s.height);
    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
  return Box{std::clamp(static_cast<int>(std::floor(x0)) - 1, 0, s.width),
             std::clamp(static_cast<int>(std::floor(y0)) - 1, 0, s.height),
             std::clamp(static_cast<int>(std::ceil(x1)) + 1, 0, s.width),
             std::clamp(static_cast<int>(std::ceil(y1)) + 1, 0, s.height)};
}

// The lowest window row that the ground plane drawn as the cover may leave uncovered: every row
// below it lies wholly under the horizon, where each line of sight meets the plane well inside
// its reach. Layers drawn before the cover would fail the depth test there anyway; cut off by
// the scissor, those rows are not even rasterised. 0 where that cannot be shown.
int ground_row(const Camera& cam, const E3DEntity& plane, const EngineState& s) {
  if (plane.kind != Kind::Plane) return 0;
  const float height = cam.position.y - plane.world[3].y;
  // High enough that the ground under every pixel lies beyond the near plane.
  if (!(height > 4.0f * cam.near_plane)) return 0;
  // A pixel's line of sight in view space is (x, y / aspect, 1) for x, y in -1..1; it is level
  // where a * x + b * y / aspect + c = 0, with a, b, c the world heights of the view axes.
  const glm::mat3 axes = glm::mat3_cast(cam.rotation);
  const float a = axes[0].y, b = axes[1].y, c = axes[2].y;
  if (!(b > 0.05f)) return 0;  // the camera upside down or nearly on its side
  float lowest = 1.0f;
  for (const float x : {-1.0f, 1.0f}) lowest = std::min(lowest, -cam.aspect * (c + a * x) / b);
  const float row = (lowest * 0.5f + 0.5f) * static_cast<float>(s.height) - 2.0f;
  return std::clamp(static_cast<int>(std::floor(row)), 0, s.height);
}

enum class Pass {
  Normal,
  UnderCover,  // drawn before the cover: its pixels are rejected where the cover will go
  Cover,       // the cover itself, drawn first: its colour, and depth 0 to mark where it is
};

// `model` and `texels` are the entity's placement this frame and its texels per pixel (infinity
// where unknown or not worked out), found once by the caller for every use.
void draw_item(const Camera& cam, const DrawItem& item, EngineState& s, Pass pass,
               const glm::mat4& model, float texels, const SpriteCut* cut, int floor_row) {
  E3DEntity& e = *item.entity;

  glDepthRange(0.0, 1.0);
  glDepthFunc(GL_LEQUAL);
  if (pass == Pass::Cover) {
    // Depth 0 where the cover is. Depth-tested geometry lies beyond the near plane, so deeper
    // than 0 (short of a fragment within one depth step of it), and fails there.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glDepthMask(GL_TRUE);
    glDepthRange(0.0, 0.0);
  } else if (e.order == 0) {
    glEnable(GL_DEPTH_TEST);
    glDepthMask(item.blended ? GL_FALSE : GL_TRUE);
  } else if (pass == Pass::UnderCover) {
    // No depth test of its own: a fragment at depth 0 fails only against the cover's mark.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_NOTEQUAL);
    glDepthRange(0.0, 0.0);
    glDepthMask(GL_FALSE);
  } else {
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
  }
  apply_blend(item);
  if (e.fx & E3D_FX_NO_CULLING) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
  }
  if (e.fx & E3D_FX_FULLBRIGHT) {
    glDisable(GL_LIGHTING);
  } else {
    glEnable(GL_LIGHTING);
  }
  glShadeModel((e.fx & E3D_FX_FLAT) ? GL_FLAT : GL_SMOOTH);
  const glm::vec4 tint(e.color / 255.0f, e.alpha);
  glColor4f(tint.r, tint.g, tint.b, tint.a);

  const E3DTexture* tex = e.texture;
  const bool textured = tex && tex->gl_name != 0;
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  if (textured) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, tex->gl_name);
    // Where no pixel can be minified the mip levels are never read: the plain filter gives the
    // same picture without working out a level for every pixel.
    const bool magnified = kLevelMargin * texels <= 1.0f;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    magnified ? GL_LINEAR : GL_LINEAR_MIPMAP_LINEAR);
    const float su = texture_scale(tex->scale_u), sv = texture_scale(tex->scale_v);
    if (e.kind == Kind::Plane) {
      // Texture coordinates stay fixed in the world as the plane follows the camera.
      const float reach = model[0][0];
      glTranslatef(std::fmod(cam.position.x / su, 1.0f), std::fmod(-cam.position.z / sv, 1.0f), 0);
      glScalef(reach / su, reach / sv, 1);
    } else {
      glScalef(1.0f / su, 1.0f / sv, 1.0f);
    }
  } else {
    glDisable(GL_TEXTURE_2D);
  }
  if (textured && tex->masked) {
    glEnable(GL_ALPHA_TEST);
  } else {
    glDisable(GL_ALPHA_TEST);
  }

  glMatrixMode(GL_MODELVIEW);
  const glm::mat4 modelview = cam.view * model;
  glLoadMatrixf(&modelview[0][0]);
  // A mirroring scale (an odd number of negative axes) turns the winding around on screen.
  glFrontFace(glm::determinant(glm::mat3(model)) < 0.0f ? GL_CCW : GL_CW);

  if (e.kind == Kind::Sprite) {
    Box box{0, floor_row, s.width, s.height};
    if (cut && !cut->whole) {
      const Box around = cut_box(cam, modelview, *cut, s);
      box = Box{std::max(box.left, around.left), std::max(box.bottom, around.bottom),
                std::min(box.right, around.right), std::min(box.top, around.top)};
    }
    if (box.right <= box.left || box.top <= box.bottom) return;  // nothing of it can show
    if (box.left > 0 || box.bottom > 0 || box.right < s.width || box.top < s.height) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(box.left, box.bottom, box.right - box.left, box.top - box.bottom);
    }
    draw_geometry(
        Geometry{kSpriteQuad, 4, kSpriteIndices, 6, s.sprite_vertex_buffer, s.sprite_index_buffer},
        textured, nullptr);
    glDisable(GL_SCISSOR_TEST);
  } else {
    const bool vertex_colors = (e.fx & E3D_FX_VERTEX_COLORS) != 0;
    if (floor_row >= s.height) return;  // all of it under the ground
    if (floor_row > 0) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(0, floor_row, s.width, s.height - floor_row);
    }
    for (auto& surf : e.surfaces) {
      refresh_normals(*surf);
      const glm::vec4* colors = nullptr;
      if (vertex_colors) {
        // Vertex colours replace the entity colour; the entity's alpha still applies.
        s.scratch_colors.resize(surf->vertices.size());
        for (std::size_t i = 0; i < surf->vertices.size(); ++i) {
          const glm::vec4& c = surf->vertices[i].color;
          s.scratch_colors[i] = glm::vec4(c.r, c.g, c.b, c.a * e.alpha);
        }
        colors = s.scratch_colors.data();
      }
      refresh_buffers(*surf, s);
      draw_geometry(Geometry{surf->vertices.data(), surf->vertices.size(), surf->indices.data(),
                             surf->indices.size(), surf->vertex_buffer, surf->index_buffer},
                    textured, colors);
    }
    glDisable(GL_SCISSOR_TEST);
  }
}

void render_camera(const E3DEntity& camera_entity, EngineState& s) {
  const Camera cam = make_camera(camera_entity, s.width, s.height);
  glMatrixMode(GL_PROJECTION);
  const glm::mat4 proj = projection(cam);
  glLoadMatrixf(&proj[0][0]);
  set_lights(cam, s);
  build_draw_list(cam, s);
  const bool thrifty = s.shade_only_visible;
  constexpr float kUnknown = std::numeric_limits<float>::infinity();
  // The texels per pixel decide both the sprite's cut and its filter; without the savings the
  // filter stays trilinear, as an unknown ratio leaves it.
  auto texels_of = [&](const E3DEntity& e, const glm::mat4& model) {
    return thrifty ? texels_per_pixel(cam, e, model, s) : kUnknown;
  };
  const int cover = thrifty ? find_cover(s) : -1;
  if (cover >= 0) {
    const DrawItem& item = s.draw_list[static_cast<std::size_t>(cover)];
    const glm::mat4 model = entity_model(cam, *item.entity);
    draw_item(cam, item, s, Pass::Cover, model, texels_of(*item.entity, model), nullptr, 0);
  }
  const int floor_row =
      cover >= 0 ? ground_row(cam, *s.draw_list[static_cast<std::size_t>(cover)].entity, s) : 0;
  for (std::size_t i = 0; i < s.draw_list.size(); ++i) {
    if (static_cast<int>(i) == cover) continue;  // drawn already
    const DrawItem& item = s.draw_list[i];
    const E3DEntity& e = *item.entity;
    bool under_cover = static_cast<int>(i) < cover;
    const glm::mat4 model = entity_model(cam, e);
    const float texels = texels_of(e, model);
    SpriteCut cut;
    if (thrifty) {
      if (adds_nothing(item)) continue;
      if (e.kind == Kind::Sprite) {
        cut = cut_sprite(e, texels);
        if (!cut.whole && cut.count == 0) continue;
        if (under_cover) {
          const E3DEntity& ground = *s.draw_list[static_cast<std::size_t>(cover)].entity;
          if (under_ground(cam, ground, model, cut)) continue;
          // Wholly above the eye it never meets the ground on screen: no test needed there.
          if (above_eye(cam, ground, model, cut)) under_cover = false;
        }
      }
    }
    draw_item(cam, item, s, under_cover ? Pass::UnderCover : Pass::Normal, model, texels, &cut,
              under_cover ? floor_row : 0);
  }
  glDepthRange(0.0, 1.0);
  glDepthFunc(GL_LEQUAL);
}

}  // namespace

void release_buffers(E3DEntity& e) {
  const EngineState& s = state();
  for (auto& surf : e.surfaces) {
    if (s.graphics_ready && s.have_buffer_objects && surf->vertex_buffer != 0) {
      glDeleteBuffers(1, &surf->vertex_buffer);
      glDeleteBuffers(1, &surf->index_buffer);
    }
    surf->vertex_buffer = surf->index_buffer = 0;
    surf->buffers_stale = true;
  }
}

}  // namespace e3d

using namespace e3d;

extern "C" {

void Graphics3D(int width, int height, int /*depth*/, int /*mode*/, int /*rate*/) {
  EngineState& s = state();
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (!version) {
    report("Graphics3D: no OpenGL context is current");
    s.graphics_ready = false;
    return;
  }
  int major = 1, minor = 0;
  std::sscanf(version, "%d.%d", &major, &minor);
  const int ver = major * 10 + minor;
  const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  s.npot_textures = ver >= 20 || has_extension(ext, "GL_ARB_texture_non_power_of_two");
  s.max_anisotropy = 1.0f;
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if ((has_extension(ext, "GL_EXT_texture_filter_anisotropic") ||
       has_extension(ext, "GL_ARB_texture_filter_anisotropic")) &&
      !software_rasteriser(renderer)) {
    GLfloat most = 1.0f;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &most);
    s.max_anisotropy = std::clamp(static_cast<float>(most), 1.0f, kMaxAnisotropy);
  }
  s.blend_equation = ver >= 14;
  s.have_buffer_objects = ver >= 15;
  s.have_programs = ver >= 20;
  GLint units = 1;
  glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
  s.texture_units = std::clamp(static_cast<int>(units), 1, 8);
  if (width <= 0 || height <= 0) {
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    width = viewport[2];
    height = viewport[3];
  }
  s.width = width;
  s.height = height;
  if (s.have_buffer_objects && s.sprite_vertex_buffer == 0) {
    glGenBuffers(1, &s.sprite_vertex_buffer);
    glBindBuffer(GL_ARRAY_BUFFER, s.sprite_vertex_buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(kSpriteQuad), kSpriteQuad, GL_STATIC_DRAW);
    glGenBuffers(1, &s.sprite_index_buffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.sprite_index_buffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(kSpriteIndices), kSpriteIndices, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  }
  s.graphics_ready = true;
  upload_pending_textures();
}

void RenderWorld(void) {
  EngineState& s = state();
  if (!s.graphics_ready) return;
  update_world_matrices();
  set_base_state(s);
  glClearColor(0, 0, 0, 1);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  bool first = true;
  for (const auto& owned : s.entities) {
    if (owned->kind != Kind::Camera || !owned->shown) continue;
    if (!first) {
      glDepthMask(GL_TRUE);
      glClear(GL_DEPTH_BUFFER_BIT);
    }
    first = false;
    render_camera(*owned, s);
  }
  // Hand the context back as fixed-function code that follows expects it: client arrays off,
  // the texture matrix the identity on every unit (unit 0 active), the alpha function GL's own
  // default, and the modelview matrix current.
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  for (int unit = s.texture_units - 1; unit >= 0; --unit) {
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    glClientActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
  }
  glAlphaFunc(GL_ALWAYS, 0.0f);
  glMatrixMode(GL_MODELVIEW);
}

}  // extern "C"
