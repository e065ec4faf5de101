// crosstest_fuzz.cpp — the triangle test on raw floats, NaN and infinities included: both
// functions must give 0 or 1, the same answer twice, never write through their arguments, and
// leave the sanitizers nothing to report.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "crosstest.h"
#include "fuzz_input.h"

namespace {

void ExpectBit(const char* what, int result) {
  if (result != 0 && result != 1) {
    std::fprintf(stderr, "%s returned %d, not 0 or 1\n", what, result);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  float p[7][3];  // V0 V1 V2 U0 U1 U2, then the normal for the coplanar test
  for (auto& point : p) {
    for (float& x : point) x = in.Take<float>();
  }
  float before[7][3];
  std::memcpy(before, p, sizeof p);

  const int general = tri_tri_intersect(p[0], p[1], p[2], p[3], p[4], p[5]);
  ExpectBit("tri_tri_intersect", general);
  if (tri_tri_intersect(p[0], p[1], p[2], p[3], p[4], p[5]) != general) {
    std::fprintf(stderr, "tri_tri_intersect gave two answers for one input\n");
    std::abort();
  }
  const int coplanar = coplanar_tri_tri(p[6], p[0], p[1], p[2], p[3], p[4], p[5]);
  ExpectBit("coplanar_tri_tri", coplanar);
  if (coplanar_tri_tri(p[6], p[0], p[1], p[2], p[3], p[4], p[5]) != coplanar) {
    std::fprintf(stderr, "coplanar_tri_tri gave two answers for one input\n");
    std::abort();
  }
  if (std::memcmp(before, p, sizeof p) != 0) {
    std::fprintf(stderr, "the triangle test wrote through its arguments\n");
    std::abort();
  }
  return 0;
}
