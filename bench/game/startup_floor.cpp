// startup_floor.cpp — the floor for the demo's start-up time: opens the demo's window the way the
// demo does (the window runtime and the overlay, 1024x768, 32 bits), presents one overlay frame
// with a line of text and ends. game_frame_bench times it and the demo alternately.
#include <GL/gl.h>

#include "overlay.h"
#include "window.h"

namespace {
constexpr int kWidth = 1024, kHeight = 768, kDepth = 32;
constexpr int kTextX = 10, kTextY = 10;
}  // namespace

int main(int argc, char** argv) {
  StartRuntime(argc, argv);
  SCREENRES(kWidth, kHeight, kDepth, 1, 0);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  LockPage();
  ClearPage();
  DrawText(kTextX, kTextY, "0");
  UnlockPage();
  SCREENSYNC();
  EndProgram(0);
}
