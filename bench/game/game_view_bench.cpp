// game_view_bench — the demo's own scene (its start-up, its day-night step, its overlay) timed
// from fixed views, against two floors measured in the same window and the same run: a bare
// clear-and-swap loop, and an overlay-only frame (clear, the page with its text uploaded and laid
// over the window as one blended quad, swap). Also the overdraw of each view: fragments that pass
// per window pixel, counted by an occlusion query around every draw call the engine makes, and,
// with --shimmer, how much the cloud layer near the horizon changes when the view pans a degree,
// and with --marginal, what each of the scene's entities adds to a frame; with --floor, the demo's
// frame beside the floor the driver sets for its picture (frame_floor.h), both against the
// overlay-only frame.
// Usage: game_view_bench [--quick | --share X] [--detail] [--marginal] [--floor [ROUNDS] [--save
// DIR]]
//        [--shimmer [--save DIR]]
//        [--pictures DIR] [--frames DIR] [--sweep [STEP] | --sample N]   (run under xvfb-run;
//        figures to stdout)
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
#include <functional>
#include <string>
#include <vector>

#include "libs/2d/overlay.h"
#include "sky.h"
#include "edge_shimmer.h"
#include "view_sweep.h"
#include "window.h"
#include "frame_floor.h"
#include "heap_pages.h"
#include "sky_scene.h"

namespace {

using sky_scene::DemoFrame;
using sky_scene::LayAngleOverWindow;

bool g_count = false;              // count the fragments of every engine draw call
bool g_detail = false;             // --detail: print each draw's count for one frame of each view
std::vector<std::string> g_draws;  // this frame's draws: texture name, blending, count
double g_samples = 0;              // fragments counted since the last reset
GLuint g_query = 0;

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void OverlayOnlyFrame() {
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  LayAngleOverWindow();
}

void BareFrame() {
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glClearColor(0.1f, 0.2f, 0.4f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  PresentFrame();
}

// Processor time of the whole process, the renderer's worker threads included: on a machine
// shared with other work it counts what a frame costs, where wall time also counts the waiting.
double CpuNow() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Frame times of one kind of frame, gathered chunk by chunk.
struct Series {
  std::vector<double> ms;  // wall milliseconds, one per frame
  double cpu_ms = 0;       // processor milliseconds, summed
  void Time(long n, const std::function<void()>& frame) {
    glFinish();
    const double c0 = CpuNow();
    for (long i = 0; i < n; ++i) {
      const double t0 = Now();
      frame();
      ms.push_back((Now() - t0) * 1000.0);
    }
    glFinish();
    cpu_ms += (CpuNow() - c0) * 1000.0;
  }
  double Mean() const {
    double sum = 0;
    for (double v : ms) sum += v;
    return ms.empty() ? 0 : sum / static_cast<double>(ms.size());
  }
  double Median() const {
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    return sorted.empty() ? 0 : sorted[sorted.size() / 2];
  }
  double Cpu() const { return ms.empty() ? 0 : cpu_ms / static_cast<double>(ms.size()); }
};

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
    if (g_detail && i == samples / 2) {
      std::printf("    draws of %s at sun %.1f:", v.name, SUNANGLE);
      for (const std::string& d : g_draws) std::printf(" %s", d.c_str());
      std::printf("\n");
    }
    g_draws.clear();
  }
  return total / static_cast<double>(samples);
}

// Cloud shimmer: the sky looking level at three times of day and every 15 degrees of yaw, panned
// one degree to the right, the second frame warped back onto the first through the rotation and
// compared: on the cloud layer's far edge (found in the picture column by column, wherever it
// lies), round it, and in the clouds just over it. Flicker shows as pixels that change although
// the view only turned.
std::string g_save_dir;  // --save DIR: the two shimmer frames of each time at yaws 0 and 45, PPM

void SavePpm(const std::vector<unsigned char>& px, const char* name) {
  if (!g_save_dir.empty()) sky_scene::SavePpm(px, g_save_dir + "/" + name);
}

