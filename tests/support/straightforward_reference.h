// The triangle test and the projection pair written plainly, step by step as their rules read:
// the yardstick that the support library's faster forms must match bit for bit, and beside which
// the benchmarks time them. Same arguments and results as the library functions.
#ifndef SKY_TESTS_STRAIGHTFORWARD_REFERENCE_H
#define SKY_TESTS_STRAIGHTFORWARD_REFERENCE_H

namespace straightforward {

int tri_tri_intersect(const float V0[3], const float V1[3], const float V2[3], const float U0[3],
                      const float U1[3], const float U2[3]);
int coplanar_tri_tri(const float N[3], const float V0[3], const float V1[3], const float V2[3],
                     const float U0[3], const float U1[3], const float U2[3]);
int project(float objx, float objy, float objz, const float model[16], const float proj[16],
            const int viewport[4], float* winx, float* winy, float* winz);
int unproject(float winx, float winy, float winz, const float model[16], const float proj[16],
              const int viewport[4], float* objx, float* objy, float* objz);

}  // namespace straightforward

#endif
