// game_view_bench — the demo's own scene (its start-up, its day-night step, its overlay) timed
// from fixed views, against two floors measured in the same window and the same run: a bare
// clear-and-swap loop, and an overlay-only frame (clear, the page with its text uploaded and laid
// over the window as one blended quad, swap). Also the overdraw of each view: fragments that pass
// per window pixel, counted by an occlusion query around every draw call the engine makes, and,
// with --shimmer, how much the cloud layer near the horizon changes when the view pans a degree.
// Usage: game_view_bench [--quick] [--shimmer]   (run under xvfb-run; figures go to stdout)
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "libs/2d/overlay.h"
#include "sky.h"
#include "window.h"

namespace {

bool g_count = false;       // count the fragments of every engine draw call
double g_samples = 0;       // fragments counted since the last reset
GLuint g_query = 0;

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The demo's day-night state from its start, then `steps` day-night steps without drawing.
void ResetDay(long steps) {
  SUNANGLE = 90.0;
  STARALPHA = 1.0;
  SUNALPHA = 0.0;
  STARBIT = 0;
  SUNBIT = 0;
  for (long i = 0; i < steps; ++i) UPDATESKY();
}

// One frame as the demo's loop draws it, less the mouse, the keys and the 1 ms sleep.
void DemoFrame(bool step) {
  CameraRange(CAMERA, 1, 1e10f);
  if (step) UPDATESKY();
  UpdateWorld(1.0f);
  RenderWorld();
  char text[32];
  std::snprintf(text, sizeof text, "%.16g", SUNANGLE);
  LockPage();
  ClearPage();
  DrawText(10, 10, text);
  UnlockPage();
  SCREENSYNC();
}

void OverlayOnlyFrame() {
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  char text[32];
  std::snprintf(text, sizeof text, "%.16g", SUNANGLE);
  LockPage();
  ClearPage();
  DrawText(10, 10, text);
  UnlockPage();
  SCREENSYNC();
}

void BareFrame() {
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glClearColor(0.1f, 0.2f, 0.4f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  PresentFrame();
}

struct Stats {
  double mean, median;
};

template <typename F>
Stats TimeFrames(long n, F frame) {
  std::vector<double> ms;
  ms.reserve(static_cast<std::size_t>(n));
  frame();  // warm-up
  glFinish();
  for (long i = 0; i < n; ++i) {
    const double t0 = Now();
    frame();
    ms.push_back((Now() - t0) * 1000.0);
  }
  double sum = 0;
  for (double v : ms) sum += v;
  std::sort(ms.begin(), ms.end());
  return {sum / static_cast<double>(n), ms[ms.size() / 2]};
}

struct View {
  const char* name;
  float pitch, yaw;
  long first_step, frames;  // day-night steps from the demo's start, frames drawn
  bool use_median;
};

void Aim(const View& v) {
  RotateEntity(CAMERA, v.pitch, v.yaw, 0, 0);
}

// Fragments passing per window pixel, averaged over a few frames spread through the view.
double Overdraw(const View& v) {
  ResetDay(v.first_step);
  Aim(v);
  const long samples = std::min(v.frames, 12L);
  const long every = std::max(1L, v.frames / samples);
  double total = 0;
  for (long i = 0; i < samples; ++i) {
    for (long k = 0; k + 1 < every; ++k) UPDATESKY();
    g_samples = 0;
    g_count = true;
    DemoFrame(true);
    g_count = false;
    total += g_samples / (static_cast<double>(OGL::SCRX) * OGL::SCRY);
  }
  return total / static_cast<double>(samples);
}

// Reads the window as it was just drawn, before the overlay and the swap: rows bottom up, RGB.
std::vector<unsigned char> ReadFrame() {
  std::vector<unsigned char> px(static_cast<std::size_t>(OGL::SCRX) * OGL::SCRY * 3);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, OGL::SCRX, OGL::SCRY, GL_RGB, GL_UNSIGNED_BYTE, px.data());
  return px;
}

// Cloud shimmer: draw the noon sky looking a few degrees up, pan one degree to the right, warp
// the second frame back onto the first through the rotation and compare, in the band just above
// the horizon and higher up. Flicker shows as pixels that change although the view only turned.
void Shimmer() {
  const int w = OGL::SCRX, h = OGL::SCRY;
  ResetDay(1);
  const float yaw0 = 0.0f;
  RotateEntity(CAMERA, 0, yaw0, 0, 0);
  UpdateWorld(1);
  RenderWorld();
  const auto a = ReadFrame();
  SCREENSYNC();
  RotateEntity(CAMERA, 0, yaw0 - 1.0f, 0, 0);  // pointer one pixel to the right: one degree
  UpdateWorld(1);
  RenderWorld();
  const auto b = ReadFrame();
  SCREENSYNC();
  // Pixel (x, y) of frame a looks along (x - w/2, y - h/2, f) with f = w/2 (90 degrees across).
  // Turned one degree right, that direction is at angle -1 degree about y in frame b's view.
  const double f = w / 2.0, th = 1.0 * M_PI / 180.0;
  const int horizon = h / 2;  // the ground is 10 units down and far: the horizon is the middle row
  struct Band {
    const char* name;
    int from, to;  // rows above the horizon, bottom-up buffer rows horizon + from .. + to
  } bands[] = {{"band 0-40 rows above the horizon", 2, 40}, {"rows 120-300 above", 120, 300}};
  for (const Band& band : bands) {
    double diff = 0;
    long n = 0, off = 0;
    for (int y = horizon + band.from; y < horizon + band.to && y < h; ++y) {
      for (int x = 40; x < w - 40; ++x) {
        const double dx = x + 0.5 - w / 2.0, dy = y + 0.5 - h / 2.0;
        // Rotate the ray (dx, dy, f) by -th about y (camera turned right by th).
        const double rx = dx * std::cos(th) - f * std::sin(th);
        const double rz = dx * std::sin(th) + f * std::cos(th);
        const double bx = rx / rz * f + w / 2.0 - 0.5, by = dy / rz * f + h / 2.0 - 0.5;
        const int x0 = static_cast<int>(std::floor(bx)), y0 = static_cast<int>(std::floor(by));
        if (x0 < 0 || y0 < 0 || x0 + 1 >= w || y0 + 1 >= h) continue;
        const double fx = bx - x0, fy = by - y0;
        double worst = 0;
        for (int c = 0; c < 3; ++c) {
          auto at = [&](int xx, int yy) {
            return static_cast<double>(b[(static_cast<std::size_t>(yy) * w + xx) * 3 + c]);
          };
          const double v = (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
                           (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
          const double d = std::fabs(v - a[(static_cast<std::size_t>(y) * w + x) * 3 + c]);
          diff += d;
          worst = std::max(worst, d);
        }
        ++n;
        if (worst > 16) ++off;
      }
    }
    std::printf("  shimmer, %-34s mean difference %5.2f/255, pixels off by >16: %5.2f%%\n",
                band.name, diff / (3.0 * static_cast<double>(n)),
                100.0 * static_cast<double>(off) / static_cast<double>(n));
  }
}

}  // namespace

// Every draw call of the engine comes here first (the program exports this symbol, so the
// engine's call binds to it) and goes on to the driver's, inside an occlusion query when counting.
extern "C" void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
  using Fn = void (*)(GLenum, GLsizei, GLenum, const void*);
  static const Fn next = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "glDrawElements"));
  if (!g_count) {
    next(mode, count, type, indices);
    return;
  }
  glBeginQuery(GL_SAMPLES_PASSED, g_query);
  next(mode, count, type, indices);
  glEndQuery(GL_SAMPLES_PASSED);
  GLuint passed = 0;
  glGetQueryObjectuiv(g_query, GL_QUERY_RESULT, &passed);
  g_samples += passed;
}

