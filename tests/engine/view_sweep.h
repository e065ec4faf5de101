/* view_sweep.h — the demo's scene checked over many views: each drawn with the engine's
   visibility tests on and off and compared, the ground checked whole wherever a line of sight
   meets it, the sky drawn wherever one rises, and no dot where the sky spheres' poles meet.
   Also the demo's day set to a sun angle and the frame read back, which the suite and the
   benchmarks use for views of their own. Needs the demo started (STARTUP) in a real window;
   shared by the suite and game_view_bench. */
#ifndef SKY_TESTS_VIEW_SWEEP_H
#define SKY_TESTS_VIEW_SWEEP_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The demo's day-night state from its start, then `steps` day-night steps without drawing.
void ResetDay(long steps);
// The demo's normal day (no W held) from its start until the sun has passed `angle`, counting the
// wrap at 360 when the angle is below the starting 90.
void DayAt(double angle);
// The back buffer as drawn so far (before the overlay and the swap): rows bottom up, RGB.
std::vector<std::uint8_t> ReadFrame();

// The world direction (not of unit length) of the line of sight through pixel (x, y) of the
// demo's window, rows from the bottom, for the camera at `pitch` and `yaw` degrees.
std::array<double, 3> SightLine(float pitch, float yaw, int x, int y);

struct SweepView {
  double sun;   // the demo's sun angle, reached by its own day-night steps
  float pitch;  // degrees, as the demo's mouse look sets them
  float yaw;
};

// The seed of the suite's sample, so that the benchmark can replay it.
constexpr unsigned kSweepSeed = 20261213;

// `count` views drawn from a seeded generator: yaw in whole degrees, pitch -30..90, the sun at
// one of four angles of the day (morning, sunset, night, before dawn).
std::vector<SweepView> SeededViews(unsigned seed, int count);
// Every whole-degree yaw at pitches -30..90 in steps of `pitch_step`, at the four sun angles.
std::vector<SweepView> AllViews(int pitch_step);

struct ViewFindings {
  int savings_worst = 0;  // largest channel difference, visibility tests on against off
  long ground_holes = 0;  // pixels whose line of sight meets the ground but that show no ground
  long sky_holes = 0;     // pixels whose line of sight rises but that show the clear colour
  int zenith_dot = 0;     // how far the pixels at the zenith stand out from those round them
  bool zenith_checked = false;
  std::string Describe(const SweepView& v) const;
  bool Fails() const;
};

// Draws the view both ways and checks it. Views should come sorted by sun angle: reaching a
// new angle replays the demo's day from its start.
ViewFindings CheckView(const SweepView& view);

#endif
