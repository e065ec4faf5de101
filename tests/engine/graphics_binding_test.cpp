/* graphics_binding_test.cpp — what Graphics3D makes of the context it finds: one the engine
   cannot draw with (a core profile, OpenGL ES, no depth buffer) is refused in one line and
   nothing is drawn into it, and a texture made before any context waits and is uploaded once
   one is bound. Each context is a window of its own, in this one process, so the cases run in
   order: the refusals first, then the one context the engine binds. (gl_window.cpp is linked
   for its leak-checker settings, which the driver needs under the sanitizers.) */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <GL/gl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine3d.h"
#include "engine_kit.h"

namespace {

constexpr int kSize = 64;

struct Window {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  ~Window() {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
  }
};

// A window with a current context made to the attributes given; false when the display or the
// driver cannot make one.
bool Open(Window& w, int profile, int major, int minor, int depth_bits) {
  SDL_GL_ResetAttributes();
  if (profile) SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, profile);
  if (major) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minor);
  }
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth_bits);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  w.window = SDL_CreateWindow("binding test", 0, 0, kSize, kSize, SDL_WINDOW_OPENGL);
  if (!w.window) return false;
  w.context = SDL_GL_CreateContext(w.window);
  return w.context && SDL_GL_MakeCurrent(w.window, w.context) == 0;
}

class GraphicsBinding : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (std::getenv("DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    video_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  }
  void SetUp() override {
    if (!video_) GTEST_SKIP() << "no display: " << SDL_GetError();
  }
  static inline bool video_ = false;
};

TEST_F(GraphicsBinding, AContextWithoutFixedFunctionsOrDepthIsRefusedInOneLine) {
  // A texture made before any context: kept until one is bound.
  const unsigned char red[4 * 4] = {255, 0, 0, 255, 255, 0, 0, 255,
                                    255, 0, 0, 255, 255, 0, 0, 255};
  const Texture early = CreateTexture(red, 2, 2, E3D_TEXTURE_COLOR);
  ASSERT_NE(early, nullptr);
  EXPECT_EQ(TextureWidth(early), 2);

  struct Case {
    const char* what;
    int profile, major, minor, depth;
    const char* says;
  } cases[] = {
      {"core profile 3.3", SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, 24, "no fixed-function pipeline"},
      {"OpenGL ES 2.0", SDL_GL_CONTEXT_PROFILE_ES, 2, 0, 24, "OpenGL ES"},
      {"no depth buffer", 0, 0, 0, 0, "no depth buffer"},
  };
  int refused = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Window w;
    if (!Open(w, c.profile, c.major, c.minor, c.depth)) {
      std::printf("  %s: the driver makes no such context (%s); not tried\n", c.what,
                  SDL_GetError());
      continue;
    }
    GLint depth_bits = 0;
    if (c.depth == 0) {
      glGetIntegerv(GL_DEPTH_BITS, &depth_bits);
      if (depth_bits > 0) {
        std::printf("  %s: the display gave %d depth bits anyway; not tried\n", c.what,
                    depth_bits);
        continue;
      }
    }
    const auto lines = LinesOf([] {
      Graphics3D(kSize, kSize, 0, 0, 0);
      RenderWorld();  // draws nothing into a context it refused
    });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("engine3d: Graphics3D: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    ++refused;
  }
  EXPECT_GE(refused, 1) << "this driver makes core-profile contexts";

  // A context the engine can draw with: the early texture shows.
  Window w;
  ASSERT_TRUE(Open(w, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY, 2, 1, 24)) << SDL_GetError();
  const auto lines = LinesOf([] { Graphics3D(kSize, kSize, 0, 0, 0); });
  EXPECT_TRUE(lines.empty()) << lines[0];
  EXPECT_EQ(TextureWidth(early), 2);
  CreateCamera(nullptr);
  Entity sprite = CreateSprite(nullptr);
  PositionEntity(sprite, 0, 0, 2, 0);
  EntityTexture(sprite, early, 0, 0);
  EntityFX(sprite, E3D_FX_FULLBRIGHT);
  RenderWorld();
  unsigned char p[4] = {0, 0, 0, 0};
  glReadPixels(kSize / 2, kSize / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  EXPECT_EQ(p[0], 255);
  EXPECT_EQ(p[1], 0);
  EXPECT_EQ(p[2], 0);
  ClearWorld(1, 1, 1);
}

}  // namespace
