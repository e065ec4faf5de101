/* file_open.cpp — reads a whole regular file through one checked descriptor: opened with
   O_NONBLOCK so a FIFO cannot hold the caller in open(), looked at with fstat on that same
   descriptor (what is checked is what is read), bounded by the caller's limit, and closed before
   the caller hears how it went. */
#include "images/file_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace e3d {

namespace {

const char* kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "not a regular file (a directory)";
  if (S_ISFIFO(mode)) return "not a regular file (a FIFO)";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "not a regular file (a device)";
  if (S_ISSOCK(mode)) return "not a regular file (a socket)";
  return "not a regular file";
}

// Closes the descriptor when the read is over, whichever way it ends.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

bool read_file(const char* path, std::size_t max_bytes, FileBytes& out, std::string& reason) {
  out = FileBytes();
  Descriptor d{::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
  if (d.fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(d.fd, &st) != 0) {
    reason = std::strerror(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    reason = kind_of(st.st_mode);
    return false;
  }
  const auto size = static_cast<std::uint64_t>(st.st_size < 0 ? 0 : st.st_size);
  if (size > max_bytes) {
    reason = "file too large (" + std::to_string(size) + " bytes; the limit is " +
             std::to_string(max_bytes) + ")";
    return false;
  }
  out.bytes.resize(static_cast<std::size_t>(size));
  std::size_t got = 0;
  while (got < out.bytes.size()) {
    const ssize_t n = ::read(d.fd, out.bytes.data() + got, out.bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      reason = std::strerror(errno);
      out = FileBytes();
      return false;
    }
    if (n == 0) break;  // the file shrank while it was read: what is there is what it holds
    got += static_cast<std::size_t>(n);
  }
  out.bytes.resize(got);
  out.identity.device = static_cast<std::uint64_t>(st.st_dev);
  out.identity.inode = static_cast<std::uint64_t>(st.st_ino);
  out.identity.size = got;
  out.identity.modified_ns =
      static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return true;
}

}  // namespace e3d
