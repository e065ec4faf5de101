/* scene_graph.cpp — the entities and their tree: the list of every entity in creation order,
   creating, attaching, detaching and freeing (each in time that does not grow with the scene),
   local and world matrices, and clearing the world. */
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
  switch (kind) {
    case Kind::Camera:
      owned->own = CameraData{};
      break;
    case Kind::Light:
      owned->own = LightData{};
      break;
    case Kind::Sprite:
      owned->own = SpriteData{};
      break;
    default:
      break;
  }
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
  std::vector<const E3DEntity*>& chain = state().ancestor_chain;  // one walk at a time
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

// Fills world and shown for every entity, parents before children, with an explicit stack.
void update_world_matrices() {
  std::vector<E3DEntity*>& stack = state().walk_stack;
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

bool shown_now(const E3DEntity& e) {
  for (const E3DEntity* p = &e; p; p = p->parent) {
    if (!p->visible) return false;
  }
  return true;
}

void clear_world(bool entities, bool textures) {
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

}  // namespace e3d
