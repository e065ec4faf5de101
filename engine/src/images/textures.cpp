/* textures.cpp — textures from image files, encoded images or RGBA pixels in memory (decoding in
   image_decode.cpp), texture flags (colour, alpha, masked, clamp), upload into the GL context once
   there is one (every texture shrunk to what the context takes, with its whole mip chain, and
   where each level can show; the CPU copy dropped once uploaded), a file loaded again shared
   rather than decoded again, and freeing (the C interface is api/texture_api.cpp). A file that
   cannot be read gives one line naming it and the reason, and a null handle; an upload GL
   refuses, one too. */
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_map>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "scene/engine_state.h"
#include "api/diagnostics.h"
#include "images/image_decode.h"
#include "images/mip_chain.h"

namespace e3d {

static int next_power_of_two(int v) {
  int p = 1;
  while (p < v) p <<= 1;
  return p;
}

// Older GL wants power-of-two sizes: when the context cannot take others, the image is stretched
// to the next ones up, each texel taking the source texel its centre falls in.
static Pixels to_power_of_two(const E3DTexture& t, const Pixels& rgba, int& w, int& h) {
  w = next_power_of_two(t.width);
  h = next_power_of_two(t.height);
  Pixels out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  const std::size_t sw = static_cast<std::size_t>(t.width), sh = static_cast<std::size_t>(t.height);
  for (std::size_t y = 0; y < static_cast<std::size_t>(h); ++y) {
    const std::size_t sy = (2 * y + 1) * sh / (2 * static_cast<std::size_t>(h));
    for (std::size_t x = 0; x < static_cast<std::size_t>(w); ++x) {
      const std::size_t sx = (2 * x + 1) * sw / (2 * static_cast<std::size_t>(w));
      std::copy_n(&rgba[(sy * sw + sx) * 4], 4, &out[(y * static_cast<std::size_t>(w) + x) * 4]);
    }
  }
  return out;
}

// How many textures hold each GL texture (shared ones: see below), kept in the engine's state
// (gl_texture_holders), so that freeing one learns in constant time whether it was the last.
static std::unordered_map<unsigned, std::size_t>& gl_holders() {
  return state().gl_texture_holders;
}

static void hold_gl_name(E3DTexture& t, unsigned name) {
  t.gl_name = name;
  if (name != 0) ++gl_holders()[name];
}

// Lets go of the texture's GL texture; true when no other texture holds it.
static bool drop_gl_name(E3DTexture& t) {
  const unsigned name = t.gl_name;
  t.gl_name = 0;
  if (name == 0) return false;
  auto it = gl_holders().find(name);
  if (it == gl_holders().end() || --it->second > 0) return false;
  gl_holders().erase(it);
  return true;
}

// ---- Upload: mip levels, filtering and where each level can show ------------------------------
// A texture given pixels gets its whole mip chain, built here (mip_chain.cpp) rather than by the
// driver so that it is the same on every context (GL 1.3 has no automatic generation) and so
// that the reach of each level is known exactly.

// Takes the pixels over: each level replaces the one before it, so the CPU holds at most a level
// and the next one down while the driver keeps its own copy.
static void upload(E3DTexture& t, Pixels&& rgba) {
  const EngineState& s = state();
  int w = t.width, h = t.height;
  Level level;
  if (w > 0 && h > 0 && !s.npot_textures &&
      (w != next_power_of_two(w) || h != next_power_of_two(h))) {
    level = to_power_of_two(t, rgba, w, h);
    Pixels().swap(rgba);
  } else {
    level = std::move(rgba);
  }
  t.upload_width = w;
  t.upload_height = h;
  GLuint name = 0;
  glGenTextures(1, &name);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, name);
  // Unpack state belongs to whoever set it last (the overlay uploads its page every frame).
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
  glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
  const bool repeat_u = !(t.flags & E3D_TEXTURE_CLAMP_U),
             repeat_v = !(t.flags & E3D_TEXTURE_CLAMP_V);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeat_u ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeat_v ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  // Nearest-texel textures show each texel as a crisp square: no filtering, level 0 alone.
  const bool nearest = (t.flags & E3D_TEXTURE_NEAREST) != 0;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  nearest ? GL_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
  if (!nearest && s.max_anisotropy > 1.0f) {
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, s.max_anisotropy);
  }
  t.alpha_reach.clear();
  t.colour_reach.clear();
  if (w < 1 || h < 1 ||
      level.size() < static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4) {
    // No chain can be built from a size GL cannot take: hand it level 0 alone, with no pixels to
    // read, and leave the refusal to the caller's error check.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    hold_gl_name(t, name);
    return;
  }
  for (int k = 0;; ++k) {
    glTexImage2D(GL_TEXTURE_2D, k, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
    const LevelReach reach = level_reach(level, w, h, repeat_u, repeat_v);
    t.alpha_reach.push_back(reach.alpha);
    t.colour_reach.push_back(reach.colour);
    if (nearest || (w == 1 && h == 1)) break;
    const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
    level = half_level(level, w, h, nw, nh);
    w = nw;
    h = nh;
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL,
                  static_cast<GLint>(t.alpha_reach.size()) - 1);
  hold_gl_name(t, name);
}
// ---- End of the upload part ----------------------------------------------------------------

