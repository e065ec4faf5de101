/* query_test.cpp — picking and collision without a display: what a ray from anywhere meets (the
   point, the normal facing it, the distance, the surface and triangle), the contact of two meshes
   and of a mesh with the ground, alpha 0 against hidden, and the triangle trees kept current when
   a mesh changes. Every expected value is worked out by hand from the shapes' sizes. */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine3d.h"
#include "engine_kit.h"
#include "scene/engine_state.h"

namespace {

constexpr float kClose = 1e-4f;

class Query : public ::testing::Test {
 protected:
  void SetUp() override { ClearWorld(1, 1, 1); }
  void TearDown() override {
    SetErrorHandler(nullptr, nullptr);
    ClearWorld(1, 1, 1);
  }
};

struct V {
  float x, y, z;
};

void ExpectNear(V got, V want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, kClose) << what;
  EXPECT_NEAR(got.y, want.y, kClose) << what;
  EXPECT_NEAR(got.z, want.z, kClose) << what;
}

V Picked() {
  return {PickedX(), PickedY(), PickedZ()};
}
V PickedNormal() {
  return {PickedNX(), PickedNY(), PickedNZ()};
}
V Contact() {
  return {CollisionX(), CollisionY(), CollisionZ()};
}
V ContactNormal() {
  return {CollisionNX(), CollisionNY(), CollisionNZ()};
}

TEST_F(Query, ARayFromAnywhereGivesThePointTheNormalFacingItAndTheDistance) {
  Entity cube = CreateCube(nullptr);  // (-1,-1,-1)..(1,1,1)
  Entity ground = CreatePlane(1, nullptr);
  PositionEntity(ground, 0, -3, 0, 0);
  struct Case {
    const char* what;
    V from, along;
    float length;
    bool hits_cube, hits_ground;
    V point, normal;
    float distance;
  } cases[] = {
      {"straight at the near face",
       {0, 0, -5},
       {0, 0, 1},
       10,
       true,
       false,
       {0, 0, -1},
       {0, 0, -1},
       4},
      {"a direction not of unit length",
       {5, 0.5f, 0.5f},
       {-2, 0, 0},
       10,
       true,
       false,
       {1, 0.5f, 0.5f},
       {1, 0, 0},
       4},
      {"slanted onto the top",
       {0, 3, -2},
       {0, -1, 1},
       10,
       true,
       false,
       {0, 1, 0},
       {0, 1, 0},
       2 * std::sqrt(2.0f)},
      {"stopping short of it", {0, 0, -5}, {0, 0, 1}, 3.9f, false, false, {0, 0, 0}, {0, 0, 0}, 0},
      {"down onto the ground beside it",
       {10, 5, 10},
       {0, -1, 0},
       100,
       false,
       true,
       {10, -3, 10},
       {0, 1, 0},
       8},
      {"the ground far beyond any camera's range",
       {5000, 5, 0},
       {0, -1, 0},
       100,
       false,
       true,
       {5000, -3, 0},
       {0, 1, 0},
       8},
      {"up from below the ground: its back",
       {10, -5, 10},
       {0, 1, 0},
       100,
       false,
       false,
       {0, 0, 0},
       {0, 0, 0},
       0},
      {"from inside the cube: only backs",
       {0, 0, 0},
       {0, 0, 1},
       10,
       false,
       false,
       {0, 0, 0},
       {0, 0, 0},
       0},
  };
  for (const Case& c : cases) {
    const Entity got =
        LinePick(c.from.x, c.from.y, c.from.z, c.along.x, c.along.y, c.along.z, c.length);
    const Entity want = c.hits_cube ? cube : c.hits_ground ? ground : nullptr;
    EXPECT_EQ(got, want) << c.what;
    EXPECT_EQ(PickedEntity(), want) << c.what;
    ExpectNear(Picked(), c.point, c.what);
    ExpectNear(PickedNormal(), c.normal, c.what);
    EXPECT_NEAR(PickedDistance(), c.distance, kClose) << c.what;
    if (!c.hits_cube) {
      EXPECT_EQ(PickedSurface(), nullptr) << c.what;
      EXPECT_EQ(PickedTriangle(), -1) << c.what;
    }
  }
}

