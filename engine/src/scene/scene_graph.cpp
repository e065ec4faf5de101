/* scene_graph.cpp — entities, parenting and transforms: creation of cameras, lights and pivots,
   position/rotation/scale in local or world space, PointEntity, appearance switches and the
   freeing of entities. Rotations follow the engine's left-handed yaw-pitch-roll convention. */
#include <algorithm>
#include <cmath>

#include "api/diagnostics.h"
#include "scene/engine_state.h"

namespace e3d {

EngineState& state() {
  static EngineState s;
  return s;
}

E3DEntity* EntityList::push_back(std::unique_ptr<E3DEntity> owned) {
  E3DEntity* e = owned.release();
  e->prev_created = last_;
  e->next_created = nullptr;
  (last_ ? last_->next_created : first_) = e;
  last_ = e;
  ++size_;
  return e;
}

void EntityList::erase(E3DEntity* e) {
  (e->prev_created ? e->prev_created->next_created : first_) = e->next_created;
  (e->next_created ? e->next_created->prev_created : last_) = e->prev_created;
  --size_;
  delete e;
}

void EntityList::clear() {
  for (E3DEntity* e = first_; e;) {
    E3DEntity* next = e->next_created;
    delete e;
    e = next;
  }
  first_ = last_ = nullptr;
  size_ = 0;
}

E3DEntity* create_entity(Kind kind, E3DEntity* parent) {
  EngineState& s = state();
  auto owned = std::make_unique<E3DEntity>();
  owned->handle = s.entity_handles.add(owned.get());
  if (owned->handle == 0) {
    report("cannot create an entity: every handle is taken");
    return nullptr;
  }
  owned->kind = kind;
  owned->serial = s.next_serial++;
  E3DEntity* e = s.entities.push_back(std::move(owned));
  if (parent) attach(e, parent);
  return e;
}

void attach(E3DEntity* e, E3DEntity* parent) {
  e->parent = parent;
  e->prev_sibling = parent->last_child;
  e->next_sibling = nullptr;
  (parent->last_child ? parent->last_child->next_sibling : parent->first_child) = e;
  parent->last_child = e;
}

void detach(E3DEntity* e) {
  E3DEntity* p = e->parent;
  if (!p) return;
  (e->prev_sibling ? e->prev_sibling->next_sibling : p->first_child) = e->next_sibling;
  (e->next_sibling ? e->next_sibling->prev_sibling : p->last_child) = e->prev_sibling;
  e->parent = e->prev_sibling = e->next_sibling = nullptr;
}

// Positive pitch lifts +z toward +y and positive yaw turns +z toward -x: in glm's right-hand
// formulas on our components both are rotations by the negated angle.
glm::quat euler_rotation(float pitch, float yaw, float roll) {
  const glm::quat qy = glm::angleAxis(glm::radians(-yaw), glm::vec3(0, 1, 0));
  const glm::quat qx = glm::angleAxis(glm::radians(-pitch), glm::vec3(1, 0, 0));
  const glm::quat qz = glm::angleAxis(glm::radians(-roll), glm::vec3(0, 0, 1));
  return glm::normalize(qy * qx * qz);
}

glm::quat rotation_of(const glm::mat4& m) {
  return glm::normalize(
      glm::quat_cast(glm::mat3(glm::normalize(glm::vec3(m[0])), glm::normalize(glm::vec3(m[1])),
                               glm::normalize(glm::vec3(m[2])))));
}

glm::mat4 local_matrix(const E3DEntity& e) {
  glm::mat4 m = glm::mat4_cast(e.rotation);
  m[0] *= e.scale.x;
  m[1] *= e.scale.y;
  m[2] *= e.scale.z;
  m[3] = glm::vec4(e.position, 1.0f);
  return m;
}

// Parent chains can be as deep as the scene is large, so nothing here recurses per level. The
// ancestors are gathered leaf first and folded root first, in the same order as the nesting.
static const std::vector<const E3DEntity*>& ancestors_of(const E3DEntity& e) {
  static std::vector<const E3DEntity*> chain;  // reused: one walk at a time, on the GL thread
  chain.clear();
  for (const E3DEntity* p = e.parent; p; p = p->parent) chain.push_back(p);
  return chain;
}

glm::mat4 world_matrix(const E3DEntity& e) {
  const auto& chain = ancestors_of(e);
  glm::mat4 m(1.0f);
  bool first = true;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    m = first ? local_matrix(**it) : m * local_matrix(**it);
    first = false;
  }
  return first ? local_matrix(e) : m * local_matrix(e);
}

