/* demo_frame_test.cpp — the engine inside the demo's own window, scene and overlay: the GL
   context it hands to the overlay after RenderWorld, and the proof that its visibility tests
   (the cover first into depth, sprites cut to their texture, empty draws skipped) leave the
   demo's frames as they were within 2 levels, over a sample of views. Links the engine's
   objects to reach its switch. */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "scene/engine_state.h"
#include "libs/2d/overlay.h"
#include "sky.h"
#include "edge_shimmer.h"
#include "view_sweep.h"
#include "window.h"
#include "x_display.h"

namespace {

class DemoFrame : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char name[] = "demo_frame_test";
    char* argv[] = {name, nullptr};
    STARTUP(1, argv);  // the demo's window, engine and sky scene; its images beside this test
    ready_ = SKYSPHERETEX && STARSPHERETEX && DARKSPHERETEX && SUNSPRITE && CLOUDSTEX && MOONHOF2 &&
             SUNHOF && SUNHOF2 && SUNHOF3 && MOONMASK && MOONHOF && MOONSPRITE;
  }
  void SetUp() override {
    if (!ready_) GTEST_SKIP() << "the demo's images are not beside the test (build sky_images)";
    e3d::state().visibility_tests = true;
  }
  static bool ready_;
};
bool DemoFrame::ready_ = false;

// The overlay draws right after RenderWorld and sets neither the texture matrix nor the alpha
// function. Here the last entity drawn, after the demo's sky, has a texture scaled to a quarter
// (so its texture matrix repeats four times) and masked (so the alpha test is on). The page's
// translucent and opaque rectangles must show once each, where they are, the translucent one
// blended over the frame.
TEST_F(DemoFrame, ContextHandedBackLeavesThePageWholeAndBlended) {
  DayAt(100);
  RotateEntity(CAMERA, 0, 0, 0, 0);
  CameraRange(CAMERA, 1, 1e10f);
  Texture checks = LoadTexture("data/gfx/stars.png", E3D_TEXTURE_MASKED);
  ASSERT_NE(checks, nullptr) << "the demo's images are found from the executable's directory";
  ScaleTexture(checks, 0.25f, 0.25f);
  Entity card = CreateSprite(nullptr);
  EntityTexture(card, checks, 0, 0);
  EntityFX(card, E3D_FX_FULLBRIGHT);
  ScaleSprite(card, 4, 4);
  PositionEntity(card, 0, 0, 10, 0);
  EntityOrder(card, -9);  // drawn last of all

  UpdateWorld(1);
  RenderWorld();
  const std::vector<std::uint8_t> frame = ReadFrame();
  GLfloat texture_matrix[16];
  glGetFloatv(GL_TEXTURE_MATRIX, texture_matrix);
  GLint alpha_func = 0;
  glGetIntegerv(GL_ALPHA_TEST_FUNC, &alpha_func);
  GLint matrix_mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &matrix_mode);
  EXPECT_EQ(alpha_func, GL_ALWAYS);
  EXPECT_EQ(matrix_mode, GL_MODELVIEW);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(texture_matrix[i], i % 5 == 0 ? 1.0f : 0.0f) << i;

  // A red rectangle at alpha 96/255 (below one half) and an opaque white one, away from the card.
  const int x0 = 80, y0 = 640, w = 120, h = 60;
  const int wx0 = 860, wy0 = 40, ww = 40, wh = 30;
  LockPage();
  ClearPage();
  auto* page = static_cast<std::uint32_t*>(GetPagePointer());
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) page[y * OGL::SCRX + x] = 0x60FF0000;
  }
  for (int y = wy0; y < wy0 + wh; ++y) {
    for (int x = wx0; x < wx0 + ww; ++x) page[y * OGL::SCRX + x] = 0xFFFFFFFF;
  }
  UnlockPage();
  SCREENSYNC();
  const CapturedImage shown = CaptureRuntimeWindow();
  ASSERT_EQ(shown.width, OGL::SCRX);
  ASSERT_EQ(shown.height, OGL::SCRY);

  const double a = 96.0 / 255.0;
  int wrong_inside = 0, wrong_outside = 0;
  for (int y = 0; y < OGL::SCRY; ++y) {
    for (int x = 0; x < OGL::SCRX; ++x) {
      const std::size_t i = (static_cast<std::size_t>(OGL::SCRY - 1 - y) * OGL::SCRX + x) * 3;
      const int r = frame[i], g = frame[i + 1], b = frame[i + 2];
      const std::uint32_t c = shown.At(x, y);
      const bool white = x >= wx0 && x < wx0 + ww && y >= wy0 && y < wy0 + wh;
      const bool inside = white || (x >= x0 && x < x0 + w && y >= y0 && y < y0 + h);
      int want_r = r, want_g = g, want_b = b;
      if (white) {
        want_r = want_g = want_b = 255;
      } else if (inside) {
        want_r = static_cast<int>(255 * a + r * (1 - a) + 0.5);
        want_g = static_cast<int>(g * (1 - a) + 0.5);
        want_b = static_cast<int>(b * (1 - a) + 0.5);
      }
      const bool ok = std::abs(Red(c) - want_r) <= 3 && std::abs(Green(c) - want_g) <= 3 &&
                      std::abs(Blue(c) - want_b) <= 3;
      if (!ok) ++(inside ? wrong_inside : wrong_outside);
    }
  }
  EXPECT_EQ(wrong_inside, 0) << "the page's rectangles show, the translucent one blended";
  EXPECT_EQ(wrong_outside, 0) << "and nowhere else: the page is not tiled";
  FreeEntity(card);
  FreeTexture(checks);
}

