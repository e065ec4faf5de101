/* ground.h — the ground plane as it is drawn: clipped to the view on the processor in double
   precision and lit there as its own vertices are, so that the rasteriser never clips triangles
   that reach a million units (in float, the cut lands pixels off near the eye). */
#ifndef ENGINE3D_GROUND_H
#define ENGINE3D_GROUND_H

#include <vector>

#include "render/camera.h"

namespace e3d {

// The plane's triangles clipped to the camera's view, as a triangle list in view space: each
// vertex with its lit colour (GL's fixed-function lighting as the engine sets it, worked out at
// the plane's own vertices and carried along each cut) and its final texture coordinates.
// `model` is the plane's placement this frame (entity_model). Fills out.vertices and out.indices.
void clip_ground(const Camera& cam, const E3DEntity& plane, const glm::mat4& model,
                 const EngineState& s, GroundBuffers& out);

}  // namespace e3d

#endif
