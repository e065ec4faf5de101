/* engine_state.h — the engine's internal data: entities, surfaces, textures and the one struct
   that holds all engine state. Shared by the engine's source files and by white-box tests; not
   part of the public interface, which is engine3d.h. */
#ifndef ENGINE3D_ENGINE_STATE_H
#define ENGINE3D_ENGINE_STATE_H

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "api/diagnostics.h"
#include "engine3d.h"
#include "scene/handles.h"
#include "images/file_open.h"
#include "images/pixel_memory.h"
#include "render/lighting.h"

namespace e3d {

enum class Kind { Camera, Light, Pivot, Mesh, Plane, Sprite };

// One vertex, interleaved: the arrays are handed to GL as they are, with a stride.
struct Vertex {
  glm::vec3 position;
  glm::vec3 normal;
  glm::vec2 uv;
  glm::vec4 color;  // 0..1, used with EntityFX 2
};

struct TriangleTree;  // query/triangle_tree.h

}  // namespace e3d

namespace e3d {

// Where a texture can give anything to a sprite drawn with it, in texture coordinates (0..1): the
// region whose filtered samples at one mip level can touch a texel that contributes. An octagon:
// bounds on u, v, u + v and u - v. Empty when no texel of the level contributes.
struct Footprint {
  float u0 = 0, u1 = 0, v0 = 0, v1 = 0;  // u0 <= u <= u1, v0 <= v <= v1
  float s0 = 0, s1 = 0, d0 = 0, d1 = 0;  // s0 <= u + v <= s1, d0 <= u - v <= d1
  bool empty = true;
};

// A camera's settings: range, zoom, viewport, clearing and fog.
struct CameraData {
  float near_plane = 1.0f, far_plane = 1000.0f;
  float zoom = 1.0f;               // 1: 90 degrees across
  int viewport[4] = {0, 0, 0, 0};  // window pixels from the top left: x, y, width, height;
                                   // width 0: the whole Graphics3D size
  bool clears_colour = false;      // set by CameraClsColor; else draws over what is there
  glm::vec3 clear_colour{0.0f};    // 0..255
  int fog_mode = E3D_FOG_NONE;
  float fog_near = 1.0f, fog_far = 1000.0f;
  glm::vec3 fog_colour{0.0f};  // 0..255
};

// A light's kind, range and cone (its colour is the entity's colour).
struct LightData {
  int type = E3D_LIGHT_DIRECTIONAL;
  float range = 0.0f;              // > 0: half strength at this distance; 0: no falling off
  float cone = kDefaultSpotCone;   // spot lights: half-angle in degrees
};

// A sprite's half-sizes and how it turns toward the camera.
struct SpriteData {
  glm::vec2 half{1.0f, 1.0f};
  int view_mode = E3D_SPRITE_FACE_CAMERA;
};

}  // namespace e3d

struct E3DTexture {
  std::uintptr_t handle = 0;  // the value LoadTexture gave out for it
  unsigned gl_name = 0;       // 0 until uploaded into a GL context
  int width = 0, height = 0;
  int flags = 0;
  bool has_alpha = false;  // some texel has alpha < 255 (blending needed)
  bool masked = false;     // flag 4: black texels are cut out by the alpha test
  float scale_u = 1, scale_v = 1;
  e3d::Pixels pending_rgba;  // pixels kept only until a context can take them
  std::string file;          // as given to LoadTexture, for messages
  std::optional<e3d::FileIdentity> source;  // the file it was loaded from, to share it again
  // Filled at upload, one entry per mip level: where texels with alpha > 0 (what alpha blending
  // shows) and texels with colour > 0 (what adding shows) can reach.
  std::vector<e3d::Footprint> alpha_reach, colour_reach;
  int upload_width = 0, upload_height = 0;  // level 0 as uploaded (after any resampling)
  std::size_t list_index = 0;               // where it is in EngineState::textures
  std::size_t users = 0;                    // entities whose texture it is
};

struct E3DBrush {};  // surfaces take a brush, but this engine keeps appearance per entity

