// engine_recorder.cpp — the recording engine double: every operation of engine3d.h, each logged
// with its arguments in call order. Handles are small integers cast to pointers, so
// tests can tell which entity a call names without a real scene.
#include "engine_recorder.h"

#include <map>
#include <set>

#include "engine3d.h"

namespace recorder {
namespace {

// One per process, reached only through state(). Every operation below reads or writes it, and
// Reset swaps it for a fresh one.
struct State {
  std::vector<Call> calls;
  // Starts at 1, so no handle is ever null. Entities, textures and surfaces share this one
  // counter, so two handles of different kinds never get the same id.
  std::uintptr_t nextId = 1;
  // Exact file strings whose LoadTexture, LoadSprite or LoadMesh call returns null.
  std::set<std::string> failing;
  // What CreateSurface, AddVertex, VertexColor and AddTriangle built, keyed by surface id, for
  // tests to read back through SurfaceOf.
  std::map<std::uintptr_t, Surface> surfaces;
};
State& state() {
  static State s;
  return s;
}

// A null pointer becomes id 0, which DemoTest::Text prints as "0".
HandleArg H(const void* p) {
  return HandleArg{Id(p)};
}
// Every numeric argument is logged as a double, into which int and float values widen exactly.
double F(double v) {
  return v;
}

template <typename T>
T* NewHandle() {
  return reinterpret_cast<T*>(state().nextId++);
}

// Logs the call with the result's id and returns that result, so each creator can `return
// Record(...)`. A null result is logged as 0.
template <typename T>
T* Record(std::string name, std::vector<Arg> args, T* result) {
  state().calls.push_back(Call{std::move(name), std::move(args), Id(result)});
  return result;
}
void Record(std::string name, std::vector<Arg> args) {
  state().calls.push_back(Call{std::move(name), std::move(args), 0});
}

}  // namespace

std::vector<Call>& Calls() {
  return state().calls;
}
// Replacing the whole State clears the log, the failing names and the surfaces, and sets the next
// id back to 1.
void Reset() {
  state() = State{};
}
// The names stay until Reset; repeating a name has no further effect.
void FailLoadsOf(const std::vector<std::string>& files) {
  state().failing.insert(files.begin(), files.end());
}
void Log(Call call) {
  state().calls.push_back(std::move(call));
}
std::uintptr_t Id(const void* handle) {
  return reinterpret_cast<std::uintptr_t>(handle);
}
// Returns null for any id that CreateSurface did not make. The pointer points into the map, and
// Reset discards it.
const Surface* SurfaceOf(std::uintptr_t surfaceId) {
  auto it = state().surfaces.find(surfaceId);
  return it == state().surfaces.end() ? nullptr : &it->second;
}

}  // namespace recorder

using recorder::F;
using recorder::H;
using recorder::NewHandle;
using recorder::Record;
using recorder::state;

