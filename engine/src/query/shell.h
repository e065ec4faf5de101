/* shell.h — how near to and far from its mesh's own origin a node's triangles come: a hollow
   ball that holds them. A mesh nested round another's origin (a shell round a core, a dome over
   a scene) lies in the other's hollow, which two boxes cannot show. */
#ifndef ENGINE3D_QUERY_SHELL_H
#define ENGINE3D_QUERY_SHELL_H

#include <cstddef>

#include "scene/engine_state.h"

namespace e3d {

// Every point of the triangles is at least `lo` and at most `hi` from the local origin.
struct Shell {
  float lo = 0.0f, hi = 0.0f;
};

// The shell round `count` triangles, three corners each (count > 0).
Shell fit_shell(const glm::vec3* corners, std::size_t count);

// A shell under an affine world matrix: round the matrix's origin, its radii scaled by the
// least and most the matrix stretches; the whole ball (lo 0) when the stretch is not known.
struct PlacedShell {
  glm::vec3 centre{0.0f};
  float lo = 0.0f, hi = 0.0f;
};

// The least and most `world` stretches a length (both 0 when its axes are not at right
// angles: a shear, whose stretches are not read off its columns).
struct Stretch {
  float least = 0.0f, most = 0.0f;
};
Stretch stretch_of(const glm::mat4& world);

PlacedShell place_shell(const Shell& shell, const glm::mat4& world, Stretch stretch);

// True when one placed shell lies in the other's hollow, or wholly outside it.
bool shells_apart(const PlacedShell& a, const PlacedShell& b);

}  // namespace e3d

#endif