struct E3DSurface {
  std::uintptr_t handle = 0;  // the value CreateSurface gives out for it
  E3DEntity* mesh = nullptr;
  std::vector<e3d::Vertex> vertices;
  std::vector<std::uint32_t> indices;            // three per triangle
  bool normals_dirty = false;                    // built by hand: normals come from the triangles
  unsigned vertex_buffer = 0, index_buffer = 0;  // GL copies, where the context has buffers
  bool buffers_stale = true;                     // the GL copies lag behind the arrays above
  // A mesh file's material (draw.cpp): its colour multiplies the entity's; its texture, named by
  // handle and looked up when drawn (a freed one shows nothing), shows where the entity has none.
  bool has_color = false;
  glm::vec3 color{255.0f};
  std::uintptr_t texture = 0;
};

struct E3DEntity {
  e3d::Kind kind = e3d::Kind::Pivot;
  std::uintptr_t handle = 0;  // the value its Create call gave out for it
  std::uint64_t serial = 0;   // creation order
  E3DEntity* parent = nullptr;
  // Children in the order they were attached, linked through the children themselves so that
  // one leaves its parent in constant time.
  E3DEntity *first_child = nullptr, *last_child = nullptr;
  E3DEntity *prev_sibling = nullptr, *next_sibling = nullptr;
  // Neighbours in the engine's list of every entity, in creation order (see EntityList).
  E3DEntity *prev_created = nullptr, *next_created = nullptr;

  // Local transform: world = parent_world * T(position) * R(rotation) * S(scale).
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};
  bool visible = true;

  // Appearance.
  glm::vec3 color{255.0f};
  float alpha = 1.0f;
  int blend = 1;
  int fx = 0;
  int order = 0;
  E3DTexture* texture = nullptr;
  float cull_radius = -1.0f;  // < 0: derived from the geometry

  // Meshes, spheres and planes.
  std::vector<std::unique_ptr<E3DSurface>> surfaces;
  bool bounds_dirty = true;
  float local_radius = 0.0f;  // farthest vertex from the local origin
  bool vertex_alpha = false;  // some vertex colour has alpha < 1 (matters with EntityFX 2)
  int sphere_segments = 0;    // > 0 while the mesh is still the closed sphere CreateSphere made
  float shell_radius = 1.0f;  // radius of that sphere's vertices after ScaleMesh
  bool inside_out = false;    // sphere flipped an odd number of times
  // Its triangles' tree for picking and collision (query/triangle_tree.h): built at the first
  // query, dropped when vertices move (ScaleMesh), rebuilt when triangles are added.
  std::shared_ptr<e3d::TriangleTree> triangle_tree;

  // What only this kind of entity holds (cameras, lights, sprites; see the structs above).
  std::variant<std::monostate, e3d::CameraData, e3d::LightData, e3d::SpriteData> own;
  e3d::CameraData& camera() { return std::get<e3d::CameraData>(own); }
  const e3d::CameraData& camera() const { return std::get<e3d::CameraData>(own); }
  e3d::LightData& light() { return std::get<e3d::LightData>(own); }
  const e3d::LightData& light() const { return std::get<e3d::LightData>(own); }
  e3d::SpriteData& sprite() { return std::get<e3d::SpriteData>(own); }
  const e3d::SpriteData& sprite() const { return std::get<e3d::SpriteData>(own); }

  // Per-frame cache filled by RenderWorld.
  glm::mat4 world{1.0f};
  bool shown = true;  // visible and every ancestor visible
};

