/* checks.cpp — the argument checks of the C interface: one place decides what a bad argument
   gets (one line, nothing changed), so every operation answers the same way. */
#include "api/checks.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "api/diagnostics.h"

namespace e3d {

// Each kind the switch lists returns from inside it, so "an entity" is reached only by a Kind
// value the switch does not name.
const char* kind_name(Kind kind) {
  switch (kind) {
    case Kind::Camera:
      return "a camera";
    case Kind::Light:
      return "a light";
    case Kind::Pivot:
      return "a pivot";
    case Kind::Mesh:
      return "a mesh";
    case Kind::Plane:
      return "a plane";
    case Kind::Sprite:
      return "a sprite";
  }
  return "an entity";
}

E3DEntity* entity_of_kind(Entity h, const char* op, std::initializer_list<Kind> kinds,
                          const char* wanted) {
  // entity_of has already said its own line for a dead handle, so this returns without a second
  // one.
  E3DEntity* e = entity_of(h, op);
  if (!e) return nullptr;
  // Any one of the listed kinds is enough: geometry_of passes both Mesh and Plane.
  for (const Kind k : kinds) {
    if (e->kind == k) return e;
  }
  // The line names the kind found as well as the one wanted, for example "the entity is a light,
  // not a camera".
  refuse(op, "the entity is %s, not %s; nothing done", kind_name(e->kind), wanted);
  return nullptr;
}

E3DEntity* camera_of(Entity h, const char* op) {
  return entity_of_kind(h, op, {Kind::Camera}, "a camera");
}

E3DEntity* light_of(Entity h, const char* op) {
  return entity_of_kind(h, op, {Kind::Light}, "a light");
}

E3DEntity* mesh_of(Entity h, const char* op) {
  return entity_of_kind(h, op, {Kind::Mesh}, "a mesh");
}

E3DEntity* geometry_of(Entity h, const char* op) {
  return entity_of_kind(h, op, {Kind::Mesh, Kind::Plane}, "a mesh or plane");
}

E3DEntity* sprite_of(Entity h, const char* op) {
  return entity_of_kind(h, op, {Kind::Sprite}, "a sprite");
}

bool finite_args(const char* op, std::initializer_list<float> values) {
  // Stops at the first value that is not finite, so a call with several such values still says one
  // line, naming only that first value.
  for (const float v : values) {
    if (!std::isfinite(v)) return refuse(op, "%g is not a finite number; nothing done", v);
  }
  return true;
}

bool refuse(const char* op, const char* format, ...) {
  char what[kMaxLine];
  va_list args;
  va_start(args, format);
  // vsnprintf cuts the text at kMaxLine - 1 characters and always ends it, so a very long file
  // name cannot overrun the buffer.
  std::vsnprintf(what, sizeof what, format, args);
  va_end(args);
  // report adds "engine3d: " in front, giving "engine3d: <op>: <what>".
  report("%s: %s", op, what);
  return false;
}

}  // namespace e3d
