/* transforms.cpp — an entity's place, turn and scale set and read in local or world space,
   PointEntity, re-parenting that keeps the world transform, and steps along axes. Rotations
   follow the engine's left-handed yaw-pitch-roll convention; the angles read back are the ones
   RotateEntity takes. */
#include "scene/transforms.h"

#include <algorithm>
#include <cmath>

namespace e3d {
namespace {

// Below this the forward axis points straight up or down: yaw and roll turn about the same axis,
// so the roll is taken as 0 and the whole turn read as yaw.
constexpr float kStraightUpOrDown = 1e-6f;
// Closer than this, PointEntity has no direction to face.
constexpr float kSamePlace = 1e-12f;

// atan2 gives -180 for a half turn reached from one side; read it as 180 from both.
float half_open(float degrees) {
  return degrees <= -180.0f ? degrees + 360.0f : degrees;
}

// The inverse of euler_rotation: forward = (-cos p sin y, sin p, cos p cos y); the up axis of
// the unrolled frame tips toward its right axis by the roll.
Angles angles_of_rotation(const glm::quat& q) {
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

glm::vec3 world_scale(const E3DEntity& e) {
  glm::vec3 sc = e.scale;
  for (const E3DEntity* p = e.parent; p; p = p->parent) sc *= p->scale;
  return sc;
}

bool is_ancestor_or_self(const E3DEntity* candidate, const E3DEntity* e) {
  for (const E3DEntity* p = e; p; p = p->parent) {
    if (p == candidate) return true;
  }
  return false;
}

// A world scale expressed under a parent: divided by the parent's, axis by axis.
glm::vec3 under_parent(const glm::vec3& world, const glm::vec3& parent) {
  glm::vec3 sc = world;
  for (int i = 0; i < 3; ++i) sc[i] = parent[i] != 0.0f ? world[i] / parent[i] : world[i];
  return sc;
}

}  // namespace

glm::quat drawn_rotation(const glm::mat4& m) {
  const glm::vec3 z(m[2]), y(m[1]);
  const float z_length = glm::length(z);
  if (!(z_length > 0.0f)) return rotation_of(m);
  const glm::vec3 forward = z / z_length;
  glm::vec3 up = y - glm::dot(y, forward) * forward;
  const float up_length = glm::length(up);
  if (!(up_length > 0.0f)) return rotation_of(m);
  up /= up_length;
  const glm::vec3 right = glm::cross(up, forward);
  return glm::normalize(glm::quat_cast(glm::mat3(right, up, forward)));
}

void position_entity(E3DEntity& e, const glm::vec3& p, bool global) {
  e.position = global && e.parent
                   ? glm::vec3(glm::inverse(world_matrix(*e.parent)) * glm::vec4(p, 1))
                   : p;
}

void scale_entity(E3DEntity& e, const glm::vec3& scale, bool global) {
  e.scale = global && e.parent ? under_parent(scale, world_scale(*e.parent)) : scale;
}

void rotate_entity(E3DEntity& e, const Angles& a, bool global) {
  glm::quat q = euler_rotation(a.pitch, a.yaw, a.roll);
  if (global && e.parent) q = glm::inverse(world_rotation(*e.parent)) * q;
  e.rotation = glm::normalize(q);
}

void turn_entity(E3DEntity& e, const Angles& a, bool global) {
  const glm::quat turn = euler_rotation(a.pitch, a.yaw, a.roll);
  if (global) {
    // Turn about the world axes: new world rotation = turn * old world rotation.
    const glm::quat parent = e.parent ? world_rotation(*e.parent) : glm::quat(1, 0, 0, 0);
    e.rotation = glm::normalize(glm::inverse(parent) * turn * parent * e.rotation);
  } else {
    e.rotation = glm::normalize(e.rotation * turn);
  }
}

void point_entity(E3DEntity& e, const E3DEntity& target, float roll) {
  const glm::vec3 d = position_of(target, true) - position_of(e, true);
  const float flat = std::sqrt(d.x * d.x + d.z * d.z);
  if (flat < kSamePlace && std::fabs(d.y) < kSamePlace) return;  // no direction to face
  rotate_entity(e,
                Angles{glm::degrees(std::atan2(d.y, flat)), glm::degrees(std::atan2(-d.x, d.z)),
                       roll},
                true);
}

bool set_parent(E3DEntity& e, E3DEntity* parent, bool global) {
  if (parent && is_ancestor_or_self(&e, parent)) return false;
  const glm::vec3 pos = position_of(e, true), sc = world_scale(e);
  const glm::quat rot = world_rotation(e);
  detach(&e);
  if (parent) attach(&e, parent);
  if (!global) return true;
  e.position = pos;
  e.rotation = rot;
  e.scale = sc;
  if (parent) {
    e.position = glm::vec3(glm::inverse(world_matrix(*parent)) * glm::vec4(pos, 1));
    e.rotation = glm::normalize(glm::inverse(world_rotation(*parent)) * rot);
    e.scale = under_parent(sc, world_scale(*parent));
  }
  return true;
}

void move_entity(E3DEntity& e, const glm::vec3& step) {
  // Along its own axes as it is turned; the step is in its parent's units.
  e.position += e.rotation * step;
}

void translate_entity(E3DEntity& e, const glm::vec3& step, bool global) {
  glm::vec3 local = step;
  if (global && e.parent) {
    // A world step, expressed in the parent's space (its turn and scale undone).
    const glm::mat3 parent(world_matrix(*e.parent));
    if (glm::determinant(parent) == 0.0f) return;  // a flattened parent: no step reaches there
    local = glm::inverse(parent) * step;
  }
  e.position += local;
}

glm::vec3 position_of(const E3DEntity& e, bool global) {
  return global ? glm::vec3(world_matrix(e)[3]) : e.position;
}

glm::vec3 scale_of(const E3DEntity& e, bool global) {
  return global ? world_scale(e) : e.scale;
}

Angles angles_of(const E3DEntity& e, bool global) {
  return angles_of_rotation(global && e.parent ? drawn_rotation(world_matrix(e)) : e.rotation);
}

}  // namespace e3d
