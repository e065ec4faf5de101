/* render_bench.cpp — RenderWorld on a sky scene like the demo's (three nested inverted spheres,
   eight sprites, one large cloud sprite, a ground plane) at 1024x768, against a bare
   clear-and-swap loop in the same run; counts heap allocations made on the rendering thread
   during RenderWorld. --engine_screenshot=DIR saves the rendered day and dusk frames. */
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <GL/gl.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "alloc_counter.h"
#include "engine3d.h"
#include "gl_window.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
// Set by main from --engine_screenshot=; while it stays empty, BM_RenderWorld saves no frames.
std::string g_screenshot_dir;
// Written by BM_ClearAndSwap and read by BM_RenderWorld for x_clear_swap, so it is only filled if
// the clear-and-swap benchmark ran first; otherwise the ratio is reported as 0.
double g_baseline_ms = 0;

// ---- Images, drawn here so the benchmark needs no asset files ------------------------------
std::string WriteImage(const std::string& name, int w, int h,
                       const std::function<SDL_Color(float, float)>& fn) {
  // The process id in the name keeps two runs at once from overwriting each other's images;
  // BuildScene removes the files once they are loaded.
  const std::string path = "/tmp/engine_bench_" + std::to_string(getpid()) + "_" + name;
  // RGBA32 stores bytes as R, G, B, A in memory, the same order as SDL_Color's fields, which lets
  // the loop below copy each colour as four raw bytes.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  for (int y = 0; y < h; ++y) {
    // Rows are addressed through pitch, which may be wider than w * 4.
    auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < w; ++x) {
      // Samples at pixel centres, so u and v stay inside (0, 1): for x = 0 and w = 256, u is 0.5 /
      // 256.
      const SDL_Color c = fn((static_cast<float>(x) + 0.5f) / static_cast<float>(w),
                             (static_cast<float>(y) + 0.5f) / static_cast<float>(h));
      std::memcpy(row + x * 4, &c, 4);
    }
  }
  IMG_SavePNG(s, path.c_str());
  SDL_FreeSurface(s);
  return path;
}

Uint8 U8(float v) {
  // Clamps to [0, 1], then truncates: 0.5 gives 127, and -0.2 or 1.3 give 0 or 255.
  return static_cast<Uint8>(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f);
}

float Glow(float u, float v, float falloff) {
  // d is 0 at the image centre and 1 at the middle of each edge; corners lie beyond 1 and get 0.
  const float d = std::hypot(u - 0.5f, v - 0.5f) * 2.0f;
  // falloff shapes the edge: at d = 0.5, falloff 2 gives 0.25 and falloff 0.3 gives about 0.81.
  return std::pow(std::fmax(0.0f, 1.0f - d), falloff);
}

float Hash(int x, int y) {
  // Unsigned arithmetic wraps, so any x and y give a defined, repeatable value.
  unsigned h = static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  // Only the low 16 bits are kept, which maps the hash into [0, 1].
  return static_cast<float>(h & 0xffff) / 65535.0f;
}

// Holds only the entities that ApplySky or BM_RenderWorld touch later; the light, sun sprite, moon
// mask and plane stay local to BuildScene.
struct Scene {
  Entity camera, sky, dark, stars, sun_pivot, sunhof, sunhof2, sunhof3, moon, moonhof, moonhof2,
      clouds;
};

