// support_user.cpp — a program outside the tree using the installed support library: the
// triangle test, the single-precision projection there and back, a string helper and degree
// trigonometry. Prints one line per check and ends with status 0 only when every one holds.
#include <crosstest.h>
#include <project.h>
#include <shared.h>
#include <textops.h>

#include <cmath>
#include <cstdio>

int main() {
  int failures = 0;
  auto check = [&failures](bool ok, const char* what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
    failures += ok ? 0 : 1;
  };

  const float a0[3] = {0, 0, 0}, a1[3] = {2, 0, 0}, a2[3] = {0, 2, 0};
  const float b0[3] = {0.5f, 0.5f, -1}, b1[3] = {0.5f, 0.5f, 1}, b2[3] = {1, 0.2f, 0};
  const float c0[3] = {0, 0, 5}, c1[3] = {1, 0, 5}, c2[3] = {0, 1, 5};
  check(tri_tri_intersect(a0, a1, a2, b0, b1, b2) == 1, "crossing triangles meet");
  check(tri_tri_intersect(a0, a1, a2, c0, c1, c2) == 0, "parallel triangles apart do not");

  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const int viewport[4] = {0, 0, 200, 100};
  float wx = 0, wy = 0, wz = 0, ox = 0, oy = 0, oz = 0;
  check(gluProject(0.5f, -0.5f, 0.25f, identity, identity, viewport, &wx, &wy, &wz) == 1 &&
            wx == 150 && wy == 25 && wz == 0.625f,
        "a point projects into the viewport");
  check(gluUnProject(wx, wy, wz, identity, identity, viewport, &ox, &oy, &oz) == 1 &&
            std::fabs(ox - 0.5f) < 1e-6f && std::fabs(oy + 0.5f) < 1e-6f &&
            std::fabs(oz - 0.25f) < 1e-6f,
        "and unprojects back");

  check(Upper("sky") == "SKY" && Split("a,b,c", ",", 2) == "b", "string helpers");
  check(std::fabs(sindeg(30) - 0.5) < 1e-12, "degree trigonometry");
  return failures == 0 ? 0 : 1;
}
