// frame_floor.h — the floor this driver sets for the demo's picture: the same layers over the same
// pixels drawn with plain GL and nothing else (no scene, no visibility tests, no per-entity state),
// so that game_view_bench --floor can say how far the demo's frame is from what the driver allows.
// Needs a current GL context of the demo's window; leaves the GL state for the engine to set again.
#pragma once

#include <string>

namespace frame_floor {

// The views the floor is drawn for, each as the demo shows it (the layers its draws cover).
enum class FloorView { Noon, Sunset, Night };

// Loads the demo's images from `gfx_dir` (with the trailing slash) as plain GL textures, with the
// filters the demo's draws use; false, with a line on stderr, if one cannot be read.
bool LoadFloorTextures(const std::string& gfx_dir);
// One frame of `view`'s layers, back to front, ending before the overlay and the swap.
void DrawFloorLayers(FloorView view);
// Frees the textures LoadFloorTextures made.
void FreeFloorTextures();

}  // namespace frame_floor
