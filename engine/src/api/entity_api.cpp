/* entity_api.cpp — the C interface for making entities of every kind, freeing, showing and
   parenting them, and their appearance. Each function checks its arguments (api/checks.h) and
   hands over to the scene. */
#include "api/checks.h"
#include "api/entry.h"
#include "scene/transforms.h"

using namespace e3d;

namespace {

// A new entity of `kind` under the parent handle (null: a root); null when the parent is dead
// or no handle is left. `build` fills it in.
template <typename Build>
Entity create(const char* op, Kind kind, Entity parent, Build&& build) {
  // Entity{} is the result when the body throws, so a failed allocation also returns a null
  // handle. parent_of runs before create_entity, so a bad parent leaves no half-made entity
  // behind.
  return enter(op, Entity{}, [&]() -> Entity {
    E3DEntity* p = nullptr;
    if (!parent_of(parent, op, &p)) return nullptr;
    E3DEntity* e = create_entity(kind, p);
    // build runs only on an entity that was made; the shape builders and the light-type check all
    // run here.
    if (e) build(*e);
    return handle_of(e);
  });
}

template <typename Set>
void with_entity(Entity h, const char* op, Set&& set) {
  enter_with(h, op, entity_of, set);
}

// The build step for kinds whose defaults from create_entity need nothing more.
void nothing(E3DEntity&) {}

}  // namespace

extern "C" {

Entity CreateCamera(Entity parent) {
  return create(__func__, Kind::Camera, parent, nothing);
}

Entity CreatePivot(Entity parent) {
  return create(__func__, Kind::Pivot, parent, nothing);
}

Entity CreateLight(int type, Entity parent) {
  const char* op = __func__;
  return create(op, Kind::Light, parent, [&](E3DEntity& e) {
    // Any type from E3D_LIGHT_DIRECTIONAL to E3D_LIGHT_SPOT inclusive is stored.
    if (type >= E3D_LIGHT_DIRECTIONAL && type <= E3D_LIGHT_SPOT) {
      e.light().type = type;
    } else {
      // The light is still made and returned, keeping the type create_entity gave it; this one
      // differs from the other refusals, which change nothing.
      refuse(op, "unknown light type %d; a directional light made", type);
    }
  });
}

Entity CreateMesh(Entity parent) {
  return create(__func__, Kind::Mesh, parent, nothing);
}

Entity CreateSphere(int segments, Entity parent) {
  // The mesh starts empty and build_sphere fills it from the segment count.
  return create(__func__, Kind::Mesh, parent, [&](E3DEntity& e) { build_sphere(e, segments); });
}

Entity CreatePlane(int divisions, Entity parent) {
  return create(__func__, Kind::Plane, parent, [&](E3DEntity& e) { build_plane(e, divisions); });
}

Entity CreateSprite(Entity parent) {
  return create(__func__, Kind::Sprite, parent, nothing);
}

Entity CreateCube(Entity parent) {
  return create(__func__, Kind::Mesh, parent, build_cube);
}

Entity CreateCylinder(int segments, int solid, Entity parent) {
  // solid is read as any nonzero value; the last argument of build_round is false here and true
  // for CreateCone, which is the only difference between the two.
  return create(__func__, Kind::Mesh, parent,
                [&](E3DEntity& e) { build_round(e, segments, solid != 0, false); });
}

Entity CreateCone(int segments, int solid, Entity parent) {
  return create(__func__, Kind::Mesh, parent,
                [&](E3DEntity& e) { build_round(e, segments, solid != 0, true); });
}

void FreeEntity(Entity h) {
  // entity_of accepts an entity of any kind, so cameras, lights and sprites are freed the same
  // way.
  with_entity(h, __func__, [](E3DEntity& e) { free_entity(&e); });
}

void ShowEntity(Entity h) {
  with_entity(h, __func__, [](E3DEntity& e) { e.visible = true; });
}

void HideEntity(Entity h) {
  with_entity(h, __func__, [](E3DEntity& e) { e.visible = false; });
}

void EntityParent(Entity h, Entity parent_handle, int global) {
  const char* op = __func__;
  enter(op, [&] {
    E3DEntity* e = entity_of(h, op);
    E3DEntity* parent = nullptr;
    // Both handles are looked up before either is used, so a bad entity and a bad parent each say
    // their own line. A null parent_handle passes parent_of with parent left null.
    if (!e || !parent_of(parent_handle, op, &parent)) return;  // a dead parent is not "none"
    // global nonzero is passed to set_parent as true. A false result means the move would make a
    // loop, and the tree stays as it was.
    if (!set_parent(*e, parent, global != 0))
      refuse(op, "the new parent lies below the entity; nothing done");
  });
}

void EntityBlend(Entity h, int blend) {
  const char* op = __func__;
  with_entity(h, op, [&](E3DEntity& e) {
    // Any mode from E3D_BLEND_ALPHA to E3D_BLEND_ADD inclusive is kept.
    if (blend >= E3D_BLEND_ALPHA && blend <= E3D_BLEND_ADD) {
      e.blend = blend;
    } else {
      refuse(op, "unknown blend mode %d; nothing done", blend);
    }
  });
}

void EntityFX(Entity h, int fx) {
  // fx and order are stored as given, with no range check.
  with_entity(h, __func__, [&](E3DEntity& e) { e.fx = fx; });
}

void EntityOrder(Entity h, int order) {
  with_entity(h, __func__, [&](E3DEntity& e) { e.order = order; });
}

void EntityAlpha(Entity h, float alpha) {
  const char* op = __func__;
  with_entity(h, op, [&](E3DEntity& e) {
    // Only finiteness is checked; a value such as 1.5 or -1 is stored unchanged.
    if (finite_args(op, {alpha})) e.alpha = alpha;
  });
}

void EntityColor(Entity h, float red, float green, float blue) {
  const char* op = __func__;
  with_entity(h, op, [&](E3DEntity& e) {
    if (finite_args(op, {red, green, blue})) e.color = glm::vec3(red, green, blue);
  });
}

void MeshCullRadius(Entity h, float radius) {
  const char* op = __func__;
  with_entity(h, op, [&](E3DEntity& e) {
    // A negative or zero radius is stored too; only a value that is not finite is refused.
    if (finite_args(op, {radius})) e.cull_radius = radius;
  });
}

}  // extern "C"
