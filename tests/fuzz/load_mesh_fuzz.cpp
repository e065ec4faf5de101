// load_mesh_fuzz.cpp — LoadMesh on raw bytes, with no GL context. The input is up to three files
// split at NUL bytes: mesh.obj, then mesh.mtl and image.tga beside it in a folder of our own, so
// that mtllib, usemtl and map_Kd reach real files. A mesh that loads must have whole triangles over
// its own vertices, finite coordinates, and free cleanly; one that does not must say so in one
// line. Each run ends with nothing left behind.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>

#include "engine3d.h"
#include "scene/engine_state.h"

namespace {

std::string folder;  // removed, with its files, when the process ends
constexpr const char* kFiles[] = {"mesh.obj", "mesh.mtl", "image.tga"};

void RemoveFolder() {
  for (const char* name : kFiles) unlink((folder + "/" + name).c_str());
  rmdir(folder.c_str());
}

const std::string& Folder() {
  if (folder.empty()) {
    // In memory where the system has a folder for it: three files are written every run.
    char shm[] = "/dev/shm/fuzz-mesh-XXXXXX";
    char tmp[] = "/tmp/fuzz-mesh-XXXXXX";
    const char* made = mkdtemp(shm);
    if (!made) made = mkdtemp(tmp);
    if (!made) {
      std::perror("mkdtemp");
      std::abort();
    }
    folder = made;
    std::atexit(RemoveFolder);
  }
  return folder;
}

void Fail(const char* what) {
  std::fprintf(stderr, "LoadMesh: %s\n", what);
  std::abort();
}

void Count(const char* line, void* user) {
  if (!line || std::strchr(line, '\n')) Fail("an error line that is not one line");
  ++*static_cast<int*>(user);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  for (const char* name : kFiles) {
    const std::size_t end = rest.find('\0');
    std::ofstream(Folder() + "/" + name, std::ios::binary | std::ios::trunc) << rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }
  int lines = 0;
  SetErrorHandler(Count, &lines);
  const Entity mesh = LoadMesh((Folder() + "/mesh.obj").c_str(), nullptr);
  if (!mesh && lines != 1) Fail("a refused mesh gives exactly one line");
  if (mesh) {
    const E3DEntity* e = e3d::entity_of(mesh, "fuzz");
    if (!e || e->surfaces.empty()) Fail("a loaded mesh has no surfaces");
    for (const auto& s : e->surfaces) {
      if (s->indices.empty() || s->indices.size() % 3 != 0) Fail("a surface of partial triangles");
      for (std::uint32_t i : s->indices) {
        if (i >= s->vertices.size()) Fail("an index past the surface's vertices");
      }
      for (const e3d::Vertex& v : s->vertices) {
        if (!std::isfinite(v.position.x + v.position.y + v.position.z + v.uv.x + v.uv.y))
          Fail("a coordinate that is not finite");
      }
      if (s->texture && !e3d::state().texture_handles.find(s->texture))
        Fail("a surface names a texture that is not there");
    }
    FreeEntity(mesh);
  }
  ClearWorld(1, 1, 1);
  SetErrorHandler(nullptr, nullptr);
  if (!e3d::state().entities.empty() || !e3d::state().textures.empty())
    Fail("something outlived ClearWorld");
  return 0;
}
