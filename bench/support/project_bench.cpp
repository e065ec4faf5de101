// ns per call of the float gluProject / gluUnProject over a seeded set of 1,024 different
// cameras (model-view, projection, viewport) and points, each call on the next case, beside the
// same formulas written plainly in double precision here and the plain float form, same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "project.h"
#include "straightforward_reference.h"

namespace {

// ---- Baseline: the same formulas, written plainly, in double precision ---------------------

void transform_d(double out[4], const double m[16], const double in[4]) {
  // Matrices are column-major: m[4*j+i] is row i, column j, so out[i] is row i of m times in.
  for (int i = 0; i < 4; ++i) {
    out[i] = m[i] * in[0] + m[4 + i] * in[1] + m[8 + i] * in[2] + m[12 + i] * in[3];
  }
}

// The point goes from object to eye to clip space, is divided by w, and is then mapped from [-1,1]
// to the viewport and to depth [0,1]. For example, clip x = 0 gives wx = viewport[0] +
// viewport[2]/2, the viewport's centre.
int project_d(double x, double y, double z, const double model[16], const double proj[16],
              const int viewport[4], double* wx, double* wy, double* wz) {
  const double in[4] = {x, y, z, 1.0};
  double eye[4], clip[4];
  transform_d(eye, model, in);
  transform_d(clip, proj, eye);
  // A w of zero cannot be divided by, so the call fails and leaves the outputs unset.
  if (clip[3] == 0.0) return 0;
  clip[0] /= clip[3];
  clip[1] /= clip[3];
  clip[2] /= clip[3];
  *wx = viewport[0] + (1 + clip[0]) * viewport[2] / 2;
  *wy = viewport[1] + (1 + clip[1]) * viewport[3] / 2;
  *wz = (1 + clip[2]) / 2;
  return 1;
}

// Gauss-Jordan with partial pivoting on a 4 x 8 work area, rows reached through pointers.
bool invert_d(const double m[16], double out[16]) {
  double work[4][8];
  double* r[4];
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      // The column-major input is loaded as rows, so work[i][j] is row i, column j; the right half
      // starts as the identity.
      work[i][j] = m[4 * j + i];
      work[i][4 + j] = i == j ? 1.0 : 0.0;
    }
    // Rows are reached through pointers, so a pivot swap exchanges two pointers instead of eight
    // doubles.
    r[i] = work[i];
  }
  for (int col = 0; col < 4; ++col) {
    // Scanning up from the bottom carries the largest magnitude in column col into row col, which
    // is partial pivoting.
    for (int row = 3; row > col; --row) {
      if (std::fabs(r[row][col]) > std::fabs(r[row - 1][col])) std::swap(r[row], r[row - 1]);
    }
    // Only an exact zero pivot counts as singular; a tiny pivot goes on.
    if (r[col][col] == 0.0) return false;
    for (int row = col + 1; row < 4; ++row) {
      const double f = r[row][col] / r[col][col];
      // Columns at and left of col in the lower rows are never cleared, because back substitution
      // reads only r[k] for k > col.
      for (int c = col + 1; c < 8; ++c) r[row][c] -= f * r[col][c];
    }
  }
  for (int col = 3; col >= 0; --col) {
    // Back substitution runs from the bottom row up on the right half; the pivot row was never
    // normalised, so the result is divided by the pivot here.
    const double s = 1.0 / r[col][col];
    for (int c = 4; c < 8; ++c) {
      double v = r[col][c];
      for (int k = col + 1; k < 4; ++k) v -= r[k][c] * r[col][k];
      r[col][c] = v * s;
    }
  }
  for (int i = 0; i < 4; ++i) {
    // Storing r[i][4+j] at 4*j+i writes the inverse back in column-major order.
    for (int j = 0; j < 4; ++j) out[4 * j + i] = r[i][4 + j];
  }
  return true;
}

