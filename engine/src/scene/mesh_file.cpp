/* mesh_file.cpp — LoadMesh: a mesh from a Wavefront OBJ file and its materials. Files are read
   through the careful opening (images/file_open.h): regular files only, the OBJ up to
   E3D_MAX_MESH_FILE_BYTES. Parsing is linear (scene/obj_parse.h); a file that cannot be used
   gives one line and no entity. A material that cannot be used gives one line and the mesh loads
   without it. Lines wait until the mesh is whole (or gone), so a handler sees consistent data. */
#include <map>
#include <string>
#include <string_view>

#include "api/diagnostics.h"
#include "images/file_open.h"
#include "scene/engine_state.h"
#include "scene/mtl_parse.h"
#include "scene/obj_parse.h"

namespace e3d {
namespace {

// A material library may be as large as a mesh file.
constexpr std::size_t kMaxMaterialFileBytes = E3D_MAX_MESH_FILE_BYTES;
// What a material's texture is loaded as: colour, with the image's own alpha.
constexpr int kMaterialTextureFlags = E3D_TEXTURE_COLOR;

void refuse_mesh(const char* file, const std::string& reason) {
  report("cannot load mesh \"%s\": %s", file, reason.c_str());
}

// The folder part of a path, with its slash ("" for a bare name), for names beside it.
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A name from a mesh or material file: beside the mesh file unless it is absolute.
std::string beside(const std::string& folder, const std::string& name) {
  return !name.empty() && name.front() == '/' ? name : folder + name;
}

// What a surface shows, from its usemtl name.
struct Look {
  bool has_color = false;
  glm::vec3 color{255.0f};
  std::uintptr_t texture = 0;
};

// The materials of every library the mesh names, loaded; each failure one (held) line.
std::map<std::string, Look> load_materials(const char* file, const ObjModel& model) {
  std::map<std::string, Look> looks;
  const std::string folder = folder_of(file);
  std::map<std::string, std::uintptr_t> textures;  // each image loaded once
  bool all_read = true;
  for (const std::string& library : model.material_libraries) {
    const std::string path = beside(folder, library);
    FileBytes bytes;
    std::string reason;
    std::vector<ObjMaterial> materials;
    if (!read_file(path.c_str(), kMaxMaterialFileBytes, bytes, reason) ||
        !parse_mtl(
            std::string_view(reinterpret_cast<const char*>(bytes.bytes.data()), bytes.bytes.size()),
            materials, reason)) {
      report("cannot load materials \"%s\" of mesh \"%s\": %s", path.c_str(), file, reason.c_str());
      all_read = false;
      continue;
    }
    for (const ObjMaterial& m : materials) {
      Look look;
      look.has_color = m.has_color;
      look.color = glm::vec3(m.color[0], m.color[1], m.color[2]) * 255.0f;
      if (!m.texture.empty()) {
        const std::string image = beside(folder, m.texture);
        auto [it, fresh] = textures.try_emplace(image, 0);
        if (fresh) {
          Texture t = LoadTexture(image.c_str(), kMaterialTextureFlags);  // its own line if not
          const E3DTexture* loaded = t ? texture_of(t, __func__) : nullptr;
          it->second = loaded ? loaded->handle : 0;
        }
        look.texture = it->second;
      }
      looks[m.name] = look;
    }
  }
  // Names used with no such material: one line each, and the surface shows as the entity does
  // (after a library that could not be read, whose line says it all, none).
  for (const ObjSurface& s : model.surfaces) {
    if (!s.material.empty() && looks.try_emplace(s.material).second && all_read) {
      report("cannot load mesh \"%s\": material \"%s\" is not in its material files", file,
             s.material.c_str());
    }
  }
  return looks;
}

// One surface from the parsed one. OBJ space is right-handed: z is mirrored into ours (a model
// facing +z there faces a camera looking along our +z), which turns every triangle over, so the
// corners are taken in the other order; v counts from the image's bottom there.
void fill_surface(const ObjModel& m, const ObjSurface& from, E3DSurface& s) {
  bool all_normals = true;
  s.vertices.reserve(from.corners.size());
  for (const ObjCorner& c : from.corners) {
    const auto p = static_cast<std::size_t>(c.position) * 3;
    Vertex v{glm::vec3(m.positions[p], m.positions[p + 1], -m.positions[p + 2]), glm::vec3(0, 1, 0),
             glm::vec2(0), glm::vec4(1.0f)};
    if (c.uv >= 0) {
      const auto t = static_cast<std::size_t>(c.uv) * 2;
      v.uv = glm::vec2(m.uvs[t], 1.0f - m.uvs[t + 1]);
    }
    const glm::vec3 normal = c.normal >= 0
                                 ? glm::vec3(m.normals[static_cast<std::size_t>(c.normal) * 3],
                                             m.normals[static_cast<std::size_t>(c.normal) * 3 + 1],
                                             -m.normals[static_cast<std::size_t>(c.normal) * 3 + 2])
                                 : glm::vec3(0.0f);
    const float len = glm::length(normal);
    if (len > 0.0f && std::isfinite(len)) {
      v.normal = normal / len;
    } else {
      all_normals = false;
    }
    s.vertices.push_back(v);
  }
  s.indices.resize(from.indices.size());
  for (std::size_t i = 0; i + 2 < from.indices.size(); i += 3) {
    s.indices[i] = from.indices[i];
    s.indices[i + 1] = from.indices[i + 2];
    s.indices[i + 2] = from.indices[i + 1];
  }
  // Normals the file leaves out are made from the triangles, as for a hand-built surface.
  s.normals_dirty = !all_normals;
}

}  // namespace

E3DEntity* load_mesh(const char* file, E3DEntity* p) {
  // Under the caller's entry every line waits until the mesh is whole or gone: a handler may
  // then call any operation, the parent's freeing included, and finds nothing half made.
  ObjModel model;
  {
    FileBytes text;
    std::string reason;
    if (!read_file(file, E3D_MAX_MESH_FILE_BYTES, text, reason) ||
        !parse_obj(
            std::string_view(reinterpret_cast<const char*>(text.bytes.data()), text.bytes.size()),
            model, reason)) {
      refuse_mesh(file, reason);
      return nullptr;
    }
  }  // the text goes before the mesh is built
  if (model.surfaces.empty()) {
    refuse_mesh(file, "it has no faces");
    return nullptr;
  }
  const std::map<std::string, Look> looks = load_materials(file, model);
  E3DEntity* e = create_entity(Kind::Mesh, p);
  if (!e) return nullptr;
  for (ObjSurface& from : model.surfaces) {
    E3DSurface* surface = add_surface(*e);
    if (!surface) {
      free_entity(e);
      return nullptr;
    }
    fill_surface(model, from, *surface);
    ObjSurface().corners.swap(from.corners);  // each parsed surface goes once it is copied
    std::vector<std::uint32_t>().swap(from.indices);
    const auto look = looks.find(from.material);
    if (look != looks.end()) {
      surface->has_color = look->second.has_color;
      surface->color = look->second.color;
      surface->texture = look->second.texture;
    }
  }
  e->bounds_dirty = true;
  return e;
}

}  // namespace e3d