void Shimmer() {
  constexpr int kYawStep = 15;
  struct Time {
    const char* name;
    double angle;
  } times[] = {{"noon", 90.2}, {"dusk", 165}, {"dusk, later", 185}, {"before dawn", 330}};
  for (const Time& t : times) {
    DayAt(t.angle);
    std::printf(
        "  shimmer at %s (sun %.1f): yaw, edge rows, edge pixels off by >16 / >8 / worst,"
        " edge +-3 rows >16, clouds 4-50 rows over it >16\n",
        t.name, SUNANGLE);
    double worst_share = 0;
    int worst_yaw = 0;
    for (int yaw = 0; yaw < 360; yaw += kYawStep) {
      std::vector<unsigned char> a, b;
      const EdgeShimmer e = MeasureEdgeShimmer(t.angle, static_cast<float>(yaw), &a, &b);
      if (yaw == 0 || yaw == 45) {
        char name[64];
        std::snprintf(name, sizeof name, "shimmer_a_%d_yaw%d.ppm", static_cast<int>(t.angle), yaw);
        SavePpm(a, name);
        std::snprintf(name, sizeof name, "shimmer_b_%d_yaw%d.ppm", static_cast<int>(t.angle), yaw);
        SavePpm(b, name);
      }
      if (e.columns == 0) {
        std::printf("    yaw %3d: no edge found\n", yaw);
        continue;
      }
      std::printf(
          "    yaw %3d: rows %3d-%3d (%4d columns)  %5.2f%% / %5.2f%% / %3d   %5.2f%%   %5.2f%%\n",
          yaw, e.lowest_row, e.highest_row, e.columns, 100 * e.edge.Share16(),
          100 * e.edge.Share8(), e.edge.worst, 100 * e.near_edge.Share16(),
          100 * e.above.Share16());
      if (e.edge.Share16() >= worst_share) worst_share = e.edge.Share16(), worst_yaw = yaw;
    }
    std::printf("    worst edge: %.2f%% off by >16 at yaw %d\n", 100 * worst_share, worst_yaw);
  }
}

// --pictures DIR: the README's pictures, as the window shows them (the overlay's text included),
// at the normal day's own pace, plus two views for checking. PPM files, named after the view; a
// picture that cannot be written is named on stderr and fails the run.
bool Pictures(const std::string& dir) {
  struct Picture {
    const char* name;
    double angle;
    float pitch, yaw;
  } pictures[] = {
      {"start", 90.2, 0, 0},    {"afternoon", 125, 35, 180}, {"sunset", 165, 10, 180},
      {"night", 255, 10, 0},    {"sunrise", 5, 10, 0},       {"behind_day", 100, 0, 180},
      {"up_night", 250, 90, 0}, {"up_day", 100, 90, 0},      {"down_dusk", 160, -30, 180},
  };
  for (const Picture& p : pictures) {
    DayAt(p.angle);
    RotateEntity(CAMERA, p.pitch, p.yaw, 0, 0);
    DemoFrame(false);
    DemoFrame(false);
    const std::vector<unsigned char> px = sky_scene::CaptureShown();  // as X shows it
    const std::string path = dir + "/" + p.name + ".ppm";
    if (!sky_scene::SavePpm(px, path)) {
      std::fprintf(stderr, "game_view_bench: cannot write %s\n", path.c_str());
      return false;
    }
    std::printf("  %s: sun %.16g, pitch %g, yaw %g\n", p.name, SUNANGLE, p.pitch, p.yaw);
  }
  return true;
}

// --frames DIR: the scene over a fixed sweep of views (yaw, pitch, four sun angles), each frame
// kept as DIR/view_NNN.ppm the first time and compared with it on later runs: the worst channel
// difference and the channels off by more than 2 are printed for every view that changed, whose
// new frame is kept as DIR/new_view_NNN.ppm.
// Pixels within kEdgeZone pixels of the cloud layer's outline, for the camera at `pitch`, `yaw`
// at the origin: the layer as the demo places it, a square of half-size 5000 at height 200.
constexpr double kCloudHeight = 200, kCloudHalf = 5000;
constexpr int kEdgeZone = 8;  // the fade reaches about five pixels in where levels blend

