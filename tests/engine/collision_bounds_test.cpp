/* collision_bounds_test.cpp — the bounds that let collision skip pairs of triangles never skip
   a pair that touches: nested shells told apart and crossing ones found under every kind of
   placement (scaled, squashed, sheared by a parent, mirrored, far from the origin), every
   answer of EntitiesTouch checked against every pair of triangles tried one by one, and a
   contact read after the meshes moved, changed or were freed still that of the query. */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "crosstest.h"
#include "engine3d.h"
#include "scene/engine_state.h"

namespace {

class CollisionBounds : public ::testing::Test {
 protected:
  void SetUp() override { ClearWorld(1, 1, 1); }
  void TearDown() override { ClearWorld(1, 1, 1); }
};

constexpr int kShellSegments = 60;
constexpr float kGap = 1.01f;      // the outer shell's size against the inner one's
constexpr float kThrough = 0.02f;  // a step aside of twice the gap: through the outer shell

TEST_F(CollisionBounds, NestedShellsAreApartAndCrossingOnesTouchHoweverPlaced) {
  // Each case places a pivot both shells hang from, and squashes both alike.
  struct Case {
    const char* what;
    float pivot_scale[3];
    float pivot_turn[3];
    float pivot_at[3];
    float squash[3];  // the shells' own scale (the outer one kGap times this)
    float turn[3];    // the shells' own turn, inside the pivot
  };
  const Case cases[] = {
      {"plain", {1, 1, 1}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}},
      {"squashed to an ellipsoid", {1, 1, 1}, {0, 0, 0}, {0, 0, 0}, {1, 0.5f, 1}, {0, 0, 0}},
      {"turned inside a squashed parent: sheared",
       {1, 0.4f, 1},
       {0, 0, 0},
       {0, 0, 0},
       {1, 1, 1},
       {30, 45, 0}},
      {"mirrored", {-1, 1, 1}, {10, 20, 30}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}},
      {"far from the origin", {1, 1, 1}, {0, 0, 0}, {500, -200, 300}, {1, 1, 1}, {0, 0, 0}},
      {"large", {40, 40, 40}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    for (const bool crossing : {false, true}) {
      ClearWorld(1, 1, 1);
      Entity pivot = CreatePivot(nullptr);
      ScaleEntity(pivot, c.pivot_scale[0], c.pivot_scale[1], c.pivot_scale[2], 0);
      RotateEntity(pivot, c.pivot_turn[0], c.pivot_turn[1], c.pivot_turn[2], 0);
      PositionEntity(pivot, c.pivot_at[0], c.pivot_at[1], c.pivot_at[2], 0);
      Entity inner = CreateSphere(kShellSegments, pivot);
      Entity outer = CreateSphere(kShellSegments, pivot);
      ScaleEntity(inner, c.squash[0], c.squash[1], c.squash[2], 0);
      ScaleEntity(outer, kGap * c.squash[0], kGap * c.squash[1], kGap * c.squash[2], 0);
      for (Entity shell : {inner, outer}) RotateEntity(shell, c.turn[0], c.turn[1], c.turn[2], 0);
      // Aside along the inner shell's own widest axis, x: through the outer shell there.
      if (crossing) MoveEntity(inner, kThrough * c.squash[0], 0, 0);
      const std::string what = std::string(c.what) + (crossing ? ", crossing" : ", nested");
      EXPECT_EQ(EntitiesTouch(inner, outer), crossing ? 1 : 0) << what;
      EXPECT_EQ(EntitiesTouch(outer, inner), crossing ? 1 : 0) << what;
      EXPECT_EQ(EntityCollided(inner), crossing ? outer : nullptr) << what;
    }
  }
}

// The world corners of every triangle of a mesh, as the engine places them.
std::vector<glm::vec3> WorldCorners(Entity h) {
  E3DEntity* e = e3d::entity_of(h, "test");
  const glm::mat4 world = e3d::world_matrix(*e);
  std::vector<glm::vec3> out;
  for (const auto& s : e->surfaces) {
    for (std::uint32_t index : s->indices) {
      out.emplace_back(world * glm::vec4(s->vertices[index].position, 1.0f));
    }
  }
  return out;
}

bool AnyPairMeets(const std::vector<glm::vec3>& a, const std::vector<glm::vec3>& b) {
  for (std::size_t i = 0; i + 2 < a.size(); i += 3) {
    for (std::size_t j = 0; j + 2 < b.size(); j += 3) {
      if (tri_tri_intersect(&a[i].x, &a[i + 1].x, &a[i + 2].x, &b[j].x, &b[j + 1].x, &b[j + 2].x))
        return true;
    }
  }
  return false;
}

