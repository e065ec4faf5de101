/* draw.cpp — binding to a context and drawing the world: each shown camera in creation order, its draw list
   (shown, drawable, in the frustum, not enclosed) sorted into order groups with opaque before
   blended, and each entry drawn in small steps — depth use, surface state, texture, placement,
   geometry — inside the box of the window that visibility leaves it. */
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "render/camera.h"
#include "api/diagnostics.h"
#include "scene/engine_state.h"
#include "render/gl_state.h"
#include "render/ground.h"
#include "render/shell_bands.h"
#include "render/visibility.h"

namespace e3d {
namespace {

bool is_drawable(const E3DEntity& e) {
  return e.kind == Kind::Mesh || e.kind == Kind::Plane || e.kind == Kind::Sprite;
}

bool needs_blending(E3DEntity& e) {
  if (e.alpha < 1.0f || e.blend != E3D_BLEND_ALPHA || (e.fx & E3D_FX_FORCE_BLEND)) return true;
  if (e.texture && e.texture->has_alpha) return true;
  if (!e.texture) {  // a mesh file's material texture with alpha
    for (const auto& surf : e.surfaces) {
      const E3DTexture* t = surf->texture ? state().texture_handles.find(surf->texture) : nullptr;
      if (t && t->has_alpha) return true;
    }
  }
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
    return glm::length(e.sprite().half * glm::vec2(sx, sy));
  }
  return local_radius(e) * max_axis_scale(e.world);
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
  drop_enclosed(cam, s);
  std::sort(s.draw_list.begin(), s.draw_list.end(), draw_before);
}

// Vertices and indices either in client memory or, where the context has them, in buffers.
struct Geometry {
  const Vertex* vertices;
  std::size_t vertex_count;
  const std::uint32_t* indices;
  std::size_t index_count;
  unsigned vertex_buffer, index_buffer;  // 0: draw from client memory
  std::size_t first_index = 0;           // the first of the index_count indices drawn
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

// `colors`, where given, are per-vertex colours in client memory, `color_stride` bytes apart.
// `edge_fade`: the same texture coordinates go to unit 1 as well, where the edge mask is bound.
void draw_geometry(const Geometry& g, bool textured, const glm::vec4* colors,
                   std::size_t color_stride = sizeof(glm::vec4), bool edge_fade = false) {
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
  if (edge_fade) {
    glClientActiveTexture(GL_TEXTURE1);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), at(offsetof(Vertex, uv)));
    glClientActiveTexture(GL_TEXTURE0);
  }
  if (colors) {
    if (buffered) glBindBuffer(GL_ARRAY_BUFFER, 0);  // the tinted colours live in client memory
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_FLOAT, static_cast<GLsizei>(color_stride), colors);
  } else {
    glDisableClientState(GL_COLOR_ARRAY);
  }
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(g.index_count), GL_UNSIGNED_INT,
                 buffered ? reinterpret_cast<const void*>(g.first_index * sizeof(std::uint32_t))
                          : g.indices + g.first_index);
  if (buffered) {
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  }
}

// The depth use of a draw: its order and blending, or its part in the cover's pass.
DepthUse depth_use(const DrawItem& item, Pass pass) {
  switch (pass) {
    case Pass::Cover:
      return DepthUse::Mark;
    case Pass::UnderCover:
      // Non-zero orders have no depth test of their own: a fragment fails only at the mark.
      if (item.entity->order != 0) return DepthUse::AvoidMark;
      break;
    case Pass::Normal:
      break;
  }
  if (item.entity->order != 0) return DepthUse::Ignore;
  return item.blended ? DepthUse::TestOnly : DepthUse::TestAndWrite;
}

// Blending, culling, lighting, shading and the entity's colour and alpha.
void set_surface_state(const DrawItem& item) {
  const E3DEntity& e = *item.entity;
  set_blend(item.blended, e.blend);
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
  glColor4f(e.color.r / 255.0f, e.color.g / 255.0f, e.color.b / 255.0f, e.alpha);
}

