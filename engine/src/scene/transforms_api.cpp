/* transforms_api.cpp — reading an entity's position, angles and scale back, in its parent's space
   or the world's, and moving it along its own axes or along the parent's or world's. The angles
   read back are the ones RotateEntity takes: rotating by them gives the same orientation. */
#include <algorithm>
#include <cmath>

#include "scene/engine_state.h"

namespace e3d {
namespace {

// Below this the forward axis points straight up or down: yaw and roll turn about the same axis,
// so the roll is taken as 0 and the whole turn read as yaw.
constexpr float kStraightUpOrDown = 1e-6f;

enum Axis { kX, kY, kZ };

struct Angles {
  float pitch, yaw, roll;
};

// atan2 gives -180 for a half turn reached from one side; read it as 180 from both.
float half_open(float degrees) {
  return degrees <= -180.0f ? degrees + 360.0f : degrees;
}

// The inverse of euler_rotation: forward = (-cos p sin y, sin p, cos p cos y); the up axis of
// the unrolled frame tips toward its right axis by the roll.
Angles angles_of(const glm::quat& q) {
  const glm::vec3 f = q * glm::vec3(0, 0, 1);
  const glm::vec3 up = q * glm::vec3(0, 1, 0);
  const float pitch = std::asin(std::clamp(f.y, -1.0f, 1.0f));
  if (std::sqrt(f.x * f.x + f.z * f.z) < kStraightUpOrDown) {
    const glm::vec3 right = q * glm::vec3(1, 0, 0);
    return {glm::degrees(pitch), half_open(glm::degrees(std::atan2(right.z, right.x))), 0.0f};
  }
  const float yaw = std::atan2(-f.x, f.z);
  const glm::quat unrolled = euler_rotation(glm::degrees(pitch), glm::degrees(yaw), 0.0f);
  const float roll = std::atan2(glm::dot(up, unrolled * glm::vec3(1, 0, 0)),
                                glm::dot(up, unrolled * glm::vec3(0, 1, 0)));
  return {glm::degrees(pitch), half_open(glm::degrees(yaw)), half_open(glm::degrees(roll))};
}

float position_of(Entity h, int global, Axis axis, const char* op) {
  const E3DEntity* e = entity_of(h, op);
  if (!e) return 0.0f;
  return global ? world_matrix(*e)[3][axis] : e->position[axis];
}

float scale_of(Entity h, int global, Axis axis, const char* op) {
  const E3DEntity* e = entity_of(h, op);
  if (!e) return 0.0f;
  float k = e->scale[axis];
  if (global) {
    for (const E3DEntity* p = e->parent; p; p = p->parent) k *= p->scale[axis];
  }
  return k;
}

Angles rotation_angles(Entity h, int global, const char* op) {
  const E3DEntity* e = entity_of(h, op);
  if (!e) return {0.0f, 0.0f, 0.0f};
  return angles_of(global ? world_rotation(*e) : e->rotation);
}

}  // namespace
}  // namespace e3d

using namespace e3d;

extern "C" {

float EntityX(Entity e, int global) {
  return position_of(e, global, kX, __func__);
}
float EntityY(Entity e, int global) {
  return position_of(e, global, kY, __func__);
}
float EntityZ(Entity e, int global) {
  return position_of(e, global, kZ, __func__);
}

float EntityPitch(Entity e, int global) {
  return rotation_angles(e, global, __func__).pitch;
}
float EntityYaw(Entity e, int global) {
  return rotation_angles(e, global, __func__).yaw;
}
float EntityRoll(Entity e, int global) {
  return rotation_angles(e, global, __func__).roll;
}

float EntityScaleX(Entity e, int global) {
  return scale_of(e, global, kX, __func__);
}
float EntityScaleY(Entity e, int global) {
  return scale_of(e, global, kY, __func__);
}
float EntityScaleZ(Entity e, int global) {
  return scale_of(e, global, kZ, __func__);
}

void MoveEntity(Entity h, float x, float y, float z) {
  E3DEntity* e = entity_of(h, __func__);
  if (!e) return;
  // Along its own axes as it is turned; the step is in its parent's units.
  e->position += e->rotation * glm::vec3(x, y, z);
}

void TranslateEntity(Entity h, float x, float y, float z, int global) {
  E3DEntity* e = entity_of(h, __func__);
  if (!e) return;
  glm::vec3 step(x, y, z);
  if (global && e->parent) {
    // A world step, expressed in the parent's space (its turn and scale undone).
    const glm::mat3 parent(world_matrix(*e->parent));
    if (glm::determinant(parent) == 0.0f) return;  // a flattened parent: no step reaches there
    step = glm::inverse(parent) * step;
  }
  e->position += step;
}

}  // extern "C"