TEST_F(Query, BothSidesDrawnTurnTheNormalTowardTheRayAndTransformsAreFollowed) {
  Entity cube = CreateCube(nullptr);
  EntityFX(cube, E3D_FX_NO_CULLING);
  ASSERT_EQ(LinePick(0, 0, 0, 0, 0, 1, 10), cube) << "the far face's back, drawn";
  ExpectNear(Picked(), {0, 0, 1}, "inside");
  ExpectNear(PickedNormal(), {0, 0, -1}, "the back faces the ray's start");
  EXPECT_NEAR(PickedDistance(), 1, kClose);

  // Stretched to 4 across in x, then turned a quarter: 4 across in z, 2 in x.
  EntityFX(cube, 0);
  ScaleEntity(cube, 2, 1, 1, 0);
  RotateEntity(cube, 0, 90, 0, 0);
  ASSERT_EQ(LinePick(0, 0, -5, 0, 0, 1, 10), cube);
  ExpectNear(Picked(), {0, 0, -2}, "stretched and turned");
  ExpectNear(PickedNormal(), {0, 0, -1}, "stretched and turned");
  EXPECT_NEAR(PickedDistance(), 3, kClose);

  // Mirrored: its triangles turn over, and so does the side that counts as the front.
  RotateEntity(cube, 0, 0, 0, 0);
  ScaleEntity(cube, -1, 1, 1, 0);
  ASSERT_EQ(LinePick(5, 0, 0, -1, 0, 0, 10), cube) << "still seen from outside";
  ExpectNear(PickedNormal(), {1, 0, 0}, "mirrored");

  // Moved with a parent that is itself moved.
  Entity parent = CreatePivot(nullptr);
  PositionEntity(parent, 0, 10, 0, 0);
  Entity child = CreateSphere(16, parent);
  PositionEntity(child, 0, 0, 20, 0);
  ASSERT_EQ(LinePick(0, 10, 0, 0, 0, 1, 100), child);
  EXPECT_NEAR(PickedZ(), 19, 2e-3f) << "the sphere's near pole";
  EXPECT_NEAR(PickedDistance(), 19, 2e-3f);
}

TEST_F(Query, ThePickedTriangleIsTheOneUnderThePoint) {
  // Two surfaces of two triangles each: a square at z 0 and one behind it at z 1, each facing -z.
  Entity mesh = CreateMesh(nullptr);
  Surface front = CreateSurface(mesh, nullptr);
  Surface back = CreateSurface(mesh, nullptr);
  for (auto [s, z] : {std::pair{front, 0.0f}, std::pair{back, 1.0f}}) {
    AddVertex(s, -1, -1, z, 0, 0, 0);
    AddVertex(s, -1, 1, z, 0, 0, 0);
    AddVertex(s, 1, 1, z, 0, 0, 0);
    AddVertex(s, 1, -1, z, 0, 0, 0);
    ASSERT_EQ(AddTriangle(s, 0, 1, 2), 0);  // upper left half
    ASSERT_EQ(AddTriangle(s, 0, 2, 3), 1);  // lower right half
  }
  ASSERT_EQ(LinePick(-0.5f, 0.5f, -5, 0, 0, 1, 10), mesh);
  EXPECT_EQ(PickedSurface(), front);
  EXPECT_EQ(PickedTriangle(), 0);
  ExpectNear(PickedNormal(), {0, 0, -1}, "front facing -z");
  ASSERT_EQ(LinePick(0.5f, -0.5f, -5, 0, 0, 1, 10), mesh);
  EXPECT_EQ(PickedTriangle(), 1);

  // A triangle added later is found: the tree is rebuilt for it.
  Surface s3 = CreateSurface(mesh, nullptr);
  AddVertex(s3, 4, 0, 0, 0, 0, 0);
  AddVertex(s3, 4, 1, 0, 0, 0, 0);
  AddVertex(s3, 5, 0, 0, 0, 0, 0);
  ASSERT_EQ(AddTriangle(s3, 0, 1, 2), 0);
  ASSERT_EQ(LinePick(4.2f, 0.2f, -5, 0, 0, 1, 10), mesh);
  EXPECT_EQ(PickedSurface(), s3);
  // Scaled vertices are found where they are now, not where the tree first saw them.
  ScaleMesh(mesh, 3, 3, 3);
  EXPECT_EQ(LinePick(4.2f, 0.2f, -5, 0, 0, 1, 10), nullptr) << "that triangle moved to x 12..15";
  ASSERT_EQ(LinePick(12.5f, 0.5f, -5, 0, 0, 1, 10), mesh);
  EXPECT_EQ(PickedSurface(), s3);

  FreeEntity(mesh);
  EXPECT_EQ(PickedEntity(), nullptr);
  EXPECT_EQ(PickedSurface(), nullptr) << "a freed mesh's surface is never handed back";
  EXPECT_EQ(PickedTriangle(), -1);
}