// Binds a texture for the entity (its own, or a surface's) with its filter, its wrap in v and
// its texture matrix; false when there is none. (The ground's coordinates come final from
// clip_ground.)
bool set_texture(const E3DEntity& e, const E3DTexture* tex, float texels) {
  const bool textured = tex && tex->gl_name != 0;
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  if (!textured) {
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
    return false;
  }
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, tex->gl_name);
  // Where no pixel can be minified the mip levels are never read: the plain filter gives the
  // same picture without working out a level for every pixel.
  const bool magnified = kLevelMargin * texels <= 1.0f;
  const bool nearest = (tex->flags & E3D_TEXTURE_NEAREST) != 0;  // level 0 alone, unfiltered
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  nearest ? GL_NEAREST : magnified ? GL_LINEAR : GL_LINEAR_MIPMAP_LINEAR);
  const float su = texture_scale(tex->scale_u), sv = texture_scale(tex->scale_v);
  // A sphere's v runs from pole to pole. Where the image spans it at most once, nothing lies
  // beyond its top and bottom rows: repeating would filter each pole's row together with the
  // opposite one, a dot of the wrong colour where the pole fan meets.
  const bool clamp_v = (tex->flags & E3D_TEXTURE_CLAMP_V) || (is_shell(e) && sv >= 1.0f);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, clamp_v ? GL_CLAMP_TO_EDGE : GL_REPEAT);
  glScalef(1.0f / su, 1.0f / sv, 1.0f);
  if (tex->masked) {
    glEnable(GL_ALPHA_TEST);
  } else {
    glDisable(GL_ALPHA_TEST);
  }
  return true;
}

void set_placement(const Camera& cam, const glm::mat4& model) {
  glMatrixMode(GL_MODELVIEW);
  const glm::mat4 modelview = cam.view * model;
  glLoadMatrixf(&modelview[0][0]);
  // A mirroring scale (an odd number of negative axes) turns the winding around on screen.
  glFrontFace(glm::determinant(glm::mat3(model)) < 0.0f ? GL_CCW : GL_CW);
}

// A surface's material texture (from a mesh file), where the entity has none of its own and the
// texture is still there.
const E3DTexture* material_texture(const E3DEntity& e, const E3DSurface& surf) {
  return e.texture || surf.texture == 0 ? nullptr : state().texture_handles.find(surf.texture);
}

void draw_surfaces(E3DEntity& e, EngineState& s, bool textured, float texels) {
  const bool vertex_colors = (e.fx & E3D_FX_VERTEX_COLORS) != 0;
  for (auto& surf : e.surfaces) {
    refresh_normals(*surf);
    // A material changes the colour and texture for this surface alone; they are put back after.
    const E3DTexture* own = material_texture(e, *surf);
    const bool material = surf->has_color || own;
    const bool surf_textured = own ? set_texture(e, own, texels) : textured;
    if (surf->has_color) {
      const glm::vec3 c = e.color * surf->color / (255.0f * 255.0f);
      glColor4f(c.r, c.g, c.b, e.alpha);
    }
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
                  surf_textured, colors);
    if (material) {
      glColor4f(e.color.r / 255.0f, e.color.g / 255.0f, e.color.b / 255.0f, e.alpha);
      if (own) set_texture(e, e.texture, texels);
    }
  }
}

