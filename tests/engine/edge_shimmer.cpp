/* edge_shimmer.cpp — the cloud layer's far edge found in the picture, column by column, and
   how much its pixels change when the view pans a degree: the panned frame is warped back onto
   the first through the rotation, so only flicker is counted, not the turn itself. */
#include "edge_shimmer.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "libs/2d/overlay.h"
#include "sky.h"
#include "view_sweep.h"

namespace {

constexpr float kPanDegrees = 1.0f;  // the pointer one pixel to the right
constexpr int kShowsAt = 2;          // levels by which the layer must change a pixel to show
constexpr int kRunRows = 3;          // rows in a run that must all show the layer
constexpr int kSideMargin = 40;      // columns left out at each side (they leave the view)
constexpr int kNearRows = 3;         // rows each side of the edge in `near_edge`
constexpr int kAboveFrom = 4, kAboveTo = 50;
constexpr int kLevels16 = 16, kLevels8 = 8;

using Frame = std::vector<std::uint8_t>;

Frame DrawLevel(float yaw) {
  CameraRange(CAMERA, 1, 1e10f);  // as the demo's loop sets it every frame
  RotateEntity(CAMERA, 0, yaw, 0, 0);
  UpdateWorld(1);
  RenderWorld();
  Frame px = ReadFrame();
  SCREENSYNC();
  return px;
}

int Channel(const Frame& px, int x, int y, int c) {
  return px[(static_cast<std::size_t>(y) * OGL::SCRX + x) * 3 + c];
}

bool Shows(const Frame& with, const Frame& without, int x, int y) {
  for (int c = 0; c < 3; ++c) {
    if (std::abs(Channel(with, x, y, c) - Channel(without, x, y, c)) > kShowsAt) return true;
  }
  return false;
}

// Pixel (x, y) of frame `a` against where its line of sight lands in `b`, drawn with the camera
// turned one degree right: 90 degrees across the window, so the focal length is half its width.
void Compare(const Frame& a, const Frame& b, int x, int y, PanChange* out) {
  const int w = OGL::SCRX, h = OGL::SCRY;
  const double f = w / 2.0, th = kPanDegrees * M_PI / 180.0;
  const double dx = x + 0.5 - w / 2.0, dy = y + 0.5 - h / 2.0;
  const double rx = dx * std::cos(th) - f * std::sin(th);
  const double rz = dx * std::sin(th) + f * std::cos(th);
  const double bx = rx / rz * f + w / 2.0 - 0.5, by = dy / rz * f + h / 2.0 - 0.5;
  const int x0 = static_cast<int>(std::floor(bx)), y0 = static_cast<int>(std::floor(by));
  if (x0 < 0 || y0 < 0 || x0 + 1 >= w || y0 + 1 >= h) return;
  const double fx = bx - x0, fy = by - y0;
  double worst = 0, sum = 0;
  for (int c = 0; c < 3; ++c) {
    const double v =
        (Channel(b, x0, y0, c) * (1 - fx) + Channel(b, x0 + 1, y0, c) * fx) * (1 - fy) +
        (Channel(b, x0, y0 + 1, c) * (1 - fx) + Channel(b, x0 + 1, y0 + 1, c) * fx) * fy;
    const double d = std::fabs(v - Channel(a, x, y, c));
    sum += d;
    worst = std::max(worst, d);
  }
  out->mean = (out->mean * 3.0 * static_cast<double>(out->pixels) + sum) /
              (3.0 * static_cast<double>(out->pixels + 1));
  ++out->pixels;
  if (worst > kLevels16) ++out->over_16;
  if (worst > kLevels8) ++out->over_8;
  out->worst = std::max(out->worst, static_cast<int>(std::lround(worst)));
}

}  // namespace

EdgeShimmer MeasureEdgeShimmer(double sun, float yaw, Frame* first, Frame* panned) {
  if (std::fabs(SUNANGLE - sun) > 1.0) DayAt(sun);
  const Frame a = DrawLevel(yaw);
  const Frame b = DrawLevel(yaw - kPanDegrees);
  HideEntity(CLOUDS);
  const Frame bare = DrawLevel(yaw);
  ShowEntity(CLOUDS);
  if (first) *first = a;
  if (panned) *panned = b;

  const int w = OGL::SCRX, h = OGL::SCRY;
  const int horizon = h / 2;  // the ground is 10 units down and far: the horizon is the middle row
  EdgeShimmer out;
  for (int x = kSideMargin; x < w - kSideMargin; ++x) {
    int edge = -1;
    for (int y = horizon; y + kRunRows <= h && edge < 0; ++y) {
      bool run = true;
      for (int k = 0; k < kRunRows && run; ++k) run = Shows(a, bare, x, y + k);
      if (run) edge = y;
    }
    if (edge < 0) continue;
    ++out.columns;
    out.lowest_row = out.lowest_row < 0 ? edge : std::min(out.lowest_row, edge);
    out.highest_row = std::max(out.highest_row, edge);
    Compare(a, b, x, edge, &out.edge);
    for (int y = std::max(edge - kNearRows, 0); y <= edge + kNearRows && y < h; ++y)
      Compare(a, b, x, y, &out.near_edge);
    for (int y = edge + kAboveFrom; y <= edge + kAboveTo && y < h; ++y)
      Compare(a, b, x, y, &out.above);
  }
  return out;
}
