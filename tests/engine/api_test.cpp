/* api_test.cpp — the operations a small program builds on, without a display: error lines handed
   to the program, transforms read back in local and world space, moving along own axes, the cube,
   cylinder and cone, meshes loaded from Wavefront OBJ files, and collisions between entities. */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine3d.h"
#include "engine_state.h"

namespace {

class Api : public ::testing::Test {
 protected:
  void SetUp() override { ClearWorld(1, 1, 1); }
  void TearDown() override {
    SetErrorHandler(nullptr, nullptr);
    ClearWorld(1, 1, 1);
  }
};

void Collect(const char* line, void* user) {
  static_cast<std::vector<std::string>*>(user)->push_back(line);
}

TEST_F(Api, ErrorLinesGoToTheHandlerInsteadOfStderrUntilItIsCleared) {
  std::vector<std::string> lines;
  SetErrorHandler(Collect, &lines);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(LoadTexture("/nonexistent/sky.png", E3D_TEXTURE_COLOR), nullptr);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("engine3d: ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find("/nonexistent/sky.png"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[0].find('\n'), std::string::npos) << "a line, without its newline";

  SetErrorHandler(nullptr, &lines);
  ::testing::internal::CaptureStderr();
  LoadTexture("/nonexistent/sky.png", E3D_TEXTURE_COLOR);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(lines.size(), 1u) << "the cleared handler is not called";
  EXPECT_NE(err.find("engine3d: "), std::string::npos) << err;
  EXPECT_EQ(err.back(), '\n');
}

}  // namespace
