// context_test.cpp — the GL context the runtime opens: on drivers capped at 1.3, 1.4, 1.5 and 2.1
// and at the driver's own version, a double-buffered context of that version with a 24-bit
// depth buffer (Xvfb offers one). Each version runs in a fresh copy of the test program, since
// the driver reads the cap when it loads.
#include "window.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Opens a GL screen and ends the process: 0 when the context reports `version` (any when empty)
// and at least `min_depth_bits` depth bits, 2 otherwise, with what it got on stderr.
[[noreturn]] void OpenAndCheck(const char* version, int min_depth_bits) {
  StartRuntime(0, nullptr);
  OpenScreen(64, 64, 32, 1, 2, 0);
  const auto* got = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  GLint depth_bits = 0;
  glGetIntegerv(GL_DEPTH_BITS, &depth_bits);
  GLint double_buffered = 0;
  glGetIntegerv(GL_DOUBLEBUFFER, &double_buffered);
  const bool version_ok = got != nullptr && std::strncmp(got, version, std::strlen(version)) == 0;
  const bool ok = version_ok && depth_bits >= min_depth_bits && double_buffered != 0;
  if (!ok) {
    std::fprintf(stderr, "version %s, %d depth bits, double-buffered %d\n", got ? got : "(none)",
                 depth_bits, double_buffered);
  }
  PresentFrame();
  EndProgram(ok ? 0 : 2);
}

TEST(GlContext, OpensOnEveryPromisedVersionWith24DepthBits) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const char* cap : {"1.3", "1.4", "1.5", "2.1", ""}) {
    SCOPED_TRACE(std::string("MESA_GL_VERSION_OVERRIDE=") + cap);
    EXPECT_EXIT(
        {
          if (cap[0] != '\0') setenv("MESA_GL_VERSION_OVERRIDE", cap, 1);
          OpenAndCheck(cap, 24);
        },
        ::testing::ExitedWithCode(0), "^$");
  }
}

}  // namespace
