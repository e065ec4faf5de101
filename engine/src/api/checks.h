/* checks.h — the argument checks every public function makes before it hands over to the
   engine: handles of the right kind of object and of entity, numbers that are finite, values in
   range. Each check that refuses says so in one line naming the operation, and the operation
   then changes nothing. */
#ifndef ENGINE3D_CHECKS_H
#define ENGINE3D_CHECKS_H

#include <initializer_list>

#include "scene/engine_state.h"

namespace e3d {

// "a camera", "a mesh"...: the kind as the error lines name it.
const char* kind_name(Kind kind);

// The entity h names when it is of one of the kinds given (`wanted` names them in the line);
// nullptr for null (silently), for a dead handle, or for another kind (one line each).
E3DEntity* entity_of_kind(Entity h, const char* op, std::initializer_list<Kind> kinds,
                          const char* wanted);
E3DEntity* camera_of(Entity h, const char* op);
E3DEntity* light_of(Entity h, const char* op);
E3DEntity* mesh_of(Entity h, const char* op);      // CreateMesh, primitives, LoadMesh, spheres
E3DEntity* geometry_of(Entity h, const char* op);  // a mesh or the ground plane
E3DEntity* sprite_of(Entity h, const char* op);

// True when every value is finite; else one line naming op, and false.
bool finite_args(const char* op, std::initializer_list<float> values);

// One line naming op and what was wrong; false, for `return refuse(...)`.
[[gnu::format(printf, 2, 3)]] bool refuse(const char* op, const char* format, ...);

}  // namespace e3d

#endif
