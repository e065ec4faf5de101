// Triangle-triangle intersection by interval overlap on the line where the two planes meet, in
// single precision, near-zero plane distances snapped to zero: every value rounded as the plain
// step-by-step form rounds it, with choices made by masks and tables and lanes working side by
// side.
#include "crosstest.h"

#include <emmintrin.h>

#include <bit>
#include <cmath>
#include <cstdint>

// Why the tricks keep every rounding: each named value is a float, rounded as it is formed, in the
// same order as the plain form. A lane of an SSE2 operation rounds exactly as the scalar operation
// does (IEEE single, round to nearest, no fused multiply-add: the module builds with
// -ffp-contract=off), so putting independent values into lanes changes no result; choosing by
// mask or table look-up instead of by branch changes which instructions run, never a value.

namespace {

// Raw (unnormalised) plane distances below 1e-6, compared in double, count as zero. The float
// nearest 1e-6 (9.99999997e-7) lies just below it and so still snaps; the next float above it,
// 1.00000011e-6, does not. So for a float x, |x| < 1e-6 in double is exactly |x| < 1.00000011e-6
// in float, which a vector compare can do. NaN compares false either way and is kept.
constexpr float kFirstUnsnapped = std::bit_cast<float>(std::uint32_t{0x358637BE});

// A point as the lanes (x, y, z, 0), read with an 8-byte and a 4-byte load so that nothing past
// its three floats is touched.
inline __m128 load_point(const float* p) {
  const __m128 xy = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(p));
  return _mm_movelh_ps(xy, _mm_load_ss(p + 2));
}

// a x b on (x, y, z, 0) lanes: lane 0 is a.y b.z - a.z b.y, lane 1 a.z b.x - a.x b.z, lane 2
// a.x b.y - a.y b.x, each two rounded products and one rounded difference, as written out.
inline __m128 cross(__m128 a, __m128 b) {
  const __m128 a_yzx = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 0, 2, 1));
  const __m128 a_zxy = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 1, 0, 2));
  const __m128 b_yzx = _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 0, 2, 1));
  const __m128 b_zxy = _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 1, 0, 2));
  return _mm_sub_ps(_mm_mul_ps(a_yzx, b_zxy), _mm_mul_ps(a_zxy, b_yzx));
}

// Plane of the triangle (a, b, c) against the points p0, p1, p2.
struct Plane {
  __m128 normal;    // N = (b - a) x (c - a), lanes (x, y, z, 0)
  __m128 dist;      // snapped distances of p0, p1, p2 in lanes 0..2
  __m128 products;  // lanes (d0 d1, d0 d2, d1 d2)
};

// The normal, offset d = -(N . a) and distances (N . p) + d of the plain form, with the four
// dot products (N . a and N . p for three points) formed side by side: the lane-wise products
// N * point, transposed so that each dot becomes a column, then (x + y) + z, the plain order.
// The snap clears a lane by mask instead of by a branch.
inline Plane plane(__m128 a, __m128 b, __m128 c, __m128 p0, __m128 p1, __m128 p2) {
  Plane out;
  out.normal = cross(_mm_sub_ps(b, a), _mm_sub_ps(c, a));
  __m128 x = _mm_mul_ps(out.normal, a), y = _mm_mul_ps(out.normal, p0);
  __m128 z = _mm_mul_ps(out.normal, p1), w = _mm_mul_ps(out.normal, p2);
  _MM_TRANSPOSE4_PS(x, y, z, w);
  const __m128 dots = _mm_add_ps(_mm_add_ps(x, y), z);  // lanes N.a, N.p0, N.p1, N.p2
  const __m128 sign = _mm_set1_ps(-0.0f);
  const __m128 offset = _mm_xor_ps(_mm_shuffle_ps(dots, dots, 0), sign);  // negation is exact
  const __m128 raw = _mm_add_ps(dots, offset);
  const __m128 raw3 = _mm_shuffle_ps(raw, raw, _MM_SHUFFLE(0, 3, 2, 1));  // p0, p1, p2, unused
  const __m128 small = _mm_cmplt_ps(_mm_andnot_ps(sign, raw3), _mm_set1_ps(kFirstUnsnapped));
  out.dist = _mm_andnot_ps(small, raw3);
  out.products = _mm_mul_ps(_mm_shuffle_ps(out.dist, out.dist, _MM_SHUFFLE(3, 1, 0, 0)),
                            _mm_shuffle_ps(out.dist, out.dist, _MM_SHUFFLE(3, 2, 2, 1)));
  return out;
}

