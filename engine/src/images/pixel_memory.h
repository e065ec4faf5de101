/* pixel_memory.h — the memory image pixels and mip levels live in on their way to the driver.
   A buffer of a few megabytes is written once from end to end and dropped soon after: taken
   from the system in small pages, each first write costs a page fault, and on a virtual machine
   those faults can take longer than the decoding itself. Buffers from kLargePixelBuffer up are
   mapped on their own and offered huge pages (where the kernel gives them on request), so a
   10 MB image takes a handful of faults instead of thousands. Smaller ones come from malloc. */
#ifndef ENGINE3D_PIXEL_MEMORY_H
#define ENGINE3D_PIXEL_MEMORY_H

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace e3d {

constexpr std::size_t kLargePixelBuffer = std::size_t{2} << 20;  // one huge page

// Raw memory for `bytes`; throws std::bad_alloc when there is none. release takes the same size.
void* take_pixel_memory(std::size_t bytes);
void release_pixel_memory(void* p, std::size_t bytes) noexcept;

template <class T>
struct PixelAllocator {
  using value_type = T;
  PixelAllocator() = default;
  template <class U>
  PixelAllocator(const PixelAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(take_pixel_memory(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { release_pixel_memory(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const PixelAllocator<U>&) const noexcept {
    return true;
  }
};

// Tightly packed RGBA, rows top to bottom.
using Pixels = std::vector<std::uint8_t, PixelAllocator<std::uint8_t>>;

}  // namespace e3d

#endif
