/* gl_state.cpp — capability probing and the engine's fixed-function state: one function sets
   everything a frame relies on, one hands the context back, and the per-draw depth and blend
   modes are each written here once. */
#include "render/gl_state.h"

#include "render/camera.h"
#include "render/lighting.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

namespace e3d {
namespace {

constexpr int kMaxTextureUnits = 8;
constexpr const char* kEsVersionPrefix = "OpenGL ES";
constexpr int kFirstVersionWithProfiles = 32;       // 3.2
constexpr int kFirstVersionWithContextFlags = 30;   // 3.0
constexpr int kStaleErrors = 16;                    // errors cleared before the depth query
constexpr float kNoSpotCutoff = 180.0f;  // GL's value for a light that shines every way
constexpr int kClipPlanes = 6;
// Enough to keep the cloud layer sharp towards the horizon; more costs fill for no visible gain.
constexpr float kMaxAnisotropy = 8.0f;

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

// Every texture unit back to GL's defaults as far as the engine and the code after it care:
// no target or coordinate generation enabled, no coordinate array, modulation, the identity
// texture matrix, nothing bound. Unit 0 is left active (server and client side).
void reset_texture_units(const EngineState& s) {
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
    glBindTexture(GL_TEXTURE_2D, 0);
  }
}

}  // namespace

const char* probe_capabilities(EngineState& s) {
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (!version) return "no OpenGL context is current";
  // The engine draws with the fixed-function pipeline: an ES context, a core profile or a
  // forward-compatible context has none, and would draw nothing while GL reports errors.
  if (std::strncmp(version, kEsVersionPrefix, std::strlen(kEsVersionPrefix)) == 0)
    return "an OpenGL ES context has no fixed-function pipeline";
  int major = 1, minor = 0;
  std::sscanf(version, "%d.%d", &major, &minor);
  const int ver = major * 10 + minor;
  if (ver >= kFirstVersionWithProfiles) {
    GLint profile = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    if (profile & GL_CONTEXT_CORE_PROFILE_BIT)
      return "a core-profile context has no fixed-function pipeline";
  }
  if (ver >= kFirstVersionWithContextFlags) {
    GLint flags = 0;
    glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
    if (flags & GL_CONTEXT_FLAG_FORWARD_COMPATIBLE_BIT)
      return "a forward-compatible context has no fixed-function pipeline";
  }
  for (int i = 0; i < kStaleErrors && glGetError() != GL_NO_ERROR; ++i) {
  }  // errors left by earlier calls, or by a query this context lacks
  GLint depth_bits = 0;
  glGetIntegerv(GL_DEPTH_BITS, &depth_bits);
  if (depth_bits <= 0) return "the context has no depth buffer";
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
  s.texture_units = std::clamp(static_cast<int>(units), 1, kMaxTextureUnits);
  return nullptr;
}

void set_depth_use(DepthUse use) {
  // Depth 0 marks where a draw covers everything: depth-tested geometry lies beyond the near
  // plane, so deeper than 0 (short of a fragment within one depth step of it), and fails there.
  const bool at_mark = use == DepthUse::Mark || use == DepthUse::AvoidMark;
  if (use == DepthUse::Ignore) {
    glDisable(GL_DEPTH_TEST);
  } else {
    glEnable(GL_DEPTH_TEST);
  }
  glDepthFunc(use == DepthUse::Mark        ? GL_ALWAYS
              : use == DepthUse::AvoidMark ? GL_NOTEQUAL
                                           : GL_LEQUAL);
  glDepthMask(use == DepthUse::TestAndWrite || use == DepthUse::Mark ? GL_TRUE : GL_FALSE);
  glDepthRange(0.0, at_mark ? 0.0 : 1.0);
}

void set_blend(bool blended, int blend) {
  if (!blended) {
    glDisable(GL_BLEND);
    return;
  }
  glEnable(GL_BLEND);
  switch (blend) {
    case E3D_BLEND_MULTIPLY:
      glBlendFunc(GL_DST_COLOR, GL_ZERO);
      break;
    case E3D_BLEND_ADD:
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      break;
    default:
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      break;
  }
}