std::vector<char> CloudEdgeZone(float pitch, float yaw) {
  const int w = OGL::SCRX, h = OGL::SCRY;
  std::vector<char> inside(static_cast<std::size_t>(w) * h), zone(inside.size());
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const auto d = SightLine(pitch, yaw, x, y);
      const double t = d[1] > 0 ? kCloudHeight / d[1] : -1;
      inside[static_cast<std::size_t>(y) * w + x] =
          t > 0 && std::max(std::fabs(d[0] * t), std::fabs(d[2] * t)) <= kCloudHalf;
    }
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const char here = inside[static_cast<std::size_t>(y) * w + x];
      bool near = false;
      for (int dy = -kEdgeZone; dy <= kEdgeZone && !near; ++dy) {
        for (int dx = -kEdgeZone; dx <= kEdgeZone && !near; ++dx) {
          const int xx = x + dx, yy = y + dy;
          if (xx >= 0 && yy >= 0 && xx < w && yy < h)
            near = inside[static_cast<std::size_t>(yy) * w + xx] != here;
        }
      }
      zone[static_cast<std::size_t>(y) * w + x] = near;
    }
  }
  return zone;
}

int CompareFrames(const std::string& dir) {
  const double suns[] = {100, 160, 250, 330};
  const float pitches[] = {-30, -10, 0, 5, 30, 60, 90};
  int view = 0, changed = 0, worst_all = 0, changed_away = 0, worst_away_all = 0;
  for (const double sun : suns) {
    DayAt(sun);
    for (const float pitch : pitches) {
      for (int yaw = 0; yaw < 360; yaw += 29) {
        RotateEntity(CAMERA, pitch, static_cast<float>(yaw), 0, 0);
        CameraRange(CAMERA, 1, 1e10f);
        UpdateWorld(1);
        RenderWorld();
        const auto px = ReadFrame();
        SCREENSYNC();
        char name[32];
        std::snprintf(name, sizeof name, "view_%03d.ppm", view++);
        const std::string path = dir + "/" + name;
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) {
          g_save_dir = dir;
          SavePpm(px, name);
          continue;
        }
        int w = 0, h = 0, depth = 0;
        std::vector<unsigned char> kept(px.size());
        const bool ok = std::fscanf(f, "P6 %d %d %d", &w, &h, &depth) == 3 &&
                        std::fgetc(f) != EOF && w == OGL::SCRX && h == OGL::SCRY;
        for (int y = h - 1; ok && y >= 0; --y) {
          if (std::fread(&kept[static_cast<std::size_t>(y) * w * 3], 1,
                         static_cast<std::size_t>(w) * 3, f) != static_cast<std::size_t>(w) * 3)
            break;
        }
        std::fclose(f);
        int worst = 0;
        long off = 0;
        for (std::size_t i = 0; i < px.size(); ++i) {
          const int d = std::abs(px[i] - kept[i]);
          worst = std::max(worst, d);
          if (d > 2) ++off;
        }
        worst_all = std::max(worst_all, worst);
        if (worst > 2) {
          // Changes of more than 2 levels, told apart: at the cloud layer's edge or elsewhere.
          const std::vector<char> zone = CloudEdgeZone(pitch, static_cast<float>(yaw));
          int worst_away = 0;
          long off_away = 0;
          for (std::size_t i = 0; i < px.size(); ++i) {
            const int d = std::abs(px[i] - kept[i]);
            if (zone[i / 3] || d <= 2) continue;
            worst_away = std::max(worst_away, d);
            ++off_away;
          }
          worst_away_all = std::max(worst_away_all, worst_away);
          if (off_away > 0) ++changed_away;
          std::printf("  %s away from the cloud edge: worst %d, channels off by >2: %ld\n", name,
                      worst_away, off_away);
        }
        if (worst > 0) {
          ++changed;
          g_save_dir = dir;
          char fresh[40];
          std::snprintf(fresh, sizeof fresh, "new_%s", name);
          SavePpm(px, fresh);  // beside the kept one, to look at
          std::printf("  %s sun %.1f pitch %g yaw %d: worst %d, channels off by >2: %ld\n", name,
                      SUNANGLE, pitch, yaw, worst, off);
        }
      }
    }
  }
  std::printf(
      "frames: %d views, %d changed, worst channel difference %d; away from the cloud "
      "layer's edge: %d views changed by more than 2, worst %d\n",
      view, changed, worst_all, changed_away, worst_away_all);
  return 0;
}

