// ns per call of tri_tri_intersect as a broad phase calls it: shuffled sets of 100,000 pairs per
// kind (separated, crossing, near miss, coplanar) and mixed 40/30/20/10, in random orientations,
// beside the plain step-by-step form on the same sets in the same process, for a ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "crosstest.h"
#include "straightforward_reference.h"

namespace {

struct Pair {
  float v[9], u[9];
};

enum Kind { kSeparated, kCrossing, kNearMiss, kCoplanar, kKinds };
const char* const kNames[kKinds] = {"separated", "crossing", "near_miss", "coplanar"};
constexpr int kPairsPerSet = 100000;

using Vec = std::array<double, 3>;

Vec add(Vec a, Vec b, double s) {
  return {a[0] + s * b[0], a[1] + s * b[1], a[2] + s * b[2]};
}

struct Frame {  // a point and an orthonormal basis: two directions in a plane and its normal
  Vec origin, e1, e2, n;
};

class Generator {
 public:
  explicit Generator(unsigned seed) : rng_(seed) {}

  double uniform(double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(rng_);
  }

  Vec unit() {
    for (;;) {
      const Vec v{uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)};
      const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
      if (l > 0.1 && l <= 1) return {v[0] / l, v[1] / l, v[2] / l};
    }
  }

  Frame frame(double spread) {
    Frame f;
    f.origin = {uniform(-spread, spread), uniform(-spread, spread), uniform(-spread, spread)};
    f.n = unit();
    const Vec t = std::fabs(f.n[0]) < 0.6 ? Vec{1, 0, 0} : Vec{0, 1, 0};
    f.e1 = {f.n[1] * t[2] - f.n[2] * t[1], f.n[2] * t[0] - f.n[0] * t[2],
            f.n[0] * t[1] - f.n[1] * t[0]};
    const double l = std::sqrt(f.e1[0] * f.e1[0] + f.e1[1] * f.e1[1] + f.e1[2] * f.e1[2]);
    for (double& c : f.e1) c /= l;
    f.e2 = {f.n[1] * f.e1[2] - f.n[2] * f.e1[1], f.n[2] * f.e1[0] - f.n[0] * f.e1[2],
            f.n[0] * f.e1[1] - f.n[1] * f.e1[0]};
    return f;
  }

  // A triangle around a point of the frame's plane, vertices spread on a circle of radius r,
  // lifted off the plane by h[i]; the vertex order is random, so is the apex.
  void triangle(const Frame& f, double cx, double cy, double r, const double h[3], float out[9]) {
    const double base = uniform(0, 6.283185307179586);
    for (int i = 0; i < 3; ++i) {
      const double angle = base + i * 2.0943951023931953 + uniform(-0.5, 0.5);
      const double x = cx + r * uniform(0.6, 1.0) * std::cos(angle);
      const double y = cy + r * uniform(0.6, 1.0) * std::sin(angle);
      const Vec p = add(add(add(f.origin, f.e1, x), f.e2, y), f.n, h[i]);
      for (int k = 0; k < 3; ++k) out[3 * i + k] = static_cast<float>(p[k]);
    }
  }

  std::mt19937& rng() { return rng_; }

 private:
  std::mt19937 rng_;
};

// Where the plain test ends for a pair: rejected by the first plane, by the second plane, sent to
// the coplanar test, or decided by the intervals. Plane distances as the test forms them.
enum Stage { kFirstPlane, kSecondPlane, kCoplanarTest, kIntervals };

bool one_side(const float* a, const float* b, const float* c, const float* p, bool& all_zero) {
  const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const float e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                      e1[0] * e2[1] - e1[1] * e2[0]};
  const float d = -(n[0] * a[0] + n[1] * a[1] + n[2] * a[2]);
  float s[3];
  for (int i = 0; i < 3; ++i) {
    s[i] = (n[0] * p[3 * i] + n[1] * p[3 * i + 1] + n[2] * p[3 * i + 2]) + d;
    if (std::fabs(s[i]) < 1e-6) s[i] = 0;
  }
  all_zero = s[0] == 0 && s[1] == 0 && s[2] == 0;
  return s[0] * s[1] > 0 && s[0] * s[2] > 0;
}

Stage stage(const Pair& p) {
  bool u_zero, v_zero;
  if (one_side(p.v, p.v + 3, p.v + 6, p.u, u_zero)) return kFirstPlane;
  if (one_side(p.u, p.u + 3, p.u + 6, p.v, v_zero)) return kSecondPlane;
  return u_zero || v_zero ? kCoplanarTest : kIntervals;
}

// Classified by the plain form, so that the sets do not depend on the code being measured.
int intersect(const Pair& p) {
  return straightforward::tri_tri_intersect(p.v, p.v + 3, p.v + 6, p.u, p.u + 3, p.u + 6);
}