int unproject_d(double wx, double wy, double wz, const double model[16], const double proj[16],
                const int viewport[4], double* x, double* y, double* z) {
  // This undoes project_d's mapping: wx = viewport[0] + viewport[2]/2 gives 0, and wz = 0.5 gives
  // 0.
  const double in[4] = {(wx - viewport[0]) * 2 / viewport[2] - 1,
                        (wy - viewport[1]) * 2 / viewport[3] - 1, 2 * wz - 1, 1};
  double a[16];
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      // a = proj × model in column-major order; entry (i, j) is row i of proj times column j of
      // model.
      a[4 * j + i] = proj[i] * model[4 * j] + proj[4 + i] * model[4 * j + 1] +
                     proj[8 + i] * model[4 * j + 2] + proj[12 + i] * model[4 * j + 3];
    }
  }
  double inverse[16];
  if (!invert_d(a, inverse)) return 0;
  double out[4];
  transform_d(out, inverse, in);
  // A w of zero after the inverse transform has no finite point, so the call fails.
  if (out[3] == 0.0) return 0;
  *x = out[0] / out[3];
  *y = out[1] / out[3];
  *z = out[2] / out[3];
  return 1;
}

// ---- The cases ---------------------------------------------------------------------------

struct Case {
  float model[16], proj[16];
  // These hold the float matrices widened to double, so the baselines use exactly the same numbers
  // as the float forms.
  double model_d[16], proj_d[16];
  int viewport[4];
  float object[3];  // a point in front of the camera
  float window[3];  // a point inside the viewport, depth strictly between the planes
};

std::vector<Case> make_cases() {
  // The seed is fixed, so every run times the same 1,024 cases.
  std::mt19937 rng(1024);
  auto u = [&](double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(rng);
  };
  std::vector<Case> cases(1024);
  for (Case& c : cases) {
    // Model-view: a rotation about a random unit axis, then a push away from the eye.
    double ax, ay, az, len;
    do {
      ax = u(-1, 1), ay = u(-1, 1), az = u(-1, 1);
      len = std::sqrt(ax * ax + ay * ay + az * az);
    } while (len < 0.1 || len > 1);
    ax /= len, ay /= len, az /= len;
    const double angle = u(-3.1, 3.1), co = std::cos(angle), si = std::sin(angle), t = 1 - co;
    // This is the rotation by angle about the unit axis (ax, ay, az); the model matrix stores it
    // column-major.
    const double r[3][3] = {{t * ax * ax + co, t * ax * ay - si * az, t * ax * az + si * ay},
                            {t * ax * ay + si * az, t * ay * ay + co, t * ay * az - si * ax},
                            {t * ax * az - si * ay, t * ay * az + si * ax, t * az * az + co}};
    float model[16] = {};
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) model[4 * j + i] = static_cast<float>(r[i][j]);
    }
    model[12] = static_cast<float>(u(-2, 2));
    model[13] = static_cast<float>(u(-2, 2));
    // Object coordinates within ±3 rotate to within about 5.2 of the origin, so eye z stays
    // between about -35.2 and -2.8: beyond znear (at most 2) and within zfar (at least 50).
    model[14] = static_cast<float>(u(-30, -8));
    model[15] = 1;
    // Perspective: random field of view, aspect and planes.
    const double f = 1 / std::tan(u(0.5, 1.4) / 2), aspect = u(1, 2), znear = u(0.1, 2),
                 zfar = u(50, 500);
    float proj[16] = {};
    proj[0] = static_cast<float>(f / aspect);
    proj[5] = static_cast<float>(f);
    proj[10] = static_cast<float>((zfar + znear) / (znear - zfar));
    // This entry makes clip w equal to minus eye z, which is positive for points in front of the
    // camera.
    proj[11] = -1;
    proj[14] = static_cast<float>(2 * zfar * znear / (znear - zfar));
    for (int i = 0; i < 16; ++i) {
      c.model[i] = model[i], c.proj[i] = proj[i];
      c.model_d[i] = model[i], c.proj_d[i] = proj[i];
    }
    c.viewport[0] = static_cast<int>(u(0, 200));
    c.viewport[1] = static_cast<int>(u(0, 200));
    c.viewport[2] = static_cast<int>(u(320, 1920));
    c.viewport[3] = static_cast<int>(u(240, 1080));
    for (float& x : c.object) x = static_cast<float>(u(-3, 3));
    c.window[0] = static_cast<float>(c.viewport[0] + u(0, 1) * c.viewport[2]);
    c.window[1] = static_cast<float>(c.viewport[1] + u(0, 1) * c.viewport[3]);
    // The depth keeps clear of 0 and 1, so unprojection never lands on the near or far plane
    // itself.
    c.window[2] = static_cast<float>(u(0.05, 0.95));
  }
  return cases;
}

