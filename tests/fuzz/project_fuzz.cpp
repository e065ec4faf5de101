// project_fuzz.cpp — gluProject and gluUnProject on raw matrices, viewports and points (an input
// of 156 bytes or more) or on compact values, one byte each (shorter inputs: small integers,
// zeros, singular matrices, tiny and huge values, NaN and infinities), compared with the plain
// step-by-step forms in the tests: the same result, the same output bits (any NaN matches any
// NaN), outputs untouched on failure, nothing for the sanitizers. Any difference aborts.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz_input.h"
#include "project.h"
#include "straightforward_reference.h"

namespace {

constexpr std::size_t kRawSize = (3 + 16 + 16) * sizeof(float) + 4 * sizeof(std::int32_t);
constexpr float kUntouched = -12345.0f;

bool SameBits(float a, float b) {
  return (std::isnan(a) && std::isnan(b)) ||
         std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// The library's and the plain form's result and outputs for one call.
struct Outcome {
  int result;
  float out[3] = {kUntouched, kUntouched, kUntouched};
};

void Compare(const char* what, const Outcome& got, const Outcome& want) {
  bool same = got.result == want.result;
  for (int i = 0; i < 3; ++i) same = same && SameBits(got.out[i], want.out[i]);
  if (got.result == 0) {
    for (float v : got.out)
      same = same && std::bit_cast<std::uint32_t>(v) == std::bit_cast<std::uint32_t>(kUntouched);
  }
  if (same) return;
  std::fprintf(stderr, "%s differs from the plain form: %d (%a %a %a) against %d (%a %a %a)\n",
               what, got.result, static_cast<double>(got.out[0]), static_cast<double>(got.out[1]),
               static_cast<double>(got.out[2]), want.result, static_cast<double>(want.out[0]),
               static_cast<double>(want.out[1]), static_cast<double>(want.out[2]));
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  const bool raw = size >= kRawSize;
  float point[3], model[16], proj[16];
  int viewport[4];
  for (float& x : point) x = raw ? in.Take<float>() : in.CompactFloat();
  for (float& x : model) x = raw ? in.Take<float>() : in.CompactFloat();
  for (float& x : proj) x = raw ? in.Take<float>() : in.CompactFloat();
  for (int& v : viewport) {
    v = raw ? in.Take<std::int32_t>() : static_cast<int>(in.Take<std::int8_t>());
  }

  Outcome got, want;
  got.result = gluProject(point[0], point[1], point[2], model, proj, viewport, &got.out[0],
                          &got.out[1], &got.out[2]);
  want.result = straightforward::project(point[0], point[1], point[2], model, proj, viewport,
                                         &want.out[0], &want.out[1], &want.out[2]);
  Compare("gluProject", got, want);

  Outcome back, back_want;
  back.result = gluUnProject(point[0], point[1], point[2], model, proj, viewport, &back.out[0],
                             &back.out[1], &back.out[2]);
  back_want.result =
      straightforward::unproject(point[0], point[1], point[2], model, proj, viewport,
                                 &back_want.out[0], &back_want.out[1], &back_want.out[2]);
  Compare("gluUnProject", back, back_want);
  return 0;
}
