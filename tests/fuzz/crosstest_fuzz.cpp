// crosstest_fuzz.cpp — the triangle test on raw floats (an input of 84 bytes or more) or on
// compact values, one byte each (shorter inputs: small integers, ties, zeros, snapping thresholds,
// NaN and infinities), compared with the plain step-by-step form in the tests: both functions
// must give its answer, the same answer twice, never write through their arguments, and leave
// the sanitizers nothing to report. Any difference aborts, so a wrong answer is a finding.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "crosstest.h"
#include "fuzz_input.h"
#include "straightforward_reference.h"

namespace {

constexpr std::size_t kRawSize = 7 * 3 * sizeof(float);  // V0 V1 V2 U0 U1 U2 N as raw floats

[[noreturn]] void Fail(const char* what, const float p[7][3]) {
  std::fprintf(stderr, "%s; points (V0 V1 V2 U0 U1 U2 N):\n", what);
  for (int i = 0; i < 7; ++i) {
    std::fprintf(stderr, "  %a %a %a\n", static_cast<double>(p[i][0]), static_cast<double>(p[i][1]),
                 static_cast<double>(p[i][2]));
  }
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  const bool raw = size >= kRawSize;
  float p[7][3];  // V0 V1 V2 U0 U1 U2, then the normal for the coplanar test
  for (auto& point : p) {
    for (float& x : point) x = raw ? in.Take<float>() : in.CompactFloat();
  }
  float before[7][3];
  std::memcpy(before, p, sizeof p);

  const int general = tri_tri_intersect(p[0], p[1], p[2], p[3], p[4], p[5]);
  if (general != straightforward::tri_tri_intersect(p[0], p[1], p[2], p[3], p[4], p[5]))
    Fail("tri_tri_intersect differs from the plain form", p);
  if (tri_tri_intersect(p[0], p[1], p[2], p[3], p[4], p[5]) != general)
    Fail("tri_tri_intersect gave two answers for one input", p);
  const int coplanar = coplanar_tri_tri(p[6], p[0], p[1], p[2], p[3], p[4], p[5]);
  if (coplanar != straightforward::coplanar_tri_tri(p[6], p[0], p[1], p[2], p[3], p[4], p[5]))
    Fail("coplanar_tri_tri differs from the plain form", p);
  if (coplanar_tri_tri(p[6], p[0], p[1], p[2], p[3], p[4], p[5]) != coplanar)
    Fail("coplanar_tri_tri gave two answers for one input", p);
  if (std::memcmp(before, p, sizeof p) != 0)
    Fail("the triangle test wrote through its arguments", p);
  return 0;
}
