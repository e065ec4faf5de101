// Single-precision gluProject / gluUnProject with the usual formulas, every value rounded as the
// plain form rounds it; failures return 0 and write nothing. No state, no allocation: matrices
// are multiplied and inverted anew on every call, in SSE2 registers, four lanes per operation.
#include "project.h"

#include <emmintrin.h>

namespace {

// Four floats side by side. Each lane of an SSE2 operation rounds exactly as the same scalar
// operation (IEEE single, round to nearest; the module builds with -ffp-contract=off, so no
// fused multiply-add), so values that the formulas compute independently of each other, such as
// the four rows of a matrix-vector product or the columns of one row operation, can be computed
// together without changing a single bit.
using V4 = __m128;

inline V4 splat(float x) {
  return _mm_set1_ps(x);
}
template <int lane>
inline V4 broadcast(V4 v) {
  return _mm_shuffle_ps(v, v, _MM_SHUFFLE(lane, lane, lane, lane));
}
template <int lane>
inline float get(V4 v) {
  return _mm_cvtss_f32(broadcast<lane>(v));
}
// Lanes of `then` where mask is set, of `otherwise` elsewhere.
inline V4 select(V4 mask, V4 then, V4 otherwise) {
  return _mm_or_ps(_mm_and_ps(mask, then), _mm_andnot_ps(mask, otherwise));
}
inline V4 magnitude(V4 v) {
  return _mm_andnot_ps(_mm_set1_ps(-0.0f), v);
}

// m * (x, y, z, w): lane i is m[i] x + m[4 + i] y + m[8 + i] z + m[12 + i] w, summed left to
// right, which is the plain row-by-row sum done for the four rows at once. out and in need not
// differ any more, but nothing relies on that.
inline V4 transform_point(const float m[16], V4 x, V4 y, V4 z, V4 w) {
  const V4 sum01 = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(m), x), _mm_mul_ps(_mm_loadu_ps(m + 4), y));
  const V4 sum012 = _mm_add_ps(sum01, _mm_mul_ps(_mm_loadu_ps(m + 8), z));
  return _mm_add_ps(sum012, _mm_mul_ps(_mm_loadu_ps(m + 12), w));
}

// Columns of a * b: column j is the transform of b's column j by a, i.e. element (i, j) is
// a(i,0) b(0,j) + a(i,1) b(1,j) + a(i,2) b(2,j) + a(i,3) b(3,j) summed left to right.
inline void matmul(V4 product[4], const float a[16], const float b[16]) {
  for (int j = 0; j < 4; ++j) {
    const V4 column = _mm_loadu_ps(b + 4 * j);
    product[j] = transform_point(a, broadcast<0>(column), broadcast<1>(column),
                                 broadcast<2>(column), broadcast<3>(column));
  }
}

// Exchange two rows (both halves) when `exchange` is set in every lane. The plain form swaps
// row references; keeping rows in registers and exchanging their contents by mask yields the
// same rows in the same places without a branch that random matrices would mispredict.
inline void exchange_if(V4 exchange, V4& a_left, V4& a_right, V4& b_left, V4& b_right) {
  const V4 left = _mm_and_ps(exchange, _mm_xor_ps(a_left, b_left));
  const V4 right = _mm_and_ps(exchange, _mm_xor_ps(a_right, b_right));
  a_left = _mm_xor_ps(a_left, left), b_left = _mm_xor_ps(b_left, left);
  a_right = _mm_xor_ps(a_right, right), b_right = _mm_xor_ps(b_right, right);
}

// Mask of every lane: |upper[col]| < |lower[col]|, the plain form's "if |lower| > |upper|".
template <int col>
inline V4 larger_below(V4 upper, V4 lower) {
  return broadcast<col>(_mm_cmplt_ps(magnitude(upper), magnitude(lower)));
}

// row - m * pivot in every column, the plain form's r[c] -= m * s.
inline V4 eliminate(V4 row, V4 m, V4 pivot) {
  return _mm_sub_ps(row, _mm_mul_ps(m, pivot));
}
// The same for identity-half columns, but a column whose pivot entry is exactly zero keeps its
// old value, as the plain form skips it: subtracting m * 0 is not a no-op, since it turns -0
// into +0 and an infinite or NaN multiplier into NaN.
inline V4 eliminate_unless_zero(V4 row, V4 m, V4 pivot) {
  return select(_mm_cmpeq_ps(pivot, _mm_setzero_ps()), row, eliminate(row, m, pivot));
}