// A sky sphere round the camera: the band between its poles that no pixel minifies is drawn
// with the plain filter, the stacks round the poles with the mip levels (shell_bands.cpp).
void draw_shell(const Camera& cam, E3DEntity& e, EngineState& s, float texels) {
  const ShellBands bands = shell_bands(cam, e);
  E3DSurface& surf = *e.surfaces[0];
  if (bands.band_first >= bands.band_end || (e.fx & E3D_FX_VERTEX_COLORS)) {
    draw_surfaces(e, s, true, texels);
    return;
  }
  refresh_normals(surf);
  refresh_buffers(surf, s);
  auto range = [&](std::size_t first, std::size_t end) {
    if (end <= first) return;
    draw_geometry(Geometry{surf.vertices.data(), surf.vertices.size(), surf.indices.data(),
                           end - first, surf.vertex_buffer, surf.index_buffer, first},
                  true, nullptr);
  };
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  range(bands.band_first, bands.band_end);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  range(0, bands.band_first);
  range(bands.band_end, surf.indices.size());
}

// The ground comes clipped to the view, lit and with its texture coordinates final, in view
// space: GL only rasterises it.
void draw_ground(const Camera& cam, const E3DEntity& e, EngineState& s, const glm::mat4& model,
                 bool textured) {
  clip_ground(cam, e, model, s, s.ground);
  if (s.ground.indices.empty()) return;
  glDisable(GL_LIGHTING);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glFrontFace(GL_CW);
  const Vertex* v = s.ground.vertices.data();
  draw_geometry(
      Geometry{v, s.ground.vertices.size(), s.ground.indices.data(), s.ground.indices.size(), 0, 0},
      textured, &v->color, sizeof(Vertex));
}

// The edge mask: white, opaque inside, clear on its border, and a mip chain that keeps the
// fade between the same number of texels at every level. Modulating a sprite's alpha with it,
// the mip level the filter picks makes the fade a fixed width on screen wherever the edge lies:
// a far edge seen at a grazing angle (the cloud layer's) is smoothed like a near one instead of
// stepping and crawling as the view turns. The fade spans two texels of the level, about two
// pixels across the edge: with one, an edge that crosses the window aslant (the layer's corner
// seen on a diagonal) moved by part of a pixel in a pan changed its pixels by up to a fifth of
// its contrast, while a level edge only slides along its own row. Inside, the mask is exactly 1.
constexpr int kEdgeMaskLevels = 7;  // 64 x 64 down to 1 x 1
constexpr int kEdgeFadeTexels = 2;  // texels from the clear border to the first opaque one
constexpr int kEdgeFadeFrom = 8;    // levels this wide and wider fade over kEdgeFadeTexels
constexpr int kOpaque = 255;

void make_edge_mask(EngineState& s) {
  if (s.edge_mask != 0 || s.texture_units < 2) return;
  glGenTextures(1, &s.edge_mask);
  glBindTexture(GL_TEXTURE_2D, s.edge_mask);
  std::vector<std::uint8_t> level;
  for (int k = 0; k < kEdgeMaskLevels; ++k) {
    const int n = 1 << (kEdgeMaskLevels - 1 - k);
    level.assign(static_cast<std::size_t>(n) * n, kOpaque);
    // The narrow levels keep an opaque middle: a one-texel border, or none at 2 x 2 and 1 x 1.
    const int fade = n >= kEdgeFadeFrom ? kEdgeFadeTexels : 1;
    if (n > 2) {
      for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
          const int from_border = std::min({x, y, n - 1 - x, n - 1 - y});
          level[static_cast<std::size_t>(y) * n + x] =
              static_cast<std::uint8_t>(std::min(kOpaque, from_border * kOpaque / fade));
        }
      }
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, k, GL_ALPHA, n, n, 0, GL_ALPHA, GL_UNSIGNED_BYTE, level.data());
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
}