// --sweep [STEP]: the demo's scene from every whole-degree yaw at pitches -30..90 in steps of
// STEP degrees (default 5) at four sun angles, each view drawn with the visibility tests on and
// off and checked as the suite checks its sample; the views that fail are listed.
// --sample N: the suite's seeded sample of N views instead.
int Sweep(const std::vector<SweepView>& all) {
  long views = 0, failed = 0, ground = 0, sky = 0;
  int worst = 0, dot = 0;
  for (const SweepView& v : all) {
    const ViewFindings f = CheckView(v);
    ++views;
    worst = std::max(worst, f.savings_worst);
    dot = std::max(dot, f.zenith_dot);
    ground += f.ground_holes;
    sky += f.sky_holes;
    if (f.Fails()) {
      ++failed;
      std::printf("  %s\n", f.Describe(v).c_str());
    }
  }
  std::printf(
      "sweep: %ld views, %ld failing; worst savings difference %d, ground holes %ld px, "
      "sky holes %ld px, worst zenith dot %d\n",
      views, failed, worst, ground, sky, dot);
  return failed == 0 ? 0 : 1;
}

// --marginal: what each of the scene's entities adds to a frame. Three views, each at one sun
// angle held still; the frame is timed whole and with one entity hidden at a time, in interleaved
// rounds, and the median difference printed against the overlay-only frame of the same rounds.
void Marginal() {
  struct Still {
    const char* name;
    double angle;
    float pitch, yaw;
  } stills[] = {{"noon ahead", 90.2, 0, 0},
                {"sunset behind", 155, 0, 180},
                {"night ahead", 315, 0, 0},
                {"straight up at night", 315, 90, 0}};
  struct Part {
    const char* name;
    Entity* entity;
  } parts[] = {{"day sky", &SKYSPHERE},
               {"dusk sky", &DARKSPHERE},
               {"stars", &STARSPHERE},
               {"clouds", &CLOUDS},
               {"sun", &SUNSPRITE},
               {"wide halo", &SUNHOF},
               {"glow 60", &SUNHOF2},
               {"glow 340", &SUNHOF3},
               {"moon", &MOONSPRITE},
               {"moon mask", &MOONMASK},
               {"moon halo", &MOONHOF},
               {"moon glow", &MOONHOF2},
               {"all but the ground", nullptr}};
  constexpr int kParts = sizeof parts / sizeof parts[0];
  constexpr int kRounds = 15;
  constexpr long kFrames = 6;
  for (const Still& st : stills) {
    DayAt(st.angle);
    RotateEntity(CAMERA, st.pitch, st.yaw, 0, 0);
    DemoFrame(false);
    std::vector<double> whole, overlay, without[kParts];
    for (int r = 0; r < kRounds; ++r) {
      Series w, o;
      w.Time(kFrames, [] { DemoFrame(false); });
      o.Time(kFrames, OverlayOnlyFrame);
      whole.push_back(w.Median());
      overlay.push_back(o.Median());
      for (int p = 0; p < kParts; ++p) {
        const auto show = [&](bool on) {
          for (int q = 0; q < kParts; ++q) {
            if (parts[q].entity && (q == p || !parts[p].entity)) {
              if (on) {
                ShowEntity(*parts[q].entity);
              } else {
                HideEntity(*parts[q].entity);
              }
            }
          }
        };
        show(false);
        Series h;
        h.Time(kFrames, [] { DemoFrame(false); });
        show(true);
        without[p].push_back(h.Median());
      }
    }
    auto median = [](std::vector<double> v) {
      std::sort(v.begin(), v.end());
      return v[v.size() / 2];
    };
    const double ovl = median(overlay), all = median(whole);
    std::printf("  %s (sun %.1f): frame %.2f ms, overlay-only %.2f ms, ratio %.2f\n", st.name,
                SUNANGLE, all, ovl, all / ovl);
    for (int p = 0; p < kParts; ++p) {
      const double saved = all - median(without[p]);
      if (std::fabs(saved) < 0.05) continue;
      std::printf("    %-10s %6.2f ms  (%.2f of the overlay-only frame)\n", parts[p].name, saved,
                  saved / ovl);
    }
  }
}

