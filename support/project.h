// Projection of points between object and window coordinates, entirely in single precision.
// C++ linkage on purpose: the exported symbols carry the float parameter lists, so these live
// beside a GL utility library's double-precision functions of the same names without a clash.
#ifndef SKY_SUPPORT_PROJECT_H
#define SKY_SUPPORT_PROJECT_H

// Matrices are 16 floats in column-major order (element (row r, column c) at index 4c + r);
// the viewport is x, y, width, height. Window z is 0 on the near plane and 1 on the far plane.

// Object point -> window point. Returns 1, or 0 when the clip-space w is exactly zero or any
// pointer is null; on 0 the three outputs are left untouched. Nothing else fails: a point behind
// the eye (w < 0) projects too, mirrored; a w near zero gives huge or infinite coordinates; NaN
// or infinite input gives NaN or infinite output; a viewport without area maps to its corner.
int gluProject(float objx, float objy, float objz, const float model[16], const float proj[16],
               const int viewport[4], float* winx, float* winy, float* winz);

// Window point -> object point. Returns 1, or 0 when any pointer is null, the viewport has zero
// width or height, the resulting w is exactly zero, or inverting projection * model-view (Gauss-
// Jordan, rows exchanged for the largest magnitude) meets a pivot that is exactly zero; on 0 the
// three outputs are left untouched. That pivot is the only test of singularity: a singular
// matrix whose rounding leaves a non-zero pivot is inverted anyway and gives 1 with huge,
// meaningless coordinates, and a tiny pivot (2^-100) of an invertible one is used as it is.
// NaN is never a zero pivot or a zero w: NaN input gives 1 and NaN outputs unless a failure above
// comes first.
int gluUnProject(float winx, float winy, float winz, const float model[16], const float proj[16],
                 const int viewport[4], float* objx, float* objy, float* objz);

#endif
