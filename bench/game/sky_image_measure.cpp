// sky_image_measure — how the sky's images look in the demo's own scene, measured on rendered
// frames: the stars' shape by altitude (elongation and core width near the zenith and near the
// horizon, brightness and colour spread), the glow round the sun (green fringe, roundness, rim,
// colour by radius), the cloud layer's texels per pixel overhead, and what each image costs to
// load. Usage: sky_image_measure [--save DIR]   (run under xvfb-run; figures go to stdout)
#include <GL/gl.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "libs/2d/overlay.h"
#include "sky.h"
#include "sky_images.h"
#include "sky_scene.h"
#include "view_sweep.h"
#include "window.h"

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;
constexpr double kBoxVariance = 1.0 / 12.0;  // a pixel's own spread, so one lit pixel is a dot
constexpr double kFwhmPerSigma = 2.3548;
constexpr int kTextRight = 220, kTextBottom = 30;  // the overlay's sun angle, top left

// ---- Frames and view geometry ----------------------------------------------------------------

// A rendered frame, rows top down, with the view it was drawn from.
struct Frame {
  int w = 0, h = 0;
  float pitch = 0, yaw = 0;
  std::vector<unsigned char> rgb;
  const unsigned char* At(int x, int y) const {
    return &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
  }
  double Luma(int x, int y) const {
    const unsigned char* p = At(x, y);
    return (p[0] + p[1] + p[2]) / 3.0;
  }
  double Focal() const { return w / 2.0; }  // 90 degrees across
  // Altitude in degrees of the direction pixel (x, y) shows.
  double Altitude(int x, int y) const {
    const double cx = x + 0.5 - w / 2.0, cy = h / 2.0 - (y + 0.5), cz = Focal();
    const double p = pitch * kDeg;
    const double up = cy * std::cos(p) + cz * std::sin(p);
    return std::asin(up / std::sqrt(cx * cx + cy * cy + cz * cz)) / kDeg;
  }
  // Where a world direction lands on screen; false when it is behind the camera.
  bool Project(double wx, double wy, double wz, double& sx, double& sy) const {
    const double Y = yaw * kDeg, p = pitch * kDeg;
    const double ux = wx * std::cos(Y) + wz * std::sin(Y),
                 uz = -wx * std::sin(Y) + wz * std::cos(Y);
    const double cy = wy * std::cos(p) - uz * std::sin(p), cz = wy * std::sin(p) + uz * std::cos(p);
    if (cz <= 1e-6) return false;
    sx = w / 2.0 + Focal() * ux / cz;
    sy = h / 2.0 - Focal() * cy / cz;
    return true;
  }
  bool UnderText(int x, int y) const { return x < kTextRight && y < kTextBottom; }
};

std::string g_save_dir;

Frame Render(double sun_angle, float pitch, float yaw, const char* name) {
  DayAt(sun_angle);
  RotateEntity(CAMERA, pitch, yaw, 0, 0);
  CameraRange(CAMERA, 1, 1e10f);
  UpdateWorld(1.0f);
  RenderWorld();
  const std::vector<unsigned char> up = ReadFrame();
  sky_scene::LayAngleOverWindow();
  Frame f;
  f.w = OGL::SCRX;
  f.h = OGL::SCRY;
  f.pitch = pitch;
  f.yaw = yaw;
  f.rgb.resize(up.size());
  const std::size_t row = static_cast<std::size_t>(f.w) * 3;
  for (int y = 0; y < f.h; ++y) {
    std::memcpy(&f.rgb[y * row], &up[static_cast<std::size_t>(f.h - 1 - y) * row], row);
  }
  const std::string path = g_save_dir + "/" + name + ".ppm";
  if (!g_save_dir.empty() && !sky_scene::SavePpm(up, path)) {
    std::fprintf(stderr, "sky_image_measure: cannot write %s\n", path.c_str());
    std::exit(1);
  }
  return f;
}

double Percentile(std::vector<double> v, double q) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5)];
}

// ---- Stars -----------------------------------------------------------------------------------

struct Star {
  double elongation, core, peak;  // peak: levels above the local background
  bool across;                    // longer across the screen than up and down
  int warmth;                     // red minus blue at the peak, levels
};

