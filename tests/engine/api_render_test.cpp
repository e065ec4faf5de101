/* api_render_test.cpp — the camera, light and picking operations in a real GL context, checked
   by the pixels drawn: a world point projected to the window lands where it is drawn and picks
   back to itself under zoom, viewports and turns; clear colours, linear fog, light colour and
   range, and the ambient light. */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine3d.h"
#include "gl_suite.h"
#include "gl_window.h"

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;

struct V3 {
  float x, y, z;
};

class ApiRender : public GlSuite<kWidth, kHeight> {
 protected:
  static void TearDownTestSuite() {
    AmbientLight(127, 127, 127);
    GlSuite::TearDownTestSuite();
  }
  void SetUp() override {
    ASSERT_TRUE(window_ok_) << "these tests need a display (run under xvfb-run)";
    ClearWorld(1, 1, 1);
    AmbientLight(127, 127, 127);
    Graphics3D(kWidth, kHeight, 0, 0, 0);
    camera_ = CreateCamera(nullptr);
  }
  // A full-bright cube of the given colour centred at (x, y, z).
  static Entity Block(float x, float y, float z, float r, float g, float b) {
    Entity e = CreateCube(nullptr);
    PositionEntity(e, x, y, z, 0);
    EntityColor(e, r, g, b);
    EntityFX(e, E3D_FX_FULLBRIGHT);
    return e;
  }
  Entity camera_ = nullptr;
};

TEST_F(ApiRender, AProjectedPointIsDrawnThereAndPicksBackToItself) {
  struct Case {
    const char* what;
    float zoom;
    int viewport[4];  // width 0: the whole window
    V3 turn;          // the camera's pitch, yaw, roll
    V3 point;         // on the red cube's face toward the camera
  } cases[] = {
      {"straight ahead", 1, {0, 0, 0, 0}, {0, 0, 0}, {0.5f, 0.3f, 4}},
      {"zoomed in", 2.5f, {0, 0, 0, 0}, {0, 0, 0}, {-0.6f, 0.6f, 4}},
      {"in a viewport", 1, {100, 10, 50, 80}, {0, 0, 0}, {0.2f, -0.7f, 4}},
      {"turned and rolled", 1.5f, {0, 0, 0, 0}, {5, -8, 30}, {0.7f, 0.1f, 4}},
  };
  Entity red = Block(0, 0, 5, 255, 0, 0);
  Block(0, 0, 12, 0, 0, 255);  // behind it, larger on screen: never picked through the red one
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CameraZoom(camera_, c.zoom);
    CameraViewport(camera_, c.viewport[0], c.viewport[1], c.viewport[2], c.viewport[3]);
    RotateEntity(camera_, c.turn.x, c.turn.y, c.turn.z, 0);
    CameraClsColor(camera_, 0, 255, 0);
    RenderWorld();
    float x = -1, y = -1;
    ASSERT_EQ(CameraProject(camera_, c.point.x, c.point.y, c.point.z, &x, &y), 1);
    EXPECT_TRUE(Near(ReadPixel(static_cast<int>(x), static_cast<int>(y)), {255, 0, 0}));
    EXPECT_EQ(CameraPick(camera_, x, y), red);
    EXPECT_EQ(PickedEntity(), red);
    EXPECT_NEAR(PickedX(), c.point.x, 2e-3f);
    EXPECT_NEAR(PickedY(), c.point.y, 2e-3f);
    EXPECT_NEAR(PickedZ(), c.point.z, 2e-3f);
    // Just past the red face's corner: the green background, and nothing picked there.
    ASSERT_EQ(CameraProject(camera_, -1.1f, 1.1f, 4, &x, &y), 1);
    EXPECT_TRUE(Near(ReadPixel(static_cast<int>(x), static_cast<int>(y)), {0, 255, 0}));
    EXPECT_EQ(CameraPick(camera_, x, y), nullptr);
    EXPECT_EQ(PickedEntity(), nullptr);
  }
  float x = 0, y = 0;
  EXPECT_EQ(CameraProject(camera_, 0, 0, -5, &x, &y), 0) << "behind the camera";
  EXPECT_EQ(CameraProject(red, 0, 0, 5, &x, &y), 0) << "not a camera";
  EXPECT_EQ(CameraPick(nullptr, 80, 60), nullptr);
}