// Gauss-Jordan elimination with row exchanges chosen by magnitude, on the product's rows held as
// left halves (the matrix) and right halves (the identity) in registers. Each step is the plain
// form's, in its order; a row operation runs over four columns at once. Columns of a left half
// that the plain form leaves alone (those left of the pivot, never read again) receive values
// here that nothing reads. Any pivot that is not exactly zero is accepted. On success the
// inverse's columns are written to `inverse`.
inline bool invert_matrix(const V4 columns[4], V4 inverse[4]) {
  // Rows of the matrix from its columns.
  V4 l0 = columns[0], l1 = columns[1], l2 = columns[2], l3 = columns[3];
  _MM_TRANSPOSE4_PS(l0, l1, l2, l3);
  V4 r0 = _mm_setr_ps(1, 0, 0, 0), r1 = _mm_setr_ps(0, 1, 0, 0);
  V4 r2 = _mm_setr_ps(0, 0, 1, 0), r3 = _mm_setr_ps(0, 0, 0, 1);

  // Column 0: bubble the largest magnitude up to row 0; on a tie the upper row stays. The three
  // decisions depend only on the magnitudes in column 0, so they are taken from that column
  // before any row moves: after "exchange rows 3 and 2 if |a3| > |a2|", row 2 holds the
  // magnitude (|a3| > |a2| ? |a3| : |a2|), which is exactly max(|a3|, |a2|) as SSE2 computes it
  // (it returns its second operand unless the first is greater, NaN included); likewise for the
  // next step. The rows then move in the plain order.
  {
    const V4 a = magnitude(columns[0]);  // lane i: |element (i, 0)|
    const V4 a0 = broadcast<0>(a), a1 = broadcast<1>(a), a2 = broadcast<2>(a), a3 = broadcast<3>(a);
    const V4 in_row2 = _mm_max_ps(a3, a2);
    const V4 in_row1 = _mm_max_ps(in_row2, a1);
    exchange_if(_mm_cmpgt_ps(a3, a2), l3, r3, l2, r2);
    exchange_if(_mm_cmpgt_ps(in_row2, a1), l2, r2, l1, r1);
    exchange_if(_mm_cmpgt_ps(in_row1, a0), l1, r1, l0, r0);
  }
  const float p0 = get<0>(l0);
  if (p0 == 0.0f) return false;
  {
    // m1, m2, m3 = r1[0] / r0[0], r2[0] / r0[0], r3[0] / r0[0]: three divisions in one.
    const V4 m = _mm_div_ps(_mm_setr_ps(get<0>(l1), get<0>(l2), get<0>(l3), 0), splat(p0));
    const V4 m1 = broadcast<0>(m), m2 = broadcast<1>(m), m3 = broadcast<2>(m);
    l1 = eliminate(l1, m1, l0), l2 = eliminate(l2, m2, l0), l3 = eliminate(l3, m3, l0);
    r1 = eliminate_unless_zero(r1, m1, r0);
    r2 = eliminate_unless_zero(r2, m2, r0);
    r3 = eliminate_unless_zero(r3, m3, r0);
  }

  exchange_if(larger_below<1>(l2, l3), l3, r3, l2, r2);
  exchange_if(larger_below<1>(l1, l2), l2, r2, l1, r1);
  const float p1 = get<1>(l1);
  if (p1 == 0.0f) return false;
  {
    const V4 m = _mm_div_ps(_mm_setr_ps(get<1>(l2), get<1>(l3), 0, 0), splat(p1));
    const V4 m2 = broadcast<0>(m), m3 = broadcast<1>(m);
    l2 = eliminate(l2, m2, l1), l3 = eliminate(l3, m3, l1);
    r2 = eliminate_unless_zero(r2, m2, r1);
    r3 = eliminate_unless_zero(r3, m3, r1);
  }

  exchange_if(larger_below<2>(l2, l3), l3, r3, l2, r2);
  const float p2 = get<2>(l2);
  if (p2 == 0.0f) return false;
  {
    const V4 m3 = splat(get<2>(l3) / p2);  // no skipping in this pass
    l3 = eliminate(l3, m3, l2);
    r3 = eliminate(r3, m3, r2);
  }
  const float p3 = get<3>(l3);
  if (p3 == 0.0f) return false;

  // Back substitution on the right halves, in the plain order; each reciprocal is a float and
  // every product and difference is rounded as there. The multipliers come from the left halves,
  // which back substitution does not change.
  r3 = _mm_mul_ps(r3, splat(1.0f / p3));
  r2 = _mm_mul_ps(splat(1.0f / p2), _mm_sub_ps(r2, _mm_mul_ps(r3, broadcast<3>(l2))));
  r1 = _mm_sub_ps(r1, _mm_mul_ps(r3, broadcast<3>(l1)));
  r0 = _mm_sub_ps(r0, _mm_mul_ps(r3, broadcast<3>(l0)));
  r1 = _mm_mul_ps(splat(1.0f / p1), _mm_sub_ps(r1, _mm_mul_ps(r2, broadcast<2>(l1))));
  r0 = _mm_sub_ps(r0, _mm_mul_ps(r2, broadcast<2>(l0)));
  r0 = _mm_mul_ps(splat(1.0f / p0), _mm_sub_ps(r0, _mm_mul_ps(r1, broadcast<1>(l0))));

  // Element (i, j) of the inverse is row i's right half at j: the columns are the transpose.
  _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
  inverse[0] = r0, inverse[1] = r1, inverse[2] = r2, inverse[3] = r3;
  return true;
}

}  // namespace