void set_frame_state(const EngineState& s) {
  if (s.have_programs) glUseProgram(0);
  if (s.have_buffer_objects) {
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  }
  reset_texture_units(s);

  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_INDEX_ARRAY);
  glDisableClientState(GL_EDGE_FLAG_ARRAY);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);

  glDisable(GL_ALPHA_TEST);
  glAlphaFunc(GL_GREATER, 0.5f);  // masked textures: black texels carry alpha 0
  set_blend(false, E3D_BLEND_ALPHA);
  glBlendFunc(GL_ONE, GL_ZERO);
  if (s.blend_equation) glBlendEquation(GL_FUNC_ADD);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_FOG);
  glDisable(GL_COLOR_LOGIC_OP);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_POLYGON_STIPPLE);
  glDisable(GL_AUTO_NORMAL);
  for (int i = 0; i < kClipPlanes; ++i) glDisable(static_cast<GLenum>(GL_CLIP_PLANE0 + i));
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  set_depth_use(DepthUse::TestAndWrite);

  glFrontFace(GL_CW);  // our front winding, seen through a left-handed projection
  glCullFace(GL_BACK);
  glEnable(GL_CULL_FACE);

  glEnable(GL_NORMALIZE);  // entities are scaled, often unevenly
  glShadeModel(GL_SMOOTH);
  glEnable(GL_LIGHTING);
  // The ambient light of the frame's one description of its lights.
  const GLfloat ambient[4] = {s.lighting.ambient.r, s.lighting.ambient.g, s.lighting.ambient.b,
                              1.0f};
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
  const GLfloat black[4] = {0, 0, 0, 1};
  for (int n = 0; n < s.lighting.count; ++n) {
    const LightSource& src = s.lighting.lights[n];
    const GLenum light = static_cast<GLenum>(GL_LIGHT0 + n);
    const glm::vec3& pos = src.position;
    const glm::vec3& dir = src.direction;
    const GLfloat diffuse[4] = {src.diffuse.r, src.diffuse.g, src.diffuse.b, 1};
    glLightfv(light, GL_AMBIENT, black);
    glLightfv(light, GL_DIFFUSE, diffuse);
    glLightfv(light, GL_SPECULAR, black);
    glLightf(light, GL_CONSTANT_ATTENUATION, 1.0f);
    glLightf(light, GL_LINEAR_ATTENUATION, 0.0f);
    // With a range, 1 / (1 + (d / range)^2): half strength at that distance. GL ignores the
    // attenuation of directional lights.
    glLightf(light, GL_QUADRATIC_ATTENUATION,
             src.range > 0.0f ? 1.0f / (src.range * src.range) : 0.0f);
    if (src.directional) {
      const GLfloat towards[4] = {-dir.x, -dir.y, -dir.z, 0};  // GL wants the way to the light
      glLightfv(light, GL_POSITION, towards);
      glLightf(light, GL_SPOT_CUTOFF, kNoSpotCutoff);
    } else {
      const GLfloat at[4] = {pos.x, pos.y, pos.z, 1};
      glLightfv(light, GL_POSITION, at);
      if (src.spot) {
        const GLfloat spot[3] = {dir.x, dir.y, dir.z};
        glLightfv(light, GL_SPOT_DIRECTION, spot);
        glLightf(light, GL_SPOT_CUTOFF, src.cone);
        glLightf(light, GL_SPOT_EXPONENT, 0.0f);
      } else {
        glLightf(light, GL_SPOT_CUTOFF, kNoSpotCutoff);
      }
    }
    glEnable(light);
  }
}

void hand_back_state(const EngineState& s) {
  glViewport(0, 0, s.width, s.height);  // the whole window again, whatever the cameras used
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  reset_texture_units(s);
  set_depth_use(DepthUse::TestAndWrite);
  glAlphaFunc(GL_ALWAYS, 0.0f);
  glMatrixMode(GL_MODELVIEW);
}

}  // namespace e3d
