/* handles.cpp — turning the handles programs pass in into the engine's objects, and back. A null
   handle means "none" and passes quietly; a freed, cleared or made-up one is never followed: the
   operation is told to do nothing and one line says which operation was given what. */
#include "api/diagnostics.h"
#include "scene/engine_state.h"

namespace e3d {

namespace {

// Reads the kind bits above the slot index of any value. The fallback "no" covers a value whose
// kind bits are 0, so that message would read "is no handle".
const char* kind_name(std::uintptr_t value) {
  switch (static_cast<HandleKind>(handle_kind_bits(value, kHandleIndexBits))) {
    case HandleKind::Entity:
      return "an entity";
    case HandleKind::Texture:
      return "a texture";
    case HandleKind::Surface:
      return "a surface";
  }
  return "no";
}

template <typename T, HandleKind K, typename Handle>
T* lookup(const HandleTable<T, K>& table, Handle h, const char* what, const char* op) {
  // A null handle means "none": it returns nullptr with no line, unlike the failures below.
  if (!h) return nullptr;
  const auto value = reinterpret_cast<std::uintptr_t>(h);
  // Status is asked first so each failure gets its own line; find then checks the status again
  // before returning the slot's object.
  switch (table.status(value)) {
    case HandleStatus::Live:
      return table.find(value);
    case HandleStatus::Stale:
      report("%s: %s handle %#jx was freed or cleared; nothing done", op, what,
             static_cast<std::uintmax_t>(value));
      return nullptr;
    case HandleStatus::OtherKind:
      report("%s: %#jx is %s handle, not %s handle; nothing done", op,
             static_cast<std::uintmax_t>(value), kind_name(value), what);
      return nullptr;
    case HandleStatus::Foreign:
      break;
  }
  // Reached by Foreign, and by any status value outside the four cases.
  report("%s: %#jx is not %s handle this engine gave out; nothing done", op,
         static_cast<std::uintmax_t>(value), what);
  return nullptr;
}

template <typename Handle>
Handle to_handle(std::uintptr_t value) {
  return reinterpret_cast<Handle>(value);
}

}  // namespace

E3DEntity* entity_of(Entity h, const char* op) {
  return lookup(state().entity_handles, h, "an entity", op);
}

E3DTexture* texture_of(Texture h, const char* op) {
  return lookup(state().texture_handles, h, "a texture", op);
}

E3DSurface* surface_of(Surface h, const char* op) {
  return lookup(state().surface_handles, h, "a surface", op);
}

// Gives true for a null handle (no parent, *parent null) or a live entity. It gives false only for
// a non-null handle that failed, whose line entity_of has already given.
bool parent_of(Entity h, const char* op, E3DEntity** parent) {
  *parent = entity_of(h, op);
  return !h || *parent;
}

Entity handle_of(const E3DEntity* e) {
  // Turns the stored handle value back into the opaque pointer type; a null object gives a null
  // handle.
  return e ? to_handle<Entity>(e->handle) : nullptr;
}

Texture handle_of(const E3DTexture* t) {
  return t ? to_handle<Texture>(t->handle) : nullptr;
}

Surface handle_of(const E3DSurface* s) {
  return s ? to_handle<Surface>(s->handle) : nullptr;
}

bool give_handle(E3DTexture& t) {
  // add gives 0 once every slot is taken (2^32 slots with 64-bit values), so handle 0 marks a
  // texture that never got a slot.
  t.handle = state().texture_handles.add(&t);
  if (t.handle == 0) report("cannot load image \"%s\": too many textures", t.file.c_str());
  return t.handle != 0;
}

bool give_handle(E3DSurface& s) {
  s.handle = state().surface_handles.add(&s);
  if (s.handle == 0) report("CreateSurface: too many surfaces");
  return s.handle != 0;
}

}  // namespace e3d