constexpr int kPeakReach = 2;        // a star's peak is the brightest pixel this far round
constexpr int kShapeReach = 3;       // its shape is measured this far round the peak
constexpr int kRingReach = 5;        // its background is the ring of pixels this far out
constexpr double kMinPeak = 24;      // levels above the background to count as a star
constexpr double kFloorShare = 0.1;  // pixels below this share of the peak are left out

// Stars of a frame whose peaks lie between two altitudes, away from the edges, the text and
// brighter neighbours (a pair would read as one long star).
std::vector<Star> FindStars(const Frame& f, double lowest, double highest) {
  std::vector<Star> stars;
  for (int y = kRingReach; y < f.h - kRingReach; ++y) {
    for (int x = kRingReach; x < f.w - kRingReach; ++x) {
      if (f.UnderText(x, y)) continue;
      const double l = f.Luma(x, y);
      bool peak = true;
      for (int dy = -kPeakReach; dy <= kPeakReach && peak; ++dy)
        for (int dx = -kPeakReach; dx <= kPeakReach && peak; ++dx) {
          const double o = f.Luma(x + dx, y + dy);
          if (o > l || (o == l && (dy < 0 || (dy == 0 && dx < 0)))) peak = false;
        }
      if (!peak) continue;
      const double alt = f.Altitude(x, y);
      if (alt < lowest || alt > highest) continue;
      std::vector<double> ring;
      for (int dy = -kRingReach; dy <= kRingReach; ++dy)
        for (int dx = -kRingReach; dx <= kRingReach; ++dx)
          if (std::max(std::abs(dx), std::abs(dy)) == kRingReach)
            ring.push_back(f.Luma(x + dx, y + dy));
      const double bg = Percentile(ring, 0.5);
      const double height = l - bg;
      if (height < kMinPeak || Percentile(ring, 1.0) - bg > 0.5 * height) continue;
      double sw = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
      for (int dy = -kShapeReach; dy <= kShapeReach; ++dy)
        for (int dx = -kShapeReach; dx <= kShapeReach; ++dx) {
          const double wgt = f.Luma(x + dx, y + dy) - bg;
          if (wgt < kFloorShare * height) continue;
          sw += wgt, sx += wgt * dx, sy += wgt * dy;
          sxx += wgt * dx * dx, syy += wgt * dy * dy, sxy += wgt * dx * dy;
        }
      const double mx = sx / sw, my = sy / sw;
      const double a = sxx / sw - mx * mx + kBoxVariance, c = syy / sw - my * my + kBoxVariance;
      const double b = sxy / sw - mx * my;
      const double mid = (a + c) / 2, half = std::sqrt(((a - c) / 2) * ((a - c) / 2) + b * b);
      const double major = mid + half, minor = std::max(mid - half, 1e-6);
      const unsigned char* p = f.At(x, y);
      stars.push_back({std::sqrt(major / minor), kFwhmPerSigma * std::sqrt(major), height, a > c,
                       static_cast<int>(p[0]) - static_cast<int>(p[2])});
    }
  }
  return stars;
}

void ReportStars(const char* band, const std::vector<Star>& stars) {
  std::vector<double> el, core, peak;
  int warm = 0, cool = 0, across = 0;
  for (const Star& s : stars) {
    across += s.across;
    el.push_back(s.elongation);
    core.push_back(s.core);
    peak.push_back(s.peak);
    warm += s.warmth > 8;
    cool += s.warmth < -8;
  }
  const double n = std::max<double>(1, static_cast<double>(stars.size()));
  std::printf(
      "  stars %-22s %5zu stars  elongation median %.2f p90 %.2f  core width median %.2f p90 "
      "%.2f px\n  %-28s brightness p10/p50/p90 %.0f/%.0f/%.0f levels, warm %.0f%% cool %.0f%%, "
      "longer across %.0f%%\n",
      band, stars.size(), Percentile(el, 0.5), Percentile(el, 0.9), Percentile(core, 0.5),
      Percentile(core, 0.9), "", Percentile(peak, 0.1), Percentile(peak, 0.5),
      Percentile(peak, 0.9), 100 * warm / n, 100 * cool / n, 100 * across / n);
}