glm::quat world_rotation(const E3DEntity& e) {
  const auto& chain = ancestors_of(e);
  if (chain.empty()) return e.rotation;
  glm::quat q = chain.back()->rotation;
  for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) {
    q = glm::normalize(q * (*it)->rotation);
  }
  return glm::normalize(q * e.rotation);
}

static glm::vec3 world_scale(const E3DEntity& e) {
  const auto& chain = ancestors_of(e);
  glm::vec3 sc(1.0f);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) sc *= (*it)->scale;
  return sc * e.scale;
}

static glm::vec3 world_position(const E3DEntity& e) {
  return glm::vec3(world_matrix(e)[3]);
}

// Fills world and shown for every entity, parents before children, with an explicit stack.
void update_world_matrices() {
  static std::vector<E3DEntity*> stack;  // reused every frame: its capacity only grows
  for (E3DEntity* root : state().entities) {
    if (root->parent) continue;
    root->world = local_matrix(*root);
    root->shown = root->visible;
    stack.push_back(root);
    while (!stack.empty()) {
      E3DEntity* e = stack.back();
      stack.pop_back();
      for (E3DEntity* c = e->first_child; c; c = c->next_sibling) {
        c->world = e->world * local_matrix(*c);
        c->shown = e->shown && c->visible;
        stack.push_back(c);
      }
    }
  }
}

// Frees e and everything below it. The subtree is gathered without recursion and each entity
// leaves the lists and the handle table in constant time, so freeing costs what the subtree
// holds, however many other entities there are.
void free_entity(E3DEntity* e) {
  EngineState& s = state();
  detach(e);
  std::vector<E3DEntity*> subtree{e};
  for (std::size_t i = 0; i < subtree.size(); ++i) {
    for (E3DEntity* c = subtree[i]->first_child; c; c = c->next_sibling) subtree.push_back(c);
  }
  for (E3DEntity* x : subtree) {
    if (x->texture) --x->texture->users;
    release_buffers(*x);
    for (const auto& surf : x->surfaces) s.surface_handles.remove(surf->handle);
    s.entity_handles.remove(x->handle);
    s.entities.erase(x);
  }
}

static bool is_ancestor_or_self(const E3DEntity* candidate, const E3DEntity* e) {
  for (const E3DEntity* p = e; p; p = p->parent) {
    if (p == candidate) return true;
  }
  return false;
}

}  // namespace e3d

using namespace e3d;

