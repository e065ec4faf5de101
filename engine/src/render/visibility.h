/* visibility.h — what shows from a camera, so that only that is shaded: entities enclosed by an
   opaque shell round the camera, the cover (an opaque draw that hides everything before it, drawn
   first and marked in depth) with the window rows it fills alone, the part of a sprite its texture
   can give anything to, and blended draws that add nothing. Each test only leaves out what cannot
   show; the picture stays that of drawing everything (within the filter's rounding). */
#ifndef ENGINE3D_VISIBILITY_H
#define ENGINE3D_VISIBILITY_H

#include "render/camera.h"

namespace e3d {

// Headroom on the mip level a pixel is known to take: drivers estimate it from pixel differences.
constexpr float kLevelMargin = 1.25f;

// Takes out of the draw list the order-0 entities that an opaque shell round the camera hides.
void drop_enclosed(const Camera& cam, EngineState& s);

// An upper bound on the texels a pixel of the entity's texture spans (the mip level's ratio), or
// infinity where it is not known.
float texels_per_pixel(const Camera& cam, const E3DEntity& e, const glm::mat4& model);

// The part of a sprite's quad where its texture can give anything: at most an octagon in the
// sprite's own space. The quad itself is still what is drawn, inside the part's box on screen: a
// lit sprite's colour comes from its corners, so other corners would shade it differently.
struct VisiblePart {
  glm::vec3 corners[8];
  int count = 0;  // corners; 0 with nothing left to draw
  bool whole = true;
};

// A box of window pixels, rows counted from the bottom as GL does.
struct PixelBox {
  int left, bottom, right, top;
};

// How an entity is drawn with respect to the cover.
enum class Pass {
  Normal,
  UnderCover,  // drawn before the cover: its pixels are rejected where the cover will go
  Cover,       // the cover itself, drawn first: its colour, and depth 0 to mark where it is
};

// The window pixels where a sprite's own edge (the quad's border, placed by `model`) can show,
// with room for the edge fade round it; false when no part of the border is in view.
bool edge_box(const Camera& cam, const glm::mat4& model, PixelBox* out);

// The visibility of one camera's draw list: the cover, if any, and the rows it fills alone.
struct Visibility {
  bool on = false;    // off: everything in the list is drawn whole
  int cover = -1;     // index in the draw list, or -1
  int cover_row = 0;  // window rows below this one are the cover's alone
};
Visibility plan_visibility(const Camera& cam, const EngineState& s);

// What of one draw-list entry shows: whether to draw it at all, in which pass, inside which box
// of the window (rows below `box.bottom` and outside the box are not rasterised).
struct ItemVisibility {
  bool skip = false;
  Pass pass = Pass::Normal;
  PixelBox box{0, 0, 0, 0};
};
// `model` and `texels` are the entity's placement and texels per pixel this frame.
ItemVisibility item_visibility(const Camera& cam, const Visibility& vis, const EngineState& s,
                               int index, const glm::mat4& model, float texels);

}  // namespace e3d

#endif