TEST_F(ApiRender, PickingTakesTheNearestShownFrontWithinRangeAndForgetsFreedEntities) {
  Entity near = Block(0, 0, 5, 255, 0, 0);
  Entity far = Block(0, 0, 9, 0, 0, 255);
  Entity ground = CreatePlane(1, nullptr);
  PositionEntity(ground, 0, -3, 0, 0);
  const float cx = kWidth / 2.0f, cy = kHeight / 2.0f;
  EXPECT_EQ(CameraPick(camera_, cx, cy), near);
  HideEntity(near);
  EXPECT_EQ(CameraPick(camera_, cx, cy), far);
  EXPECT_NEAR(PickedZ(), 8, 1e-3f);
  ShowEntity(near);
  EntityAlpha(near, 0);
  EXPECT_EQ(CameraPick(camera_, cx, cy), far) << "alpha 0 is not drawn";
  EntityAlpha(near, 1);
  CameraRange(camera_, 4.5f, 100);
  EXPECT_EQ(CameraPick(camera_, cx, cy), far) << "the near face lies before the near plane";
  CameraRange(camera_, 1, 100);
  PositionEntity(camera_, 0, 0, 5, 0);  // inside the red cube: only its backs face the camera
  EXPECT_EQ(CameraPick(camera_, cx, cy), far);
  EntityFX(near, E3D_FX_FULLBRIGHT | E3D_FX_NO_CULLING);
  EXPECT_EQ(CameraPick(camera_, cx, cy), near) << "both sides drawn, both picked";
  EXPECT_NEAR(PickedZ(), 6, 1e-3f);
  PositionEntity(camera_, 0, 0, 0, 0);

  // Down to the ground: the point where the line of sight meets it.
  EXPECT_EQ(CameraPick(camera_, cx, kHeight - 1.0f), ground);
  EXPECT_NEAR(PickedY(), -3, 1e-3f);
  float x = 0, y = 0;
  ASSERT_EQ(CameraProject(camera_, PickedX(), PickedY(), PickedZ(), &x, &y), 1);
  EXPECT_NEAR(x, cx, 0.01f);
  EXPECT_NEAR(y, kHeight - 1.0f, 0.01f);

  EXPECT_EQ(CameraPick(camera_, cx, cy), near);
  FreeEntity(near);
  EXPECT_EQ(PickedEntity(), nullptr) << "a freed entity is never handed back";
}

TEST_F(ApiRender, APickTellsTheNormalTheDistanceFromTheCameraAndTheTriangle) {
  Entity cube = Block(0, 0, 5, 255, 0, 0);
  Entity ground = CreatePlane(1, nullptr);
  PositionEntity(ground, 0, -3, 0, 0);
  const float cx = kWidth / 2.0f, cy = kHeight / 2.0f;
  ASSERT_EQ(CameraPick(camera_, cx, cy), cube);
  EXPECT_NEAR(PickedNX(), 0, 1e-5f);
  EXPECT_NEAR(PickedNY(), 0, 1e-5f);
  EXPECT_NEAR(PickedNZ(), -1, 1e-5f);
  EXPECT_NEAR(PickedDistance(), 4, 1e-3f) << "from the camera, not from its near plane";
  EXPECT_NE(PickedSurface(), nullptr);
  EXPECT_GE(PickedTriangle(), 0);
  EXPECT_LT(PickedTriangle(), 12) << "a cube has 12 triangles";
  // The same line of sight cast as a ray meets the same triangle at the same point.
  const float px = PickedX(), py = PickedY(), pz = PickedZ();
  const int triangle = PickedTriangle();
  ASSERT_EQ(LinePick(0, 0, 0, px, py, pz, 100), cube);
  EXPECT_EQ(PickedTriangle(), triangle);
  EXPECT_NEAR(PickedZ(), pz, 1e-4f);

  // The bottom row looks down onto the ground: the normal is up, the distance the slant.
  ASSERT_EQ(CameraPick(camera_, cx, kHeight - 1.0f), ground);
  EXPECT_NEAR(PickedNY(), 1, 1e-6f);
  const float slant = std::sqrt(PickedX() * PickedX() + 9.0f + PickedZ() * PickedZ());
  EXPECT_NEAR(PickedDistance(), slant, 1e-3f);
  EXPECT_EQ(PickedSurface(), nullptr);
  EXPECT_EQ(PickedTriangle(), -1);
  EXPECT_EQ(CameraPick(camera_, -5, cy), nullptr) << "outside the viewport";
  EXPECT_EQ(PickedDistance(), 0);
}

