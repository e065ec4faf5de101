/* transform_api.cpp — the C interface for placing, turning and scaling entities, reading those
   back in the parent's space or the world's, and stepping them along axes. Non-finite numbers
   are refused in one line and the entity keeps its old transform; a null handle reads 0. */
#include "api/checks.h"
#include "api/entry.h"
#include "scene/transforms.h"

using namespace e3d;

namespace {

// Sets something on a live entity from three finite numbers.
template <typename Set>
void set3(Entity h, const char* op, float a, float b, float c, Set&& set) {
  enter(op, [&] {
    E3DEntity* e = entity_of(h, op);
    if (e && finite_args(op, {a, b, c})) set(*e, glm::vec3(a, b, c));
  });
}

// A number read from a live entity; 0 for none.
template <typename Read>
float read(Entity h, const char* op, Read&& get) {
  return enter(op, 0.0f, [&] {
    const E3DEntity* e = entity_of(h, op);
    return e ? get(*e) : 0.0f;
  });
}

}  // namespace

extern "C" {

void PositionEntity(Entity h, float x, float y, float z, int global) {
  set3(h, __func__, x, y, z,
       [&](E3DEntity& e, const glm::vec3& p) { position_entity(e, p, global != 0); });
}

void ScaleEntity(Entity h, float x, float y, float z, int global) {
  set3(h, __func__, x, y, z,
       [&](E3DEntity& e, const glm::vec3& k) { scale_entity(e, k, global != 0); });
}

void RotateEntity(Entity h, float pitch, float yaw, float roll, int global) {
  set3(h, __func__, pitch, yaw, roll, [&](E3DEntity& e, const glm::vec3& a) {
    rotate_entity(e, Angles{a.x, a.y, a.z}, global != 0);
  });
}

void TurnEntity(Entity h, float pitch, float yaw, float roll, int global) {
  set3(h, __func__, pitch, yaw, roll, [&](E3DEntity& e, const glm::vec3& a) {
    turn_entity(e, Angles{a.x, a.y, a.z}, global != 0);
  });
}

void PointEntity(Entity h, Entity target_handle, float roll) {
  const char* op = __func__;
  enter(op, [&] {
    E3DEntity* e = entity_of(h, op);
    E3DEntity* target = entity_of(target_handle, op);
    if (e && target && finite_args(op, {roll})) point_entity(*e, *target, roll);
  });
}

void MoveEntity(Entity h, float x, float y, float z) {
  set3(h, __func__, x, y, z, [](E3DEntity& e, const glm::vec3& step) { move_entity(e, step); });
}

void TranslateEntity(Entity h, float x, float y, float z, int global) {
  set3(h, __func__, x, y, z,
       [&](E3DEntity& e, const glm::vec3& step) { translate_entity(e, step, global != 0); });
}

float EntityX(Entity h, int global) {
  return read(h, __func__, [&](const E3DEntity& e) { return position_of(e, global != 0).x; });
}
float EntityY(Entity h, int global) {
  return read(h, __func__, [&](const E3DEntity& e) { return position_of(e, global != 0).y; });
}
float EntityZ(Entity h, int global) {
  return read(h, __func__, [&](const E3DEntity& e) { return position_of(e, global != 0).z; });
}

float EntityPitch(Entity h, int global) {
  return read(h, __func__, [&](const E3DEntity& e) { return angles_of(e, global != 0).pitch; });
}
float EntityYaw(Entity h, int global) {
  return read(h, __func__, [&](const E3DEntity& e) { return angles_of(e, global != 0).yaw; });
}
float EntityRoll(Entity h, int global) {
  return read(h, __func__, [&](const E3DEntity& e) { return angles_of(e, global != 0).roll; });
}

float EntityScaleX(Entity h, int global) {
  return read(h, __func__, [&](const E3DEntity& e) { return scale_of(e, global != 0).x; });
}
float EntityScaleY(Entity h, int global) {
  return read(h, __func__, [&](const E3DEntity& e) { return scale_of(e, global != 0).y; });
}
float EntityScaleZ(Entity h, int global) {
  return read(h, __func__, [&](const E3DEntity& e) { return scale_of(e, global != 0).z; });
}

}  // extern "C"