// ---- fitting to the context and checking the upload ----
// An image larger than the context takes is shrunk to fit rather than left white.
static void fit_to_context(E3DTexture& t, Pixels& rgba) {
  GLint max_size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
  if (max_size <= 0 || (t.width <= max_size && t.height <= max_size)) return;
  Image image;
  image.width = t.width;
  image.height = t.height;
  image.rgba = std::move(rgba);
  fit_image(image, max_size);
  t.width = image.width;
  t.height = image.height;
  rgba = std::move(image.rgba);
}

// A texture GL did not take is reported in one line and dropped: the entity then shows its own
// colour instead of a texture that silently draws white.
static void upload_checked(E3DTexture& t, Pixels& rgba) {
  fit_to_context(t, rgba);
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }  // errors left by earlier calls are not this upload's
  upload(t, std::move(rgba));
  const GLenum error = glGetError();
  if (error == GL_NO_ERROR) return;
  GLint level0_width = 0;
  glBindTexture(GL_TEXTURE_2D, t.gl_name);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &level0_width);
  report("cannot upload image \"%s\" (%dx%d): OpenGL error 0x%04X", t.file.c_str(), t.width,
         t.height, error);
  if (level0_width == 0) {
    glBindTexture(GL_TEXTURE_2D, 0);
    unsigned name = t.gl_name;
    drop_gl_name(t);
    glDeleteTextures(1, &name);
  }
}
// ---- end of fitting and checking ----

void upload_pending_textures() {
  // Called from Graphics3D, whose entry holds the lines about failed uploads until the loop is
  // over: a handler may create or free textures, which would change the list under it.
  for (auto& t : state().textures) {
    if (t->gl_name == 0 && !t->pending_rgba.empty()) {
      upload_checked(*t, t->pending_rgba);
      Pixels().swap(t->pending_rgba);
    }
  }
}

// ---- Textures that share one file ------------------------------------------------------------
// A file loaded again with the same flags, unchanged since, is neither decoded nor uploaded a
// second time: the new texture shares the GL texture of the first (or copies its pixels while no
// context has taken them yet). The GL texture goes with the last texture that holds it.

static const E3DTexture* loaded_before(const FileIdentity& identity, int flags) {
  for (const auto& t : state().textures) {
    if (t->gl_name == 0 && t->pending_rgba.empty()) continue;  // nothing left to share
    if (t->source && *t->source == identity && t->flags == flags) return t.get();
  }
  return nullptr;
}

static void share(const E3DTexture& from, E3DTexture& to) {
  to.width = from.width;
  to.height = from.height;
  to.has_alpha = from.has_alpha;
  to.masked = from.masked;
  hold_gl_name(to, from.gl_name);
  to.pending_rgba = from.pending_rgba;
  to.alpha_reach = from.alpha_reach;
  to.colour_reach = from.colour_reach;
  to.upload_width = from.upload_width;
  to.upload_height = from.upload_height;
}

void free_texture(E3DTexture* t) {
  unsigned name = t->gl_name;
  if (drop_gl_name(*t) && state().graphics_ready) glDeleteTextures(1, &name);
}
// ---- End of sharing ----------------------------------------------------------------------------

// Takes the decoded image into the texture as tightly packed RGBA and applies the alpha-related
// flags.
static void take_image(Image&& image, int flags, E3DTexture& t, Pixels& rgba) {
  const bool own_alpha = image.own_alpha;
  t.width = image.width;
  t.height = image.height;
  rgba = std::move(image.rgba);
  t.masked = (flags & E3D_TEXTURE_MASKED) != 0;
  if (!t.masked && !((flags & E3D_TEXTURE_ALPHA) && !own_alpha)) {
    // Nothing to change: only whether some alpha is partial, which the first such texel tells.
    for (std::size_t i = 3; i < rgba.size() && !t.has_alpha; i += 4) t.has_alpha = rgba[i] < 255;
    return;
  }
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    std::uint8_t* p = &rgba[i];
    // Alpha asked for on an image without its own: take it from the brightness.
    if ((flags & E3D_TEXTURE_ALPHA) && !own_alpha) p[3] = std::max({p[0], p[1], p[2]});
    if ((flags & E3D_TEXTURE_MASKED) && p[0] == 0 && p[1] == 0 && p[2] == 0) p[3] = 0;
    // Masked texels are cut by the alpha test; only partial alpha needs blending then.
    if (p[3] < 255 && !((flags & E3D_TEXTURE_MASKED) && p[3] == 0)) t.has_alpha = true;
  }
}