extern "C" {

void Graphics3D(int width, int height, int depth, int mode, int rate) {
  Record("Graphics3D", {F(width), F(height), F(depth), F(mode), F(rate)});
}
Entity CreateCamera(Entity parent) {
  return Record("CreateCamera", {H(parent)}, NewHandle<E3DEntity>());
}
Entity CreatePivot(Entity parent) {
  return Record("CreatePivot", {H(parent)}, NewHandle<E3DEntity>());
}
Entity CreateSprite(Entity parent) {
  return Record("CreateSprite", {H(parent)}, NewHandle<E3DEntity>());
}
Entity CreateMesh(Entity parent) {
  return Record("CreateMesh", {H(parent)}, NewHandle<E3DEntity>());
}
Entity CreateLight(int type, Entity parent) {
  return Record("CreateLight", {F(type), H(parent)}, NewHandle<E3DEntity>());
}
Entity CreateSphere(int segments, Entity parent) {
  return Record("CreateSphere", {F(segments), H(parent)}, NewHandle<E3DEntity>());
}
Entity CreatePlane(int divisions, Entity parent) {
  return Record("CreatePlane", {F(divisions), H(parent)}, NewHandle<E3DEntity>());
}
// A failing load takes no id. After FailLoadsOf({"a.png"}), LoadTexture("a.png") logs a null
// result, and the next creation still gets the id this call would have taken.
Texture LoadTexture(const char* file, int flags) {
  const bool fails = state().failing.count(file) != 0;
  return Record("LoadTexture", {std::string(file), F(flags)},
                fails ? nullptr : NewHandle<E3DTexture>());
}
Entity LoadSprite(const char* file, int flags, Entity parent) {
  const bool fails = state().failing.count(file) != 0;
  return Record("LoadSprite", {std::string(file), F(flags), H(parent)},
                fails ? nullptr : NewHandle<E3DEntity>());
}
Surface CreateSurface(Entity mesh, Brush brush) {
  // The handle is made first so that its id can key an empty surface before the call is logged.
  Surface s = NewHandle<E3DSurface>();
  state().surfaces[recorder::Id(s)] = {};
  return Record("CreateSurface", {H(mesh), H(brush)}, s);
}
// The call is logged even for a surface CreateSurface never made; that case returns -1. Otherwise
// it returns the new vertex's index, which is 0 for a surface's first vertex.
int AddVertex(Surface s, float x, float y, float z, float u, float v, float w) {
  Record("AddVertex", {H(s), F(x), F(y), F(z), F(u), F(v), F(w)});
  auto it = state().surfaces.find(recorder::Id(s));
  if (it == state().surfaces.end()) return -1;
  it->second.vertices.push_back({x, y, z, u, v, w});
  return static_cast<int>(it->second.vertices.size()) - 1;
}
void VertexColor(Surface s, int vertex, float red, float green, float blue, float alpha) {
  Record("VertexColor", {H(s), F(vertex), F(red), F(green), F(blue), F(alpha)});
  auto it = state().surfaces.find(recorder::Id(s));
  if (it == state().surfaces.end()) return;
  auto& vertices = it->second.vertices;
  // An index outside the surface's vertices is ignored after the call is logged.
  if (vertex < 0 || vertex >= static_cast<int>(vertices.size())) return;
  vertices[vertex].r = red;
  vertices[vertex].g = green;
  vertices[vertex].b = blue;
  vertices[vertex].a = alpha;
}
// All three indices must be below the current vertex count, or the call returns -1 and adds
// nothing. With two vertices, AddTriangle(s, 0, 1, 2) gives -1, while AddTriangle(s, 0, 1, 1)
// gives triangle 0.
int AddTriangle(Surface s, int v0, int v1, int v2) {
  Record("AddTriangle", {H(s), F(v0), F(v1), F(v2)});
  auto it = state().surfaces.find(recorder::Id(s));
  if (it == state().surfaces.end()) return -1;
  const int n = static_cast<int>(it->second.vertices.size());
  for (int v : {v0, v1, v2}) {
    if (v < 0 || v >= n) return -1;
  }
  it->second.triangles.push_back({v0, v1, v2});
  return static_cast<int>(it->second.triangles.size()) - 1;
}
// This operation and the others that follow only append to the log. None of them changes the
// recorded surfaces, so ScaleMesh or FlipMesh leaves the stored vertices as they were added.
void ScaleMesh(Entity mesh, float x, float y, float z) {
  Record("ScaleMesh", {H(mesh), F(x), F(y), F(z)});
}
void FlipMesh(Entity mesh) {
  Record("FlipMesh", {H(mesh)});
}
void ShowEntity(Entity e) {
  Record("ShowEntity", {H(e)});
}
void HideEntity(Entity e) {
  Record("HideEntity", {H(e)});
}
// Freeing only logs: the id is not reused, and any surface entry stays.
void FreeEntity(Entity e) {
  Record("FreeEntity", {H(e)});
}
void MeshCullRadius(Entity e, float radius) {
  Record("MeshCullRadius", {H(e), F(radius)});
}
void PositionEntity(Entity e, float x, float y, float z, int global) {
  Record("PositionEntity", {H(e), F(x), F(y), F(z), F(global)});
}
void ScaleEntity(Entity e, float x, float y, float z, int global) {
  Record("ScaleEntity", {H(e), F(x), F(y), F(z), F(global)});
}
void RotateEntity(Entity e, float pitch, float yaw, float roll, int global) {
  Record("RotateEntity", {H(e), F(pitch), F(yaw), F(roll), F(global)});
}
void TurnEntity(Entity e, float pitch, float yaw, float roll, int global) {
  Record("TurnEntity", {H(e), F(pitch), F(yaw), F(roll), F(global)});
}
void PointEntity(Entity e, Entity target, float roll) {
  Record("PointEntity", {H(e), H(target), F(roll)});
}
void EntityParent(Entity e, Entity parent, int global) {
  Record("EntityParent", {H(e), H(parent), F(global)});
}
void EntityTexture(Entity e, Texture t, int frame, int index) {
  Record("EntityTexture", {H(e), H(t), F(frame), F(index)});
}
void ScaleTexture(Texture t, float u, float v) {
  Record("ScaleTexture", {H(t), F(u), F(v)});
}
void FreeTexture(Texture t) {
  Record("FreeTexture", {H(t)});
}
// There is no file name to match against the failing list, so this always returns a fresh handle.
Texture LoadTextureMemory(const void* /*data*/, int size, int flags) {
  return Record("LoadTextureMemory", {F(size), F(flags)}, NewHandle<E3DTexture>());
}
Texture CreateTexture(const unsigned char* /*rgba*/, int width, int height, int flags) {
  return Record("CreateTexture", {F(width), F(height), F(flags)}, NewHandle<E3DTexture>());
}
// This reports 0, as does TextureHeight, whatever was loaded.
int TextureWidth(Texture t) {
  Record("TextureWidth", {H(t)});
  return 0;
}
int TextureHeight(Texture t) {
  Record("TextureHeight", {H(t)});
  return 0;
}
void ScaleSprite(Entity sprite, float x, float y) {
  Record("ScaleSprite", {H(sprite), F(x), F(y)});
}
void SpriteViewMode(Entity sprite, int mode) {
  Record("SpriteViewMode", {H(sprite), F(mode)});
}
void EntityBlend(Entity e, int blend) {
  Record("EntityBlend", {H(e), F(blend)});
}
void EntityFX(Entity e, int fx) {
  Record("EntityFX", {H(e), F(fx)});
}
void EntityOrder(Entity e, int order) {
  Record("EntityOrder", {H(e), F(order)});
}
void EntityAlpha(Entity e, float alpha) {
  Record("EntityAlpha", {H(e), F(alpha)});
}
void EntityColor(Entity e, float red, float green, float blue) {
  Record("EntityColor", {H(e), F(red), F(green), F(blue)});
}
void CameraRange(Entity camera, float near_plane, float far_plane) {
  Record("CameraRange", {H(camera), F(near_plane), F(far_plane)});
}
void UpdateWorld(float anim_speed) {
  Record("UpdateWorld", {F(anim_speed)});
}
void RenderWorld(void) {
  Record("RenderWorld", {});
}
// Only logged; surfaces and the id counter persist until Reset.
void ClearWorld(int entities, int brushes, int textures) {
  Record("ClearWorld", {F(entities), F(brushes), F(textures)});
}

// The operations the demo does not call, recorded all the same so the double stays the engine's
// whole interface; queries answer 0 and creations a fresh handle.
void SetErrorHandler(E3DErrorHandler on_error, void* user) {
  // The handler is never called. It and `user` are logged as handle ids.
  Record("SetErrorHandler", {H(reinterpret_cast<const void*>(on_error)), H(user)});
}
Entity CreateCube(Entity parent) {
  return Record("CreateCube", {H(parent)}, NewHandle<E3DEntity>());
}
Entity CreateCylinder(int segments, int solid, Entity parent) {
  return Record("CreateCylinder", {F(segments), F(solid), H(parent)}, NewHandle<E3DEntity>());
}
Entity CreateCone(int segments, int solid, Entity parent) {
  return Record("CreateCone", {F(segments), F(solid), H(parent)}, NewHandle<E3DEntity>());
}
// This uses the same failing rule as LoadTexture: a matching name returns null and takes no id.
Entity LoadMesh(const char* file, Entity parent) {
  const bool fails = state().failing.count(file) != 0;
  return Record("LoadMesh", {std::string(file), H(parent)},
                fails ? nullptr : NewHandle<E3DEntity>());
}
// Defines a query that logs the entity and the `global` flag and returns 0.
#define RECORD_QUERY(name)            \
  float name(Entity e, int global) {  \
    Record(#name, {H(e), F(global)}); \
    return 0.0f;                      \
  }
RECORD_QUERY(EntityX)
RECORD_QUERY(EntityY)
RECORD_QUERY(EntityZ)
RECORD_QUERY(EntityPitch)
RECORD_QUERY(EntityYaw)
RECORD_QUERY(EntityRoll)
RECORD_QUERY(EntityScaleX)
RECORD_QUERY(EntityScaleY)
RECORD_QUERY(EntityScaleZ)
#undef RECORD_QUERY
void MoveEntity(Entity e, float x, float y, float z) {
  Record("MoveEntity", {H(e), F(x), F(y), F(z)});
}
void TranslateEntity(Entity e, float x, float y, float z, int global) {
  Record("TranslateEntity", {H(e), F(x), F(y), F(z), F(global)});
}
int EntitiesTouch(Entity a, Entity b) {
  Record("EntitiesTouch", {H(a), H(b)});
  return 0;
}
// The null result is logged as 0, so Text shows this call without an arrow.
Entity EntityCollided(Entity e) {
  return Record("EntityCollided", {H(e)}, static_cast<Entity>(nullptr));
}
// Defines a reading with no arguments that logs its own name and returns 0.
#define RECORD_READING(name) \
  float name(void) {         \
    Record(#name, {});       \
    return 0.0f;             \
  }
RECORD_READING(CollisionX)
RECORD_READING(CollisionY)
RECORD_READING(CollisionZ)
RECORD_READING(CollisionNX)
RECORD_READING(CollisionNY)
RECORD_READING(CollisionNZ)
RECORD_READING(CollisionDepth)
RECORD_READING(PickedNX)
RECORD_READING(PickedNY)
RECORD_READING(PickedNZ)
RECORD_READING(PickedDistance)
#undef RECORD_READING
Entity LinePick(float x, float y, float z, float dx, float dy, float dz, float length) {
  return Record("LinePick", {F(x), F(y), F(z), F(dx), F(dy), F(dz), F(length)},
                static_cast<Entity>(nullptr));
}
Surface PickedSurface(void) {
  return Record("PickedSurface", {}, static_cast<Surface>(nullptr));
}
// This returns -1, in line with LinePick, CameraPick and PickedSurface returning null.
int PickedTriangle(void) {
  Record("PickedTriangle", {});
  return -1;
}
// The buffer is never written; the call reports 0.
int GrabFrame(unsigned char* /*rgba*/, int width, int height) {
  Record("GrabFrame", {F(width), F(height)});
  return 0;
}
int SaveFrame(const char* /*file*/) {
  Record("SaveFrame", {});
  return 0;
}

void CameraZoom(Entity camera, float zoom) {
  Record("CameraZoom", {H(camera), F(zoom)});
}
void CameraViewport(Entity camera, int x, int y, int width, int height) {
  Record("CameraViewport", {H(camera), F(x), F(y), F(width), F(height)});
}
void CameraClsColor(Entity camera, float red, float green, float blue) {
  Record("CameraClsColor", {H(camera), F(red), F(green), F(blue)});
}
void CameraFogMode(Entity camera, int mode) {
  Record("CameraFogMode", {H(camera), F(mode)});
}
void CameraFogRange(Entity camera, float near_distance, float far_distance) {
  Record("CameraFogRange", {H(camera), F(near_distance), F(far_distance)});
}
void CameraFogColor(Entity camera, float red, float green, float blue) {
  Record("CameraFogColor", {H(camera), F(red), F(green), F(blue)});
}
void LightColor(Entity light, float red, float green, float blue) {
  Record("LightColor", {H(light), F(red), F(green), F(blue)});
}
void LightRange(Entity light, float range) {
  Record("LightRange", {H(light), F(range)});
}
void LightCone(Entity light, float degrees) {
  Record("LightCone", {H(light), F(degrees)});
}
void AmbientLight(float red, float green, float blue) {
  Record("AmbientLight", {F(red), F(green), F(blue)});
}
// The output pointers are logged as handle ids and never written to, and the call returns 0.
int CameraProject(Entity camera, float x, float y, float z, float* window_x, float* window_y) {
  Record("CameraProject", {H(camera), F(x), F(y), F(z), H(window_x), H(window_y)});
  return 0;
}
Entity CameraPick(Entity camera, float window_x, float window_y) {
  return Record("CameraPick", {H(camera), F(window_x), F(window_y)}, static_cast<Entity>(nullptr));
}
Entity PickedEntity(void) {
  return Record("PickedEntity", {}, static_cast<Entity>(nullptr));
}
float PickedX(void) {
  Record("PickedX", {});
  return 0.0f;
}
float PickedY(void) {
  Record("PickedY", {});
  return 0.0f;
}
float PickedZ(void) {
  Record("PickedZ", {});
  return 0.0f;
}

}  // extern "C"
