/* shell_bands.h — which stacks of a sky sphere round the camera can be drawn without mip levels:
   its texels shrink towards the poles, where slices narrow to a point, and nowhere else. */
#ifndef E3D_RENDER_SHELL_BANDS_H
#define E3D_RENDER_SHELL_BANDS_H

#include <cstddef>

#include "render/camera.h"
#include "scene/engine_state.h"

namespace e3d {

// A closed sphere's indices split at its stacks: [0, band_first) and [band_end, count) hold the
// stacks near its poles, [band_first, band_end) the band between them that no pixel minifies.
struct ShellBands {
  std::size_t band_first = 0, band_end = 0;  // an empty band: draw it whole, mip-mapped
};

// The band of shell `e` (a closed sphere round the camera, with a texture) that shows at most
// one texel per pixel with kLevelMargin to spare, as CreateSphere lays out its indices.
ShellBands shell_bands(const Camera& cam, const E3DEntity& e);

}  // namespace e3d

#endif
