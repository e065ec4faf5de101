// heap_pages_test.cpp — after AskHugePagesForTheHeap, blocks of the sizes the driver takes for the
// sky's textures (its largest image with its levels, a middle one, the overlay's page) come from
// memory marked for huge pages, and memory freed and taken again stays there.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "heap_pages.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

constexpr std::size_t kMiB = std::size_t{1} << 20;

// The VmFlags line of the mapping that holds `p`, from /proc/self/smaps; empty if none does.
std::string FlagsOfMappingHolding(const void* p) {
  const auto at = reinterpret_cast<std::uintptr_t>(p);
  std::ifstream smaps("/proc/self/smaps");
  bool inside = false;
  for (std::string line; std::getline(smaps, line);) {
    std::uintptr_t from = 0, to = 0;
    char dash = 0;
    std::istringstream range(line);
    if (range >> std::hex >> from >> dash >> to && dash == '-' && line.find(':') > line.find(' ')) {
      inside = from <= at && at < to;
      continue;
    }
    if (inside && line.rfind("VmFlags:", 0) == 0) return line;
  }
  return "";
}

TEST(HeapPages, TextureSizedBlocksComeFromMemoryMarkedForHugePages) {
  if (kSanitized) GTEST_SKIP() << "the sanitizer's allocator is its own";
  AskHugePagesForTheHeap();
  // 1600x1600 RGBA with its levels, 1024x832 with its levels, the overlay's 1024x1024 page.
  const std::size_t sizes[] = {13'653'336, 4'544'512, 4 * kMiB};
  std::vector<void*> blocks;
  for (const std::size_t size : sizes) {
    void* block = std::malloc(size);
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, size);
    // The block's bulk (its first bytes may share a page with what the heap held before).
    const char* middle = static_cast<const char*>(block) + size / 2;
    const char* last = static_cast<const char*>(block) + size - 1;
    EXPECT_NE(FlagsOfMappingHolding(middle).find(" hg"), std::string::npos)
        << size << " bytes at " << block << ": " << FlagsOfMappingHolding(middle);
    EXPECT_NE(FlagsOfMappingHolding(last).find(" hg"), std::string::npos) << size << " bytes";
    blocks.push_back(block);
  }
  // Freed and taken again (the level buffers come and go): still there.
  std::free(blocks[0]);
  void* again = std::malloc(sizes[0]);
  ASSERT_NE(again, nullptr);
  EXPECT_NE(FlagsOfMappingHolding(static_cast<char*>(again) + sizes[0] / 2).find(" hg"),
            std::string::npos);
  std::free(again);
  for (std::size_t i = 1; i < blocks.size(); ++i) std::free(blocks[i]);
}

}  // namespace
