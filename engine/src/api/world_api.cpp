/* world_api.cpp — the C interface for binding the engine to a GL context, drawing the world and
   clearing it. */
#include "api/checks.h"
#include "api/entry.h"

using namespace e3d;

extern "C" {

void Graphics3D(int width, int height, int /*depth*/, int /*mode*/, int /*rate*/) {
  enter(__func__, [&] { bind_graphics(width, height); });
}

void UpdateWorld(float /*anim_speed*/) {
  // Nothing in this engine animates or moves by itself; transforms are read when the frame is
  // drawn.
}

void RenderWorld(void) {
  enter(__func__, [] { render_world(); });
}

void ClearWorld(int entities, int /*brushes*/, int textures) {
  enter(__func__, [&] { clear_world(entities != 0, textures != 0); });
}

}  // extern "C"