constexpr double kNightAngle = 255;  // stars full, sky and dusk spheres gone
constexpr double kZenithReach = 25;  // degrees from the zenith
constexpr double kHorizonLow = 2, kHorizonHigh = 20;

void MeasureStars() {
  std::vector<Star> zenith, horizon;
  for (float yaw : {0.f, 40.f, 80.f}) {
    const Frame f = Render(kNightAngle, 90, yaw, ("stars_up_" + std::to_string(int(yaw))).c_str());
    const auto s = FindStars(f, 90 - kZenithReach, 90);
    zenith.insert(zenith.end(), s.begin(), s.end());
  }
  // All round the horizon but the moon's quarter, ahead.
  for (float yaw = 60; yaw <= 300; yaw += 40) {
    const Frame f = Render(kNightAngle, 8, yaw, ("stars_low_" + std::to_string(int(yaw))).c_str());
    const auto s = FindStars(f, kHorizonLow, kHorizonHigh);
    horizon.insert(horizon.end(), s.begin(), s.end());
  }
  ReportStars("within 25 of zenith", zenith);
  ReportStars("2-20 deg up", horizon);
}

// ---- The glow round the sun ------------------------------------------------------------------

constexpr int kSectors = 16;
constexpr int kRingStep = 4;  // pixels per ring
constexpr int kRings = 90;

// Rings round the sun's place on screen, each cut into sectors; only pixels of the sky count
// (above the horizon, off the text). Each sector's mean colour, or a negative count if empty.
struct Rings {
  double rgb[kRings][kSectors][3] = {};
  int n[kRings][kSectors] = {};
};

Rings RingsRound(const Frame& f, double sx, double sy) {
  Rings r;
  for (int y = 0; y < f.h; ++y) {
    for (int x = 0; x < f.w; ++x) {
      if (f.UnderText(x, y) || f.Altitude(x, y) < 0.5) continue;
      const double dx = x + 0.5 - sx, dy = y + 0.5 - sy;
      const int ring = static_cast<int>(std::hypot(dx, dy) / kRingStep);
      if (ring >= kRings) continue;
      const double a = std::atan2(dy, dx) / (2 * 3.14159265358979323846) + 0.5;
      const int sector = std::min(kSectors - 1, static_cast<int>(a * kSectors));
      const unsigned char* p = f.At(x, y);
      for (int c = 0; c < 3; ++c) r.rgb[ring][sector][c] += p[c];
      ++r.n[ring][sector];
    }
  }
  for (int i = 0; i < kRings; ++i)
    for (int s = 0; s < kSectors; ++s)
      for (int c = 0; c < 3; ++c) r.rgb[i][s][c] /= std::max(1, r.n[i][s]);
  return r;
}