// A blended sprite whose texture gives something right at the quad's edge (tiled, or reaching
// its own border): there the quad's edge itself is what shows, and is faded.
bool fades_edge(const DrawItem& item, const EngineState& s) {
  const E3DEntity& e = *item.entity;
  const E3DTexture* t = e.texture;
  if (s.edge_mask == 0 || e.kind != Kind::Sprite || !item.blended || !t || t->gl_name == 0)
    return false;
  if (e.blend != E3D_BLEND_ALPHA && e.blend != E3D_BLEND_ADD) return false;
  if (texture_scale(t->scale_u) != 1.0f || texture_scale(t->scale_v) != 1.0f) return true;
  const auto& reach = e.blend == E3D_BLEND_ADD ? t->colour_reach : t->alpha_reach;
  if (reach.empty()) return true;
  const Footprint& f = reach[0];
  return !f.empty && (f.u0 <= 0.0f || f.u1 >= 1.0f || f.v0 <= 0.0f || f.v1 >= 1.0f);
}

void set_edge_fade(bool on, const EngineState& s) {
  glActiveTexture(GL_TEXTURE1);
  if (on) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, s.edge_mask);
  } else {
    glDisable(GL_TEXTURE_2D);
    glClientActiveTexture(GL_TEXTURE1);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glClientActiveTexture(GL_TEXTURE0);
  }
  glActiveTexture(GL_TEXTURE0);
}

// Sets the scissor to the box, or turns it off where the box is the whole viewport. The box is
// in the viewport's pixels; the scissor takes the window's.
void set_scissor(const PixelBox& box, const Camera& cam) {
  if (box.left > 0 || box.bottom > 0 || box.right < cam.width || box.top < cam.height) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(cam.x + box.left, cam.y + box.bottom, box.right - box.left, box.top - box.bottom);
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
}

bool empty(const PixelBox& b) {
  return b.right <= b.left || b.top <= b.bottom;
}

// A sprite inside `box`. One whose edge fades is drawn with the edge mask only round its edge
// on screen, and without it (the mask is 1 there) in the rest of the box, cut into at most four
// pieces round the edge's: each pixel is drawn once either way.
void draw_sprite(const Camera& cam, const DrawItem& item, EngineState& s, const PixelBox& box,
                 const glm::mat4& model, bool textured) {
  const Geometry quad{kSpriteQuad,          4, kSpriteIndices, 6, s.sprite_vertex_buffer,
                      s.sprite_index_buffer};
  PixelBox edge{0, 0, 0, 0};
  if (fades_edge(item, s) && edge_box(cam, model, &edge)) {
    edge = PixelBox{std::max(edge.left, box.left), std::max(edge.bottom, box.bottom),
               std::min(edge.right, box.right), std::min(edge.top, box.top)};
  }
  if (empty(edge)) {
    set_scissor(box, cam);
    draw_geometry(quad, textured, nullptr);
    return;
  }
  const PixelBox rest[4] = {{box.left, box.bottom, box.right, edge.bottom},
                       {box.left, edge.top, box.right, box.top},
                       {box.left, edge.bottom, edge.left, edge.top},
                       {edge.right, edge.bottom, box.right, edge.top}};
  for (const PixelBox& piece : rest) {
    if (empty(piece)) continue;
    set_scissor(piece, cam);
    draw_geometry(quad, textured, nullptr);
  }
  set_edge_fade(true, s);
  set_scissor(edge, cam);
  draw_geometry(quad, textured, nullptr, sizeof(glm::vec4), true);
  set_edge_fade(false, s);
}

void draw_item(const Camera& cam, const DrawItem& item, EngineState& s, const ItemVisibility& shown,
               const glm::mat4& model, float texels) {
  E3DEntity& e = *item.entity;
  set_depth_use(depth_use(item, shown.pass));
  set_surface_state(item);
  const bool textured = set_texture(e, e.texture, texels);
  set_placement(cam, model);
  if (e.kind == Kind::Sprite) {
    draw_sprite(cam, item, s, shown.box, model, textured);
  } else {
    set_scissor(shown.box, cam);
    if (e.kind == Kind::Plane) {
      draw_ground(cam, e, s, model, textured);
    } else if (textured && is_shell(e) && std::isfinite(texels) && kLevelMargin * texels > 1.0f) {
      draw_shell(cam, e, s, texels);
    } else {
      draw_surfaces(e, s, textured, texels);
    }
  }
  glDisable(GL_SCISSOR_TEST);
}

