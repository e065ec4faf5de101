/* transforms.h — setting and reading an entity's place, turn and scale, in its parent's space or
   the world's, and stepping it along axes. The engine's side of the transform operations: the
   arguments are already checked (finite, live handles). */
#ifndef ENGINE3D_TRANSFORMS_H
#define ENGINE3D_TRANSFORMS_H

#include "scene/engine_state.h"

namespace e3d {

struct Angles {
  float pitch, yaw, roll;  // degrees, as RotateEntity takes them
};

void position_entity(E3DEntity& e, const glm::vec3& p, bool global);
void scale_entity(E3DEntity& e, const glm::vec3& scale, bool global);
void rotate_entity(E3DEntity& e, const Angles& a, bool global);
void turn_entity(E3DEntity& e, const Angles& a, bool global);
void point_entity(E3DEntity& e, const E3DEntity& target, float roll);
// False when parent lies below e (the change would make a cycle); nothing changes then.
bool set_parent(E3DEntity& e, E3DEntity* parent, bool global);
void move_entity(E3DEntity& e, const glm::vec3& step);
void translate_entity(E3DEntity& e, const glm::vec3& step, bool global);

glm::vec3 position_of(const E3DEntity& e, bool global);
glm::vec3 scale_of(const E3DEntity& e, bool global);
// The angles of the orientation as drawn: local ones from the entity's own turn, global ones
// from its world matrix's axes (so an unevenly scaled parent cannot move them off what shows).
Angles angles_of(const E3DEntity& e, bool global);

// The turn whose +z is the matrix's +z axis and whose +y lies in the plane of its y and z axes:
// the orientation a matrix draws with, whatever scale or shear it carries.
glm::quat drawn_rotation(const glm::mat4& m);

}  // namespace e3d

#endif
