/* pixel_memory.cpp — large pixel buffers mapped on their own, huge pages asked for; small ones
   from malloc. Under AddressSanitizer every buffer comes from malloc, so that a read or write
   past a buffer's end is still caught. */
#include "images/pixel_memory.h"

#include <sys/mman.h>

#include <cstdlib>

namespace e3d {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMapLarge = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kMapLarge = false;
#else
constexpr bool kMapLarge = true;
#endif
#else
constexpr bool kMapLarge = true;
#endif

bool mapped(std::size_t bytes) {
  return kMapLarge && bytes >= kLargePixelBuffer;
}

// The mapping is rounded up to whole huge pages: a last partial one would be small pages.
std::size_t mapped_size(std::size_t bytes) {
  return (bytes + kLargePixelBuffer - 1) / kLargePixelBuffer * kLargePixelBuffer;
}

}  // namespace

void* take_pixel_memory(std::size_t bytes) {
  if (!mapped(bytes)) {
    void* p = std::malloc(bytes == 0 ? 1 : bytes);
    if (!p) throw std::bad_alloc();
    return p;
  }
  const std::size_t size = mapped_size(bytes);
  if (size < bytes) throw std::bad_alloc();
  // Mapped with one huge page to spare, then trimmed to a start on a huge-page boundary: the
  // kernel can only back aligned stretches with huge pages.
  const std::size_t span = size + kLargePixelBuffer;
  void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + kLargePixelBuffer - 1) & ~(kLargePixelBuffer - 1);
  if (aligned > start) munmap(raw, aligned - start);
  const std::uintptr_t end = start + span, used_end = aligned + size;
  if (end > used_end) munmap(reinterpret_cast<void*>(used_end), end - used_end);
  void* p = reinterpret_cast<void*>(aligned);
  madvise(p, size, MADV_HUGEPAGE);  // a request: where the kernel declines, small pages serve
  return p;
}

void release_pixel_memory(void* p, std::size_t bytes) noexcept {
  if (!p) return;
  if (!mapped(bytes)) {
    std::free(p);
    return;
  }
  munmap(p, mapped_size(bytes));
}

}  // namespace e3d