void render_camera(const E3DEntity& camera_entity, EngineState& s) {
  const Camera cam = make_camera(camera_entity, s.width, s.height);
  glViewport(cam.x, cam.y, cam.width, cam.height);
  const CameraData& settings = camera_entity.camera();
  if (settings.clears_colour) {
    const glm::vec3 c = settings.clear_colour / 255.0f;
    glEnable(GL_SCISSOR_TEST);
    glScissor(cam.x, cam.y, cam.width, cam.height);
    glClearColor(c.r, c.g, c.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
  }
  const bool fog = settings.fog_mode == E3D_FOG_LINEAR;
  if (fog) {
    const glm::vec4 colour(settings.fog_colour / 255.0f, 1.0f);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_START, settings.fog_near);
    glFogf(GL_FOG_END, settings.fog_far);
    glFogfv(GL_FOG_COLOR, &colour[0]);
  }
  glMatrixMode(GL_PROJECTION);
  const glm::mat4 proj = projection(cam);
  glLoadMatrixf(&proj[0][0]);
  set_lights(cam, s);
  build_draw_list(cam, s);
  const Visibility vis = plan_visibility(cam, s);
  // The texels per pixel decide both a sprite's visible part and its filter; with the visibility
  // tests off the filter stays trilinear, as an unknown ratio leaves it.
  auto texels_of = [&](const E3DEntity& e, const glm::mat4& model) {
    return vis.on ? texels_per_pixel(cam, e, model) : std::numeric_limits<float>::infinity();
  };
  // The cover goes first, marking where it is; then the list in order without it.
  auto draw_entry = [&](int i) {
    const DrawItem& item = s.draw_list[static_cast<std::size_t>(i)];
    const glm::mat4 model = entity_model(cam, *item.entity);
    const float texels = texels_of(*item.entity, model);
    const ItemVisibility shown = item_visibility(cam, vis, s, i, model, texels);
    if (shown.skip) return;
    if (fog) {
      if (item.entity->fx & E3D_FX_NO_FOG) {
        glDisable(GL_FOG);
      } else {
        glEnable(GL_FOG);
      }
    }
    draw_item(cam, item, s, shown, model, texels);
  };
  if (vis.cover >= 0) draw_entry(vis.cover);
  for (int i = 0; i < static_cast<int>(s.draw_list.size()); ++i) {
    if (i != vis.cover) draw_entry(i);
  }
  set_depth_use(DepthUse::TestAndWrite);
  glDisable(GL_FOG);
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

bool bind_graphics(int width, int height) {
  EngineState& s = state();
  s.graphics_ready = false;
  if (const char* why = probe_capabilities(s)) {
    report("Graphics3D: %s; nothing will be drawn", why);
    return false;
  }
  if (width <= 0 || height <= 0) {
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    width = viewport[2];
    height = viewport[3];
  }
  // Kept far inside int, as camera viewports are, so that sums of the two cannot overflow.
  constexpr int kMaxWindowPixels = 1 << 24;
  s.width = std::min(width, kMaxWindowPixels);
  s.height = std::min(height, kMaxWindowPixels);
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
  make_edge_mask(s);
  s.graphics_ready = true;
  upload_pending_textures();
  return true;
}

void render_world() {
  EngineState& s = state();
  if (!s.graphics_ready) return;
  update_world_matrices();
  s.lighting = gather_lighting(s);
  set_frame_state(s);
  glClearColor(0, 0, 0, 1);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  bool first = true;
  for (const auto& owned : s.entities) {
    if (owned->kind != Kind::Camera || !owned->shown) continue;
    if (!first) glClear(GL_DEPTH_BUFFER_BIT);  // each camera ends with depth writes on
    first = false;
    render_camera(*owned, s);
  }
  hand_back_state(s);
}

}  // namespace e3d