TEST_F(Query, ALinePickGivenNothingToFollowSaysSoInOneLine) {
  std::vector<std::string> lines;
  SetErrorHandler(CollectLine, &lines);
  Entity cube = CreateCube(nullptr);
  ASSERT_EQ(LinePick(0, 0, -5, 0, 0, 1, 10), cube);
  const float nan = std::nanf("");
  const float inf = INFINITY;
  struct Case {
    const char* what;
    float x, dx, dz, length;
  } cases[] = {{"no direction", 0, 0, 0, 10},           {"a NaN start", nan, 0, 1, 10},
               {"an endless direction", 0, 0, inf, 10}, {"length 0", 0, 0, 1, 0},
               {"a negative length", 0, 0, 1, -1},      {"a NaN length", 0, 0, 1, nan}};
  for (const Case& c : cases) {
    lines.clear();
    EXPECT_EQ(LinePick(c.x, 0, -5, c.dx, 0, c.dz, c.length), nullptr) << c.what;
    EXPECT_EQ(lines.size(), 1u) << c.what;
    EXPECT_EQ(PickedEntity(), nullptr) << c.what << ": the last pick is forgotten";
  }
  EXPECT_EQ(LinePick(0, 0, -5, 0, 0, 1, INFINITY), cube) << "an endless length is a ray";
}

TEST_F(Query, AlphaZeroIsNeitherDrawnNorPickedButCollidesWhileHiddenDoesNeither) {
  Entity near = CreateCube(nullptr);
  Entity far = CreateCube(nullptr);
  PositionEntity(far, 0, 0, 5, 0);
  Entity touching = CreateCube(nullptr);
  PositionEntity(touching, 1.5f, 0, 0, 0);
  EntityAlpha(near, 0);
  EXPECT_EQ(LinePick(0, 0, -5, 0, 0, 1, 20), far) << "the ray passes through alpha 0";
  EXPECT_EQ(EntitiesTouch(near, touching), 1) << "alpha 0 is still solid";
  EXPECT_EQ(EntityCollided(touching), near);
  HideEntity(near);
  EXPECT_EQ(LinePick(0, 0, -5, 0, 0, 1, 20), far);
  EXPECT_EQ(EntitiesTouch(near, touching), 0) << "hidden is out of the world";
  EXPECT_EQ(EntityCollided(touching), nullptr);
}

TEST_F(Query, ABoxSinkingIntoAnotherIsPushedStraightBackOut) {
  Entity below = CreateCube(nullptr);
  Entity above = CreateCube(nullptr);
  struct Case {
    const char* what;
    V at;
    V point, normal;
    float depth;
  } cases[] = {
      // Its bottom face at y 0.9, the top of the one below at 1: 0.1 deep, met in y 0.9..1.
      {"square on", {0, 1.9f, 0}, {0, 0.95f, 0}, {0, 1, 0}, 0.1f},
      // Overlapping x 0..1 and z -0.5..1 of the top: the contact box is that part of the slab.
      {"off to one side", {1, 1.9f, 0.5f}, {0.5f, 0.95f, 0.25f}, {0, 1, 0}, 0.1f},
      // Side by side, 0.25 into each other in x: pushed out along +x.
      {"from the side", {1.75f, 0.2f, 0}, {0.875f, 0.1f, 0}, {1, 0, 0}, 0.25f},
      {"resting face to face", {0, 2, 0}, {0, 1, 0}, {0, 1, 0}, 0},
  };
  for (const Case& c : cases) {
    PositionEntity(above, c.at.x, c.at.y, c.at.z, 0);
    ASSERT_EQ(EntitiesTouch(above, below), 1) << c.what;
    ExpectNear(Contact(), c.point, c.what);
    ExpectNear(ContactNormal(), c.normal, c.what);
    EXPECT_NEAR(CollisionDepth(), c.depth, kClose) << c.what;
    // The other way round the normal turns over; depth and point stay.
    ASSERT_EQ(EntitiesTouch(below, above), 1) << c.what;
    ExpectNear(ContactNormal(), {-c.normal.x, -c.normal.y, -c.normal.z}, c.what);
    EXPECT_NEAR(CollisionDepth(), c.depth, kClose) << c.what;
    // Moved out by the depth along the normal, it rests: touching at most, no deeper.
    TranslateEntity(above, c.depth * c.normal.x, c.depth * c.normal.y, c.depth * c.normal.z, 1);
    if (EntitiesTouch(above, below)) {
      EXPECT_NEAR(CollisionDepth(), 0, kClose) << c.what;
    }
  }
  PositionEntity(above, 0, 3, 0, 0);
  EXPECT_EQ(EntitiesTouch(above, below), 0);
  ExpectNear(Contact(), {0, 0, 0}, "no contact: zeros");
  ExpectNear(ContactNormal(), {0, 0, 0}, "no contact: zeros");
  EXPECT_EQ(CollisionDepth(), 0);
}

