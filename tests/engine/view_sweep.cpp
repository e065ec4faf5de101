/* view_sweep.cpp — draws the demo's scene from one view with the engine's visibility tests on
   and off, and checks both frames: equal within the filter's rounding, ground and sky whole,
   no dot at the zenith. */
#include "view_sweep.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <sstream>

#include "scene/engine_state.h"
#include "libs/2d/overlay.h"
#include "sky.h"

namespace {

constexpr double kSunAngles[4] = {100, 160, 250, 330};
constexpr float kPitchMin = -30, kPitchMax = 90;
constexpr double kGroundHeight = 10;  // the demo's ground lies 10 units below the camera
// Lines of sight this far (sine of the angle) below or above the horizon are surely ground or
// sky: about a pixel and a half, clear of the horizon's own row.
constexpr double kHorizonMargin = 0.003;
constexpr int kGroundTolerance = 8;  // levels the ground may differ from its own colour
constexpr int kSavingsTolerance = 2;
constexpr int kDotTolerance = 4;
constexpr int kMaxDaySteps = 4000;     // more than a whole day and a half at the normal pace
constexpr double kZenithInView = 0.2;  // the zenith checked from pitches above about 12 degrees
constexpr double kStarsShown = 0.1;    // the share of the star field in the zenith's colour

double g_sun = -1;  // the sun angle the demo's day was last stepped to

std::vector<std::uint8_t> Draw(bool visibility_tests) {
  e3d::state().visibility_tests = visibility_tests;
  RenderWorld();
  std::vector<std::uint8_t> px = ReadFrame();
  e3d::state().visibility_tests = true;
  return px;
}

struct Vec {
  double x, y, z;
};

// The camera's axes in the world for the demo's pitch and yaw: left-handed, positive yaw turns
// forward towards -x, positive pitch lifts it towards +y.
struct Axes {
  Vec right, up, forward;
};
Axes CameraAxes(float pitch, float yaw) {
  const double p = pitch * M_PI / 180, y = yaw * M_PI / 180;
  const Vec f{-std::sin(y) * std::cos(p), std::sin(p), std::cos(y) * std::cos(p)};
  const Vec r{std::cos(y), 0, std::sin(y)};
  const Vec u{f.y * r.z - f.z * r.y, f.z * r.x - f.x * r.z, f.x * r.y - f.y * r.x};
  return Axes{r, u, f};
}

Vec Sight(const Axes& a, int x, int y, int w, int h) {
  const double sx = (x + 0.5) / w * 2 - 1;
  const double sy = ((y + 0.5) / h * 2 - 1) * h / w;  // 90 degrees across, square pixels
  return Vec{a.right.x * sx + a.up.x * sy + a.forward.x, a.right.y * sx + a.up.y * sy + a.forward.y,
             a.right.z * sx + a.up.z * sy + a.forward.z};
}

// The sine of the angle above the horizon of the line of sight through pixel (x, y), rows
// counted from the bottom.
double Elevation(const Axes& a, int x, int y, int w, int h) {
  const Vec d = Sight(a, x, y, w, h);
  return d.y / std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

}  // namespace

std::array<double, 3> SightLine(float pitch, float yaw, int x, int y) {
  const Vec d = Sight(CameraAxes(pitch, yaw), x, y, OGL::SCRX, OGL::SCRY);
  return {d.x, d.y, d.z};
}

void ResetDay(long steps) {
  SUNANGLE = 90.0;
  STARALPHA = 1.0;
  SUNALPHA = 0.0;
  STARBIT = 0;
  SUNBIT = 0;
  for (long i = 0; i < steps; ++i) UPDATESKY();
}

void DayAt(double angle) {
  ResetDay(0);
  bool wrapped = false;
  for (int i = 0; i < kMaxDaySteps; ++i) {
    const double before = SUNANGLE;
    UPDATESKY();
    if (SUNANGLE < before) wrapped = true;
    if ((wrapped || angle >= 90.0) && SUNANGLE >= angle) return;
  }
}

std::vector<std::uint8_t> ReadFrame() {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(OGL::SCRX) * OGL::SCRY * 3);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, OGL::SCRX, OGL::SCRY, GL_RGB, GL_UNSIGNED_BYTE, px.data());
  return px;
}

std::vector<SweepView> SeededViews(unsigned seed, int count) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> yaw(0, 359), sun(0, 3);
  std::uniform_real_distribution<float> pitch(kPitchMin, kPitchMax);
  std::vector<SweepView> views;
  for (int i = 0; i < count; ++i) {
    const double angle = kSunAngles[sun(random)];
    const float p = pitch(random);
    views.push_back(SweepView{angle, p, static_cast<float>(yaw(random))});
  }
  std::stable_sort(views.begin(), views.end(),
                   [](const SweepView& a, const SweepView& b) { return a.sun < b.sun; });
  return views;
}

