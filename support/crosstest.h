// Triangle-triangle intersection: does a pair of triangles in space touch or intersect?
// Exported with plain C symbol names; both functions are pure, allocate nothing and keep no state.
// Points are three consecutive floats x, y, z; the test only ever reads them. A null pointer
// anywhere gives 0.
#ifndef SKY_SUPPORT_CROSSTEST_H
#define SKY_SUPPORT_CROSSTEST_H

#ifdef __cplusplus
extern "C" {
#endif

// 1 when triangle (V0, V1, V2) and triangle (U0, U1, U2) share at least one point, else 0.
// Plane distances (unnormalised) below 1e-6 count as zero, so a near miss can count as touching.
// Degenerate and non-finite input takes the same steps as any other; what those steps give:
// - A NaN in any coordinate gives 1: comparisons with NaN are false, and a pair is only ever
//   ruled apart by a comparison that holds.
// - An infinite coordinate gives 1 where the arithmetic forms a NaN from it (inf - inf, 0 * inf),
//   and otherwise follows the signs as finite points do.
// - A triangle of zero area (repeated or collinear corners) has a zero normal: every distance to
//   its plane is 0, and the pair goes to the coplanar test below with the first triangle's
//   normal. When that is the zero one, the test projects along y, so the answer can depend on
//   the order: a point inside a triangle of the x-y plane gives 0 as the first triangle and 1 as
//   the second, and a segment may touch a triangle that lies far from it in y.
int tri_tri_intersect(const float V0[3], const float V1[3], const float V2[3], const float U0[3],
                      const float U1[3], const float U2[3]);

// 1 when the two triangles, taken as lying in one plane with normal N (any length), overlap or
// touch, else 0. Only the magnitudes of N's components are used, to drop one axis: if
// |Nx| > |Ny|, x when |Nx| > |Nz| and z otherwise; else z when |Nz| > |Ny| and y otherwise. The
// comparisons are strict and false with NaN, so ties and a zero normal drop y or z as this reads.
// Nothing checks that the points lie in one plane. An edge of zero length meets nothing, and an
// edge or corner with a NaN in a kept coordinate never counts as touching.
int coplanar_tri_tri(const float N[3], const float V0[3], const float V1[3], const float V2[3],
                     const float U0[3], const float U1[3], const float U2[3]);

#ifdef __cplusplus
}
#endif

#endif