// Bits 0, 1, 2: d0 d1 > 0, d0 d2 > 0, d1 d2 > 0.
inline unsigned positive_products(const Plane& p) {
  return static_cast<unsigned>(_mm_movemask_ps(_mm_cmpgt_ps(p.products, _mm_setzero_ps()))) & 7;
}

// The interval rule's rows, looked up instead of tested one after another. The index holds the
// five conditions (s0 s1 > 0, s0 s2 > 0, s1 s2 > 0 or s0 != 0, s1 != 0, s2 != 0) as bits 0..4;
// the entry is the apex k of the first row whose condition holds (k = 2 with the other vertices
// 0, 1; k = 1 with 0, 2; k = 0 with 1, 2), or kCoplanar when none holds (all three distances
// zero). The conditions are combined with bitwise operators, so the compiler has no branch to
// make of them: an unpredictable apex costs no misprediction.
constexpr unsigned char kCoplanar = 3;
constexpr unsigned char kApex[32] = {
    kCoplanar, 2, 1, 2, 0, 2, 1, 2,  // bits 3 and 4 clear
    1,         2, 1, 2, 0, 2, 1, 2,  // s1 != 0
    2,         2, 1, 2, 0, 2, 1, 2,  // s2 != 0
    1,         2, 1, 2, 0, 2, 1, 2,  // both
};

// Lane masks that pick the row with apex k out of the three computed side by side (lane 0 holds
// the row with k = 2, lane 1 the one with k = 1, lane 2 the one with k = 0).
alignas(16) constexpr std::uint32_t kRowLane[3][4] = {
    {0, 0, ~0u, 0}, {0, ~0u, 0, 0}, {~0u, 0, 0, 0}};

// The row of the interval rule for one triangle's plane distances, by table.
inline unsigned apex(const Plane& p) {
  const unsigned positive = positive_products(p);
  // s != 0 as a mask: NaN compares unequal, as in scalar code.
  const unsigned nonzero =
      static_cast<unsigned>(_mm_movemask_ps(_mm_cmpneq_ps(p.dist, _mm_setzero_ps())));
  const unsigned index =
      (positive & 3) | (((positive >> 2) | nonzero) & 1) << 2 | ((nonzero >> 1) & 3) << 3;
  return kApex[index];
}

// Projection for the coplanar test: the axis along which |N| is largest is dropped. The plain
// nested form asks a0 > a1, then a0 > a2 (when true) or a2 > a1 (when false), all strict; the
// three answers index a table of (i0, i1) instead: |x| = |y| drops y, |x| = |z| drops z,
// |y| = |z| drops y, and a zero normal drops y.
inline void projection_axes(const float* N, int& i0, int& i1) {
  const float a0 = std::fabs(N[0]);
  const float a1 = std::fabs(N[1]);
  const float a2 = std::fabs(N[2]);
  // Index bits: a0 > a1, a0 > a2, a2 > a1. Entries i0 | i1 << 2.
  static constexpr unsigned char kAxes[8] = {
      0 | 2 << 2,  // y largest or tied: drop y
      0 | 1 << 2,  // x > y, x <= z: drop z
      0 | 2 << 2,  // (x > z without x > y) drop y
      1 | 2 << 2,  // x > y, x > z: drop x
      0 | 1 << 2,  // x <= y, z > y: drop z
      0 | 1 << 2,  // x > y, x <= z: drop z
      0 | 1 << 2,  // x <= y, z > y: drop z
      1 | 2 << 2,  // x > y, x > z: drop x
  };
  const unsigned index = static_cast<unsigned>(a0 > a1) | static_cast<unsigned>(a0 > a2) << 1 |
                         static_cast<unsigned>(a2 > a1) << 2;
  i0 = kAxes[index] & 3;
  i1 = kAxes[index] >> 2;
}

// Lanes 0..2 of a mask, as three bits.
inline int lanes3(__m128 mask) {
  return _mm_movemask_ps(mask) & 7;
}

}  // namespace