int main(int argc, char** argv) {
  bool quick = false, shimmer = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--benchmark_min_time", 20) == 0 || !std::strcmp(argv[i], "--quick"))
      quick = true;
    else if (!std::strcmp(argv[i], "--shimmer"))
      shimmer = true;
  }
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "game_view_bench: needs an X display (run it under xvfb-run)\n");
    return 1;
  }
  STARTUP(argc, argv);
  CHECKIMAGES();
  glGenQueries(1, &g_query);
  std::printf("sky demo scene, %dx%d, %s, LP_NUM_THREADS=%s\n", OGL::SCRX, OGL::SCRY,
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
              std::getenv("LP_NUM_THREADS") ? std::getenv("LP_NUM_THREADS") : "(unset)");
  if (shimmer) {
    Shimmer();
    ClearWorld(1, 1, 1);
    return 0;
  }

  // Frames from the demo's start: the day begins at noon (90), 251..400 run 140..170, 901..1350
  // run 270..360 (night), and 1751..1850 run 80..100 on the second day.
  const View views[] = {
      {"noon ahead (80-100)", 0, 0, 1750, 100, false},
      {"sunset behind (140-170)", 0, 180, 250, 150, false},
      {"night ahead (270-360), median", 0, 0, 900, 450, true},
      {"straight up, whole day, median", 90, 0, 0, 1800, true},
      {"whole day ahead, mean", 0, 0, 0, 1800, false},
  };
  const long floor_frames = quick ? 10 : 300;
  const double k = quick ? 0.02 : 1.0;

  auto floors = [&] {
    const Stats bare = TimeFrames(floor_frames, BareFrame);
    const Stats overlay = TimeFrames(floor_frames, OverlayOnlyFrame);
    return std::pair<Stats, Stats>(bare, overlay);
  };
  const auto before = floors();
  std::vector<Stats> timed;
  for (const View& v : views) {
    ResetDay(v.first_step);
    Aim(v);
    const long n = std::max(5L, static_cast<long>(static_cast<double>(v.frames) * k));
    timed.push_back(TimeFrames(n, [] { DemoFrame(true); }));
  }
  const auto after = floors();
  const double bare = (before.first.mean + after.first.mean) / 2;
  const double overlay = (before.second.mean + after.second.mean) / 2;
  std::printf("  bare clear-and-swap         %7.2f ms/frame (%.2f, %.2f)\n", bare,
              before.first.mean, after.first.mean);
  std::printf("  overlay-only frame          %7.2f ms/frame (%.2f, %.2f)\n", overlay,
              before.second.mean, after.second.mean);
  std::printf("  %-32s %9s %9s %9s %9s\n", "view", "ms/frame", "x bare", "x overlay", "overdraw");
  for (std::size_t i = 0; i < std::size(views); ++i) {
    const View& v = views[i];
    const double ms = v.use_median ? timed[i].median : timed[i].mean;
    const double od = quick ? Overdraw(View{v.name, v.pitch, v.yaw, v.first_step, 2, false})
                            : Overdraw(v);
    std::printf("  %-32s %9.2f %9.2f %9.2f %9.2f\n", v.name, ms, ms / bare, ms / overlay, od);
  }
  ClearWorld(1, 1, 1);
  return 0;
}