extern "C" {

Entity CreateCamera(Entity parent) {
  E3DEntity* p = entity_of(parent, __func__);
  if (parent && !p) return nullptr;
  return handle_of(create_entity(Kind::Camera, p));
}

Entity CreatePivot(Entity parent) {
  E3DEntity* p = entity_of(parent, __func__);
  if (parent && !p) return nullptr;
  return handle_of(create_entity(Kind::Pivot, p));
}

Entity CreateLight(int type, Entity parent) {
  E3DEntity* p = entity_of(parent, __func__);
  if (parent && !p) return nullptr;
  E3DEntity* e = create_entity(Kind::Light, p);
  if (!e) return nullptr;
  e->light_type =
      (type >= E3D_LIGHT_DIRECTIONAL && type <= E3D_LIGHT_SPOT) ? type : E3D_LIGHT_DIRECTIONAL;
  return handle_of(e);
}

void PositionEntity(Entity h, float x, float y, float z, int global) {
  E3DEntity* e = entity_of(h, __func__);
  if (!e) return;
  glm::vec3 p(x, y, z);
  if (global && e->parent) p = glm::vec3(glm::inverse(world_matrix(*e->parent)) * glm::vec4(p, 1));
  e->position = p;
}

void ScaleEntity(Entity h, float x, float y, float z, int global) {
  E3DEntity* e = entity_of(h, __func__);
  if (!e) return;
  glm::vec3 sc(x, y, z);
  if (global && e->parent) {
    const glm::vec3 ps = world_scale(*e->parent);
    for (int i = 0; i < 3; ++i) sc[i] = ps[i] != 0.0f ? sc[i] / ps[i] : sc[i];
  }
  e->scale = sc;
}

static void rotate(E3DEntity* e, float pitch, float yaw, float roll, int global) {
  glm::quat q = euler_rotation(pitch, yaw, roll);
  if (global && e->parent) q = glm::inverse(world_rotation(*e->parent)) * q;
  e->rotation = glm::normalize(q);
}

void RotateEntity(Entity h, float pitch, float yaw, float roll, int global) {
  if (E3DEntity* e = entity_of(h, __func__)) rotate(e, pitch, yaw, roll, global);
}

void TurnEntity(Entity h, float pitch, float yaw, float roll, int global) {
  E3DEntity* e = entity_of(h, __func__);
  if (!e) return;
  const glm::quat turn = euler_rotation(pitch, yaw, roll);
  if (global) {
    // Turn about the world axes: new world rotation = turn * old world rotation.
    const glm::quat parent = e->parent ? world_rotation(*e->parent) : glm::quat(1, 0, 0, 0);
    e->rotation = glm::normalize(glm::inverse(parent) * turn * parent * e->rotation);
  } else {
    e->rotation = glm::normalize(e->rotation * turn);
  }
}

void PointEntity(Entity h, Entity target_handle, float roll) {
  E3DEntity* e = entity_of(h, __func__);
  E3DEntity* target = entity_of(target_handle, __func__);
  if (!e || !target) return;
  const glm::vec3 d = world_position(*target) - world_position(*e);
  const float flat = std::sqrt(d.x * d.x + d.z * d.z);
  if (flat < 1e-12f && std::fabs(d.y) < 1e-12f) return;  // same place: no direction to face
  const float yaw = glm::degrees(std::atan2(-d.x, d.z));
  const float pitch = glm::degrees(std::atan2(d.y, flat));
  rotate(e, pitch, yaw, roll, 1);
}

void EntityParent(Entity h, Entity parent_handle, int global) {
  E3DEntity* e = entity_of(h, __func__);
  E3DEntity* parent = entity_of(parent_handle, __func__);
  if (!e || (parent_handle && !parent)) return;          // a dead parent is not "no parent"
  if (parent && is_ancestor_or_self(e, parent)) return;  // would make a cycle
  glm::vec3 pos{}, sc{};
  glm::quat rot{};
  if (global) {
    pos = world_position(*e);
    rot = world_rotation(*e);
    sc = world_scale(*e);
  }
  detach(e);
  if (parent) attach(e, parent);
  if (global) {
    e->position = pos;
    e->rotation = rot;
    e->scale = sc;
    if (parent) {
      e->position = glm::vec3(glm::inverse(world_matrix(*parent)) * glm::vec4(pos, 1));
      e->rotation = glm::normalize(glm::inverse(world_rotation(*parent)) * rot);
      const glm::vec3 ps = world_scale(*parent);
      for (int i = 0; i < 3; ++i) e->scale[i] = ps[i] != 0.0f ? sc[i] / ps[i] : sc[i];
    }
  }
}

void ShowEntity(Entity h) {
  if (E3DEntity* e = entity_of(h, __func__)) e->visible = true;
}

void HideEntity(Entity h) {
  if (E3DEntity* e = entity_of(h, __func__)) e->visible = false;
}

void FreeEntity(Entity h) {
  if (E3DEntity* e = entity_of(h, __func__)) free_entity(e);
}

void EntityBlend(Entity h, int blend) {
  E3DEntity* e = entity_of(h, __func__);
  if (e && blend >= 1 && blend <= 3) e->blend = blend;
}

void EntityFX(Entity h, int fx) {
  if (E3DEntity* e = entity_of(h, __func__)) e->fx = fx;
}

void EntityOrder(Entity h, int order) {
  if (E3DEntity* e = entity_of(h, __func__)) e->order = order;
}

void EntityAlpha(Entity h, float alpha) {
  if (E3DEntity* e = entity_of(h, __func__)) e->alpha = alpha;
}

void EntityColor(Entity h, float red, float green, float blue) {
  if (E3DEntity* e = entity_of(h, __func__)) e->color = glm::vec3(red, green, blue);
}

void MeshCullRadius(Entity h, float radius) {
  if (E3DEntity* e = entity_of(h, __func__)) e->cull_radius = radius;
}

void CameraRange(Entity h, float near_plane, float far_plane) {
  E3DEntity* camera = entity_of(h, __func__);
  if (!camera || camera->kind != Kind::Camera) return;
  // A range the projection cannot use is ignored rather than turned into a broken matrix.
  if (!(near_plane > 0.0f) || !(far_plane > near_plane)) return;
  camera->near_plane = near_plane;
  camera->far_plane = far_plane;
}

void UpdateWorld(float /*anim_speed*/) {
  // Nothing in this engine animates or collides; transforms are read when the frame is drawn.
}

void ClearWorld(int entities, int /*brushes*/, int textures) {
  EngineState& s = state();
  if (entities) {
    for (E3DEntity* e : s.entities) release_buffers(*e);
    s.surface_handles.clear();
    s.entity_handles.clear();
    s.entities.clear();
    for (auto& t : s.textures) t->users = 0;
  }
  if (textures) {
    for (E3DEntity* e : s.entities) e->texture = nullptr;
    for (auto& t : s.textures) free_texture(t.get());
    s.texture_handles.clear();
    s.textures.clear();
  }
  // Brushes are never allocated: surfaces take their appearance from the entity.
}

}  // extern "C"