void MeasureGlow(double angle, float pitch, float yaw, const char* name) {
  const Frame f = Render(angle, pitch, yaw, name);
  const double a = SUNANGLE * kDeg;
  double sx = 0, sy = 0;
  if (!f.Project(0, std::sin(a), std::cos(a), sx, sy)) return;
  const Rings r = RingsRound(f, sx, sy);
  // The glow's own shape: what the sun's halos add to the sky, with the cloud layer hidden
  // (clouds crossing a ring would read as rims and dents, and the sky's own gradient as a
  // stretch along the horizon).
  HideEntity(CLOUDS);
  Frame glow = Render(angle, pitch, yaw, (std::string(name) + "_no_clouds").c_str());
  for (Entity halo : {SUNHOF, SUNHOF2, SUNHOF3}) HideEntity(halo);
  const Frame sky = Render(angle, pitch, yaw, (std::string(name) + "_no_halos").c_str());
  for (Entity e : {CLOUDS, SUNHOF, SUNHOF2, SUNHOF3}) ShowEntity(e);
  for (std::size_t i = 0; i < glow.rgb.size(); ++i)
    glow.rgb[i] = static_cast<unsigned char>(std::max(0, glow.rgb[i] - sky.rgb[i]));
  const Rings shape = RingsRound(glow, sx, sy);
  constexpr int kMinPixels = 6;
  // Green above both red and blue, in each sector; the worst of all.
  double fringe = -255, fringe_radius = 0;
  for (int i = 1; i < kRings; ++i)
    for (int s = 0; s < kSectors; ++s) {
      if (r.n[i][s] < kMinPixels) continue;
      const double* c = r.rgb[i][s];
      const double g = c[1] - std::max(c[0], c[2]);
      if (g > fringe) fringe = g, fringe_radius = i * kRingStep;
    }
  // Roundness: how far out each sector's added light falls to a quarter of its way from the
  // outermost ring to the glow 24 px out, past the sun's disc; sectors that meet the
  // horizon or the window's edge first do not count. A rim: the largest rise in brightness going
  // outward from there.
  auto luma = [&](int i, int s) {
    return (shape.rgb[i][s][0] + shape.rgb[i][s][1] + shape.rgb[i][s][2]) / 3;
  };
  constexpr int kInner = 24 / kRingStep;
  double far = 0, inner = 0;
  int far_n = 0, inner_n = 0;
  for (int s = 0; s < kSectors; ++s) {
    if (shape.n[kRings - 1][s] >= kMinPixels) far += luma(kRings - 1, s), ++far_n;
    if (shape.n[kInner][s] >= kMinPixels) inner += luma(kInner, s), ++inner_n;
  }
  far /= std::max(1, far_n);
  inner /= std::max(1, inner_n);
  const double quarter = far + 0.25 * (inner - far);
  double shortest = 1e9, longest = 0, rim = 0;
  for (int s = 0; s < kSectors; ++s) {
    double last = 1e9;
    for (int i = kInner; i < kRings && shape.n[i][s] >= kMinPixels; ++i) {
      const double l = luma(i, s);
      rim = std::max(rim, l - last);
      last = l;
      if (l < quarter) {
        shortest = std::min(shortest, i * double(kRingStep));
        longest = std::max(longest, i * double(kRingStep));
        break;
      }
    }
  }
  std::printf(
      "  glow %-12s sun %5.1f at (%4.0f,%4.0f): green fringe %+5.1f levels at %3.0f px,"
      " quarter-glow radius %3.0f-%3.0f px, rim %4.1f levels\n",
      name, SUNANGLE, sx, sy, fringe, fringe_radius, shortest, longest, rim);
  std::printf("  %-17s colour at", "");
  for (int px : {24, 60, 120, 200, 300}) {
    const int i = px / kRingStep;
    double c[3] = {0, 0, 0};
    int n = 0;
    for (int s = 0; s < kSectors; ++s) {
      if (r.n[i][s] < kMinPixels) continue;
      for (int k = 0; k < 3; ++k) c[k] += r.rgb[i][s][k];
      ++n;
    }
    if (n > 0) std::printf(" %d px %.0f,%.0f,%.0f;", px, c[0] / n, c[1] / n, c[2] / n);
  }
  std::printf("\n");
}

// ---- Clouds ----------------------------------------------------------------------------------
// The layer as the demo places it: a fixed sprite 200 up, 5000 to each side, its texture scaled
// 0.125 (eight tiles across). Overhead a pixel spans height / focal units of it.
constexpr double kCloudHeight = 200, kCloudHalfSize = 5000, kCloudTextureScale = 0.125;

bool PngSize(const std::string& path, int& w, int& h) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
  w = static_cast<int>(img.width), h = static_cast<int>(img.height);
  png_image_free(&img);
  return true;
}

void MeasureClouds() {
  int w = 0, h = 0;
  const std::string gfx = GetExeDirectory() + "/data/gfx/";
  if (!PngSize(gfx + SkyImageFile(SkyImage::Clouds), w, h)) {
    std::printf("  clouds: cannot read %s\n", SkyImageFile(SkyImage::Clouds));
    return;
  }
  const double tile = 2 * kCloudHalfSize * kCloudTextureScale;  // units per tile
  const double texels = w / tile * kCloudHeight / (OGL::SCRX / 2.0);
  // Detail as drawn: the mean change in brightness from one pixel to the next, overhead at noon.
  const Frame f = Render(90.2, 90, 0, "clouds_up");
  double grad = 0;
  long n = 0;
  for (int y = f.h / 4; y < 3 * f.h / 4; ++y)
    for (int x = f.w / 4; x < 3 * f.w / 4; ++x, ++n)
      grad +=
          std::fabs(f.Luma(x + 1, y) - f.Luma(x, y)) + std::fabs(f.Luma(x, y + 1) - f.Luma(x, y));
  std::printf(
      "  clouds overhead: %dx%d tile, %.3f texels per pixel (magnified %.2fx), detail %.2f"
      " levels per pixel step\n",
      w, h, texels, 1 / texels, grad / (2.0 * static_cast<double>(n)));
}