Scene BuildScene() {
  Scene s{};
  const auto sky = WriteImage("test.png", 256, 128, [](float, float v) {
    return SDL_Color{U8(0.25f + 0.5f * v), U8(0.45f + 0.4f * v), U8(0.95f - 0.1f * v), 255};
  });
  const auto dusk = WriteImage("test2.png", 256, 128, [](float, float v) {
    return SDL_Color{U8(0.05f + 0.9f * v * v), U8(0.05f + 0.35f * v * v), U8(0.2f), 255};
  });
  const auto stars = WriteImage("stars.png", 256, 256, [](float u, float v) {
    const float h = Hash(static_cast<int>(u * 256), static_cast<int>(v * 256));
    // Only texels hashing above 0.996 are white, about 0.4% of them, roughly 260 of the 65,536.
    const Uint8 c = h > 0.996f ? 255 : 0;
    return SDL_Color{c, c, c, 255};
  });
  const auto sun = WriteImage("sun.png", 64, 64, [](float u, float v) {
    // The 1.5 gain saturates the middle: at d = 0.5, 0.81 * 1.5 is above 1, so the texel is 255.
    const Uint8 c = U8(Glow(u, v, 0.3f) * 1.5f);
    return SDL_Color{c, c, c, 255};
  });
  const auto hof = WriteImage("sunhof.png", 128, 128, [](float u, float v) {
    const Uint8 c = U8(Glow(u, v, 2.0f));
    return SDL_Color{c, c, c, 255};
  });
  // This one image is loaded by three sprites (moonhof2, sunhof2, sunhof3).
  const auto hof2 = WriteImage("sunhof2.png", 128, 128, [](float u, float v) {
    return SDL_Color{255, 255, 255, U8(Glow(u, v, 2.5f))};
  });
  const auto moon = WriteImage("moon.png", 64, 64, [](float u, float v) {
    const bool in = std::hypot(u - 0.5f, v - 0.5f) < 0.45f;
    return SDL_Color{230, 230, 210, static_cast<Uint8>(in ? 255 : 0)};
  });
  const auto mask = WriteImage("moonmask.png", 64, 64, [](float u, float v) {
    const bool in = std::hypot(u - 0.5f, v - 0.5f) < 0.45f;
    return SDL_Color{0, 0, 0, static_cast<Uint8>(in ? 255 : 0)};
  });
  const auto moonhof = WriteImage("moonhof.png", 64, 64, [](float u, float v) {
    return SDL_Color{200, 200, 220, U8(Glow(u, v, 3.0f) * 0.6f)};
  });
  const auto clouds = WriteImage("clouds.png", 256, 256, [](float u, float v) {
    float a = 0;
    for (int o = 1; o <= 4; ++o) {
      // Four terms, each between 0 and 2 / (4 * o); their sum peaks near 1.04.
      a += (std::sin(u * 6.2831853f * static_cast<float>(o * 2) + static_cast<float>(o)) *
                std::cos(v * 6.2831853f * static_cast<float>(o * 3)) +
            1.0f) /
           static_cast<float>(o * 4);
    }
    // Subtracting 0.35 leaves clear sky wherever the sum is below 0.35, and caps alpha near 0.69 *
    // 255 elsewhere.
    return SDL_Color{255, 255, 255, U8(a - 0.35f)};
  });

  // The same calls the demo makes when it builds its sky.
  s.camera = CreateCamera(nullptr);
  Entity light = CreateLight(E3D_LIGHT_POINT, nullptr);
  TurnEntity(light, 90, 0, 0, 0);
  s.sky = CreateSphere(8, nullptr);
  Texture sky_tex = LoadTexture(sky.c_str(), E3D_TEXTURE_COLOR);
  EntityTexture(s.sky, sky_tex, 0, 0);
  Texture star_tex = LoadTexture(stars.c_str(), E3D_TEXTURE_COLOR);
  ScaleTexture(star_tex, 0.5f, 0.5f);
  Texture dark_tex = LoadTexture(dusk.c_str(), E3D_TEXTURE_COLOR);
  // Flipping turns the sphere inside out, so its faces show to the camera at its centre.
  FlipMesh(s.sky);
  // Radii 500, 500.5 and 501 put the dark sphere between the sky and the outermost star sphere.
  ScaleEntity(s.sky, 500, 500, 500, 0);
  s.stars = CreateSphere(8, nullptr);
  FlipMesh(s.stars);
  ScaleEntity(s.stars, 501, 501, 501, 0);
  EntityTexture(s.stars, star_tex, 0, 0);
  s.dark = CreateSphere(8, nullptr);
  FlipMesh(s.dark);
  ScaleEntity(s.dark, 500.5f, 500.5f, 500.5f, 0);
  EntityTexture(s.dark, dark_tex, 0, 0);

  Entity sun_sprite = LoadSprite(sun.c_str(), E3D_TEXTURE_COLOR, nullptr);
  EntityBlend(sun_sprite, E3D_BLEND_ADD);
  ScaleSprite(sun_sprite, 7, 7);
  s.moon = LoadSprite(moon.c_str(), E3D_TEXTURE_ALPHA, nullptr);
  Entity moonmask = LoadSprite(mask.c_str(), E3D_TEXTURE_COLOR, nullptr);
  s.moonhof = LoadSprite(moonhof.c_str(), E3D_TEXTURE_COLOR, nullptr);
  s.moonhof2 = LoadSprite(hof2.c_str(), E3D_TEXTURE_COLOR, nullptr);
  s.sunhof = LoadSprite(hof.c_str(), E3D_TEXTURE_COLOR, nullptr);
  s.sunhof2 = LoadSprite(hof2.c_str(), E3D_TEXTURE_COLOR, nullptr);
  s.sunhof3 = LoadSprite(hof2.c_str(), E3D_TEXTURE_COLOR, nullptr);
  ScaleSprite(s.sunhof, 240, 110);
  ScaleSprite(s.moonhof, 13, 13);
  ScaleSprite(s.moon, 7, 7);
  ScaleSprite(moonmask, 7, 7);
  ScaleSprite(s.sunhof2, 60, 60);
  ScaleSprite(s.sunhof3, 340, 210);
  EntityBlend(s.sunhof, E3D_BLEND_ADD);
  ScaleSprite(s.moonhof2, 140, 140);
  // The sun sprite, its three halos and the light become children of this pivot, so the single
  // RotateEntity in ApplySky swings them all.
  s.sun_pivot = CreatePivot(nullptr);
  for (Entity e : {sun_sprite, s.sunhof, s.sunhof2, s.sunhof3, light}) {
    EntityParent(e, s.sun_pivot, 1);
  }
  // Distances of 99 to 102 keep the sprites sharing a line of sight at distinct depths.
  PositionEntity(sun_sprite, 0, 0, 99, 0);
  PositionEntity(s.moonhof, 0, 30, 100, 0);
  PositionEntity(s.moonhof2, 0, 30, 100, 0);
  PositionEntity(s.moon, 0, 30, 99, 0);
  PositionEntity(moonmask, 0, 30, 101, 0);
  PositionEntity(s.sunhof, 0, 0, 100, 0);
  PositionEntity(s.sunhof3, 0, 0, 102, 0);
  PositionEntity(s.sunhof2, 0, 0, 101, 0);
  for (Entity e : {s.sunhof, s.sunhof2, s.sunhof3}) EntityFX(e, E3D_FX_NO_CULLING);
  for (Entity e : {sun_sprite, s.sunhof, s.sunhof2, s.sunhof3, s.moon}) EntityOrder(e, -2);
  EntityOrder(s.moonhof, -1);
  for (Entity e : {sun_sprite, s.sunhof, s.sunhof2, s.sunhof3, s.moon, s.moonhof, s.moonhof2}) {
    MeshCullRadius(e, 2000000);
  }
  Entity plane = CreatePlane(1, nullptr);
  EntityOrder(plane, -3);
  PositionEntity(plane, 0, -10, 0, 0);
  Texture cloud_tex = LoadTexture(clouds.c_str(), E3D_TEXTURE_ALPHA);
  ScaleTexture(cloud_tex, 0.125f, 0.125f);
  s.clouds = CreateSprite(nullptr);
  EntityTexture(s.clouds, cloud_tex, 0, 0);
  ScaleSprite(s.clouds, 5000, 5000);
  // A fixed sprite turned toward the camera keeps the cloud layer as a wide sheet overhead.
  SpriteViewMode(s.clouds, E3D_SPRITE_FIXED);
  PositionEntity(s.clouds, 0, 200, 0, 0);
  EntityFX(s.clouds, E3D_FX_FULLBRIGHT | E3D_FX_NO_CULLING);
  PointEntity(s.clouds, s.camera, 0);
  MeshCullRadius(s.clouds, 2000000);
  EntityOrder(s.clouds, -1);
  // The images are read only by the loads above, so the temporary files can go now.
  for (const auto& file : {sky, dusk, stars, sun, hof, hof2, moon, mask, moonhof, clouds}) {
    std::remove(file.c_str());
  }
  return s;
}