namespace e3d {

// A ground vertex on its way through clipping, in double: view-space position, lit colour,
// final texture coordinates (ground.cpp).
struct GroundCorner {
  glm::dvec3 view;
  glm::dvec4 color;
  glm::dvec2 uv;
};

// What clipping the ground fills each frame, kept between frames so that it allocates nothing
// once the first frame has sized it: the triangle list drawn, and the plane's own vertices
// transformed and lit on the way.
struct GroundBuffers {
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;
  std::vector<GroundCorner> corners;
};

struct TriangleTree;  // query/triangle_tree.h

// What the last CameraPick or LinePick found, for PickedEntity and the rest.
struct PickRecord {
  std::uint64_t serial = 0;  // 0: nothing; by serial, so a freed entity is never handed back
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  float distance = 0.0f;
  std::uint32_t surface = 0;  // its place among the mesh's surfaces
  int triangle = -1;          // -1: the ground plane, or nothing
};

// A contact: a point, the normal that pushes the first entity out of the second, the depth.
struct Contact {
  glm::vec3 point{0.0f}, normal{0.0f};
  float depth = 0.0f;
};

// A mesh placed as it was when it was found to touch: its tree (kept alive even if the mesh is
// freed or changed since) and world matrix.
struct Placed {
  std::shared_ptr<const TriangleTree> tree;
  glm::mat4 world{1.0f};
};

// The last collision query's contact; between two meshes it is owed until first read.
struct LastContact {
  Contact contact;
  bool owed = false;  // a, b hold the meshes whose contact is still to be worked out
  Placed a, b;
};

// What picking and collision keep between calls.
struct QueryState {
  PickRecord pick;
  LastContact contact;
  std::uint64_t count = 0;  // queries so far: marks which triangles a query has placed
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pair_stack;  // tree walks, reused
  std::vector<std::uint32_t> node_stack;
  std::vector<glm::vec3> tree_points;  // a tree node's corners while it is built
};

// One entry of the per-frame draw list.
struct DrawItem {
  E3DEntity* entity;
  float distance;  // camera to entity centre
  float extent;    // distance + world radius: far side, the key for blended items
  bool blended;
};

// Every entity, owned, in creation order. Linked through the entities so that taking one out
// costs the same however many there are. Iterating gives E3DEntity pointers.
class EntityList {
 public:
  class iterator {
   public:
    explicit iterator(E3DEntity* at) : at_(at) {}
    E3DEntity* operator*() const { return at_; }
    iterator& operator++() {
      at_ = at_->next_created;
      return *this;
    }
    bool operator==(const iterator& other) const { return at_ == other.at_; }
    bool operator!=(const iterator& other) const { return at_ != other.at_; }

   private:
    E3DEntity* at_;
  };

  EntityList() = default;
  EntityList(const EntityList&) = delete;
  EntityList& operator=(const EntityList&) = delete;
  ~EntityList() { clear(); }

  E3DEntity* push_back(std::unique_ptr<E3DEntity> owned);
  void erase(E3DEntity* e);  // unlinks and deletes e
  void clear();              // deletes them all
  iterator begin() const { return iterator(first_); }
  iterator end() const { return iterator(nullptr); }
  E3DEntity* front() const { return first_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

 private:
  E3DEntity *first_ = nullptr, *last_ = nullptr;
  std::size_t size_ = 0;
};

// Everything the engine knows lives here, in one place.
struct EngineState {
  EntityList entities;  // creation order
  std::vector<std::unique_ptr<E3DTexture>> textures;
  std::unordered_map<unsigned, std::size_t> gl_texture_holders;  // GL name: textures holding it
  std::uint64_t next_serial = 1;

  // What the handles given out name. A handle that is freed or cleared stays known as stale.
  HandleTable<E3DEntity, HandleKind::Entity> entity_handles;
  HandleTable<E3DTexture, HandleKind::Texture> texture_handles;
  HandleTable<E3DSurface, HandleKind::Surface> surface_handles;

  bool graphics_ready = false;
  int width = 0, height = 0;
  bool npot_textures = false;
  bool blend_equation = false;
  bool have_buffer_objects = false;
  unsigned sprite_vertex_buffer = 0, sprite_index_buffer = 0;
  unsigned edge_mask = 0;  // the texture that fades a sprite's visible edge (draw.cpp)
  bool have_programs = false;
  int texture_units = 1;
  float max_anisotropy = 1.0f;  // 1: the context has no anisotropic filtering
  glm::vec3 ambient{127.0f};    // AmbientLight, 0..255
  Lighting lighting;            // the lights this frame is drawn with, gathered by RenderWorld

  // The visibility tests (visibility.h): only what shows is shaded. Off only to compare the
  // picture with that of drawing everything.
  bool visibility_tests = true;