const std::vector<Case>& cases() {
  // The set is built once, on the first call, and every benchmark shares it.
  static const std::vector<Case> c = make_cases();
  return c;
}

void report(benchmark::State& state) {
  // Each iteration makes one call per case: 1,024 calls.
  const double calls =
      static_cast<double>(state.iterations()) * static_cast<double>(cases().size());
  // kIsRate gives calls per second, and kInvert turns that into time per call.
  state.counters["ns_per_call"] =
      benchmark::Counter(calls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One pass over all cases per iteration; results are summed so that no call can be dropped.
template <int (*Project)(float, float, float, const float*, const float*, const int*, float*,
                         float*, float*)>
void BM_project_float(benchmark::State& state) {
  float sum = 0;
  for (auto _ : state) {
    for (const Case& c : cases()) {
      float x, y, z;
      // Only successful calls are summed, because a failed call leaves x, y and z unset.
      if (Project(c.object[0], c.object[1], c.object[2], c.model, c.proj, c.viewport, &x, &y, &z))
        sum += x + y + z;
    }
  }
  benchmark::DoNotOptimize(sum);
  report(state);
}

template <int (*Unproject)(float, float, float, const float*, const float*, const int*, float*,
                           float*, float*)>
void BM_unproject_float(benchmark::State& state) {
  float sum = 0;
  for (auto _ : state) {
    for (const Case& c : cases()) {
      float x, y, z;
      if (Unproject(c.window[0], c.window[1], c.window[2], c.model, c.proj, c.viewport, &x, &y, &z))
        sum += x + y + z;
    }
  }
  benchmark::DoNotOptimize(sum);
  report(state);
}

void BM_project_double_baseline(benchmark::State& state) {
  double sum = 0;
  for (auto _ : state) {
    for (const Case& c : cases()) {
      double x, y, z;
      // The float object coordinates are widened to double, so the inputs match the float runs.
      if (project_d(c.object[0], c.object[1], c.object[2], c.model_d, c.proj_d, c.viewport, &x, &y,
                    &z))
        sum += x + y + z;
    }
  }
  benchmark::DoNotOptimize(sum);
  report(state);
}

void BM_unproject_double_baseline(benchmark::State& state) {
  double sum = 0;
  for (auto _ : state) {
    for (const Case& c : cases()) {
      double x, y, z;
      if (unproject_d(c.window[0], c.window[1], c.window[2], c.model_d, c.proj_d, c.viewport, &x,
                      &y, &z))
        sum += x + y + z;
    }
  }
  benchmark::DoNotOptimize(sum);
  report(state);
}

// With --benchmark_repetitions, the least of the repetitions: on a machine shared with other
// work, the figure least disturbed by it.
double least(const std::vector<double>& v) {
  return *std::min_element(v.begin(), v.end());
}

// The float benchmarks are templated on the function under test, so each entry here times
// gluProject, gluUnProject or the straightforward float form through the same loop.
BENCHMARK(BM_project_float<gluProject>)->Name("gluProject/float")->ComputeStatistics("min", least);
BENCHMARK(BM_project_double_baseline)
    ->Name("gluProject/double_baseline")
    ->ComputeStatistics("min", least);
BENCHMARK(BM_project_float<straightforward::project>)
    ->Name("gluProject/straightforward_float")
    ->ComputeStatistics("min", least);
BENCHMARK(BM_unproject_float<gluUnProject>)
    ->Name("gluUnProject/float")
    ->ComputeStatistics("min", least);
BENCHMARK(BM_unproject_double_baseline)
    ->Name("gluUnProject/double_baseline")
    ->ComputeStatistics("min", least);
BENCHMARK(BM_unproject_float<straightforward::unproject>)
    ->Name("gluUnProject/straightforward_float")
    ->ComputeStatistics("min", least);

}  // namespace

// This supplies main, which parses the benchmark flags and runs every registered benchmark.
BENCHMARK_MAIN();
