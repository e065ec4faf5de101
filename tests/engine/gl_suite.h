/* gl_suite.h — the base of the engine's GL test suites: one W x H window opened for the whole
   suite (its failure named once on stderr, the tests then deciding to skip or fail on
   window_ok_), and the world cleared and the window closed after the last test. */
#ifndef ENGINE_TESTS_GL_SUITE_H
#define ENGINE_TESTS_GL_SUITE_H

#include <gtest/gtest.h>

#include <cstdio>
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

#endif