TEST_F(CollisionBounds, EveryAnswerMatchesTryingEveryPairOfTriangles) {
  // A ball and a box placed at random round the distance where they begin to touch, under
  // random turns and scales (some mirrored, some under a turned and squashed parent).
  constexpr int kPlacements = 400;
  constexpr unsigned kSeed = 24;
  constexpr int kBallSegments = 8;
  std::mt19937 random(kSeed);
  std::uniform_real_distribution<float> turn(-180.0f, 180.0f), scale(0.3f, 1.5f), reach(1.2f, 2.8f),
      unit(-1.0f, 1.0f), coin(0.0f, 1.0f);
  int touching = 0, apart = 0;
  for (int n = 0; n < kPlacements; ++n) {
    ClearWorld(1, 1, 1);
    Entity pivot = CreatePivot(nullptr);
    if (coin(random) < 0.5f) {
      ScaleEntity(pivot, scale(random), scale(random), scale(random), 0);
      RotateEntity(pivot, turn(random), turn(random), turn(random), 0);
    }
    Entity ball = CreateSphere(kBallSegments, pivot);
    Entity box = CreateCube(pivot);
    for (Entity e : {ball, box}) {
      const float mirror = coin(random) < 0.2f ? -1.0f : 1.0f;
      ScaleEntity(e, mirror * scale(random), scale(random), scale(random), 0);
      RotateEntity(e, turn(random), turn(random), turn(random), 0);
    }
    const glm::vec3 aside = glm::normalize(glm::vec3(unit(random), unit(random), unit(random)));
    const float r = reach(random);
    PositionEntity(ball, r * aside.x, r * aside.y, r * aside.z, 0);
    const bool want = AnyPairMeets(WorldCorners(ball), WorldCorners(box));
    (want ? touching : apart)++;
    ASSERT_EQ(EntitiesTouch(ball, box), want ? 1 : 0) << "placement " << n;
    ASSERT_EQ(EntitiesTouch(box, ball), want ? 1 : 0) << "placement " << n;
  }
  // The placements straddle the onset: both answers come up often.
  EXPECT_GT(touching, kPlacements / 8);
  EXPECT_GT(apart, kPlacements / 8);
}

struct Reading {
  float x, y, z, nx, ny, nz, depth;
};
Reading ReadContact() {
  return {CollisionX(),  CollisionY(),  CollisionZ(),    CollisionNX(),
          CollisionNY(), CollisionNZ(), CollisionDepth()};
}

TEST_F(CollisionBounds, AContactReadLateIsThatOfTheQuery) {
  // Two boxes, b sunk 0.25 into the top of a: a pushed down out of it by 0.25, read at once;
  // then the same query read after each change below.
  struct Case {
    const char* what;
    void (*change)(Entity a, Entity b);
  };
  const Case cases[] = {
      {"a moved away", [](Entity a, Entity) { PositionEntity(a, 50, 0, 0, 0); }},
      {"b freed", [](Entity, Entity b) { FreeEntity(b); }},
      {"a's vertices scaled", [](Entity a, Entity) { ScaleMesh(a, 3, 3, 3); }},
      {"a turned inside out", [](Entity a, Entity) { FlipMesh(a); }},
      {"the world cleared", [](Entity, Entity) { ClearWorld(1, 1, 1); }},
  };
  constexpr float kSunk = 0.25f;
  for (const Case& c : cases) {
    ClearWorld(1, 1, 1);
    Entity a = CreateCube(nullptr);
    Entity b = CreateCube(nullptr);
    PositionEntity(b, 0, 2 - kSunk, 0, 0);
    ASSERT_EQ(EntitiesTouch(a, b), 1);
    const Reading now = ReadContact();
    EXPECT_NEAR(now.ny, -1, 1e-5f);
    EXPECT_NEAR(now.depth, kSunk, 1e-5f);
    ASSERT_EQ(EntitiesTouch(a, b), 1);
    c.change(a, b);
    const Reading late = ReadContact();
    EXPECT_EQ(late.x, now.x) << c.what;
    EXPECT_EQ(late.y, now.y) << c.what;
    EXPECT_EQ(late.z, now.z) << c.what;
    EXPECT_EQ(late.nx, now.nx) << c.what;
    EXPECT_EQ(late.ny, now.ny) << c.what;
    EXPECT_EQ(late.nz, now.nz) << c.what;
    EXPECT_EQ(late.depth, now.depth) << c.what;
  }
}

}  // namespace
