/* scene_test.cpp — the engine's scene math without a display: rotation conventions, parenting in
   local and world space, PointEntity, sprite orientation per view mode, mesh building with
   checked indices, sphere and plane layout, null handles, image errors and ClearWorld. */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <variant>

#include "engine3d.h"
#include "scene/engine_state.h"

namespace {

using e3d::state;

// The records behind live handles.
E3DEntity& Of(Entity h) {
  // Resolves a handle to its engine record. A dead or foreign handle throws, and googletest
  // reports the throw as a failure of the running test, so a bad handle cannot go on to
  // dereference null.
  E3DEntity* e = e3d::entity_of(h, "test");
  if (!e) throw std::runtime_error("not a live entity handle");
  return *e;
}
E3DSurface& Of(Surface h) {
  E3DSurface* s = e3d::surface_of(h, "test");
  if (!s) throw std::runtime_error("not a live surface handle");
  return *s;
}

// Column 3 of the glm column-major world matrix holds the translation, so this is the entity's
// world position.
glm::vec3 WorldPos(Entity e) {
  return glm::vec3(e3d::world_matrix(Of(e))[3]);
}
// Rotates local +z, the engine's forward axis as the rotation cases below show, by the entity's
// full world rotation, parents included.
glm::vec3 WorldForward(Entity e) {
  return e3d::world_rotation(Of(e)) * glm::vec3(0, 0, 1);
}
glm::vec3 WorldUp(Entity e) {
  return e3d::world_rotation(Of(e)) * glm::vec3(0, 1, 0);
}

::testing::AssertionResult Close(glm::vec3 got, glm::vec3 want, float tol = 1e-3f) {
  // Compares by the length of the difference vector, so the tolerance bounds the total error
  // rather than each axis alone.
  if (glm::length(got - want) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "got (" << got.x << ", " << got.y << ", " << got.z << "), want (" << want.x << ", "
         << want.y << ", " << want.z << ")";
}

// ClearWorld runs both before and after each test, so counts read from state() see only what that
// test created.
class Scene : public ::testing::Test {
 protected:
  void SetUp() override { ClearWorld(1, 1, 1); }
  void TearDown() override { ClearWorld(1, 1, 1); }
};

// Example for pitch 30, yaw 90: the yaw first takes +z to -x. The pitch about the turned x then
// lifts it, giving forward (-cos 30, sin 30, 0) and up (sin 30, cos 30, 0).
TEST_F(Scene, RotationIsYawThenPitchThenRollInTheLeftHandedFrame) {
  const float s30 = 0.5f, c30 = std::sqrt(3.0f) / 2, s5 = std::sin(glm::radians(5.0f)),
              c5 = std::cos(glm::radians(5.0f));
  struct Case {
    const char* what;
    float pitch, yaw, roll;
    glm::vec3 forward, up;
  } cases[] = {
      {"unturned looks along +z", 0, 0, 0, {0, 0, 1}, {0, 1, 0}},
      {"positive pitch lifts +z toward +y", 90, 0, 0, {0, 1, 0}, {0, 0, -1}},
      {"positive yaw turns +z toward -x", 0, 90, 0, {-1, 0, 0}, {0, 1, 0}},
      {"yaw first, then pitch about the turned x", 30, 90, 0, {-c30, s30, 0}, {s30, c30, 0}},
      {"yaw -5 turns the view right", 0, -5, 0, {s5, 0, c5}, {0, 1, 0}},
      {"pitch -3 turns the view down",
       -3,
       0,
       0,
       {0, -std::sin(glm::radians(3.0f)), std::cos(glm::radians(3.0f))},
       {0, std::cos(glm::radians(3.0f)), std::sin(glm::radians(3.0f))}},
      {"positive roll tips the top toward +x", 0, 0, 90, {0, 0, 1}, {1, 0, 0}},
      {"roll turns about the forward axis last", 0, 90, 90, {-1, 0, 0}, {0, 0, 1}},
  };
  // One camera serves every case, so each case relies on RotateEntity setting the rotation rather
  // than adding to the previous one.
  Entity cam = CreateCamera(nullptr);
  for (const Case& c : cases) {
    RotateEntity(cam, c.pitch, c.yaw, c.roll, 0);
    EXPECT_TRUE(Close(WorldForward(cam), c.forward)) << c.what;
    EXPECT_TRUE(Close(WorldUp(cam), c.up)) << c.what;
  }
}

// Pitch 90 takes local +z to world +y, so the child's local (0, 0, 99) lands at (0, 99, 0). Pitch
// 180 takes +z to -z.
TEST_F(Scene, SunPivotAtPitch90PutsItsChildAtTheZenith) {
  Entity pivot = CreatePivot(nullptr);
  Entity sun = CreateSprite(nullptr);
  EntityParent(sun, pivot, 1);
  PositionEntity(sun, 0, 0, 99, 0);
  RotateEntity(pivot, 90, 0, 0, 0);
  EXPECT_TRUE(Close(WorldPos(sun), {0, 99, 0}));
  RotateEntity(pivot, 180, 0, 0, 0);
  EXPECT_TRUE(Close(WorldPos(sun), {0, 0, -99})) << "and sets behind";
}

// Worked numbers: the parent sits at x 10, its yaw of 90 turns +z to -x, and it scales by 2. So
// the child's local (0, 0, 5) becomes 10 + 2 * 5 * -1 = 0 in world x.
TEST_F(Scene, ChildrenFollowParentsAndGlobalMovesUseTheWorld) {
  Entity parent = CreatePivot(nullptr);
  PositionEntity(parent, 10, 0, 0, 0);
  RotateEntity(parent, 0, 90, 0, 0);  // parent's +z is the world's -x
  ScaleEntity(parent, 2, 2, 2, 0);
  Entity child = CreatePivot(parent);

  PositionEntity(child, 0, 0, 5, 0);
  EXPECT_TRUE(Close(WorldPos(child), {0, 0, 0})) << "local: 5 along the parent's +z, scaled by 2";
  PositionEntity(child, 1, 2, 3, 1);
  EXPECT_TRUE(Close(WorldPos(child), {1, 2, 3})) << "global";

  // A global scale of 4 under a parent scaled by 2 is stored as a local scale of 4 / 2 = 2.
  ScaleEntity(child, 4, 4, 4, 1);
  EXPECT_TRUE(Close(Of(child).scale, {2, 2, 2})) << "global scale divides out the parent's";
  RotateEntity(child, 0, 0, 0, 1);
  EXPECT_TRUE(Close(WorldForward(child), {0, 0, 1})) << "global rotation cancels the parent's";
  RotateEntity(child, 0, 0, 0, 0);
  EXPECT_TRUE(Close(WorldForward(child), {-1, 0, 0})) << "local rotation adds to the parent's";
}

// With the flag set to 1, EntityParent recomputes local values so the world transform stays put.
// With 0, the stored local values are reinterpreted in the new parent's frame.
TEST_F(Scene, ReparentingKeepsTheWorldTransformOnlyWhenAsked) {
  Entity a = CreatePivot(nullptr);
  PositionEntity(a, 5, 0, 0, 0);
  RotateEntity(a, 0, 90, 0, 0);
  Entity e = CreatePivot(nullptr);
  PositionEntity(e, 1, 1, 1, 0);
  RotateEntity(e, 20, 0, 0, 0);
  const glm::vec3 fwd = WorldForward(e);

  EntityParent(e, a, 1);
  EXPECT_TRUE(Close(WorldPos(e), {1, 1, 1}));
  EXPECT_TRUE(Close(WorldForward(e), fwd));
  EntityParent(e, nullptr, 1);
  EXPECT_TRUE(Close(WorldPos(e), {1, 1, 1})) << "back to the root, still in place";

  // Local (1, 1, 1) under a at (5, 0, 0) yawed 90: local x adds 1 to world z, local z subtracts 1
  // from world x, giving (4, 1, 1).
  EntityParent(e, a, 0);
  // The parent's +x is the world's +z and its +z the world's -x.
  EXPECT_TRUE(Close(WorldPos(e), {5 - 1, 1, 1})) << "local values now relative to the parent";

  // e is already a child of a, so making a the child of e would close a loop. a therefore keeps no
  // parent.
  EntityParent(a, e, 1);  // a is e's parent: a cycle is refused
  EXPECT_EQ(Of(a).parent, nullptr);
  // Self-parenting is refused as well, and e keeps a as its parent.
  EntityParent(e, e, 1);
  EXPECT_EQ(Of(e).parent, &Of(a));
}

// After pitch 90, forward is +y. A local yaw turns about that tilted y axis, while a global yaw
// turns about world y, which leaves forward at +y.
TEST_F(Scene, TurnsAreAboutOwnAxesLocallyAndWorldAxesGlobally) {
  Entity e = CreatePivot(nullptr);
  RotateEntity(e, 90, 0, 0, 0);  // facing up
  TurnEntity(e, 0, 90, 0, 0);
  EXPECT_TRUE(Close(WorldForward(e), {-1, 0, 0})) << "yaw about its own tilted y";
  RotateEntity(e, 90, 0, 0, 0);
  TurnEntity(e, 0, 90, 0, 1);
  // The global yaw of 90 still turns the up vector, which was -z after the pitch, into +x.
  EXPECT_TRUE(Close(WorldForward(e), {0, 1, 0})) << "yaw about the world's y keeps it up";
  EXPECT_TRUE(Close(WorldUp(e), {1, 0, 0}));
  RotateEntity(e, 0, 0, 0, 0);
  // 36 turns of 10 degrees make a full 360, so forward comes back to +z, which shows that
  // TurnEntity accumulates.
  for (int i = 0; i < 36; ++i) TurnEntity(e, 0, 10, 0, 0);
  EXPECT_TRUE(Close(WorldForward(e), {0, 0, 1})) << "turns add up";
}

// The sprite 200 units above a camera at the origin must point straight down.
TEST_F(Scene, PointEntityAimsPlusZAtTheTarget) {
  Entity cam = CreateCamera(nullptr);
  Entity clouds = CreateSprite(nullptr);
  PositionEntity(clouds, 0, 200, 0, 0);
  PointEntity(clouds, cam, 0);
  EXPECT_TRUE(Close(WorldForward(clouds), {0, -1, 0}));

  Entity parent = CreatePivot(nullptr);
  RotateEntity(parent, 0, 45, 0, 0);
  // e's parent is yawed 45, yet the expected world forward aims straight at the target.
  // PointEntity must therefore cancel the parent's rotation when it sets e's local rotation.
  Entity e = CreatePivot(parent);
  Entity target = CreatePivot(nullptr);
  PositionEntity(target, 10, 10, 0, 0);
  PointEntity(e, target, 0);
  EXPECT_TRUE(Close(WorldForward(e), glm::normalize(glm::vec3(1, 1, 0))));
  // Pointing at its own position leaves no direction, so the previous orientation is kept.
  PointEntity(e, e, 0);  // no direction: unchanged
  EXPECT_TRUE(Close(WorldForward(e), glm::normalize(glm::vec3(1, 1, 0))));
}

TEST_F(Scene, SpriteOrientationFollowsItsViewMode) {
  Entity cam = CreateCamera(nullptr);
  PositionEntity(cam, 1, 2, 3, 0);
  RotateEntity(cam, 20, 30, 0, 0);
  Entity sprite = CreateSprite(nullptr);
  PositionEntity(sprite, 11, 7, 13, 0);  // (10, 5, 10) from the camera
  RotateEntity(sprite, 0, 45, 0, 0);
  // sprite_rotation reads the camera's cached world matrix directly, so the matrices must be
  // brought up to date after the moves above.
  e3d::update_world_matrices();
  const glm::vec3 away = glm::normalize(glm::vec3(10, 5, 10));
  const glm::vec3 away_flat = glm::normalize(glm::vec3(10, 0, 10));
  const glm::quat own = e3d::euler_rotation(0, 45, 0);
  const glm::quat camrot = e3d::euler_rotation(20, 30, 0);
  struct Case {
    int mode;
    glm::vec3 forward;
    glm::vec3 up;  // zero: only checked to have no roll
  } cases[] = {
      {1, camrot * glm::vec3(0, 0, 1), camrot * glm::vec3(0, 1, 0)},
      {2, own * glm::vec3(0, 0, 1), own * glm::vec3(0, 1, 0)},
      {3, away_flat, {0, 1, 0}},
      {4, away, {0, 0, 0}},
  };
  // Mode 1 copies the camera's rotation and mode 2 keeps the sprite's own. Mode 3 faces along the
  // camera-to-sprite offset flattened to the ground, with world up. Mode 4 faces along the full
  // offset and is only required to have no roll.
  for (const Case& c : cases) {
    SpriteViewMode(sprite, c.mode);
    const glm::quat q = e3d::sprite_rotation(Of(sprite), Of(cam).world);
    EXPECT_TRUE(Close(q * glm::vec3(0, 0, 1), c.forward)) << "mode " << c.mode;
    if (glm::length(c.up) > 0) {
      EXPECT_TRUE(Close(q * glm::vec3(0, 1, 0), c.up)) << "mode " << c.mode;
    } else {
      // A level local x axis, one with no y component, means the sprite is not rolled.
      EXPECT_NEAR((q * glm::vec3(1, 0, 0)).y, 0.0f, 1e-4f) << "mode " << c.mode << " is upright";
    }
  }
}

// The side (v1 - v0) x (v2 - v0) points to, against the direction from the centre.
float Facing(const E3DSurface& s, std::size_t tri) {
  // Positive when the winding normal points the same way as the centroid from the origin, which is
  // outward for shapes centred on the origin.
  const glm::vec3 a = s.vertices[s.indices[tri * 3]].position;
  const glm::vec3 b = s.vertices[s.indices[tri * 3 + 1]].position;
  const glm::vec3 c = s.vertices[s.indices[tri * 3 + 2]].position;
  return glm::dot(glm::cross(b - a, c - a), (a + b + c) / 3.0f);
}

TEST_F(Scene, SphereLayoutAndFlip) {
  const int n = 8;
  Entity sphere = CreateSphere(n, nullptr);
  ASSERT_EQ(Of(sphere).surfaces.size(), 1u);
  const E3DSurface& s = *Of(sphere).surfaces[0];
  // For n = 8 there are 9 rings of 17 vertices, 153 in all. The 17th vertex in each ring repeats
  // the seam so that u can reach 1.
  EXPECT_EQ(s.vertices.size(), static_cast<std::size_t>((n + 1) * (2 * n + 1)));
  // There are 16 slices with 2 * 8 - 2 = 14 triangles each, 224 in all. The bands at the poles
  // contribute one triangle per slice instead of two.
  EXPECT_EQ(s.indices.size() / 3, static_cast<std::size_t>(2 * n * (2 * n - 2)));
  float umax = 0, vmax = 0;
  for (const auto& v : s.vertices) {
    EXPECT_NEAR(glm::length(v.position), 1.0f, 1e-5f);
    EXPECT_TRUE(Close(v.normal, v.position)) << "normals point outward";
    umax = std::max(umax, v.uv.x);
    vmax = std::max(vmax, v.uv.y);
    if (v.position.y > 0.9999f) {
      EXPECT_EQ(v.uv.y, 0.0f) << "v = 0 at the top pole";
    }
  }
  EXPECT_GE(umax, 1.0f);
  EXPECT_EQ(vmax, 1.0f);
  // Before FlipMesh, every triangle's winding points outward.
  for (std::size_t t = 0; t < s.indices.size() / 3; ++t) ASSERT_GT(Facing(s, t), 0.0f) << t;
  // Every pole triangle takes the u of its slice's middle at the pole: no pinwheel of wedges.
  int pole_triangles = 0;
  for (std::size_t t = 0; t < s.indices.size() / 3; ++t) {
    for (int k = 0; k < 3; ++k) {
      const e3d::Vertex& pole = s.vertices[s.indices[t * 3 + k]];
      if (std::fabs(pole.position.y) < 0.9999f) continue;
      const e3d::Vertex& a = s.vertices[s.indices[t * 3 + (k + 1) % 3]];
      const e3d::Vertex& b = s.vertices[s.indices[t * 3 + (k + 2) % 3]];
      // The pole vertex takes the mean u of its two neighbours. For n = 8 those neighbours lie
      // 1/16 apart.
      EXPECT_FLOAT_EQ(pole.uv.x, (a.uv.x + b.uv.x) / 2) << "triangle " << t;
      EXPECT_NEAR(std::fabs(a.uv.x - b.uv.x), 1.0f / (2 * n), 1e-6f) << "one slice wide";
      ++pole_triangles;
    }
  }
  EXPECT_EQ(pole_triangles, 2 * 2 * n) << "one at each pole for each of the 2n slices";

  // s is a reference into the mesh, so the loops that follow see the flipped indices and normals
  // in place.
  FlipMesh(sphere);
  for (std::size_t t = 0; t < s.indices.size() / 3; ++t) ASSERT_LT(Facing(s, t), 0.0f) << t;
  for (const auto& v : s.vertices) ASSERT_TRUE(Close(v.normal, -v.position));
}

TEST_F(Scene, PlaneFacesUp) {
  Entity plane = CreatePlane(3, nullptr);
  const E3DSurface& s = *Of(plane).surfaces[0];
  // The test expects a plane built with argument 3 to have 18 triangles, each wound so that its
  // normal has positive y.
  EXPECT_EQ(s.indices.size() / 3, 18u);
  for (std::size_t t = 0; t < s.indices.size() / 3; ++t) {
    const glm::vec3 a = s.vertices[s.indices[t * 3]].position;
    const glm::vec3 b = s.vertices[s.indices[t * 3 + 1]].position;
    const glm::vec3 c = s.vertices[s.indices[t * 3 + 2]].position;
    EXPECT_GT(glm::cross(b - a, c - a).y, 0.0f);
  }
}

TEST_F(Scene, HandBuiltMeshRefusesBadIndicesAndGetsNormals) {
  Entity mesh = CreateMesh(nullptr);
  Surface s = CreateSurface(mesh, nullptr);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(AddVertex(s, 0, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(AddVertex(s, 0, 1, 0, 0, 1, 0), 1);
  EXPECT_EQ(AddVertex(s, 1, 0, 0, 1, 0, 0), 2);
  // With three vertices in the surface, index 3 is one past the end, -1 is negative and 1 << 30 is
  // far out of range.
  for (auto bad : {std::array{0, 1, 3}, std::array{-1, 1, 2}, std::array{0, 2, 1 << 30}}) {
    EXPECT_EQ(AddTriangle(s, bad[0], bad[1], bad[2]), -1);
  }
  EXPECT_TRUE(Of(s).indices.empty()) << "nothing added by a refused triangle";
  EXPECT_EQ(AddTriangle(s, 0, 1, 2), 0);
  // For (0,0,0), (0,1,0), (1,0,0), the cross of (0,1,0) with (1,0,0) is (0, 0, -1). That normal
  // faces a viewer on -z who is looking along +z.
  e3d::refresh_normals(Of(s));
  EXPECT_TRUE(Close(Of(s).vertices[0].normal, {0, 0, -1})) << "front toward the viewer along +z";
  // The return value counts triangles, not indices, so the second triangle returns 1.
  EXPECT_EQ(AddTriangle(s, 1, 2, 0), 1);

  // Colour channels are divided by 255, so 51 becomes 0.2. Alpha is taken as given.
  VertexColor(s, 1, 255, 0, 51, 0.25f);
  EXPECT_TRUE(Close(glm::vec3(Of(s).vertices[1].color), {1, 0, 0.2f}));
  EXPECT_FLOAT_EQ(Of(s).vertices[1].color.a, 0.25f);
  VertexColor(s, 3, 0, 0, 0, 0);  // out of range: ignored
  VertexColor(s, -1, 0, 0, 0, 0);

  // ScaleMesh changes the vertex positions themselves: (0,1,0) becomes (0,3,0). The farthest
  // vertex is then 3 from the origin, ahead of (2,0,0), which sets the local radius.
  ScaleMesh(mesh, 2, 3, 4);
  EXPECT_TRUE(Close(Of(s).vertices[1].position, {0, 3, 0}));
  EXPECT_FLOAT_EQ(e3d::local_radius(Of(mesh)), 3.0f);
}

TEST_F(Scene, NullHandlesDoNothing) {
  // Each call only has to return without failing. The later checks show that the one pivot is
  // unmoved and unrotated and is the only entity.
  EXPECT_EQ(CreateSurface(nullptr, nullptr), nullptr);
  EXPECT_EQ(AddVertex(nullptr, 1, 2, 3, 0, 0, 0), -1);
  EXPECT_EQ(AddTriangle(nullptr, 0, 1, 2), -1);
  VertexColor(nullptr, 0, 1, 1, 1, 1);
  ScaleMesh(nullptr, 1, 1, 1);
  FlipMesh(nullptr);
  ShowEntity(nullptr);
  HideEntity(nullptr);
  FreeEntity(nullptr);
  MeshCullRadius(nullptr, 1);
  PositionEntity(nullptr, 1, 2, 3, 1);
  ScaleEntity(nullptr, 1, 2, 3, 1);
  RotateEntity(nullptr, 1, 2, 3, 1);
  TurnEntity(nullptr, 1, 2, 3, 1);
  EntityTexture(nullptr, nullptr, 0, 0);
  ScaleTexture(nullptr, 2, 2);
  FreeTexture(nullptr);
  ScaleSprite(nullptr, 1, 1);
  SpriteViewMode(nullptr, E3D_SPRITE_FIXED);
  EntityBlend(nullptr, E3D_BLEND_ADD);
  EntityFX(nullptr, E3D_FX_FULLBRIGHT);
  EntityOrder(nullptr, 1);
  EntityAlpha(nullptr, 0.5f);
  EntityColor(nullptr, 1, 2, 3);
  CameraRange(nullptr, 1, 2);

  Entity e = CreatePivot(nullptr);
  PositionEntity(e, 1, 2, 3, 0);
  PointEntity(e, nullptr, 0);
  PointEntity(nullptr, e, 0);
  EntityParent(nullptr, e, 1);
  EXPECT_TRUE(Close(WorldPos(e), {1, 2, 3}));
  EXPECT_TRUE(Close(WorldForward(e), {0, 0, 1}));
  EXPECT_EQ(state().entities.size(), 1u);
}

// This binary creates no GL context. Graphics3D reports that on stderr and leaves graphics_ready
// false, and after that rendering and updating still must not fail.
TEST_F(Scene, WithoutAContextGraphics3DSaysSoAndRenderingDoesNothing) {
  testing::internal::CaptureStderr();
  Graphics3D(640, 480, 32, 0, 60);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("no OpenGL context"), std::string::npos) << err;
  EXPECT_FALSE(state().graphics_ready);
  Entity cam = CreateCamera(nullptr);
  CreateSphere(8, cam);
  RenderWorld();
  UpdateWorld(1);
}

TEST_F(Scene, CameraRangeKeepsOnlyUsableRanges) {
  Entity cam = CreateCamera(nullptr);
  CameraRange(cam, 1, 1e10f);
  EXPECT_EQ(Of(cam).camera().near_plane, 1.0f);
  EXPECT_EQ(Of(cam).camera().far_plane, 1e10f);
  // The refused cases are a near plane of zero, a negative near plane, near equal to far, and far
  // below near. Each leaves the previous 1 to 1e10 range untouched.
  for (auto bad : {std::array{0.0f, 10.0f}, std::array{-1.0f, 10.0f}, std::array{5.0f, 5.0f},
                   std::array{10.0f, 2.0f}}) {
    CameraRange(cam, bad[0], bad[1]);
    EXPECT_EQ(Of(cam).camera().near_plane, 1.0f) << bad[0] << ".." << bad[1];
    EXPECT_EQ(Of(cam).camera().far_plane, 1e10f) << bad[0] << ".." << bad[1];
  }
  Entity pivot = CreatePivot(nullptr);
  CameraRange(pivot, 2, 3);  // not a camera: it holds no camera settings to change
  EXPECT_TRUE(std::holds_alternative<std::monostate>(Of(pivot).own));
}

TEST_F(Scene, MissingImageGivesNullHandleAndOneLineNamingIt) {
  const std::string file = ::testing::TempDir() + "missing-sky.png";
  testing::internal::CaptureStderr();
  EXPECT_EQ(LoadTexture(file.c_str(), E3D_TEXTURE_COLOR), nullptr);
  EXPECT_EQ(LoadSprite(file.c_str(), E3D_TEXTURE_ALPHA, nullptr), nullptr);
  EXPECT_EQ(LoadTexture(nullptr, E3D_TEXTURE_COLOR), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  // One line for each failed call, including the null file name.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 3) << err;
  EXPECT_NE(err.find(file), std::string::npos) << err;
  // Failed loads register no texture or sprite.
  EXPECT_TRUE(state().textures.empty());
  EXPECT_TRUE(state().entities.empty());
}

TEST_F(Scene, FreeingAndClearingReleaseEverything) {
  Entity root = CreatePivot(nullptr);
  Entity child = CreateSphere(4, root);
  CreatePivot(child);
  Entity other = CreateCamera(nullptr);
  // root, its sphere child, the sphere's pivot child, and the camera make 4.
  ASSERT_EQ(state().entities.size(), 4u);
  // Freeing root also frees its two descendants, leaving only the camera.
  FreeEntity(root);
  ASSERT_EQ(state().entities.size(), 1u) << "children go with their parent";
  EXPECT_EQ(state().entities.front(), &Of(other));

  Entity kid = CreatePivot(other);
  FreeEntity(kid);
  EXPECT_EQ(Of(other).first_child, nullptr) << "the parent forgets a freed child";

  ClearWorld(1, 1, 1);
  EXPECT_TRUE(state().entities.empty());
  EXPECT_TRUE(state().textures.empty());
}

}  // namespace