  std::vector<DrawItem> draw_list;           // reused every frame; capacity only grows
  std::vector<E3DEntity*> enclosing_shells;  // this camera's opaque shells round it
  std::vector<glm::vec4> scratch_colors;
  GroundBuffers ground;  // the ground clipped to the view, this frame
  Diagnostics diagnostics;  // the error handler and the lines waiting for a call to end
  QueryState queries;       // the last pick and contact, and the queries' scratch space
  // Scratch space kept between calls so that walking the tree allocates nothing once sized.
  std::vector<const E3DEntity*> ancestor_chain;  // world_matrix's walk up from an entity
  std::vector<E3DEntity*> walk_stack;            // update_world_matrices' walk down the tree
};

EngineState& state();

// Handles (handles.cpp). Every operation that takes a handle turns it into the object here, with
// its own name as op: null gives nullptr silently; a freed, cleared or made-up handle gives
// nullptr and one line naming op, and the operation then does nothing.
E3DEntity* entity_of(Entity h, const char* op);
E3DTexture* texture_of(Texture h, const char* op);
E3DSurface* surface_of(Surface h, const char* op);
// For a parent argument, where null means the root: false when h is given but names nothing
// live (said in one line; the operation then does nothing), else *parent is set.
bool parent_of(Entity h, const char* op, E3DEntity** parent);
// The handles to give out for objects the engine holds.
Entity handle_of(const E3DEntity* e);
Texture handle_of(const E3DTexture* t);
Surface handle_of(const E3DSurface* s);
// Registers a new texture or surface so that it has a handle (entities: create_entity). False
// when no handle is left; the object is then not to be given out.
bool give_handle(E3DTexture& t);
bool give_handle(E3DSurface& s);

// Scene graph and transforms (scene_graph.cpp).
E3DEntity* create_entity(Kind kind, E3DEntity* parent);  // nullptr when no handle is left
glm::mat4 local_matrix(const E3DEntity& e);
glm::mat4 world_matrix(const E3DEntity& e);                    // walks the parent chain
glm::quat world_rotation(const E3DEntity& e);                  // rotation part only
glm::quat euler_rotation(float pitch, float yaw, float roll);  // yaw, then pitch, then roll
glm::quat rotation_of(const glm::mat4& m);  // rotation of a matrix, scale removed
void update_world_matrices();               // fills world and shown for every entity
void free_entity(E3DEntity* e);  // e and its subtree, in time proportional to the subtree
void attach(E3DEntity* e, E3DEntity* parent);  // as parent's last child; e has no parent
void detach(E3DEntity* e);                     // from its parent, if any
void clear_world(bool entities, bool textures);  // frees every entity and/or every texture
bool shown_now(const E3DEntity& e);  // it and every ancestor visible, read from the tree now

// Meshes and primitives (meshes.cpp).
E3DSurface* add_surface(
    E3DEntity& mesh);                 // a new, empty surface with its handle; nullptr if none left
float local_radius(E3DEntity& e);     // refreshes the cached bounds when needed
void refresh_normals(E3DSurface& s);  // averages face normals of a hand-built surface
void build_sphere(E3DEntity& e, int segments);
void build_plane(E3DEntity& e, int divisions);
// Checked by the caller: a live surface, a vertex index inside it, finite numbers.
int add_vertex(E3DSurface& s, const glm::vec3& position, const glm::vec2& uv);
void vertex_color(E3DSurface& s, std::size_t vertex, const glm::vec4& rgba);
int add_triangle(E3DSurface& s, std::uint32_t v0, std::uint32_t v1, std::uint32_t v2);
void scale_mesh(E3DEntity& mesh, const glm::vec3& k);
void flip_mesh(E3DEntity& mesh);

// Mesh files (mesh_file.cpp): a mesh from a Wavefront OBJ file under p (null: a root), or
// nullptr after one line saying why; the name is checked by the caller.
E3DEntity* load_mesh(const char* file, E3DEntity* p);

// Primitives (primitives.cpp): a new surface on e holding the shape.
void build_cube(E3DEntity& e);
void build_round(E3DEntity& e, int segments, bool solid, bool cone);  // a cylinder or cone
// The sprite's world orientation for a camera at cam_world (view modes 1-4).
glm::quat sprite_rotation(const E3DEntity& sprite, const glm::mat4& cam_world);

// Drawing (draw.cpp).
void release_buffers(E3DEntity& e);  // drops the entity's GL buffer objects
// Binds the engine to the current context (the Graphics3D size; <= 0: the GL viewport's); false,
// with one line, when there is none or the engine cannot draw with it.
bool bind_graphics(int width, int height);
void render_world();  // clears and draws every camera's view

// Textures (textures.cpp). The arguments are checked by the caller (api/texture_api.cpp); each
// returns the new texture, or nullptr after one line saying why.
E3DTexture* load_texture(const char* file, int flags);
E3DTexture* load_texture_memory(const void* data, std::size_t size, int flags);
E3DTexture* create_texture(const unsigned char* rgba, int width, int height, int flags);
void use_texture(E3DEntity& e, E3DTexture& t);  // the entity's one texture layer
void drop_texture(E3DTexture* t);               // FreeTexture: from its users, GL and the list
void upload_pending_textures();
void free_texture(E3DTexture* t);  // its GL texture, unless another texture shares it

}  // namespace e3d

#endif