// --floor [ROUNDS]: three views held still (noon ahead, sunset behind, night ahead), each timed in
// interleaved rounds as the demo's frame, the overlay-only frame and the floor's frame (the same
// layers over the same pixels in plain GL, then the same overlay); medians of the rounds' medians,
// wall and processor time, each against the overlay-only frame. With --save DIR, the floor's and
// the demo's picture of each view.
int FloorComparison(int rounds) {
  using frame_floor::FloorView;
  if (!frame_floor::LoadFloorTextures(GetExeDirectory() + "/data/gfx/")) return 1;
  struct Still {
    const char* name;
    double angle;
    float pitch, yaw;
    FloorView floor;
    const char* floor_name;  // of its pictures with --save DIR
  } stills[] = {{"noon ahead", 90.2, 0, 0, FloorView::Noon, "noon"},
                {"sunset behind", 155, 0, 180, FloorView::Sunset, "sunset"},
                {"night ahead", 315, 0, 0, FloorView::Night, "night"}};
  constexpr long kFrames = 6;
  std::printf("  %-14s %9s %9s %9s %8s %8s %9s %9s\n", "view", "demo ms", "floor ms", "overlay",
              "demo x", "floor x", "cpu demo", "cpu floor");
  for (const Still& st : stills) {
    DayAt(st.angle);
    RotateEntity(CAMERA, st.pitch, st.yaw, 0, 0);
    DemoFrame(false);
    const auto floorFrame = [&] {
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      frame_floor::DrawFloorLayers(st.floor);
      LayAngleOverWindow();
    };
    floorFrame();
    SavePpm(sky_scene::CaptureShown(), (std::string("floor_") + st.floor_name + ".ppm").c_str());
    DemoFrame(false);
    SavePpm(sky_scene::CaptureShown(), (std::string("demo_") + st.floor_name + ".ppm").c_str());
    if (g_detail) {  // the demo's draws in this view, to lay the floor's layers by
      g_count = true;
      DemoFrame(false);
      g_count = false;
      std::printf("    draws of %s:", st.name);
      for (const std::string& draw : g_draws) std::printf(" %s", draw.c_str());
      std::printf("\n");
      g_draws.clear();
    }
    std::vector<double> demo, floor, overlay, cpuDemo, cpuFloor;
    for (int r = 0; r < rounds; ++r) {
      Series d, f, o;
      // Which kind goes first turns with the round, so that none always follows the same one.
      for (int k = 0; k < 3; ++k) {
        switch ((k + r) % 3) {
          case 0:
            d.Time(kFrames, [] { DemoFrame(false); });
            break;
          case 1:
            f.Time(kFrames, floorFrame);
            break;
          default:
            o.Time(kFrames, OverlayOnlyFrame);
        }
      }
      demo.push_back(d.Median());
      floor.push_back(f.Median());
      overlay.push_back(o.Median());
      cpuDemo.push_back(d.Cpu() / o.Cpu());
      cpuFloor.push_back(f.Cpu() / o.Cpu());
    }
    auto median = [](std::vector<double> v) {
      std::sort(v.begin(), v.end());
      return v[v.size() / 2];
    };
    const double ovl = median(overlay);
    std::printf("  %-14s %9.2f %9.2f %9.2f %8.2f %8.2f %9.2f %9.2f\n", st.name, median(demo),
                median(floor), ovl, median(demo) / ovl, median(floor) / ovl, median(cpuDemo),
                median(cpuFloor));
  }
  frame_floor::FreeFloorTextures();
  return 0;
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
  if (g_detail) glFinish();
  const double t0 = Now();
  glBeginQuery(GL_SAMPLES_PASSED, g_query);
  next(mode, count, type, indices);
  glEndQuery(GL_SAMPLES_PASSED);
  if (g_detail) glFinish();
  const double ms = (Now() - t0) * 1000.0;
  GLuint passed = 0;
  glGetQueryObjectuiv(g_query, GL_QUERY_RESULT, &passed);
  g_samples += passed;
  if (g_detail) {
    GLint texture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    GLint filter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    char item[96];
    std::snprintf(item, sizeof item, "t%d%s%s:%.3f/%.1fms",
                  glIsEnabled(GL_TEXTURE_2D) ? texture : 0, glIsEnabled(GL_BLEND) ? "b" : "",
                  filter == GL_LINEAR ? "L" : "", passed / (double(OGL::SCRX) * OGL::SCRY), ms);
    g_draws.push_back(item);
  }
}