// One pair of the kind asked for, drawn until the plain test classifies it so. A near miss is a
// pair whose triangles each cross the other's plane but do not meet: the intervals decide it.
Pair make_pair(Kind kind, Generator& g) {
  for (;;) {
    Pair p;
    const bool coplanar = kind == kCoplanar;
    // Coplanar pairs stay small and near the origin, so the rounding of their coordinates leaves
    // plane distances below the snapping threshold.
    const Frame f = g.frame(coplanar ? 0.5 : 10);
    const double size = coplanar ? g.uniform(0.3, 0.6) : g.uniform(0.5, 2);
    const double flat[3] = {0, 0, 0};
    g.triangle(f, 0, 0, size, flat, p.v);
    double h[3];
    switch (kind) {
      case kSeparated: {  // wholly on one side of the first plane
        const double side = (g.rng()() & 1) ? 1 : -1;
        for (double& x : h) x = side * size * g.uniform(0.05, 1.0);
        g.triangle(f, g.uniform(-size, size), g.uniform(-size, size), size, h, p.u);
        break;
      }
      case kCrossing:
      case kNearMiss: {  // through the plane, around a point inside or just outside the first
        const Frame u = g.frame(0);
        const double reach = kind == kCrossing ? 0.4 : g.uniform(1.05, 1.6);
        const double angle = g.uniform(0, 6.283185307179586);
        const Vec centre = add(add(f.origin, f.e1, reach * size * std::cos(angle)), f.e2,
                               reach * size * std::sin(angle));
        Frame shifted = u;
        shifted.origin = centre;
        const double zero[3] = {0, 0, 0};
        g.triangle(shifted, 0, 0, size * g.uniform(0.3, 1.0), zero, p.u);
        break;
      }
      case kCoplanar: {  // in the same plane, overlapping or apart
        const double reach = g.uniform(0, 2.2) * size;
        const double angle = g.uniform(0, 6.283185307179586);
        g.triangle(f, reach * std::cos(angle), reach * std::sin(angle), size * g.uniform(0.3, 1.2),
                   flat, p.u);
        break;
      }
      default:
        break;
    }
    const Stage s = stage(p);
    bool keep = false;
    switch (kind) {
      case kSeparated:
        keep = s == kFirstPlane;
        break;
      case kCrossing:
        keep = s == kIntervals && intersect(p) == 1;
        break;
      case kNearMiss:
        keep = s == kIntervals && intersect(p) == 0;
        break;
      case kCoplanar:
        keep = s == kCoplanarTest;
        break;
      default:
        break;
    }
    if (keep) return p;
  }
}

std::vector<Pair> make_set(const int per_kind[kKinds], unsigned seed) {
  Generator g(seed);
  std::vector<Pair> pairs;
  for (int k = 0; k < kKinds; ++k) {
    for (int i = 0; i < per_kind[k]; ++i) pairs.push_back(make_pair(static_cast<Kind>(k), g));
  }
  std::shuffle(pairs.begin(), pairs.end(), g.rng());
  return pairs;
}

// One pass over the whole set per iteration; ns_per_call is the figure to read.
template <int (*Test)(const float*, const float*, const float*, const float*, const float*,
                      const float*)>
void run(benchmark::State& state, const std::vector<Pair>* pairs) {
  int hits = 0;
  for (auto _ : state) {
    for (const Pair& p : *pairs) hits += Test(p.v, p.v + 3, p.v + 6, p.u, p.u + 3, p.u + 6);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(hits);
  const double calls = static_cast<double>(state.iterations()) * static_cast<double>(pairs->size());
  state.counters["ns_per_call"] =
      benchmark::Counter(calls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["hit_rate"] = benchmark::Counter(hits / calls);
}

// With --benchmark_repetitions, the least of the repetitions: on a machine shared with other
// work, the figure least disturbed by it.
double least(const std::vector<double>& v) {
  return *std::min_element(v.begin(), v.end());
}

}  // namespace

int main(int argc, char** argv) {
  static std::vector<Pair> sets[kKinds + 1];
  for (int k = 0; k < kKinds; ++k) {
    int per_kind[kKinds] = {0, 0, 0, 0};
    per_kind[k] = kPairsPerSet;
    sets[k] = make_set(per_kind, 100 + k);
  }
  const int mix[kKinds] = {kPairsPerSet * 4 / 10, kPairsPerSet * 3 / 10, kPairsPerSet * 2 / 10,
                           kPairsPerSet / 10};
  sets[kKinds] = make_set(mix, 99);

  char name[96];
  for (int k = 0; k <= kKinds; ++k) {
    const char* kind = k < kKinds ? kNames[k] : "mixed_40_30_20_10";
    std::snprintf(name, sizeof name, "tri_tri_intersect/%s", kind);
    benchmark::RegisterBenchmark(name, run<tri_tri_intersect>, &sets[k])
        ->ComputeStatistics("min", least);
    std::snprintf(name, sizeof name, "straightforward/%s", kind);
    benchmark::RegisterBenchmark(name, run<straightforward::tri_tri_intersect>, &sets[k])
        ->ComputeStatistics("min", least);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