// The per-frame calls of the day-night step for a given time of day.
void ApplySky(const Scene& s, double sun_angle, double star_alpha, double sun_alpha) {
  // For the dusk state (sun_alpha 0.8), g is 255 - 88 = 167 and b is 83 - 80 = 3; for day, 255 and
  // 83.
  const float g = static_cast<float>(255 - 110 * sun_alpha);
  const float b = static_cast<float>(83 - 100 * sun_alpha);
  for (Entity e : {s.sunhof, s.sunhof3, s.sunhof2}) EntityColor(e, 255, g, b);
  EntityAlpha(s.clouds, static_cast<float>(star_alpha));
  EntityAlpha(s.sky, static_cast<float>(star_alpha));
  EntityAlpha(s.dark, static_cast<float>(1 - sun_alpha));
  // Day gives 255 and dusk 255 - 144 = 111.
  const float sky = static_cast<float>(255 - 180 * sun_alpha);
  EntityColor(s.sky, sky, sky, sky);
  // Moon sprites fade in as the stars' alpha drops: 0 by day, 0.6 at dusk.
  for (Entity e : {s.moonhof, s.moon, s.moonhof2})
    EntityAlpha(e, static_cast<float>(1 - star_alpha));
  EntityAlpha(s.sunhof, static_cast<float>(sun_alpha));
  EntityAlpha(s.sunhof3, static_cast<float>(sun_alpha));
  RotateEntity(s.sun_pivot, static_cast<float>(sun_angle), 0, 0, 0);
}

