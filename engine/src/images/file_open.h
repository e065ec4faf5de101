/* file_open.h — the one careful way the engine opens a file it reads (images, meshes, materials).
   The file is opened without blocking and checked on its own descriptor: only a regular file no
   larger than the caller's limit is read, whole, and the descriptor is closed before returning,
   so a caller that reports a failure afterwards holds nothing open. */
#ifndef ENGINE3D_FILE_OPEN_H
#define ENGINE3D_FILE_OPEN_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace e3d {

// What tells one file from another, and a file from itself after it was rewritten.
struct FileIdentity {
  std::uint64_t device = 0, inode = 0, size = 0;
  std::int64_t modified_ns = 0;
  bool operator==(const FileIdentity&) const = default;
};

// A file's bytes, read whole, and which file they came from.
struct FileBytes {
  std::vector<std::uint8_t> bytes;
  FileIdentity identity;
};

// Reads `path` whole into `out` when it is a regular file of at most `max_bytes` bytes. A FIFO,
// directory, device or socket is refused at once, without waiting for a writer. On failure
// returns false with `reason` set to a short phrase (no file name, no newline); nothing is
// reported here and no descriptor is left open either way.
bool read_file(const char* path, std::size_t max_bytes, FileBytes& out, std::string& reason);

}  // namespace e3d

#endif