std::vector<SweepView> AllViews(int pitch_step) {
  std::vector<SweepView> views;
  for (const double sun : kSunAngles) {
    for (int pitch = static_cast<int>(kPitchMin); pitch <= kPitchMax; pitch += pitch_step) {
      for (int yaw = 0; yaw < 360; ++yaw)
        views.push_back(SweepView{sun, static_cast<float>(pitch), static_cast<float>(yaw)});
    }
  }
  return views;
}

std::string ViewFindings::Describe(const SweepView& v) const {
  std::ostringstream out;
  out << "sun " << v.sun << ", pitch " << v.pitch << ", yaw " << v.yaw << ": savings differ by "
      << savings_worst << ", ground holes " << ground_holes << " px, sky holes " << sky_holes
      << " px";
  if (zenith_checked) out << ", zenith dot " << zenith_dot;
  return out.str();
}

bool ViewFindings::Fails() const {
  return savings_worst > kSavingsTolerance || ground_holes > 0 || sky_holes > 0 ||
         zenith_dot > kDotTolerance;
}

ViewFindings CheckView(const SweepView& view) {
  if (view.sun != g_sun) {
    DayAt(view.sun);
    g_sun = view.sun;
  }
  RotateEntity(CAMERA, view.pitch, view.yaw, 0, 0);
  CameraRange(CAMERA, 1, 1e10f);
  UpdateWorld(1);
  const std::vector<std::uint8_t> plain = Draw(false);
  const std::vector<std::uint8_t> saved = Draw(true);
  SCREENSYNC();
  const int w = OGL::SCRX, h = OGL::SCRY;
  ViewFindings found;
  for (std::size_t i = 0; i < plain.size(); ++i)
    found.savings_worst = std::max(found.savings_worst, std::abs(plain[i] - saved[i]));

  // The ground is one colour: flat, lit alike all over. Take it from the pixel whose line of
  // sight falls most steeply.
  const Axes axes = CameraAxes(view.pitch, view.yaw);
  auto at = [&](const std::vector<std::uint8_t>& px, int x, int y, int c) {
    return static_cast<int>(px[(static_cast<std::size_t>(y) * w + x) * 3 + c]);
  };
  int gx = 0, gy = 0;
  double lowest = 1;
  for (const int x : {0, w / 2, w - 1}) {
    for (const int y : {0, h / 2, h - 1}) {
      const double e = Elevation(axes, x, y, w, h);
      if (e < lowest) lowest = e, gx = x, gy = y;
    }
  }
  for (const std::vector<std::uint8_t>* frame : {&plain, &saved}) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const double e = Elevation(axes, x, y, w, h);
        if (e < -kHorizonMargin && lowest < -kHorizonMargin) {
          for (int c = 0; c < 3; ++c) {
            if (std::abs(at(*frame, x, y, c) - at(*frame, gx, gy, c)) > kGroundTolerance) {
              ++found.ground_holes;
              break;
            }
          }
        } else if (e > kHorizonMargin && at(*frame, x, y, 0) == 0 && at(*frame, x, y, 1) == 0 &&
                   at(*frame, x, y, 2) == 0) {
          ++found.sky_holes;  // the clear colour: nothing was drawn there
        }
      }
    }
  }

  // The zenith: where the sky spheres' pole fans meet. Its pixels against a ring round them.
  const double p = view.pitch * M_PI / 180;
  const double depth = std::sin(p);  // the zenith (0, 1, 0) in view space: (0, cos p, sin p)
  // The star field is an image tiled twice from pole to pole: where it shows through the sky
  // spheres, the zenith is a seam of its own tiling, like the horizon, and is not checked.
  const double stars_share = SUNALPHA * (1 - STARALPHA);
  if (depth > kZenithInView && stars_share < kStarsShown) {
    const double zx = w / 2.0, zy = h / 2.0 + std::cos(p) / depth * w / 2.0;
    const int cx = static_cast<int>(std::floor(zx)), cy = static_cast<int>(std::floor(zy));
    constexpr int kRing = 4;
    if (cx - kRing >= 0 && cx + kRing < w && cy - kRing >= 0 && cy + kRing < h) {
      found.zenith_checked = true;
      for (int c = 0; c < 3; ++c) {
        double ring = 0;
        int n = 0;
        for (int dy = -kRing; dy <= kRing; ++dy) {
          for (int dx = -kRing; dx <= kRing; ++dx) {
            if (std::max(std::abs(dx), std::abs(dy)) != kRing) continue;
            ring += at(saved, cx + dx, cy + dy, c);
            ++n;
          }
        }
        ring /= n;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const int d =
                static_cast<int>(std::lround(std::fabs(at(saved, cx + dx, cy + dy, c) - ring)));
            found.zenith_dot = std::max(found.zenith_dot, d);
          }
        }
      }
    }
  }
  return found;
}