TEST_F(ApiRender, CamerasClearTheirOwnViewportsAndDrawOverWhatIsThereWithout) {
  Block(0, 0, 5, 255, 255, 255);
  Block(0, 30, 5, 0, 255, 0);  // seen only by the camera up there
  CameraViewport(camera_, 0, 0, kWidth / 2, kHeight);
  CameraClsColor(camera_, 200, 0, 0);
  Entity right = CreateCamera(nullptr);
  CameraViewport(right, kWidth / 2, 0, kWidth / 2, kHeight);
  CameraClsColor(right, 0, 0, 200);
  Entity over = CreateCamera(nullptr);  // the whole window, no clear colour: draws over both
  PositionEntity(over, 0, 30, 0, 0);
  RenderWorld();
  // Pixels stay square in an 80 x 120 viewport: the white cube's face, 4 away, reaches 10
  // pixels each way from each viewport's centre. The green one, seen across the whole window,
  // 20 pixels each way from its centre, over both.
  struct Probe {
    int x, y;
    Rgb want;
  } probes[] = {
      {5, 5, {200, 0, 0}},
      {kWidth - 5, 5, {0, 0, 200}},
      {40, 60, {255, 255, 255}},
      {40 - 7, 60 + 7, {255, 255, 255}},
      {40 + 13, 60, {200, 0, 0}},
      {120 + 7, 60 - 7, {255, 255, 255}},
      {120 - 13, 60, {0, 0, 200}},
      {80 - 15, 60 + 15, {0, 255, 0}},
      {80 + 15, 60 - 15, {0, 255, 0}},
  };
  for (const Probe& p : probes) {
    EXPECT_TRUE(Near(ReadPixel(p.x, p.y), p.want)) << "at " << p.x << ", " << p.y;
  }
}

TEST_F(ApiRender, LinearFogFadesTowardItsColourExceptWhereTurnedOff) {
  Entity plain = Block(-1.5f, 0, 6.5f, 255, 255, 255);  // front face at depth 5.5
  Entity clear = Block(1.5f, 0, 6.5f, 255, 255, 255);
  EntityFX(clear, E3D_FX_FULLBRIGHT | E3D_FX_NO_FOG);
  CameraFogMode(camera_, E3D_FOG_LINEAR);
  CameraFogRange(camera_, 1, 10);  // half way at 5.5
  CameraFogColor(camera_, 0, 0, 255);
  CameraFogRange(camera_, 10, 1);  // ignored: far before near
  RenderWorld();
  float x = 0, y = 0;
  ASSERT_EQ(CameraProject(camera_, -1.5f, 0, 5.5f, &x, &y), 1);
  EXPECT_TRUE(Near(ReadPixel(static_cast<int>(x), static_cast<int>(y)), {128, 128, 255}, 8));
  ASSERT_EQ(CameraProject(camera_, 1.5f, 0, 5.5f, &x, &y), 1);
  EXPECT_TRUE(Near(ReadPixel(static_cast<int>(x), static_cast<int>(y)), {255, 255, 255}));
  CameraFogMode(camera_, E3D_FOG_NONE);
  RenderWorld();
  ASSERT_EQ(CameraProject(camera_, -1.5f, 0, 5.5f, &x, &y), 1);
  EXPECT_TRUE(Near(ReadPixel(static_cast<int>(x), static_cast<int>(y)), {255, 255, 255}));
  (void)plain;
}

TEST_F(ApiRender, LightColourRangeAndAmbientLightShadeALitFace) {
  // A white cube lit from the camera's place; its face toward the camera has corners at
  // (+-1, +-1, 4): sqrt(18) from the light, at cos = 4 / sqrt(18) to it.
  Entity cube = CreateCube(nullptr);
  PositionEntity(cube, 0, 0, 5, 0);
  Entity light = CreateLight(E3D_LIGHT_POINT, nullptr);
  const float cosine = 4 / std::sqrt(18.0f);
  struct Case {
    const char* what;
    V3 ambient, colour;
    float range;
    Rgb want;
  } cases[] = {
      {"white light, default ambient",
       {127, 127, 127},
       {255, 255, 255},
       0,
       {255, 255, 255}},  // 127 + 240: clamped
      {"green light, no ambient",
       {0, 0, 0},
       {0, 255, 0},
       0,
       {0, static_cast<int>(255 * cosine + 0.5f), 0}},
      {"green light with range 4",
       {0, 0, 0},
       {0, 255, 0},
       4,
       {0, static_cast<int>(255 * cosine / (1 + 18 / 16.0f) + 0.5f), 0}},
      {"red ambient alone", {255, 0, 0}, {0, 0, 0}, 0, {255, 0, 0}},
  };
  for (const Case& c : cases) {
    AmbientLight(c.ambient.x, c.ambient.y, c.ambient.z);
    LightColor(light, c.colour.x, c.colour.y, c.colour.z);
    LightRange(light, c.range);
    RenderWorld();
    EXPECT_TRUE(Near(ReadPixel(kWidth / 2, kHeight / 2), c.want, 3)) << c.what;
  }
  LightColor(cube, 0, 0, 0);  // not a light: nothing
  EXPECT_TRUE(Near(ReadPixel(kWidth / 2, kHeight / 2), {255, 0, 0}, 3));
}

}  // namespace
