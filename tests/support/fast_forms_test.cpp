// The support library's triangle test and projection pair against their plain step-by-step
// forms, on random inputs chosen to hit every branch, tie, snap and failure path: the answers
// must be identical, and every output float the same bits (any NaN matches any NaN).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "crosstest.h"
#include "project.h"
#include "straightforward_reference.h"

namespace {

bool same_bits(float a, float b) {
  return (std::isnan(a) && std::isnan(b)) ||
         std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

class Draw {
 public:
  explicit Draw(unsigned seed) : rng_(seed) {}
  int below(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
  float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }
  // Values that make ties, zeros, signed zeros, tiny and huge products and non-finite values.
  float awkward() {
    static const float kValues[] = {0.0f,
                                    -0.0f,
                                    1.0f,
                                    -1.0f,
                                    2.0f,
                                    0.5f,
                                    -3.0f,
                                    1e-7f,
                                    1e-20f,
                                    -1e-30f,
                                    1e20f,
                                    -1e30f,
                                    1e-6f,
                                    9.99999997e-7f,
                                    std::numeric_limits<float>::infinity(),
                                    -std::numeric_limits<float>::infinity(),
                                    std::numeric_limits<float>::quiet_NaN(),
                                    std::numeric_limits<float>::denorm_min()};
    return kValues[below(sizeof kValues / sizeof kValues[0])];
  }

 private:
  std::mt19937 rng_;
};

// ---- Triangle test ------------------------------------------------------------------------

struct TriPair {
  float p[6][3];  // V0, V1, V2, U0, U1, U2
};

TriPair random_pair(Draw& g, int mode) {
  TriPair t;
  for (auto& point : t.p) {
    for (float& c : point) {
      switch (mode) {
        case 0:
          c = g.uniform(-1, 1);
          break;  // general position
        case 1:
          c = static_cast<float>(g.below(5) - 2);
          break;  // ties, shared points, coplanar
        case 2:
          c = g.below(4) ? g.uniform(-2, 2) : g.awkward();
          break;
        default:
          c = g.uniform(-1, 1);
          break;
      }
    }
  }
  if (mode == 3) {  // U a copy of V, permuted and lifted around the snapping threshold
    const float lifts[] = {0, 5e-7f, 9.99999997e-7f, 1.00000011e-6f, 2e-6f, -8e-7f, 1e-3f};
    const float lift = lifts[g.below(7)];
    const int axis = g.below(3), shift = g.below(3);
    for (int i = 0; i < 3; ++i) {
      for (int k = 0; k < 3; ++k) t.p[3 + i][k] = t.p[(i + shift) % 3][k];
      t.p[3 + i][axis] += lift;
    }
    if (g.below(2)) t.p[3 + g.below(3)][g.below(3)] += g.uniform(-0.5f, 0.5f);
  }
  if (mode == 4) {  // both in one axis plane, so the coplanar test decides
    const int axis = g.below(3);
    for (auto& point : t.p) point[axis] = 0.25f;
  }
  return t;
}

TEST(FastForms, TriangleTestMatchesThePlainFormExactly) {
  Draw g(20261212);
  int hits = 0, calls = 0;
  for (int n = 0; n < 300000; ++n) {
    const TriPair t = random_pair(g, n % 5);
    const auto& p = t.p;
    const int want = straightforward::tri_tri_intersect(p[0], p[1], p[2], p[3], p[4], p[5]);
    ASSERT_EQ(tri_tri_intersect(p[0], p[1], p[2], p[3], p[4], p[5]), want) << "pair " << n;
    hits += want, ++calls;
    // The coplanar test on its own, with a normal that is sometimes zero or has equal parts.
    float normal[3];
    for (float& c : normal) c = g.below(2) ? static_cast<float>(g.below(3) - 1) : g.awkward();
    ASSERT_EQ(coplanar_tri_tri(normal, p[0], p[1], p[2], p[3], p[4], p[5]),
              straightforward::coplanar_tri_tri(normal, p[0], p[1], p[2], p[3], p[4], p[5]))
        << "pair " << n;
  }
  EXPECT_GT(hits, calls / 10);  // both answers in good numbers
  EXPECT_LT(hits, calls * 9 / 10);
}

// ---- Projection ---------------------------------------------------------------------------

using Mat = float[16];

void random_matrix(Draw& g, int mode, Mat m) {
  for (int i = 0; i < 16; ++i) {
    switch (mode) {
      case 0:
        m[i] = g.uniform(-2, 2);
        break;
      case 1:
        m[i] = static_cast<float>(g.below(5) - 2);
        break;  // equal pivots, singular ones
      case 2:
        m[i] = g.below(3) ? g.uniform(-2, 2) : g.awkward();
        break;
      default:
        m[i] = g.below(4) ? 0.0f : g.uniform(-4, 4);
        break;  // sparse: skipped updates
    }
  }
}

// A rotation and a push away from the eye, and a perspective projection: well conditioned.
void camera(Draw& g, Mat model, Mat proj) {
  const float a = g.uniform(-3, 3), b = g.uniform(-3, 3);
  const float ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
  const float m[16] = {ca,
                       sa * sb,
                       -sa * cb,
                       0,
                       0,
                       cb,
                       sb,
                       0,
                       sa,
                       -ca * sb,
                       ca * cb,
                       0,
                       g.uniform(-1, 1),
                       g.uniform(-1, 1),
                       g.uniform(-30, -5),
                       1};
  const float f = 1 / std::tan(g.uniform(0.4f, 1.4f) / 2), n = g.uniform(0.1f, 2), fa = 100;
  const float p[16] = {
      f / g.uniform(1, 2),   0, 0, 0, 0, f, 0, 0, 0, 0, (fa + n) / (n - fa), -1, 0, 0,
      2 * fa * n / (n - fa), 0};
  for (int i = 0; i < 16; ++i) model[i] = m[i], proj[i] = p[i];
}

TEST(FastForms, ProjectionMatchesThePlainFormBitForBit) {
  Draw g(1212);
  int unprojected = 0, failed = 0;
  for (int n = 0; n < 100000; ++n) {
    Mat model, proj;
    const int mode = n % 6;
    if (mode >= 4) {
      camera(g, model, proj);
    } else {
      random_matrix(g, mode, model);
      random_matrix(g, mode == 3 ? 0 : mode, proj);
    }
    int viewport[4] = {g.below(200) - 100, g.below(200) - 100, 1 + g.below(2000),
                       1 + g.below(2000)};
    if (g.below(50) == 0) viewport[2 + g.below(2)] = g.below(2) ? 0 : -640;
    const float in[3] = {g.below(8) ? g.uniform(-500, 2500) : g.awkward(), g.uniform(-500, 2500),
                         g.below(8) ? g.uniform(0, 1) : g.awkward()};

    float got[3] = {-7, -7, -7}, want[3] = {-7, -7, -7};
    int got_ok = gluProject(in[0], in[1], in[2], model, proj, viewport, &got[0], &got[1], &got[2]);
    int want_ok = straightforward::project(in[0], in[1], in[2], model, proj, viewport, &want[0],
                                           &want[1], &want[2]);
    ASSERT_EQ(got_ok, want_ok) << "project, case " << n;
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(same_bits(got[i], want[i]))
          << "project, case " << n << ", coordinate " << i << ": " << got[i] << " vs " << want[i];
    }

    float gu[3] = {-7, -7, -7}, wu[3] = {-7, -7, -7};
    got_ok = gluUnProject(in[0], in[1], in[2], model, proj, viewport, &gu[0], &gu[1], &gu[2]);
    want_ok = straightforward::unproject(in[0], in[1], in[2], model, proj, viewport, &wu[0], &wu[1],
                                         &wu[2]);
    ASSERT_EQ(got_ok, want_ok) << "unproject, case " << n;
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(same_bits(gu[i], wu[i]))
          << "unproject, case " << n << ", coordinate " << i << ": " << gu[i] << " vs " << wu[i];
    }
    unprojected += got_ok, failed += !got_ok;
  }
  EXPECT_GT(unprojected, 50000);  // the comparison covers both outcomes in good numbers
  EXPECT_GT(failed, 1000);
}

}  // namespace