void SaveFrame(const std::string& name) {
  std::vector<unsigned char> px(static_cast<std::size_t>(kWidth) * kHeight * 4);
  // Reads the back buffer, which holds the frame because the caller renders without swapping
  // before SaveFrame.
  glReadBuffer(GL_BACK);
  // Alignment 1 keeps the read rows tightly packed at kWidth * 4 bytes, matching the offsets used
  // below.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
  for (int y = 0; y < kHeight; ++y) {
    auto* dst = static_cast<unsigned char*>(s->pixels) + y * s->pitch;
    // GL returns rows bottom-up, so surface row 0 takes GL row 767.
    const unsigned char* src = px.data() + static_cast<std::size_t>(kHeight - 1 - y) * kWidth * 4;
    for (int x = 0; x < kWidth; ++x) {
      // Only RGB is copied; alpha is forced to 255 so the saved PNG is opaque whatever the
      // framebuffer's alpha holds.
      std::memcpy(dst + x * 4, src + x * 4, 3);
      dst[x * 4 + 3] = 255;
    }
  }
  const std::string path = g_screenshot_dir + "/" + name + ".png";
  IMG_SavePNG(s, path.c_str());
  SDL_FreeSurface(s);
  std::printf("saved %s\n", path.c_str());
}

double MsSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void BM_ClearAndSwap(benchmark::State& state) {
  double ms = 0;
  long long frames = 0;
  long long mallocs = 0;
  // Timed by hand with the steady clock so the per-frame average can be kept in g_baseline_ms for
  // the render benchmark.
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    // The count spans only the clear, not the swap, matching BM_RenderWorld, which also leaves the
    // swap outside.
    alloc_counter::Start();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    mallocs += alloc_counter::Stop().c;
    SwapGlWindow();
    ms += MsSince(t0);
    ++frames;
  }
  g_baseline_ms = ms / static_cast<double>(frames);
  state.counters["ms_per_frame"] = g_baseline_ms;
  state.counters["malloc_per_frame"] = static_cast<double>(mallocs) / static_cast<double>(frames);
}