extern "C" int coplanar_tri_tri(const float N[3], const float V0[3], const float V1[3],
                                const float V2[3], const float U0[3], const float U1[3],
                                const float U2[3]) {
  // A missing point is bad input, not a reason to crash: such triangles share nothing.
  if (!N || !V0 || !V1 || !V2 || !U0 || !U1 || !U2) return 0;
  int i0, i1;
  projection_axes(N, i0, i1);

  // Projected coordinates; lane m of the vectors belongs to vertex Um (lane 3 unused, zero).
  const float vx[3] = {V0[i0], V1[i0], V2[i0]};
  const float vy[3] = {V0[i1], V1[i1], V2[i1]};
  const __m128 ux = _mm_setr_ps(U0[i0], U1[i0], U2[i0], 0);
  const __m128 uy = _mm_setr_ps(U0[i1], U1[i1], U2[i1], 0);
  // Edge Um -> Um+1 as R -> S: B = R - S. These depend on the second triangle alone, so the
  // plain form's per-pair values are computed once here, with the same single subtraction each.
  const __m128 ux_next = _mm_shuffle_ps(ux, ux, _MM_SHUFFLE(3, 0, 2, 1));
  const __m128 uy_next = _mm_shuffle_ps(uy, uy, _MM_SHUFFLE(3, 0, 2, 1));
  const __m128 bx = _mm_sub_ps(ux, ux_next);
  const __m128 by = _mm_sub_ps(uy, uy_next);
  const __m128 zero = _mm_setzero_ps();
  const __m128 sign = _mm_set1_ps(-0.0f);

  // Edge against edge: each first-triangle edge P -> Q against the three second-triangle edges
  // at once. The plain form stops at the first pair that meets; any pair meeting gives 1 either
  // way, and every value is a pure function of the points, so testing all nine is the same.
  int meets = 0;
  for (int j = 0; j < 3; ++j) {
    const int next = j == 2 ? 0 : j + 1;
    const __m128 ax = _mm_set1_ps(vx[next] - vx[j]);
    const __m128 ay = _mm_set1_ps(vy[next] - vy[j]);
    const __m128 cx = _mm_sub_ps(_mm_set1_ps(vx[j]), ux);
    const __m128 cy = _mm_sub_ps(_mm_set1_ps(vy[j]), uy);
    // f = Ay Bx - Ax By, d = By Cx - Bx Cy, e = Ax Cy - Ay Cx: two rounded products, then one
    // rounded difference, each.
    const __m128 f = _mm_sub_ps(_mm_mul_ps(ay, bx), _mm_mul_ps(ax, by));
    const __m128 d = _mm_sub_ps(_mm_mul_ps(by, cx), _mm_mul_ps(bx, cy));
    const __m128 e = _mm_sub_ps(_mm_mul_ps(ax, cy), _mm_mul_ps(ay, cx));
    // f > 0: 0 <= d <= f and 0 <= e <= f. f < 0: f <= d <= 0 and f <= e <= 0. Flipping the
    // sign of d, e and f by f's sign bit (an exact negation) turns the second case into the
    // first, so one set of compares serves both: f == 0 fails |f| > 0, a zero d or e of either
    // sign passes ">= 0" as it passes "<= 0", and NaN fails every compare, as in scalar code.
    // The unused lane has B = 0, so f is zero (or NaN) there and never meets.
    const __m128 f_sign = _mm_and_ps(f, sign);
    const __m128 f_abs = _mm_xor_ps(f, f_sign);
    const __m128 d_flipped = _mm_xor_ps(d, f_sign);
    const __m128 e_flipped = _mm_xor_ps(e, f_sign);
    const __m128 meets_here = _mm_and_ps(
        _mm_and_ps(_mm_cmpgt_ps(f_abs, zero),
                   _mm_and_ps(_mm_cmpge_ps(d_flipped, zero), _mm_cmple_ps(d_flipped, f_abs))),
        _mm_and_ps(_mm_cmpge_ps(e_flipped, zero), _mm_cmple_ps(e_flipped, f_abs)));
    meets |= lanes3(meets_here);
  }
  if (meets) return 1;

  // Containment: V0 inside the second triangle (lanes of the U edges), then U0 inside the first
  // (lanes of the V edges). For the edge Ta -> Tb: alpha = Tb[i1] - Ta[i1],
  // beta = -(Tb[i0] - Ta[i0]), gamma = (-alpha) Ta[i0] - beta Ta[i1] and the side value
  // (alpha P[i0] + beta P[i1]) + gamma, each rounded as it is formed; negation is exact.
  const __m128 vxs = _mm_setr_ps(vx[0], vx[1], vx[2], 0);
  const __m128 vys = _mm_setr_ps(vy[0], vy[1], vy[2], 0);
  auto sides = [&](__m128 tx, __m128 ty, float px, float py) {
    const __m128 tx_next = _mm_shuffle_ps(tx, tx, _MM_SHUFFLE(3, 0, 2, 1));
    const __m128 ty_next = _mm_shuffle_ps(ty, ty, _MM_SHUFFLE(3, 0, 2, 1));
    const __m128 alpha = _mm_sub_ps(ty_next, ty);
    const __m128 beta = _mm_xor_ps(_mm_sub_ps(tx_next, tx), sign);
    const __m128 gamma = _mm_sub_ps(_mm_mul_ps(_mm_xor_ps(alpha, sign), tx), _mm_mul_ps(beta, ty));
    return _mm_add_ps(
        _mm_add_ps(_mm_mul_ps(alpha, _mm_set1_ps(px)), _mm_mul_ps(beta, _mm_set1_ps(py))), gamma);
  };
  // Inside when side0 side1 > 0 and side0 side2 > 0 with exact products: all three side values
  // non-zero and of one sign. Signs are compared directly, which is that rule exactly (a NaN side
  // fails both compares, as its product would).
  auto inside = [&](__m128 s) {
    return lanes3(_mm_cmpgt_ps(s, zero)) == 7 || lanes3(_mm_cmplt_ps(s, zero)) == 7;
  };
  if (inside(sides(ux, uy, vx[0], vy[0]))) return 1;
  if (inside(sides(vxs, vys, _mm_cvtss_f32(ux), _mm_cvtss_f32(uy)))) return 1;
  return 0;
}