TEST_F(Query, TheGroundIsSolidBelowItsHeight) {
  Entity ground = CreatePlane(4, nullptr);
  PositionEntity(ground, 0, -1, 0, 0);
  Entity ball = CreateSphere(16, nullptr);
  struct Case {
    const char* what;
    V at;
    int touch;
    float depth;
  } cases[] = {
      {"above it", {3, 0.5f, 2}, 0, 0},
      {"its pole just on it", {3, 0, 2}, 1, 0},
      {"sunk 0.25 into it", {3, -0.25f, 2}, 1, 0.25f},
      {"wholly beneath it", {3, -5, 2}, 1, 5},
      {"far out, where no camera draws it", {1e5f, -0.5f, 0}, 1, 0.5f},
  };
  for (const Case& c : cases) {
    PositionEntity(ball, c.at.x, c.at.y, c.at.z, 0);
    ASSERT_EQ(EntitiesTouch(ball, ground), c.touch) << c.what;
    ASSERT_EQ(EntityCollided(ball), c.touch ? ground : nullptr) << c.what;
    if (!c.touch) continue;
    ExpectNear(ContactNormal(), {0, 1, 0}, c.what);
    EXPECT_NEAR(CollisionDepth(), c.depth, 1e-3f) << c.what;
    EXPECT_NEAR(CollisionX(), c.at.x, 1e-2f) << c.what;
    EXPECT_NEAR(CollisionY(), -1, kClose) << c.what;
    EXPECT_NEAR(CollisionZ(), c.at.z, 1e-3f) << c.what;
    ASSERT_EQ(EntitiesTouch(ground, ball), 1) << c.what;
    ExpectNear(ContactNormal(), {0, -1, 0}, c.what);
    EXPECT_EQ(EntityCollided(ground), ball) << c.what;
  }
  EXPECT_EQ(EntitiesTouch(ground, CreatePlane(1, nullptr)), 0) << "planes do not meet planes";
  HideEntity(ground);
  EXPECT_EQ(EntitiesTouch(ball, ground), 0) << "hidden";
}

TEST_F(Query, NestedSpheresAreToldApartUntilTheyMeet) {
  Entity inner = CreateSphere(100, nullptr);
  Entity outer = CreateSphere(100, nullptr);
  ScaleEntity(outer, 1.01f, 1.01f, 1.01f, 0);
  EXPECT_EQ(EntitiesTouch(inner, outer), 0) << "one 1% larger round the other";
  PositionEntity(inner, 0.02f, 0, 0, 0);
  EXPECT_EQ(EntitiesTouch(inner, outer), 1) << "moved through its side";
  // The surfaces cross on a ring where |p - (0.02, 0, 0)| = 1 and |p| = 1.01:
  // x = (1.01^2 - 1 + 0.02^2) / (2 * 0.02) = 0.5125, round the x axis.
  EXPECT_NEAR(CollisionX(), 0.5125f, 0.05f) << "within a facet of the ring";
  EXPECT_NEAR(CollisionY(), 0, 0.02f);
  EXPECT_NEAR(CollisionZ(), 0, 0.02f);
}

TEST_F(Query, AChainOfNestedMeshesIsPlacedByEveryAncestor) {
  // 200 cubes, each 3 to the right of its parent: the last one at x 597.
  Entity parent = nullptr, last = nullptr;
  constexpr int kLinks = 200;
  for (int i = 0; i < kLinks; ++i) {
    last = CreateCube(parent);
    PositionEntity(last, i == 0 ? 0.0f : 3.0f, 0, 0, 0);
    parent = last;
  }
  Entity probe = CreateCube(nullptr);
  PositionEntity(probe, 3.0f * (kLinks - 1) + 1.5f, 0, 0, 0);
  EXPECT_EQ(EntityCollided(probe), last);
  EXPECT_EQ(LinePick(3.0f * (kLinks - 1), 5, 0, 0, -1, 0, 10), last);
  EXPECT_NEAR(PickedY(), 1, kClose);
}

}  // namespace