// Sky states: (sun angle, star alpha, sun alpha) as the day-night step leaves them.
struct TimeOfDay {
  const char* name;
  double sun_angle, star_alpha, sun_alpha;
  float camera_pitch, camera_yaw;
};
const TimeOfDay kTimes[] = {
    {"day", 100.0, 1.0, 0.0, 70, 180},   // every sphere opaque: only the inner one can show
    {"dusk", 165.0, 0.4, 0.8, 10, 180},  // translucent sky over the dark sphere over the stars
    {"night", 230.0, -0.0025, 1.008, 10, 0},
};

void BM_RenderWorld(benchmark::State& state) {
  // DenseRange(0, 2) supplies 0, 1 or 2, one index per entry of kTimes.
  const TimeOfDay& t = kTimes[state.range(0)];
  state.SetLabel(t.name);
  ClearWorld(1, 1, 1);
  const Scene s = BuildScene();
  ApplySky(s, t.sun_angle, t.star_alpha, t.sun_alpha);
  RotateEntity(s.camera, t.camera_pitch, t.camera_yaw, 0, 0);
  for (int i = 0; i < 3; ++i) {  // warm up: textures, driver state, draw-list capacity
    CameraRange(s.camera, 1, 1e10f);
    UpdateWorld(1);
    RenderWorld();
    SwapGlWindow();
  }
  // Rendered once more without a swap so SaveFrame finds this frame in the back buffer.
  if (!g_screenshot_dir.empty()) {
    RenderWorld();
    SaveFrame(t.name);
  }
  double ms = 0;
  long long frames = 0;
  alloc_counter::Counts allocations;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    CameraRange(s.camera, 1, 1e10f);
    // Adding 0.2 degrees on odd frames makes the sun pivot's rotation differ between consecutive
    // frames: frames 0, 2, 4 use the base angle and 1, 3, 5 add 0.2.
    ApplySky(s, t.sun_angle + 0.2 * static_cast<double>(frames % 2), t.star_alpha, t.sun_alpha);
    // Allocations are counted across UpdateWorld and RenderWorld only; ApplySky and the swap are
    // left out.
    alloc_counter::Start();
    UpdateWorld(1);
    RenderWorld();
    const alloc_counter::Counts counted = alloc_counter::Stop();
    allocations.cxx += counted.cxx;
    allocations.c += counted.c;
    SwapGlWindow();
    ms += MsSince(t0);
    ++frames;
  }
  const double per_frame = ms / static_cast<double>(frames);
  state.counters["ms_per_frame"] = per_frame;
  // For example, 4 ms per frame against a 1 ms baseline reports 4.
  state.counters["x_clear_swap"] = g_baseline_ms > 0 ? per_frame / g_baseline_ms : 0;
  state.counters["new_per_frame"] =
      static_cast<double>(allocations.cxx) / static_cast<double>(frames);
  state.counters["malloc_per_frame"] =
      static_cast<double>(allocations.c) / static_cast<double>(frames);
  ClearWorld(1, 1, 1);
}

}  // namespace

BENCHMARK(BM_ClearAndSwap)->UseRealTime()->Unit(benchmark::kMillisecond);
// Three runs: day, dusk and night.
BENCHMARK(BM_RenderWorld)->DenseRange(0, 2)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // benchmark::Initialize has already removed the flags it knows, so any argument left that is not
  // the screenshot flag is rejected.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--engine_screenshot=", 0) == 0) {
      g_screenshot_dir = arg.substr(std::strlen("--engine_screenshot="));
    } else {
      std::fprintf(stderr, "engine_render_bench: unknown argument %s\n", argv[i]);
      return 2;
    }
  }
  std::string error;
  if (!OpenGlWindow(kWidth, kHeight, &error)) {
    std::fprintf(stderr, "engine_render_bench: cannot open a GL window: %s\n", error.c_str());
    return 1;
  }
  // The engine is started only after the window exists, as every benchmark draws through it.
  Graphics3D(kWidth, kHeight, 32, 0, 60);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The world is cleared while the window is still open, before the GL window is closed.
  ClearWorld(1, 1, 1);
  CloseGlWindow();
  return 0;
}