// A sprite is drawn only inside the box round the part of its texture that gives anything. Scaled
// far beyond the window, that box's corners lie outside the range of int on screen; the sprite
// must still show: the sun's disc, added over the sky, whitens the middle of the window.
TEST_F(DemoFrame, HugeSpriteStillShowsWhereItsTextureGivesLight) {
  DayAt(250);
  RotateEntity(CAMERA, 0, 0, 0, 0);
  CameraRange(CAMERA, 1, 1e10f);
  Texture sun = LoadTexture("data/gfx/sun.png", E3D_TEXTURE_COLOR);
  ASSERT_NE(sun, nullptr);
  Entity disc = CreateSprite(nullptr);
  EntityTexture(disc, sun, 0, 0);
  EntityBlend(disc, E3D_BLEND_ADD);
  EntityFX(disc, E3D_FX_FULLBRIGHT);
  EntityOrder(disc, -9);
  PositionEntity(disc, 0, 0, 50, 0);
  for (const float half : {10.0f, 1e9f}) {
    ScaleSprite(disc, half, half);
    UpdateWorld(1);
    RenderWorld();
    const std::vector<std::uint8_t> frame = ReadFrame();
    SCREENSYNC();
    const std::size_t middle =
        (static_cast<std::size_t>(OGL::SCRY / 2) * OGL::SCRX + OGL::SCRX / 2) * 3;
    for (int c = 0; c < 3; ++c) EXPECT_GE(frame[middle + c], 240) << "half-size " << half;
  }
  FreeEntity(disc);
  FreeTexture(sun);
}

// The same frames with and without drawing only what shows, from four views at four times of
// the demo's day: morning, sunset, night and before dawn.
TEST_F(DemoFrame, DrawingOnlyWhatShowsLeavesThePictureUnchanged) {
  struct View {
    const char* name;
    float pitch, yaw;
  };
  const View views[] = {{"ahead", 0, 0}, {"behind", 0, 180}, {"up", 90, 0}, {"down 30", -30, 0}};
  for (const double angle : {100.0, 160.0, 250.0, 330.0}) {
    DayAt(angle);
    for (const View& view : views) {
      RotateEntity(CAMERA, view.pitch, view.yaw, 0, 0);
      CameraRange(CAMERA, 1, 1e10f);
      UpdateWorld(1);
      e3d::state().visibility_tests = false;
      RenderWorld();
      const std::vector<std::uint8_t> plain = ReadFrame();
      e3d::state().visibility_tests = true;
      RenderWorld();
      const std::vector<std::uint8_t> thrifty = ReadFrame();
      int worst = 0;
      long differing = 0;
      for (std::size_t i = 0; i < plain.size(); ++i) {
        const int d = std::abs(plain[i] - thrifty[i]);
        worst = std::max(worst, d);
        if (d > 2) ++differing;
      }
      EXPECT_LE(worst, 2) << "sun " << SUNANGLE << ", " << view.name << ": " << differing
                          << " channels differ by more than 2";
      SCREENSYNC();
    }
  }
}

}  // namespace

namespace {

// A seeded sample of views over the whole sky (yaw in whole degrees, pitch -30..90, four times
// of day): each drawn with the visibility tests on and off, the two within 2 levels, the ground
// whole wherever a line of sight meets it (up to the window's edges), the sky drawn wherever one
// rises, and no dot at the zenith. game_view_bench --sweep runs every whole-degree yaw.
TEST_F(DemoFrame, SampleOfViewsShowsGroundAndSkyWholeAndTheSame) {
  constexpr int kViews = 200;
  int failing = 0;
  for (const SweepView& view : SeededViews(kSweepSeed, kViews)) {
    const ViewFindings found = CheckView(view);
    if (found.Fails()) {
      ++failing;
      ADD_FAILURE() << found.Describe(view);
    }
  }
  EXPECT_EQ(failing, 0) << "views with a hole, a dot or a difference, of " << kViews;
}

// The cloud layer's far edge after a one-degree pan at dusk, when it stands brightest against
// the sky, every 15 degrees of yaw: on the diagonals the layer's corner faces the camera and its
// edges cross the window aslant, so a pan moves them across rows, not only along them. The edge
// is found in every view, and few of its pixels change by more than 16 levels.
TEST_F(DemoFrame, CloudLayersFarEdgeStaysSteadyWhenTheViewPansAtEveryYaw) {
  constexpr int kYawStep = 15;
  constexpr double kMostOff = 0.02;  // share of the edge's pixels allowed to change by >16
  const int least_columns = OGL::SCRX / 2;
  for (const double sun : {165.0, 185.0}) {
    for (int yaw = 0; yaw < 360; yaw += kYawStep) {
      const EdgeShimmer e = MeasureEdgeShimmer(sun, static_cast<float>(yaw));
      EXPECT_GE(e.columns, least_columns) << "sun " << sun << ", yaw " << yaw << ": edge not found";
      EXPECT_LE(e.edge.Share16(), kMostOff)
          << "sun " << sun << ", yaw " << yaw << ": " << e.edge.over_16 << " of " << e.edge.pixels
          << " edge pixels changed by more than 16 (worst " << e.edge.worst << ")";
    }
  }
}

}  // namespace
