/* texture_api.cpp — the C interface for textures: loading them from files or encoded images in
   memory, making them from RGBA pixels, their size and scale, giving one to an entity, sprites
   loaded with theirs, and freeing them. Each function checks its arguments (a file name, a
   size inside the limit, live handles of the right kind, finite numbers) and hands over to
   images/textures.cpp. */
#include <cstddef>

#include "api/checks.h"
#include "api/entry.h"
#include "images/image_decode.h"

using namespace e3d;

namespace {

// A file name there is something to open by; else one line.
bool file_named(const char* file, const char* op) {
  if (file && *file) return true;
  return refuse(op, "no file name given; nothing loaded");
}

}  // namespace

extern "C" {

Texture LoadTexture(const char* file, int flags) {
  const char* op = __func__;
  return enter(op, Texture{}, [&]() -> Texture {
    if (!file_named(file, op)) return nullptr;
    return handle_of(load_texture(file, flags));
  });
}

Texture LoadTextureMemory(const void* data, int size, int flags) {
  const char* op = __func__;
  return enter(op, Texture{}, [&]() -> Texture {
    if (!data || size <= 0) return refuse(op, "no data given; nothing loaded"), nullptr;
    return handle_of(load_texture_memory(data, static_cast<std::size_t>(size), flags));
  });
}

Texture CreateTexture(const unsigned char* rgba, int width, int height, int flags) {
  const char* op = __func__;
  return enter(op, Texture{}, [&]() -> Texture {
    if (!rgba || width <= 0 || height <= 0 ||
        static_cast<std::size_t>(width) > kMaxImagePixels / static_cast<std::size_t>(height)) {
      refuse(op, "%s (%dx%d; the limit is %zu pixels)",
             rgba ? "size out of range" : "no pixels given", width, height, kMaxImagePixels);
      return nullptr;
    }
    return handle_of(create_texture(rgba, width, height, flags));
  });
}

int TextureWidth(Texture h) {
  const char* op = __func__;
  return enter(op, 0, [&] {
    const E3DTexture* t = texture_of(h, op);
    return t ? t->width : 0;
  });
}

int TextureHeight(Texture h) {
  const char* op = __func__;
  return enter(op, 0, [&] {
    const E3DTexture* t = texture_of(h, op);
    return t ? t->height : 0;
  });
}

void ScaleTexture(Texture h, float u, float v) {
  const char* op = __func__;
  enter(op, [&] {
    E3DTexture* t = texture_of(h, op);
    if (!t || !finite_args(op, {u, v})) return;
    t->scale_u = u;
    t->scale_v = v;
  });
}

void EntityTexture(Entity h, Texture texture, int /*frame*/, int index) {
  const char* op = __func__;
  enter(op, [&] {
    E3DEntity* e = entity_of(h, op);
    E3DTexture* t = texture_of(texture, op);
    if (!e || !t) return;
    if (index != 0) {
      refuse(op, "layer %d: an entity has one texture layer, 0; nothing done", index);
      return;
    }
    use_texture(*e, *t);
  });
}

Entity LoadSprite(const char* file, int flags, Entity parent) {
  const char* op = __func__;
  return enter(op, Entity{}, [&]() -> Entity {
    E3DEntity* p = nullptr;
    if (!parent_of(parent, op, &p) || !file_named(file, op)) return nullptr;  // before any read
    E3DTexture* t = load_texture(file, flags);
    if (!t) return nullptr;
    E3DEntity* sprite = create_entity(Kind::Sprite, p);
    if (!sprite) return nullptr;
    use_texture(*sprite, *t);
    return handle_of(sprite);
  });
}

void FreeTexture(Texture h) {
  const char* op = __func__;
  enter(op, [&] {
    if (E3DTexture* t = texture_of(h, op)) drop_texture(t);
  });
}

}  // extern "C"
