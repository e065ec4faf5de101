// mip_chain.h — the CPU side of a texture's mip chain: each level made from the one above it, and
// where the texels of a level that give alpha or colour can reach in texture space (the
// visibility code cuts sprites to it). Both are exact: the fast forms give the same bytes and the
// same reach as the plain ones below them.
#pragma once

#include <cstdint>
#include <vector>

#include "scene/engine_state.h"
#include "images/pixel_memory.h"

namespace e3d {

using Level = Pixels;  // tightly packed RGBA, rows top to bottom

// The next level down, nw x nh from w x h: each texel the rounded mean of the source texels its
// area covers. Sizes that halve exactly take a 2x2 path; the others the general box.
Level half_level(const Level& src, int w, int h, int nw, int nh);
// The general box alone, for any sizes (what half_level must equal).
Level box_level(const Level& src, int w, int h, int nw, int nh);

// The reach of one level's texels with alpha above 0 (alpha) and with any colour above 0
// (colour): their octagon grown by one texel of that level, since a bilinear sample takes texels
// up to one texel away. An axis whose reach runs over a repeating edge is given whole.
struct LevelReach {
  Footprint alpha, colour;
};
LevelReach level_reach(const Level& px, int w, int h, bool repeat_u, bool repeat_v);

}  // namespace e3d