// Gives the texture its handle and adds it to the engine's list: nullptr when no handle is left.
static E3DTexture* keep_texture(std::unique_ptr<E3DTexture> t) {
  if (!give_handle(*t)) return nullptr;
  t->list_index = state().textures.size();
  state().textures.push_back(std::move(t));
  return state().textures.back().get();
}

// Uploads the pixels now if there is a context, else keeps them until there is one; the texture
// joins the engine's list.
static E3DTexture* add_texture(std::unique_ptr<E3DTexture> t, Pixels&& rgba) {
  if (!give_handle(*t)) return nullptr;
  if (state().graphics_ready) {
    upload_checked(*t, rgba);
  } else {
    t->pending_rgba = std::move(rgba);
  }
  t->list_index = state().textures.size();
  state().textures.push_back(std::move(t));
  return state().textures.back().get();
}

// Decodes an opened file or memory image (`name` in messages) into a new texture.
static E3DTexture* decode_texture(const char* name, ImageFile& in, int flags) {
  Image image;
  if (!decode_image(name, in, image)) return nullptr;
  auto t = std::make_unique<E3DTexture>();
  t->flags = flags;
  t->file = name;
  Pixels rgba;
  take_image(std::move(image), flags, *t, rgba);
  return add_texture(std::move(t), std::move(rgba));
}

E3DTexture* load_texture(const char* file, int flags) {
  // Under the caller's entry, lines go out once the file, its bytes and its pixels are gone: a
  // handler that never returns (longjmp) leaves nothing open or allocated behind.
  ImageFile in;
  if (!open_image_file(file, in)) return nullptr;
  E3DTexture* made = nullptr;
  if (const E3DTexture* same = loaded_before(in.identity, flags)) {
    auto t = std::make_unique<E3DTexture>();
    t->flags = flags;
    t->file = file;
    share(*same, *t);
    made = keep_texture(std::move(t));
  } else {
    made = decode_texture(file, in, flags);
  }
  if (made) made->source = in.identity;
  return made;
}

E3DTexture* load_texture_memory(const void* data, std::size_t size, int flags) {
  constexpr const char* kName = "(image in memory)";
  ImageFile in;
  if (!open_image_memory(data, size, in)) {
    report("cannot load image \"%s\": %s", kName, std::strerror(errno));
    return nullptr;
  }
  return decode_texture(kName, in, flags);
}

E3DTexture* create_texture(const unsigned char* rgba, int width, int height, int flags) {
  Image image;
  image.width = width;
  image.height = height;
  image.own_alpha = true;  // the caller's alpha is the alpha
  image.rgba.assign(rgba, rgba + static_cast<std::size_t>(width) * height * 4);
  auto t = std::make_unique<E3DTexture>();
  t->flags = flags;
  t->file = "(pixels in memory)";
  Pixels pixels;
  take_image(std::move(image), flags, *t, pixels);
  return add_texture(std::move(t), std::move(pixels));
}

void use_texture(E3DEntity& e, E3DTexture& t) {
  if (e.texture) --e.texture->users;
  e.texture = &t;
  ++t.users;
}

void drop_texture(E3DTexture* t) {
  EngineState& s = state();
  // Only a texture some entity holds needs the entities looked through.
  for (auto it = s.entities.begin(); t->users > 0 && it != s.entities.end(); ++it) {
    if ((*it)->texture == t) {
      (*it)->texture = nullptr;
      --t->users;
    }
  }
  free_texture(t);
  s.texture_handles.remove(t->handle);
  // Out of the list in constant time: the last texture takes its place.
  const std::size_t at = t->list_index;
  if (at < s.textures.size() && s.textures[at].get() == t) {
    if (at + 1 != s.textures.size()) {
      std::swap(s.textures[at], s.textures.back());
      s.textures[at]->list_index = at;
    }
    s.textures.pop_back();
  }
}

}  // namespace e3d
