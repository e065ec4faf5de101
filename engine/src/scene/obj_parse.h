/* obj_parse.h — Wavefront OBJ text to positions, texture coordinates, normals and surfaces of
   triangles, in one pass over the text: time linear in its length (a polygon of any number of
   corners becomes a fan of triangles), memory a small multiple of it. Every face index is checked
   against what the file holds; a bad one refuses the whole file. Knows nothing of the engine. */
#ifndef ENGINE3D_OBJ_PARSE_H
#define ENGINE3D_OBJ_PARSE_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace e3d {

// One distinct corner: indices (from 0) into the positions, texture coordinates and normals;
// -1 where the face gives none.
struct ObjCorner {
  std::int32_t position = -1, uv = -1, normal = -1;
  bool operator==(const ObjCorner&) const = default;
};

// The faces of one object or group under one material, as triangles over its distinct corners,
// in the file's own winding.
struct ObjSurface {
  std::string material;  // the usemtl name in force, or empty
  std::vector<ObjCorner> corners;
  std::vector<std::uint32_t> indices;  // three per triangle, into corners
};

struct ObjModel {
  std::vector<float> positions, uvs, normals;   // x y z / u v / x y z, as the file gives them
  std::vector<ObjSurface> surfaces;             // only ones with triangles
  std::vector<std::string> material_libraries;  // mtllib names, in order, as written
};

// Parses `text`. False with `reason` (a short phrase) on a face index out of range or not a
// number, or a coordinate that is not a finite number. Lines it does not use are skipped.
bool parse_obj(std::string_view text, ObjModel& out, std::string& reason);

}  // namespace e3d

#endif