extern "C" int tri_tri_intersect(const float V0[3], const float V1[3], const float V2[3],
                                 const float U0[3], const float U1[3], const float U2[3]) {
  if (!V0 || !V1 || !V2 || !U0 || !U1 || !U2) return 0;  // bad input: no crash, no contact
  // Plane of the first triangle, and where the second triangle's vertices lie against it; the
  // second plane is formed only when U is not wholly on one side of the first. The common
  // rejections are decided here, before any other work.
  const __m128 v0 = load_point(V0), v1 = load_point(V1), v2 = load_point(V2);
  const __m128 u0 = load_point(U0), u1 = load_point(U1), u2 = load_point(U2);
  const Plane first = plane(v0, v1, v2, u0, u1, u2);
  if ((positive_products(first) & 3) == 3) return 0;
  const Plane second = plane(u0, u1, u2, v0, v1, v2);
  if ((positive_products(second) & 3) == 3) return 0;

  // Apex of each triangle by table. The plain form computes the first triangle's interval and
  // then the second's, going to the coplanar test as soon as either has all distances zero;
  // intervals are pure values, so asking both first and then branching once gives the same.
  const unsigned v_apex = apex(second);  // V's distances are to the second plane
  const unsigned u_apex = apex(first);
  if (v_apex == kCoplanar || u_apex == kCoplanar) {
    float n1[4];
    _mm_storeu_ps(n1, first.normal);
    return coplanar_tri_tri(n1, V0, V1, V2, U0, U1, U2);
  }

  // Direction of the intersection line, and its axis of largest magnitude: axis 1 if
  // |D.y| > |D.x|, then axis 2 if |D.z| beats the larger so far; strict, so ties go low. The two
  // answers index a table rather than steer branches.
  const __m128 d = _mm_andnot_ps(_mm_set1_ps(-0.0f), cross(first.normal, second.normal));
  const float bx = _mm_cvtss_f32(d);
  const float by = _mm_cvtss_f32(_mm_shuffle_ps(d, d, _MM_SHUFFLE(1, 1, 1, 1)));
  const float bz = _mm_cvtss_f32(_mm_shuffle_ps(d, d, _MM_SHUFFLE(2, 2, 2, 2)));
  const unsigned y_wins = by > bx;
  const float largest = y_wins ? by : bx;  // one compare-and-select, no branch
  static constexpr unsigned char kAxis[4] = {0, 1, 2, 2};
  const unsigned axis = kAxis[y_wins | static_cast<unsigned>(bz > largest) << 1];

  // Project onto that axis: one coordinate per vertex.
  const __m128 vp = _mm_setr_ps(V0[axis], V1[axis], V2[axis], 0);
  const __m128 up = _mm_setr_ps(U0[axis], U1[axis], U2[axis], 0);
  const __m128 vs = second.dist;
  const __m128 us = first.dist;

  // Interval ends: p_k + ((p_a - p_k) s_k) / (s_k - s_a), the difference scaled by s_k before the
  // division, every step rounded as in the plain form. Rather than wait for the apex to pick the
  // operands, all three rows are computed side by side, lanes (k, a) = (2, 0), (1, 0), (0, 1) for
  // the first end and (k, b) = (2, 1), (1, 2), (0, 2) for the second, and the apex then picks a
  // lane by mask. The rows not chosen may divide by zero; their lanes are discarded unread.
  auto ends_of_all_rows = [](__m128 p, __m128 s, __m128& first, __m128& second) {
    const __m128 pk = _mm_shuffle_ps(p, p, _MM_SHUFFLE(3, 0, 1, 2));
    const __m128 sk = _mm_shuffle_ps(s, s, _MM_SHUFFLE(3, 0, 1, 2));
    const __m128 pa = _mm_shuffle_ps(p, p, _MM_SHUFFLE(3, 1, 0, 0));
    const __m128 sa = _mm_shuffle_ps(s, s, _MM_SHUFFLE(3, 1, 0, 0));
    const __m128 pb = _mm_shuffle_ps(p, p, _MM_SHUFFLE(3, 2, 2, 1));
    const __m128 sb = _mm_shuffle_ps(s, s, _MM_SHUFFLE(3, 2, 2, 1));
    first = _mm_add_ps(pk, _mm_div_ps(_mm_mul_ps(_mm_sub_ps(pa, pk), sk), _mm_sub_ps(sk, sa)));
    second = _mm_add_ps(pk, _mm_div_ps(_mm_mul_ps(_mm_sub_ps(pb, pk), sk), _mm_sub_ps(sk, sb)));
  };
  __m128 v_first, v_second, u_first, u_second;
  ends_of_all_rows(vp, vs, v_first, v_second);
  ends_of_all_rows(up, us, u_first, u_second);
  const __m128 v_lane = _mm_load_ps(reinterpret_cast<const float*>(kRowLane[v_apex]));
  const __m128 u_lane = _mm_load_ps(reinterpret_cast<const float*>(kRowLane[u_apex]));
  // Keep the chosen lane of each (the others become +0), then OR across lanes: a transpose
  // brings each vector's lanes into one column. The chosen value's bits come through unchanged.
  __m128 e0 = _mm_and_ps(v_first, v_lane), e1 = _mm_and_ps(v_second, v_lane);
  __m128 e2 = _mm_and_ps(u_first, u_lane), e3 = _mm_and_ps(u_second, u_lane);
  _MM_TRANSPOSE4_PS(e0, e1, e2, e3);
  // Lanes (V first end, V second end, U first end, U second end).
  const __m128 ends = _mm_or_ps(_mm_or_ps(e0, e1), e2);

  // Order each interval: the plain form swaps the ends when first > second. min(second, first)
  // picks second exactly when second < first, i.e. first > second, and max(first, second) picks
  // first in that same case; otherwise both keep their places, NaN and signed zeros included.
  const __m128 first_ends = _mm_shuffle_ps(ends, ends, _MM_SHUFFLE(2, 2, 0, 0));
  const __m128 second_ends = _mm_shuffle_ps(ends, ends, _MM_SHUFFLE(3, 3, 1, 1));
  const __m128 lo = _mm_min_ps(second_ends, first_ends);  // lanes (V lo, V lo, U lo, U lo)
  const __m128 hi = _mm_max_ps(first_ends, second_ends);  // lanes (V hi, V hi, U hi, U hi)
  // Closed intervals: apart only when V hi < U lo or U hi < V lo.
  const __m128 hi_swapped = _mm_shuffle_ps(hi, hi, _MM_SHUFFLE(0, 0, 2, 2));  // U hi, .., V hi
  const int apart = _mm_movemask_ps(_mm_cmplt_ps(hi_swapped, lo));
  return (apart & 5) == 0;
}
