/* gl_suite.h — the base of the engine's GL test suites: one W x H window opened for the whole
   suite (its failure named once on stderr, the tests then deciding to skip or fail on
   window_ok_), and the world cleared and the window closed after the last test; and the colour
   comparison the suites check pixels with. */
#ifndef ENGINE_TESTS_GL_SUITE_H
#define ENGINE_TESTS_GL_SUITE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine3d.h"
#include "gl_window.h"

template <int W, int H>
class GlSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    window_ok_ = OpenGlWindow(W, H, &error);
    if (!window_ok_) std::fprintf(stderr, "cannot open a GL window: %s\n", error.c_str());
  }
  static void TearDownTestSuite() {
    ClearWorld(1, 1, 1);
    CloseGlWindow();
  }
  static inline bool window_ok_ = false;
};

// A pixel's colour within `tolerance` levels of the wanted one on every channel.
inline ::testing::AssertionResult Near(Rgb got, Rgb want, int tolerance = 4) {
  if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
      std::abs(got.b - want.b) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "got (" << got.r << ", " << got.g << ", " << got.b << "), want (" << want.r << ", "
         << want.g << ", " << want.b << ")";
}

#endif
