/* mtl_parse.h — the parts of a Wavefront material library (.mtl) the engine shows: each
   material's diffuse colour (Kd) and diffuse texture (map_Kd). One pass over the text; every
   other statement is skipped. Knows nothing of files or the engine. */
#ifndef ENGINE3D_MTL_PARSE_H
#define ENGINE3D_MTL_PARSE_H

#include <string>
#include <string_view>
#include <vector>

namespace e3d {

struct ObjMaterial {
  std::string name;
  bool has_color = false;
  float color[3] = {1, 1, 1};  // Kd, 0..1 as the file gives it
  std::string texture;         // map_Kd's file name as written (options before it dropped)
};

// Parses `text` into `out` (later materials of the same name come after earlier ones). False with
// `reason` (a short phrase) for a Kd that is not one or three finite numbers, or a statement
// outside any newmtl.
bool parse_mtl(std::string_view text, std::vector<ObjMaterial>& out, std::string& reason);

}  // namespace e3d

#endif
