/* gl_state.h — what the engine asks of the GL context and what it sets in it: the capabilities
   probed once, every piece of fixed-function state a frame relies on (set at its start, whatever
   other code left), the few pieces each draw changes, and the state handed back afterwards. */
#ifndef ENGINE3D_GL_STATE_H
#define ENGINE3D_GL_STATE_H

#include "scene/engine_state.h"

namespace e3d {

// Fills the capability fields of the state from the current context; nullptr when the engine
// can draw with it, else why not (no context, no fixed-function pipeline, no depth buffer).
const char* probe_capabilities(EngineState& s);

// Every piece of GL state the engine's drawing relies on, set before the first camera draws.
void set_frame_state(const EngineState& s);

struct Camera;
// The shown lights (the first eight in creation order), placed for the camera.
void set_lights(const Camera& cam, const EngineState& s);

// The context as fixed-function code that follows RenderWorld expects it: the viewport the whole
// window, client arrays off, no
// texture enabled, the texture matrix the identity on every unit (unit 0 active), depth tested
// and written over the whole range, the alpha function GL's own default, modelview current.
void hand_back_state(const EngineState& s);

// How a draw uses the depth buffer.
enum class DepthUse {
  TestAndWrite,  // opaque order-0 geometry
  TestOnly,      // blended order-0 geometry
  Ignore,        // non-zero orders: neither tested nor written
  Mark,          // written as depth 0 wherever it is drawn, whatever was there
  AvoidMark,     // drawn everywhere except where depth 0 was marked; writes nothing
};
void set_depth_use(DepthUse use);

// Blending off, or one of the engine's blend modes (E3D_BLEND_*).
void set_blend(bool blended, int blend);

}  // namespace e3d

#endif
