/* api_test.cpp — the operations a small program builds on, without a display: error lines handed
   to the program, transforms read back in local and world space, moving along own axes, the cube,
   cylinder and cone, meshes loaded from Wavefront OBJ files, and collisions between entities. */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine3d.h"
#include "engine_kit.h"
#include "scene/engine_state.h"

namespace {

// The engine's record behind a live entity handle.
E3DEntity& Of(Entity h) {
  // When entity_of gives no record for the handle, throwing makes the calling test fail with this
  // message instead of dereferencing a null pointer.
  E3DEntity* e = e3d::entity_of(h, "test");
  if (!e) throw std::runtime_error("not a live entity handle");
  return *e;
}

// Each test starts and ends with an emptied world, so entities made in one test never show up in
// the next one's collision, pick or entity-count checks.
class Api : public ::testing::Test {
 protected:
  void SetUp() override { ClearWorld(1, 1, 1); }
  void TearDown() override {
    // The handler is reset before the world is cleared, because a test's handler may point at a
    // vector local to that test, which is gone by the time TearDown runs.
    SetErrorHandler(nullptr, nullptr);
    ClearWorld(1, 1, 1);
  }
};

// The handler gets each error as one line, without its newline, and stderr stays silent; clearing
// the handler sends later errors back to stderr.
TEST_F(Api, ErrorLinesGoToTheHandlerInsteadOfStderrUntilItIsCleared) {
  std::vector<std::string> lines;
  SetErrorHandler(CollectLine, &lines);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(LoadTexture("/nonexistent/sky.png", E3D_TEXTURE_COLOR), nullptr);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("engine3d: ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find("/nonexistent/sky.png"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[0].find('\n'), std::string::npos) << "a line, without its newline";

  // A null handler clears the handler even though a data pointer is still passed: the second
  // failed load reaches stderr, ending in a newline, and lines keeps its single entry.
  SetErrorHandler(nullptr, &lines);
  ::testing::internal::CaptureStderr();
  LoadTexture("/nonexistent/sky.png", E3D_TEXTURE_COLOR);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(lines.size(), 1u) << "the cleared handler is not called";
  EXPECT_NE(err.find("engine3d: "), std::string::npos) << err;
  EXPECT_EQ(err.back(), '\n');
}

::testing::AssertionResult Close(glm::vec3 got, glm::vec3 want, float tol = 1e-3f) {
  // The comparison is by Euclidean distance, so the tolerance bounds the whole error vector rather
  // than each component; on failure the message prints both vectors.
  if (glm::length(got - want) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "got (" << got.x << ", " << got.y << ", " << got.z << "), want (" << want.x << ", "
         << want.y << ", " << want.z << ")";
}

// A second argument of 0 reads in the parent's space and 1 in the world's, as the transform test
// below checks against worked numbers.
glm::vec3 Position(Entity e, int global) {
  return {EntityX(e, global), EntityY(e, global), EntityZ(e, global)};
}
glm::vec3 Angles(Entity e, int global) {
  return {EntityPitch(e, global), EntityYaw(e, global), EntityRoll(e, global)};
}

TEST_F(Api, AnglesReadBackAreTheOnesRotateEntityTakes) {
  struct Case {
    glm::vec3 set;   // pitch, yaw, roll given
    glm::vec3 read;  // what comes back
  } cases[] = {
      {{0, 0, 0}, {0, 0, 0}},
      {{30, 0, 0}, {30, 0, 0}},
      {{0, -45, 0}, {0, -45, 0}},
      {{0, 0, 60}, {0, 0, 60}},
      {{-20, 135, -170}, {-20, 135, -170}},
      {{10, 370, 0}, {10, 10, 0}},    // a yaw past a full turn reads within -180..180
      {{120, 0, 0}, {60, 180, 180}},  // over the top: the same orientation, pitch within 90
      {{90, 30, 25}, {90, 55, 0}},    // straight up: all of the turn is yaw
      {{-90, 0, 40}, {-90, -40, 0}},  // straight down: roll and yaw turn about one axis
  };
  // The angles read back are fed into a second pivot, so each case also checks that they rebuild
  // the orientation that was set.
  Entity e = CreatePivot(nullptr);
  Entity again = CreatePivot(nullptr);
  for (const Case& c : cases) {
    RotateEntity(e, c.set.x, c.set.y, c.set.z, 0);
    const glm::vec3 read = Angles(e, 0);
    EXPECT_TRUE(Close(read, c.read, 1e-2f))
        << "set " << c.set.x << " " << c.set.y << " " << c.set.z;
    RotateEntity(again, read.x, read.y, read.z, 0);
    // The absolute dot product is used, so two rotation values that differ only in sign count as
    // the same orientation.
    EXPECT_GT(std::fabs(glm::dot(Of(again).rotation, Of(e).rotation)), 1.0f - 1e-5f)
        << "the angles read back give the same orientation";
  }
}

TEST_F(Api, PositionAnglesAndScaleReadBackInTheParentsSpaceAndTheWorlds) {
  Entity parent = CreatePivot(nullptr);
  PositionEntity(parent, 10, 0, 0, 0);
  RotateEntity(parent, 0, 90, 0, 0);  // its +z is the world's -x
  ScaleEntity(parent, 2, 3, 4, 0);
  Entity child = CreatePivot(parent);
  PositionEntity(child, 0, 1, 5, 0);
  RotateEntity(child, 10, 20, 0, 0);
  ScaleEntity(child, 0.5f, 2, 1, 0);

  EXPECT_TRUE(Close(Position(child, 0), {0, 1, 5}));
  // Worked through: the child's (0, 1, 5) scaled by (2, 3, 4) is (0, 3, 20); the parent's yaw of
  // 90 takes +z to -x, giving (-20, 3, 0); adding the parent's (10, 0, 0) gives (-10, 3, 0).
  EXPECT_TRUE(Close(Position(child, 1), {10 - 5 * 4, 3, 0}));
  EXPECT_TRUE(Close(Angles(child, 0), {10, 20, 0}, 1e-2f));
  // The drawn +z: the child's (-cos 10 sin 20, sin 10, cos 10 cos 20) scaled by (2, 3, 4) is
  // (-0.6736, 0.5209, 3.7017); the parent's yaw of 90 takes (a, b, c) to (-c, b, a), giving
  // (-3.7017, 0.5209, -0.6736) / 3.7984: pitch asin(0.13715) = 7.883, yaw atan2(0.97454,
  // -0.17734) = 100.314. The unevenly scaled parent tips it off the 10, 110 of the turns alone.
  EXPECT_TRUE(Close(Angles(child, 1), {7.883f, 100.314f, 0}, 1e-2f));
  EXPECT_TRUE(Close({EntityScaleX(child, 0), EntityScaleY(child, 0), EntityScaleZ(child, 0)},
                    {0.5f, 2, 1}));
  // World scale is taken per axis as the product of the child's and the parent's scale: (0.5·2,
  // 2·3, 1·4) = (1, 6, 4).
  EXPECT_TRUE(
      Close({EntityScaleX(child, 1), EntityScaleY(child, 1), EntityScaleZ(child, 1)}, {1, 6, 4}));
  // A null handle reads as 0 from each getter instead of failing.
  EXPECT_EQ(EntityX(nullptr, 1), 0.0f);
  EXPECT_EQ(EntityYaw(nullptr, 0), 0.0f);
  EXPECT_EQ(EntityScaleZ(nullptr, 1), 0.0f);
}

TEST_F(Api, MoveGoesAlongTheEntitysOwnAxesAndTranslateAlongTheParentsOrTheWorlds) {
  Entity parent = CreatePivot(nullptr);
  RotateEntity(parent, 0, 90, 0, 0);  // parent's +z is the world's -x
  ScaleEntity(parent, 2, 2, 2, 0);
  Entity e = CreatePivot(parent);
  RotateEntity(e, 90, 0, 0, 0);  // its own +z is its parent's +y

  // The pivot is pitched 90, so its own +z is its parent's +y, and one step forward lands at (0,
  // 1, 0) in the parent's space.
  MoveEntity(e, 0, 0, 1);
  EXPECT_TRUE(Close(Position(e, 0), {0, 1, 0})) << "forward, as it faces";
  TranslateEntity(e, 0, 0, 1, 0);
  EXPECT_TRUE(Close(Position(e, 0), {0, 1, 1})) << "along the parent's +z";
  // In the world, the local (0, 1, 1) is scaled by 2 to (0, 2, 2), and the yaw of 90 then takes
  // (a, b, c) to (-c, b, a), giving (-2, 2, 0).
  EXPECT_TRUE(Close(Position(e, 1), {-2, 2, 0}));
  TranslateEntity(e, 0, 0, 3, 1);
  EXPECT_TRUE(Close(Position(e, 1), {-2, 2, 3})) << "three world units along the world's +z";
  EXPECT_EQ(Angles(e, 0), glm::vec3(90, 0, 0)) << "moving does not turn it";

  // With a zero scale the parent's transform cannot be inverted, so the world step has no local
  // equivalent and the position must stay where it was; the null handles below must simply be
  // ignored.
  ScaleEntity(parent, 0, 1, 1, 0);  // flattened: no world step can be expressed in it
  const glm::vec3 before = Position(e, 0);
  TranslateEntity(e, 1, 1, 1, 1);
  EXPECT_TRUE(Close(Position(e, 0), before));
  MoveEntity(nullptr, 1, 1, 1);
  TranslateEntity(nullptr, 1, 1, 1, 1);
}

// Every triangle of the entity's surfaces, by corner positions.
std::vector<std::array<glm::vec3, 3>> Triangles(Entity e) {
  // Indices are read three at a time; the i + 2 bound leaves out any trailing indices that do not
  // make up a whole triangle.
  std::vector<std::array<glm::vec3, 3>> out;
  for (const auto& surf : Of(e).surfaces) {
    for (std::size_t i = 0; i + 2 < surf->indices.size(); i += 3) {
      out.push_back({surf->vertices[surf->indices[i]].position,
                     surf->vertices[surf->indices[i + 1]].position,
                     surf->vertices[surf->indices[i + 2]].position});
    }
  }
  return out;
}

// Volume enclosed, positive when every front faces out (the divergence theorem over the fronts).
float SignedVolume(Entity e) {
  float v = 0;
  // Each triangle and the origin form a tetrahedron of signed volume dot(a, cross(b, c)) / 6. Over
  // a closed surface the sum does not depend on the origin; a cube from -1 to 1 gives 8.
  for (const auto& t : Triangles(e)) v += glm::dot(t[0], glm::cross(t[1], t[2])) / 6.0f;
  return v;
}

// Closed and consistently wound: every edge, by its end points, is crossed once each way.
bool Watertight(Entity e) {
  // Corners are rounded to 1e-4 so that copies of a vertex, split for separate normals or texture
  // coordinates, count as one point; adding 0.0f turns a rounded -0 into +0.
  std::map<std::pair<std::array<float, 3>, std::array<float, 3>>, int> edges;
  auto key = [](glm::vec3 p) {
    auto q = [](float x) { return std::round(x * 1e4f) / 1e4f + 0.0f; };
    return std::array<float, 3>{q(p.x), q(p.y), q(p.z)};
  };
  for (const auto& t : Triangles(e)) {
    for (int i = 0; i < 3; ++i) {
      const auto a = key(t[i]), b = key(t[(i + 1) % 3]);
      if (a == b) continue;  // a sliver at a cone's apex
      ++edges[{a, b}];
    }
  }
  // Every directed edge must occur exactly once and its reverse exactly once; a mesh with no
  // usable edge at all is not counted as watertight.
  for (const auto& [edge, n] : edges) {
    const auto back = edges.find({edge.second, edge.first});
    if (n != 1 || back == edges.end() || back->second != 1) return false;
  }
  return !edges.empty();
}

TEST_F(Api, CubeCylinderAndConeAreClosedFaceOutAndHoldTheirVolume) {
  const float pi = glm::pi<float>();
  // A regular n-gon inscribed in a unit circle is n triangles of area sin(2π/n) / 2. With a height
  // of 2 (from -1 to 1), the cylinder holds twice that area and the cone a third of the cylinder.
  auto polygon_area = [pi](int n) { return 0.5f * n * std::sin(2 * pi / n); };
  struct Case {
    const char* what;
    Entity (*make)();
    float volume;
  } cases[] = {
      {"cube", [] { return CreateCube(nullptr); }, 8.0f},
      {"cylinder of 16", [] { return CreateCylinder(16, 1, nullptr); }, 2 * polygon_area(16)},
      {"cone of 12", [] { return CreateCone(12, 1, nullptr); }, 2 * polygon_area(12) / 3},
      {"cylinder of 1 takes 3", [] { return CreateCylinder(1, 1, nullptr); }, 2 * polygon_area(3)},
      {"cone of 1000 takes 100", [] { return CreateCone(1000, 1, nullptr); },
       2 * polygon_area(100) / 3},
  };
  for (const Case& c : cases) {
    Entity e = c.make();
    EXPECT_TRUE(Watertight(e)) << c.what;
    EXPECT_NEAR(SignedVolume(e), c.volume, 1e-3f) << c.what;
    for (const auto& surf : Of(e).surfaces) {
      for (const e3d::Vertex& v : surf->vertices) {
        // Every vertex must lie within the unit cube, have a unit-length normal and have texture
        // coordinates within 0..1.
        EXPECT_LE(
            std::max({std::fabs(v.position.x), std::fabs(v.position.y), std::fabs(v.position.z)}),
            1.0f + 1e-5f)
            << c.what;
        EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f) << c.what;
        EXPECT_TRUE(v.uv.x >= 0 && v.uv.x <= 1 && v.uv.y >= 0 && v.uv.y <= 1) << c.what;
      }
    }
  }
}

TEST_F(Api, AnOpenCylinderOrConeHasItsSideAloneFacingAwayFromTheAxis) {
  // With the last argument 0 there are no caps, so the mesh is open; each side triangle's front
  // must point away from the y axis, which is checked against the horizontal offset of its centre.
  for (Entity e : {CreateCylinder(8, 0, nullptr), CreateCone(8, 0, nullptr)}) {
    EXPECT_FALSE(Watertight(e));
    for (const auto& t : Triangles(e)) {
      const glm::vec3 centre = (t[0] + t[1] + t[2]) / 3.0f;
      const glm::vec3 front = glm::cross(t[1] - t[0], t[2] - t[0]);
      EXPECT_GT(glm::dot(front, glm::vec3(centre.x, 0, centre.z)), 0.0f);
    }
  }
}

// The text is written in binary mode so its bytes reach the file unchanged, including the non-text
// case below.
std::string WriteText(const std::string& name, const std::string& text) {
  const std::string path = ::testing::TempDir() + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

TEST_F(Api, LoadMeshReadsAnObjFileMirroredIntoOurSpace) {
  // One triangle in the xy plane, front toward OBJ's +z, with texture coordinates and no normals.
  const std::string path = WriteText("triangle.obj",
                                     "# a comment\n"
                                     "v 0 0 0\nv 2 0 0\nv 0 1 0.5\n"
                                     "vt 0 0\nvt 1 0\nvt 0 1\n"
                                     "f 1/1 2/2 3/3\n");
  Entity e = LoadMesh(path.c_str(), nullptr);
  ASSERT_NE(e, nullptr);
  const auto tris = Triangles(e);
  ASSERT_EQ(tris.size(), 1u);
  const glm::vec3 front = glm::cross(tris[0][1] - tris[0][0], tris[0][2] - tris[0][0]);
  // Mirroring z reverses the handedness, so the front that faced OBJ's +z now faces our -z.
  EXPECT_LT(front.z, 0.0f) << "OBJ's +z front faces a camera looking along our +z";
  const auto& v = Of(e).surfaces[0]->vertices;
  ASSERT_EQ(v.size(), 3u);
  for (const e3d::Vertex& x : v) {
    if (x.position.y > 0.5f) {
      EXPECT_TRUE(Close(x.position, {0, 1, -0.5f})) << "z mirrored";
      // The corner at (0, 1, 0.5) carries vt 0 1, and flipping v gives 0.
      EXPECT_NEAR(x.uv.y, 0.0f, 1e-6f) << "OBJ's v = 1 is the image's top row";
    }
  }
  // The file gives no normals, so they are rebuilt from the triangle and must match its front.
  e3d::refresh_normals(*Of(e).surfaces[0]);
  EXPECT_TRUE(Close(v[0].normal, glm::normalize(front))) << "normals made from the triangle";

  // A cube of six quads with normals: closed, facing out, its normals kept.
  std::string cube = "o box\n";
  // Bits 0, 1 and 2 of i pick the signs of x, y and z: i = 0 is (-1, -1, -1), i = 5 is (1, -1, 1).
  // OBJ index i + 1 names that corner.
  for (int i = 0; i < 8; ++i) {
    cube += "v " + std::to_string(i & 1 ? 1 : -1) + " " + std::to_string(i & 2 ? 1 : -1) + " " +
            std::to_string(i & 4 ? 1 : -1) + "\n";
  }
  cube += "vn 0 0 1\n";  // only the +z face gives one
  // Counter-clockwise seen from outside, as OBJ files wind their fronts.
  cube += "f 5//1 6//1 8//1 7//1\nf 1 3 4 2\nf 1 5 7 3\nf 2 4 8 6\nf 3 7 8 4\nf 1 2 6 5\n";
  Entity box = LoadMesh(WriteText("cube.obj", cube).c_str(), nullptr);
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(Watertight(box));
  EXPECT_NEAR(SignedVolume(box), 8.0f, 1e-4f);
  for (const e3d::Vertex& x : Of(box).surfaces[0]->vertices) {
    // The test returns as soon as a -z corner carries the mirrored normal; the failure below is
    // reached only when no vertex does.
    if (x.position.z < -0.5f && x.normal == glm::vec3(0, 0, -1)) return;
  }
  ADD_FAILURE() << "the file's +z normal is kept, mirrored to -z";
}

// Each failure must give no entity and exactly one error line that names the path and the reason.
TEST_F(Api, LoadMeshRefusesWhatItCannotUseWithOneLineAndNoEntity) {
  struct Case {
    const char* what;
    std::string path;
    const char* reason;
  } cases[] = {
      {"missing", ::testing::TempDir() + "no_such_mesh.obj", "No such file"},
      {"a directory", ::testing::TempDir(), "not a regular file"},
      {"no faces", WriteText("points.obj", "v 0 0 0\nv 1 0 0\n"), "no faces"},
      {"not text at all", WriteText("binary.obj", std::string("\0\x01\xff\x7f", 4)), "no faces"},
      {"a face past the vertices", WriteText("past.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 9\n"),
       "does not have"},
      {"a relative index before the first",
       WriteText("before.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf -1 -2 -7\n"), "does not have"},
      {"a normal it lacks",
       WriteText("normal.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1//1 2//1 3//1\n"), "does not have"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines;
    SetErrorHandler(CollectLine, &lines);
    EXPECT_EQ(LoadMesh(c.path.c_str(), nullptr), nullptr) << c.what;
    ASSERT_EQ(lines.size(), 1u) << c.what;
    EXPECT_NE(lines[0].find(c.path), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(c.reason), std::string::npos) << c.what << ": " << lines[0];
  }
  // Failed loads must not leave a partly built entity in the world.
  EXPECT_TRUE(e3d::state().entities.empty()) << "nothing half-made is left behind";
  std::vector<std::string> lines;
  SetErrorHandler(CollectLine, &lines);
  // A null path is also refused with a single line.
  EXPECT_EQ(LoadMesh(nullptr, nullptr), nullptr);
  EXPECT_EQ(lines.size(), 1u);
}

// Each case is checked in both argument orders, so the answer must not depend on which entity
// comes first.
TEST_F(Api, EntitiesTouchWhenTheirSurfacesShareAPoint) {
  struct Case {
    const char* what;
    glm::vec3 at, turn;  // where the second cube is, and how it is turned
    int touch;
  } cases[] = {
      {"apart", {3, 0, 0}, {0, 0, 0}, 0},
      {"overlapping", {1.5f, 0.5f, 0}, {0, 0, 0}, 1},
      {"face to face", {2, 0, 0}, {0, 0, 0}, 1},
      {"bounding spheres meet, boxes do not", {2.2f, 2.2f, 0}, {0, 0, 0}, 0},
      {"a turned corner reaching in", {2.2f, 0, 0}, {0, 45, 0}, 1},
      {"the same turned corner short of it", {2.5f, 0, 0}, {0, 45, 0}, 0},
  };
  // The bounding-sphere case: the centres are sqrt(2.2² + 2.2²) ≈ 3.11 apart, less than the
  // 2·sqrt(3) ≈ 3.46 the two spheres reach, yet the boxes are 0.2 apart on each axis. Turned 45, a
  // corner reaches sqrt(2) ≈ 1.414 from its centre: from 2.2 that is x 0.786, inside the first
  // cube; from 2.5 it is 1.086, short of it.
  Entity a = CreateCube(nullptr);
  Entity b = CreateCube(nullptr);
  for (const Case& c : cases) {
    PositionEntity(b, c.at.x, c.at.y, c.at.z, 0);
    RotateEntity(b, c.turn.x, c.turn.y, c.turn.z, 0);
    EXPECT_EQ(EntitiesTouch(a, b), c.touch) << c.what;
    EXPECT_EQ(EntitiesTouch(b, a), c.touch) << c.what;
  }
}

TEST_F(Api, CollisionsSeeTheWorldTransformAndSkipWhatCannotCollide) {
  Entity a = CreateCube(nullptr);
  Entity parent = CreatePivot(nullptr);
  ScaleEntity(parent, 2, 2, 2, 0);
  Entity big = CreateSphere(8, parent);  // radius 2 in the world
  PositionEntity(big, 1.4f, 0, 0, 0);    // centre at x 2.8: reaches x 0.8
  // The unit sphere is scaled by the parent to radius 2 and sits at world x 2.8, reaching x 0.8,
  // which is inside the cube's face at x 1.
  EXPECT_EQ(EntitiesTouch(a, big), 1);
  PositionEntity(parent, 0.5f, 0, 0, 0);
  // Moving the parent by 0.5 puts the centre at 3.3, so the sphere now reaches only x 1.3.
  EXPECT_EQ(EntitiesTouch(a, big), 0) << "moved with its parent";

  Entity inner = CreateSphere(8, nullptr);
  ScaleEntity(inner, 0.5f, 0.5f, 0.5f, 0);
  // A sphere of world radius 0.5 at the cube's centre is overlapped volume with no shared surface
  // point, so it does not count as touching.
  EXPECT_EQ(EntitiesTouch(a, inner), 0) << "wholly inside: the surfaces never meet";

  Entity near = CreateCube(nullptr);
  PositionEntity(near, 1, 1, 1, 0);
  HideEntity(near);
  EXPECT_EQ(EntitiesTouch(a, near), 0) << "hidden";
  ShowEntity(near);
  EXPECT_EQ(EntitiesTouch(a, near), 1);
  // An entity with itself, entities with no mesh surface (a pivot or a sprite) and null handles
  // all give 0.
  EXPECT_EQ(EntitiesTouch(a, a), 0) << "itself";
  EXPECT_EQ(EntitiesTouch(a, CreatePivot(nullptr)), 0);
  EXPECT_EQ(EntitiesTouch(a, CreateSprite(nullptr)), 0);
  EXPECT_EQ(EntitiesTouch(a, nullptr), 0);
  EXPECT_EQ(EntitiesTouch(nullptr, a), 0);
}

TEST_F(Api, EntityCollidedNamesTheFirstMadeMeshItTouches) {
  // far is made before first but lies too far away to touch, so the first mesh found is the
  // earliest made among those that touch, not the earliest made overall.
  Entity me = CreateCube(nullptr);
  Entity far = CreateCube(nullptr);
  PositionEntity(far, 5, 0, 0, 0);
  EXPECT_EQ(EntityCollided(me), nullptr);
  Entity first = CreateCone(8, 1, nullptr);
  PositionEntity(first, 1.5f, 0, 0, 0);
  Entity second = CreateCylinder(8, 1, nullptr);
  PositionEntity(second, -1.5f, 0, 0, 0);
  EXPECT_EQ(EntityCollided(me), first);
  HideEntity(first);
  // Once the cone is hidden it is skipped, and the cylinder made after it is named instead.
  EXPECT_EQ(EntityCollided(me), second);
  EXPECT_EQ(EntityCollided(far), nullptr);
  EXPECT_EQ(EntityCollided(nullptr), nullptr);
}

}  // namespace
