// project_fuzz.cpp — gluProject and gluUnProject on raw matrices, viewports and points, NaN and
// infinities included: each returns 1 or 0, leaves its outputs untouched when it returns 0, and
// gives the sanitizers nothing to report.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz_input.h"
#include "project.h"

namespace {

void Check(const char* what, int result, const float out[3]) {
  static const float kUntouched[3] = {-12345.0f, -12345.0f, -12345.0f};
  if (result != 0 && result != 1) {
    std::fprintf(stderr, "%s returned %d, not 0 or 1\n", what, result);
    std::abort();
  }
  if (result == 0 && std::memcmp(out, kUntouched, sizeof kUntouched) != 0) {
    std::fprintf(stderr, "%s failed but wrote its outputs\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  float point[3], model[16], proj[16];
  int viewport[4];
  for (float& x : point) x = in.Take<float>();
  for (float& x : model) x = in.Take<float>();
  for (float& x : proj) x = in.Take<float>();
  for (int& v : viewport) v = in.Take<std::int32_t>();

  float out[3] = {-12345.0f, -12345.0f, -12345.0f};
  Check("gluProject",
        gluProject(point[0], point[1], point[2], model, proj, viewport, &out[0], &out[1], &out[2]),
        out);
  float back[3] = {-12345.0f, -12345.0f, -12345.0f};
  Check("gluUnProject",
        gluUnProject(point[0], point[1], point[2], model, proj, viewport, &back[0], &back[1],
                     &back[2]),
        back);
  return 0;
}
