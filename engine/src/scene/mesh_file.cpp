/* mesh_file.cpp — LoadMesh: a mesh from a Wavefront OBJ file, read by tinyobjloader. Only regular
   files up to E3D_MAX_MESH_FILE_BYTES are read; every face index is checked against what the
   file holds before it is used, and a file that cannot be used gives one line and no entity. */
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <tuple>

#include <tiny_obj_loader.h>

#include "api/diagnostics.h"
#include "scene/engine_state.h"

namespace e3d {
namespace {

struct File {
  std::FILE* f = nullptr;
  ~File() {
    if (f) std::fclose(f);
  }
};

void refuse(const char* file, const char* reason) {
  report("cannot load mesh \"%s\": %s", file, reason);
}

// The whole file as text, or false with the reason given in one line.
bool read_text(const char* file, std::string& text) {
  File in{std::fopen(file, "rb")};
  if (!in.f) {
    refuse(file, std::strerror(errno));
    return false;
  }
  struct stat info {};
  if (fstat(fileno(in.f), &info) != 0 || !S_ISREG(info.st_mode)) {
    refuse(file, "not a regular file");
    return false;
  }
  if (info.st_size > E3D_MAX_MESH_FILE_BYTES) {
    refuse(file, "larger than E3D_MAX_MESH_FILE_BYTES");
    return false;
  }
  text.resize(static_cast<std::size_t>(info.st_size));
  if (!text.empty() && std::fread(text.data(), 1, text.size(), in.f) != text.size()) {
    refuse(file, std::ferror(in.f) ? std::strerror(errno) : "shorter than its size");
    return false;
  }
  return true;
}

// One corner of a face, by what the file gives it: position, texture and normal indices.
using Corner = std::tuple<int, int, int>;

// Each OBJ shape becomes a surface. OBJ space is right-handed: z is mirrored into ours (a model
// facing +z there faces a camera looking along our +z), which turns every triangle over, so
// the corners are taken in the other order; v counts from the image's bottom there.
bool add_shape(const char* file, const tinyobj::attrib_t& a, const tinyobj::shape_t& shape,
               E3DSurface& s) {
  const auto positions = static_cast<int>(a.vertices.size() / 3);
  const auto uvs = static_cast<int>(a.texcoords.size() / 2);
  const auto normals = static_cast<int>(a.normals.size() / 3);
  std::map<Corner, std::uint32_t> made;
  bool all_normals = true;
  const auto& idx = shape.mesh.indices;
  for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
    std::uint32_t tri[3];
    for (int k = 0; k < 3; ++k) {
      const tinyobj::index_t& c = idx[i + static_cast<std::size_t>(k == 0 ? 0 : 3 - k)];
      if (c.vertex_index < 0 || c.vertex_index >= positions || c.texcoord_index >= uvs ||
          c.normal_index >= normals) {
        refuse(file, "a face refers to a vertex, texture coordinate or normal it does not have");
        return false;
      }
      const Corner key{c.vertex_index, c.texcoord_index, c.normal_index};
      auto [it, fresh] = made.try_emplace(key, static_cast<std::uint32_t>(s.vertices.size()));
      if (fresh) {
        const auto p = static_cast<std::size_t>(c.vertex_index) * 3;
        Vertex v{glm::vec3(a.vertices[p], a.vertices[p + 1], -a.vertices[p + 2]),
                 glm::vec3(0, 1, 0), glm::vec2(0), glm::vec4(1.0f)};
        if (c.texcoord_index >= 0) {
          const auto t = static_cast<std::size_t>(c.texcoord_index) * 2;
          v.uv = glm::vec2(a.texcoords[t], 1.0f - a.texcoords[t + 1]);
        }
        if (c.normal_index >= 0) {
          const auto n = static_cast<std::size_t>(c.normal_index) * 3;
          const glm::vec3 normal(a.normals[n], a.normals[n + 1], -a.normals[n + 2]);
          const float len = glm::length(normal);
          if (len > 0.0f)
            v.normal = normal / len;
          else
            all_normals = false;
        } else {
          all_normals = false;
        }
        s.vertices.push_back(v);
      }
      tri[k] = it->second;
    }
    s.indices.insert(s.indices.end(), {tri[0], tri[1], tri[2]});
  }
  // Normals the file leaves out are made from the triangles, as for a hand-built surface.
  s.normals_dirty = !all_normals;
  return true;
}

}  // namespace
}  // namespace e3d

using namespace e3d;

extern "C" Entity LoadMesh(const char* file, Entity parent) {
  E3DEntity* p = nullptr;
  if (!parent_of(parent, __func__, &p)) return nullptr;  // before the file is read
  if (!file) {
    report("cannot load mesh: no file name given");
    return nullptr;
  }
  std::string text;
  if (!read_text(file, text)) return nullptr;
  tinyobj::ObjReaderConfig config;
  config.triangulate = true;
  config.vertex_color = false;
  tinyobj::ObjReader reader;
  // Parsed from the text already read: no second open, and no material file is looked for.
  if (!reader.ParseFromString(text, "", config) || !reader.Valid()) {
    std::string reason = reader.Error();
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
    for (char& c : reason) c = c == '\n' ? ';' : c;
    refuse(file, reason.empty() ? "not a Wavefront OBJ file" : reason.c_str());
    return nullptr;
  }
  bool any = false;
  for (const auto& shape : reader.GetShapes()) any = any || shape.mesh.indices.size() >= 3;
  if (!any) {
    refuse(file, "it has no faces");
    return nullptr;
  }
  E3DEntity* e = create_entity(Kind::Mesh, p);
  if (!e) return nullptr;
  for (const auto& shape : reader.GetShapes()) {
    if (shape.mesh.indices.size() < 3) continue;
    E3DSurface* surface = add_surface(*e);
    if (!surface || !add_shape(file, reader.GetAttrib(), shape, *surface)) {
      free_entity(e);
      return nullptr;
    }
  }
  e->bounds_dirty = true;
  return handle_of(e);
}