// ---- Loading -------------------------------------------------------------------------------

// Decoding alone, as the engine asks libpng for it (RGBA, eight bits a channel): what the file
// itself costs, apart from the engine's upload.
double DecodeMs(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return NAN;
  const auto t0 = std::chrono::steady_clock::now();
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<unsigned char> pixels;
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return NAN;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  const bool alpha = (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) != 0 ||
                     png_get_valid(png, info, PNG_INFO_tRNS);
  png_set_expand(png);
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  if (!alpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  pixels.resize(static_cast<std::size_t>(w) * h * 4);
  for (png_uint_32 y = 0; y < h; ++y) rows.push_back(&pixels[static_cast<std::size_t>(y) * w * 4]);
  png_read_image(png, rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

constexpr int kUnsharedFlags = E3D_TEXTURE_COLOR | E3D_TEXTURE_CLAMP_U | E3D_TEXTURE_CLAMP_V;

void MeasureLoading() {
  const std::string gfx = GetExeDirectory() + "/data/gfx/";
  ChangeDirectory(gfx);
  double total = 0, decoded = 0;
  std::printf("  image ms, best of 3, decode alone / LoadTexture (decode + upload):\n   ");
  for (std::size_t i = 0; i < SKY_IMAGE_COUNT; ++i) {
    double best = 1e9, decode = 1e9;
    for (int k = 0; k < 3; ++k) {
      decode = std::min(decode, DecodeMs(gfx + SKY_IMAGE_FILES[i]));
      glFinish();
      const auto t0 = std::chrono::steady_clock::now();
      // Flags the scene loads no image with, so that each load decodes and uploads rather than
      // sharing the scene's texture of the same file.
      const Texture t = LoadTexture(SKY_IMAGE_FILES[i], kUnsharedFlags);
      glFinish();
      best = std::min(
          best,
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      FreeTexture(t);
    }
    total += best;
    decoded += decode;
    std::printf(" %s %.1f/%.1f", SKY_IMAGE_FILES[i], decode, best);
  }
  std::printf("\n    all ten: decode %.1f ms, LoadTexture %.1f ms\n", decoded, total);
  ChangeDirectory(GetExeDirectory());
}

// With --save: the sky round the compass at several times of day, for looking at.
void SaveSweep() {
  for (double angle : {90.2, 140.0, 185.0, 220.0, 300.0, 345.0})
    for (float yaw : {0.f, 90.f, 180.f, 270.f})
      Render(angle, 20, yaw,
             ("look_" + std::to_string(int(angle)) + "_" + std::to_string(int(yaw))).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  bool quick = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--benchmark_min_time", 20) == 0) quick = true;
    if (!std::strcmp(argv[i], "--save") && i + 1 < argc) g_save_dir = argv[++i];
  }
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "sky_image_measure: needs an X display (run it under xvfb-run)\n");
    return 1;
  }
  STARTUP(argc, argv);
  CHECKIMAGES();
  std::printf("sky images in the demo's scene, %dx%d, %s\n", OGL::SCRX, OGL::SCRY,
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  MeasureClouds();
  if (!quick) {
    MeasureStars();
    MeasureGlow(100, 80, 180, "day_high");
    MeasureGlow(125, 35, 180, "afternoon");
    MeasureGlow(160, 20, 180, "evening");
    MeasureGlow(165.2, 10, 180, "sunset");
    MeasureGlow(172, 5, 180, "late_sunset");
    MeasureGlow(5, 10, 0, "sunrise");
    MeasureGlow(15, 15, 0, "morning");
    MeasureLoading();
    if (!g_save_dir.empty()) SaveSweep();
  }
  ClearWorld(1, 1, 1);
  return 0;
}