int main(int argc, char** argv) {
  bool quick = false, shimmer = false, marginal = false;
  int floor_rounds = 0;  // --floor [ROUNDS]
  double share = 1.0;    // --share X: draw this share of each view's frames
  std::string pictures, frames;
  int sweep_step = 0, sample = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--benchmark_min_time", 20) == 0 || !std::strcmp(argv[i], "--quick"))
      quick = true;
    else if (!std::strcmp(argv[i], "--shimmer"))
      shimmer = true;
    else if (!std::strcmp(argv[i], "--share") && i + 1 < argc)
      share = std::clamp(std::atof(argv[++i]), 0.01, 1.0);
    else if (!std::strcmp(argv[i], "--pictures") && i + 1 < argc)
      pictures = argv[++i];
    else if (!std::strcmp(argv[i], "--marginal"))
      marginal = true;
    else if (!std::strcmp(argv[i], "--floor"))
      floor_rounds = i + 1 < argc && std::atoi(argv[i + 1]) > 0 ? std::atoi(argv[++i]) : 15;
    else if (!std::strcmp(argv[i], "--detail"))
      g_detail = true;
    else if (!std::strcmp(argv[i], "--save") && i + 1 < argc)
      g_save_dir = argv[++i];
    else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc)
      frames = argv[++i];
    else if (!std::strcmp(argv[i], "--sample") && i + 1 < argc)
      sample = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--sweep"))
      sweep_step = i + 1 < argc && std::atoi(argv[i + 1]) > 0 ? std::atoi(argv[++i]) : 5;
  }
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "game_view_bench: needs an X display (run it under xvfb-run)\n");
    return 1;
  }
  AskHugePagesForTheHeap();  // as the demo's main does: its textures where the program has them
  STARTUP(argc, argv);
  CHECKIMAGES();
  glGenQueries(1, &g_query);
  std::printf("sky demo scene, %dx%d, %s, LP_NUM_THREADS=%s\n", OGL::SCRX, OGL::SCRY,
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
              std::getenv("LP_NUM_THREADS") ? std::getenv("LP_NUM_THREADS") : "(unset)");
  if (!pictures.empty()) {
    const bool taken = Pictures(pictures);
    ClearWorld(1, 1, 1);
    return taken ? 0 : 1;
  }
  if (sweep_step > 0 || sample > 0) {
    const int status = Sweep(sample > 0 ? SeededViews(kSweepSeed, sample) : AllViews(sweep_step));
    ClearWorld(1, 1, 1);
    return status;
  }
  if (!frames.empty()) {
    CompareFrames(frames);
    ClearWorld(1, 1, 1);
    return 0;
  }
  if (marginal) {
    Marginal();
    ClearWorld(1, 1, 1);
    return 0;
  }
  if (floor_rounds > 0) {
    const int status = FloorComparison(floor_rounds);
    ClearWorld(1, 1, 1);
    return status;
  }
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
  const double k = quick ? 0.02 : share;

  // Each view is timed in chunks of ten frames, each chunk followed by ten frames of each floor,
  // so that the ratios compare frames drawn within a second of each other on a shared machine.
  constexpr long kChunk = 10;
  std::printf("  %-32s %8s %8s %8s %9s %7s %9s %8s\n", "view", "ms/frame", "bare ms", "x bare",
              "overlay", "x ovl", "cpu x ovl", "overdraw");
  for (const View& v : views) {
    ResetDay(v.first_step);
    Aim(v);
    DemoFrame(true);  // warm-up
    const long n = std::max(kChunk, static_cast<long>(static_cast<double>(v.frames) * k));
    Series demo, bare, overlay;
    for (long done = 0; done < n; done += kChunk) {
      Aim(v);
      demo.Time(std::min(kChunk, n - done), [] { DemoFrame(true); });
      bare.Time(kChunk, BareFrame);
      overlay.Time(kChunk, OverlayOnlyFrame);
    }
    const double ms = v.use_median ? demo.Median() : demo.Mean();
    const double bare_ms = v.use_median ? bare.Median() : bare.Mean();
    const double overlay_ms = v.use_median ? overlay.Median() : overlay.Mean();
    const double od =
        quick ? Overdraw(View{v.name, v.pitch, v.yaw, v.first_step, 2, false}) : Overdraw(v);
    std::printf("  %-32s %8.2f %8.2f %8.2f %9.2f %7.2f %9.2f %8.2f\n", v.name, ms, bare_ms,
                ms / bare_ms, overlay_ms, ms / overlay_ms, demo.Cpu() / overlay.Cpu(), od);
  }
  ClearWorld(1, 1, 1);
  return 0;
}
