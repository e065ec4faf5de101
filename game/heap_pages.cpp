// heap_pages.cpp — blocks of up to 32 MiB are taken from the main heap rather than mapped one by
// one, the heap is grown once by kHeapReserve and that stretch is marked for huge pages, and
// freed memory is kept rather than handed back, so the driver's texture copies are first touched
// there, 2 MiB at a time.
#include "heap_pages.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr std::size_t kLargestFromHeap = 32 * kMiB;  // the allocator's ceiling for this setting
constexpr std::size_t kHeapReserve = 96 * kMiB;      // the sky's textures and their levels: ~30
constexpr std::size_t kPage = 4096;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kOwnAllocator = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kOwnAllocator = false;
#else
constexpr bool kOwnAllocator = true;
#endif
#else
constexpr bool kOwnAllocator = true;
#endif

}  // namespace

void AskHugePagesForTheHeap() {
  if (!kOwnAllocator) return;
  if (mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargestFromHeap)) == 0) return;
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * kHeapReserve));
  // One block just under the ceiling grows the heap; the padding makes the growth kHeapReserve.
  mallopt(M_TOP_PAD, static_cast<int>(kHeapReserve - kLargestFromHeap));
  void* block = std::malloc(kLargestFromHeap - kMiB);
  if (!block) return;
  const auto start = reinterpret_cast<std::uintptr_t>(block) & ~(kPage - 1);  // heap: all ours
  const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0)) & ~(kPage - 1);
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
  std::free(block);
  mallopt(M_TOP_PAD, 0);
}
