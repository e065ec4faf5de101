// load_texture_fuzz.cpp — LoadTexture on raw bytes, with no GL context (the pixels stay with the
// texture until one exists). The bytes are handed over as a file, as a user's image would be; a
// texture that loads must have a sane size and exactly its RGBA bytes, and freeing it must work.
// The same bytes through LoadTextureMemory must give the same answer, texel for texel.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine3d.h"
#include "scene/engine_state.h"

namespace {

int ImageFile() {
  static const int fd = memfd_create("fuzz-image", 0);
  if (fd < 0) {
    std::perror("memfd_create");
    std::abort();
  }
  return fd;
}

std::string tga_name;  // removed, with its folder, when the process ends

void RemoveTgaName() {
  unlink(tga_name.c_str());
  rmdir(tga_name.substr(0, tga_name.rfind('/')).c_str());
}

// A name ending in .tga for the image file: a link to it in a folder of our own.
std::string TgaName(int fd) {
  std::string& name = tga_name;
  if (name.empty()) {
    char folder[] = "/tmp/fuzz-image-XXXXXX";
    if (!mkdtemp(folder)) {
      std::perror("mkdtemp");
      std::abort();
    }
    name = std::string(folder) + "/image.tga";
    const std::string target = "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(fd);
    if (symlink(target.c_str(), name.c_str()) != 0) {
      std::perror("symlink");
      std::abort();
    }
    std::atexit(RemoveTgaName);
  }
  return name;
}

void Fail(const char* what) {
  std::fprintf(stderr, "LoadTexture: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int fd = ImageFile();
  if (ftruncate(fd, 0) != 0 || pwrite(fd, data + 1, size - 1, 0) != static_cast<ssize_t>(size - 1))
    Fail("cannot write the image file");
  // Formats without a signature are told by the name's extension: bit 6 names the file .tga.
  const std::string path = (data[0] & 64) ? TgaName(fd) : "/proc/self/fd/" + std::to_string(fd);
  const int flags = data[0] & 63;  // colour, alpha, masked, mip-mapped, clamp u, clamp v

  Texture handle = LoadTexture(path.c_str(), flags);
  const E3DTexture* t = nullptr;
  if (handle) {
    t = e3d::texture_of(handle, "fuzz");
    if (!t) Fail("LoadTexture gave out a handle that names nothing");
    if (t->width <= 0 || t->height <= 0) Fail("a loaded texture has no size");
    const std::size_t expected =
        static_cast<std::size_t>(t->width) * static_cast<std::size_t>(t->height) * 4;
    if (t->pending_rgba.size() != expected) Fail("the pixels do not match the size");
    if (TextureWidth(handle) != t->width || TextureHeight(handle) != t->height)
      Fail("a wrong size read back");
  }
  // TGA is told by its name alone, so only the other formats can be compared from memory.
  if (!(data[0] & 64)) {
    Texture in_memory = LoadTextureMemory(data + 1, static_cast<int>(size - 1), flags);
    if ((in_memory != nullptr) != (handle != nullptr)) {
      Fail("the file and its bytes in memory disagree");
    }
    if (in_memory) {
      const E3DTexture* m = e3d::texture_of(in_memory, "fuzz");
      if (!m || m->width != t->width || m->height != t->height ||
          m->pending_rgba != t->pending_rgba || m->has_alpha != t->has_alpha) {
        Fail("the file and its bytes in memory decode differently");
      }
      FreeTexture(in_memory);
    }
  }
  if (handle) FreeTexture(handle);
  if (!e3d::state().textures.empty()) Fail("a texture outlived FreeTexture");
  return 0;
}