int gluProject(float objx, float objy, float objz, const float model[16], const float proj[16],
               const int viewport[4], float* winx, float* winy, float* winz) {
  // A missing matrix, viewport or output is bad input: fail rather than crash.
  if (!model || !proj || !viewport || !winx || !winy || !winz) return 0;
  // eye = model-view * (x, y, z, 1), clip = projection * eye; four rows at a time.
  const V4 eye = transform_point(model, splat(objx), splat(objy), splat(objz), splat(1.0f));
  const V4 clip = transform_point(proj, broadcast<0>(eye), broadcast<1>(eye), broadcast<2>(eye),
                                  broadcast<3>(eye));
  const float w = get<3>(clip);
  if (w == 0.0f) return 0;

  // The three divisions by w in one; lane 3 divides w by itself and is not used.
  const V4 ndc = _mm_div_ps(clip, splat(w));

  // Scale by the viewport size first, then halve, then add the corner.
  *winx = static_cast<float>(viewport[0]) +
          ((1.0f + get<0>(ndc)) * static_cast<float>(viewport[2])) / 2.0f;
  *winy = static_cast<float>(viewport[1]) +
          ((1.0f + get<1>(ndc)) * static_cast<float>(viewport[3])) / 2.0f;
  *winz = (1.0f + get<2>(ndc)) / 2.0f;
  return 1;
}

int gluUnProject(float winx, float winy, float winz, const float model[16], const float proj[16],
                 const int viewport[4], float* objx, float* objy, float* objz) {
  if (!model || !proj || !viewport || !objx || !objy || !objz) return 0;
  // A viewport without area maps every window point to infinity or NaN; report it as a
  // failure rather than hand back coordinates that are not finite.
  if (viewport[2] == 0 || viewport[3] == 0) return 0;

  const float in_x =
      ((winx - static_cast<float>(viewport[0])) * 2.0f) / static_cast<float>(viewport[2]) - 1.0f;
  const float in_y =
      ((winy - static_cast<float>(viewport[1])) * 2.0f) / static_cast<float>(viewport[3]) - 1.0f;
  const float in_z = 2.0f * winz - 1.0f;

  // projection * model-view, then its inverse, both kept in registers: no matrix is copied.
  V4 product[4], inverse[4];
  matmul(product, proj, model);
  if (!invert_matrix(product, inverse)) return 0;

  // inverse * (x, y, z, 1): lane i is inv(i,0) x + inv(i,1) y + inv(i,2) z + inv(i,3) 1.
  const V4 sum01 =
      _mm_add_ps(_mm_mul_ps(inverse[0], splat(in_x)), _mm_mul_ps(inverse[1], splat(in_y)));
  const V4 sum012 = _mm_add_ps(sum01, _mm_mul_ps(inverse[2], splat(in_z)));
  const V4 out = _mm_add_ps(sum012, _mm_mul_ps(inverse[3], splat(1.0f)));
  const float w = get<3>(out);
  if (w == 0.0f) return 0;

  const V4 object = _mm_div_ps(out, splat(w));  // three divisions in one; lane 3 unused
  *objx = get<0>(object);
  *objy = get<1>(object);
  *objz = get<2>(object);
  return 1;
}
