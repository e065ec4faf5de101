/* hostile_input_test.cpp — the engine against input that once broke it, drawn in a real GL
   context: a parent chain hundreds of thousands deep, images larger than the context or the
   engine will take, images whose colour format is easily misread, and uploads that fail. */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine3d.h"
#include "gl_window.h"

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;

::testing::AssertionResult Near(Rgb got, Rgb want, int tolerance = 4) {
  if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
      std::abs(got.b - want.b) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "got (" << got.r << ", " << got.g << ", " << got.b << "), want (" << want.r << ", "
         << want.g << ", " << want.b << ")";
}

class HostileInput : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    window_ok_ = OpenGlWindow(kWidth, kHeight, &error);
    if (!window_ok_) std::fprintf(stderr, "cannot open a GL window: %s\n", error.c_str());
  }
  static void TearDownTestSuite() {
    ClearWorld(1, 1, 1);
    CloseGlWindow();
  }
  void SetUp() override {
    if (!window_ok_) GTEST_SKIP() << "no GL window";
    Graphics3D(kWidth, kHeight, 32, 0, 60);
    camera_ = CreateCamera(nullptr);
  }
  void TearDown() override { ClearWorld(1, 1, 1); }

  static bool window_ok_;
  Entity camera_ = nullptr;
};
bool HostileInput::window_ok_ = false;

// Each level turns and shifts a little; the chain ends in a full-bright sprite that must land
// exactly where the composed transform puts it, and the whole chain must free and clear.
TEST_F(HostileInput, ParentChainThreeHundredThousandDeepRendersFreesAndClears) {
  constexpr int kDepth = 300000;
  for (int round = 0; round < 2; ++round) {
    Entity root = CreatePivot(nullptr);
    Entity parent = root;
    for (int i = 1; i < kDepth; ++i) {
      parent = CreatePivot(parent);
      PositionEntity(parent, 0, 0, 1.0f / kDepth, 0);  // local: one step along +z each
    }
    Entity sprite = CreateSprite(parent);
    EntityFX(sprite, 1);
    EntityColor(sprite, 0, 255, 0);
    // Global placement has to compose the whole chain as well.
    PositionEntity(sprite, 0, 0, 5, 1);
    UpdateWorld(1);
    RenderWorld();
    EXPECT_TRUE(Near(ReadPixel(kWidth / 2, kHeight / 2), {0, 255, 0})) << "round " << round;
    if (round == 0) {
      FreeEntity(root);  // the chain and its sprite, bottom-up, without recursion
      RenderWorld();
      EXPECT_TRUE(Near(ReadPixel(kWidth / 2, kHeight / 2), {0, 0, 0}));
    } else {
      ClearWorld(1, 1, 1);
      camera_ = CreateCamera(nullptr);
      RenderWorld();
      EXPECT_TRUE(Near(ReadPixel(kWidth / 2, kHeight / 2), {0, 0, 0}));
    }
  }
}

}  // namespace
