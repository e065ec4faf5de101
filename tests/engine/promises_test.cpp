/* promises_test.cpp — the header's promises that hold for every operation or every kind of
   entity, checked through the header alone as a program would: every kind of lit surface (a
   mesh, a sprite and the ground plane) shows colour x (ambient + lights) under the same lights;
   a bad argument of any sort — a non-finite number, the wrong kind of entity, a value outside
   what the operation takes — is one line naming the operation and changes nothing; global
   angles describe what is drawn. */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine3d.h"
#include "engine_kit.h"
#include "gl_suite.h"
#include "gl_window.h"

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 64;
constexpr float kGrey = 200;  // every lit surface's colour
constexpr float kFar = 400;   // the lights stand this far off each surface, along its normal
constexpr double kRadians = 3.14159265358979323846 / 180;

class Promises : public GlSuite<kWidth, kHeight> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(window_ok_) << "these tests need a display (run under xvfb-run)";
    ClearWorld(1, 1, 1);
    AmbientLight(127, 127, 127);
    Graphics3D(kWidth, kHeight, 0, 0, 0);
  }
  void TearDown() override {
    SetErrorHandler(nullptr, nullptr);
    AmbientLight(127, 127, 127);
    ClearWorld(1, 1, 1);
  }
};

// ---- One lighting model --------------------------------------------------------------------

// A lit surface of each kind filling the middle of the view, facing the camera, with a point
// `kFar` in front of it along its normal where the lights stand. The camera looks at it from 5
// units away.
struct LitSurface {
  const char* kind;
  std::function<Entity()> make;  // builds it and the camera; returns the camera
  float middle[3];               // the point it shows in the middle of the view
  float light[3];                // where a light straight in front of it stands
};

Entity CameraAt(float x, float y, float z, float pitch) {
  Entity camera = CreateCamera(nullptr);
  PositionEntity(camera, x, y, z, 0);
  RotateEntity(camera, pitch, 0, 0, 0);
  CameraRange(camera, 1, 100);
  return camera;
}

const std::vector<LitSurface>& Surfaces() {
  static const std::vector<LitSurface> all = {{"mesh",
                                               [] {
                                                 Entity cube = CreateCube(nullptr);
                                                 PositionEntity(cube, 0, 0, 5, 0);
                                                 EntityColor(cube, kGrey, kGrey, kGrey);
                                                 return CameraAt(0, 0, 0, 0);
                                               },
                                               {0, 0, 4},
                                               {0, 0, 4 - kFar}},
                                              {"sprite",
                                               [] {
                                                 Entity sprite = CreateSprite(nullptr);
                                                 PositionEntity(sprite, 0, 0, 4, 0);
                                                 EntityColor(sprite, kGrey, kGrey, kGrey);
                                                 return CameraAt(0, 0, 0, 0);
                                               },
                                               {0, 0, 4},
                                               {0, 0, 4 - kFar}},
                                              {"ground plane",
                                               [] {
                                                 Entity ground = CreatePlane(64, nullptr);
                                                 EntityColor(ground, kGrey, kGrey, kGrey);
                                                 return CameraAt(
                                                     0, 5, 0, -90);  // looking straight down at it
                                               },
                                               {0, 0, 0},
                                               {0, kFar, 0}}};
  return all;
}

// One lighting set-up and the grey level every lit surface shows under it.
struct Lighting {
  const char* what;
  float ambient;
  int light_type;  // 0: no light
  float range;     // LightRange
  float aim_off;   // degrees a spot light is turned away from the surface
  float cone;      // LightCone; 0: the default
  int want;
};

// The light stands kFar away along the surface's normal, so every vertex the surface is lit at
// sees it at the same distance and angle (to a few thousandths).
int Faded(float range) {
  return static_cast<int>(std::lround(kGrey / (1 + (kFar / range) * (kFar / range))));
}

TEST_F(Promises, EveryKindOfLitSurfaceFollowsOneLightingModel) {
  const Lighting cases[] = {
      {"no light, ambient 0", 0, 0, 0, 0, 0, 0},
      {"no light, ambient 60", 60, 0, 0, 0, 0, static_cast<int>(std::lround(kGrey * 60 / 255))},
      {"no light, ambient 255", 255, 0, 0, 0, 0, static_cast<int>(kGrey)},
      {"directional light head on", 0, E3D_LIGHT_DIRECTIONAL, 0, 0, 0, static_cast<int>(kGrey)},
      {"point light, no range", 0, E3D_LIGHT_POINT, 0, 0, 0, static_cast<int>(kGrey)},
      {"point light, range 1: faded to nothing", 0, E3D_LIGHT_POINT, 1, 0, 0, 0},
      {"point light, range 200", 0, E3D_LIGHT_POINT, 200, 0, 0, Faded(200)},
      {"point light, range 400: half", 0, E3D_LIGHT_POINT, 400, 0, 0, Faded(400)},
      {"point light, range 800", 0, E3D_LIGHT_POINT, 800, 0, 0, Faded(800)},
      {"point light, range 800, ambient 60", 60, E3D_LIGHT_POINT, 800, 0, 0,
       static_cast<int>(std::lround(kGrey * 60 / 255)) + Faded(800)},
      {"spot light aimed at it", 0, E3D_LIGHT_SPOT, 0, 0, 0, static_cast<int>(kGrey)},
      {"spot light turned 60 degrees away (cone 45)", 0, E3D_LIGHT_SPOT, 0, 60, 0, 0},
      {"spot light turned 60 degrees away, cone 70", 0, E3D_LIGHT_SPOT, 0, 60, 70,
       static_cast<int>(kGrey)},
  };
  for (const LitSurface& surface : Surfaces()) {
    for (const Lighting& c : cases) {
      SCOPED_TRACE(std::string(surface.kind) + ": " + c.what);
      ClearWorld(1, 1, 1);
      const Entity camera = surface.make();
      ASSERT_NE(camera, nullptr);
      AmbientLight(c.ambient, c.ambient, c.ambient);
      if (c.light_type) {
        Entity light = CreateLight(c.light_type, nullptr);
        PositionEntity(light, surface.light[0], surface.light[1], surface.light[2], 0);
        Entity target = CreatePivot(nullptr);
        PositionEntity(target, surface.middle[0], surface.middle[1], surface.middle[2], 0);
        PointEntity(light, target, 0);
        TurnEntity(light, 0, c.aim_off, 0, 0);
        LightRange(light, c.range);
        if (c.cone > 0) LightCone(light, c.cone);
      }
      RenderWorld();
      const int want = c.want;
      EXPECT_TRUE(Near(ReadPixel(kWidth / 2, kHeight / 2), {want, want, want}, 3));
    }
  }
}

// ---- One way to refuse bad input -----------------------------------------------------------

// What a program can read back about a small scene: every transform, and where a point lands
// through the camera (its zoom, range and viewport).
std::string Snapshot(const std::vector<Entity>& entities, Entity camera) {
  std::string out;
  char buf[64];
  for (Entity e : entities) {
    for (float v : {EntityX(e, 0), EntityY(e, 0), EntityZ(e, 0), EntityPitch(e, 0), EntityYaw(e, 0),
                    EntityRoll(e, 0), EntityScaleX(e, 0), EntityScaleY(e, 0), EntityScaleZ(e, 0)}) {
      std::snprintf(buf, sizeof buf, "%.6g ", static_cast<double>(v));
      out += buf;
    }
  }
  float wx = -1, wy = -1;
  const int front = CameraProject(camera, 1, 2, 30, &wx, &wy);
  std::snprintf(buf, sizeof buf, "| %d %.4f %.4f", front, static_cast<double>(wx),
                static_cast<double>(wy));
  return out + buf;
}

TEST_F(Promises, AnyBadArgumentIsOneLineNamingTheOperationAndChangesNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  Entity camera = CreateCamera(nullptr);
  Entity parent = CreatePivot(nullptr);
  Entity mesh = CreateCube(parent);
  Entity sprite = CreateSprite(nullptr);
  Entity light = CreateLight(E3D_LIGHT_SPOT, nullptr);
  PositionEntity(mesh, 1, 2, 3, 0);
  RotateEntity(mesh, 10, 20, 30, 0);
  ScaleEntity(parent, 2, 2, 2, 0);
  Surface surface = CreateSurface(CreateMesh(nullptr), nullptr);
  AddVertex(surface, 0, 0, 0, 0, 0, 0);
  const std::vector<Entity> watched = {camera, parent, mesh, sprite, light};
  struct Case {
    const char* op;
    std::function<long()> call;  // what it returns; 0 for none
    long refused;                // what a refusal returns
  } cases[] = {
      {"PositionEntity", [&] { return PositionEntity(mesh, nan, 0, 0, 0), 0L; }, 0},
      {"PositionEntity", [&] { return PositionEntity(mesh, 0, inf, 0, 1), 0L; }, 0},
      {"ScaleEntity", [&] { return ScaleEntity(mesh, 1, nan, 1, 0), 0L; }, 0},
      {"RotateEntity", [&] { return RotateEntity(mesh, 0, 0, -inf, 1), 0L; }, 0},
      {"TurnEntity", [&] { return TurnEntity(mesh, nan, 0, 0, 0), 0L; }, 0},
      {"MoveEntity", [&] { return MoveEntity(mesh, 0, 0, inf), 0L; }, 0},
      {"TranslateEntity", [&] { return TranslateEntity(mesh, nan, 0, 0, 1), 0L; }, 0},
      {"PointEntity", [&] { return PointEntity(mesh, sprite, nan), 0L; }, 0},
      {"EntityAlpha", [&] { return EntityAlpha(mesh, nan), 0L; }, 0},
      {"EntityColor", [&] { return EntityColor(mesh, inf, 0, 0), 0L; }, 0},
      {"EntityBlend", [&] { return EntityBlend(mesh, 9), 0L; }, 0},
      {"MeshCullRadius", [&] { return MeshCullRadius(mesh, nan), 0L; }, 0},
      {"ScaleMesh", [&] { return ScaleMesh(sprite, 2, 2, 2), 0L; }, 0},
      {"ScaleMesh", [&] { return ScaleMesh(mesh, 2, nan, 2), 0L; }, 0},
      {"FlipMesh", [&] { return FlipMesh(camera), 0L; }, 0},
      {"ScaleSprite", [&] { return ScaleSprite(mesh, 2, 2), 0L; }, 0},
      {"SpriteViewMode", [&] { return SpriteViewMode(sprite, 99), 0L; }, 0},
      {"CreateSurface", [&] { return static_cast<long>(CreateSurface(parent, nullptr) != 0); }, 0},
      {"AddVertex", [&] { return static_cast<long>(AddVertex(surface, nan, 0, 0, 0, 0, 0)); }, -1},
      {"AddTriangle", [&] { return static_cast<long>(AddTriangle(surface, 0, 0, 7)); }, -1},
      {"VertexColor", [&] { return VertexColor(surface, 3, 1, 2, 3, 1), 0L; }, 0},
      {"CameraZoom", [&] { return CameraZoom(mesh, 2), 0L; }, 0},
      {"CameraZoom", [&] { return CameraZoom(camera, -1), 0L; }, 0},
      {"CameraZoom", [&] { return CameraZoom(camera, inf), 0L; }, 0},
      {"CameraRange", [&] { return CameraRange(camera, 10, 5), 0L; }, 0},
      {"CameraRange", [&] { return CameraRange(light, 1, 5), 0L; }, 0},
      {"CameraFogMode", [&] { return CameraFogMode(camera, 5), 0L; }, 0},
      {"CameraFogRange", [&] { return CameraFogRange(camera, 9, 3), 0L; }, 0},
      {"CameraClsColor", [&] { return CameraClsColor(camera, nan, 0, 0), 0L; }, 0},
      {"LightColor", [&] { return LightColor(camera, 1, 2, 3), 0L; }, 0},
      {"LightRange", [&] { return LightRange(light, nan), 0L; }, 0},
      {"LightCone", [&] { return LightCone(light, 120), 0L; }, 0},
      {"LightCone", [&] { return LightCone(mesh, 30), 0L; }, 0},
      {"AmbientLight", [&] { return AmbientLight(nan, 1, 1), 0L; }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    const std::string before = Snapshot(watched, camera);
    long result = 0;
    const auto lines = LinesOf([&] { result = c.call(); });
    EXPECT_EQ(result, c.refused);
    EXPECT_EQ(Snapshot(watched, camera), before) << "nothing changed";
    ASSERT_EQ(lines.size(), 1u) << "one line";
    EXPECT_EQ(lines[0].rfind(std::string("engine3d: ") + c.op + ": ", 0), 0u) << lines[0];
  }
}

TEST_F(Promises, CameraProjectTakesNullOutputs) {
  Entity camera = CreateCamera(nullptr);
  float x = -1;
  EXPECT_EQ(CameraProject(camera, 0, 0, 10, nullptr, nullptr), 1) << "in front of the camera";
  EXPECT_EQ(CameraProject(camera, 0, 0, 10, &x, nullptr), 1);
  EXPECT_NEAR(x, kWidth / 2.0f, 0.5f);
  EXPECT_EQ(CameraProject(camera, 0, 0, -10, nullptr, nullptr), 0) << "behind it";
}

// ---- No exception leaves the C interface ---------------------------------------------------

// Under AddressSanitizer (GCC's or clang's spelling) the address space is reserved up front.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// Running out of memory inside an operation is one line and its "nothing" result: in a child
// whose address space is capped a little above what it uses, a texture of 256 MiB cannot be
// copied, and the child goes on to make a small one.
TEST_F(Promises, RunningOutOfMemoryIsOneLineNotAnException) {
  if (kAddressSanitizer) GTEST_SKIP() << "address space limits do not apply under ASan";
  constexpr int kSide = 8192;  // 8192 x 8192 RGBA: the largest texture the engine takes
  static std::vector<unsigned char> pixels(static_cast<std::size_t>(kSide) * kSide * 4, 128);
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipe_ends[0]);
    rlimit cap{};
    getrlimit(RLIMIT_AS, &cap);
    std::size_t used = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
      unsigned long pages = 0;
      if (std::fscanf(f, "%lu", &pages) == 1) used = pages * sysconf(_SC_PAGESIZE);
      std::fclose(f);
    }
    cap.rlim_cur = used + (std::size_t{64} << 20);  // room to run, none for another copy
    setrlimit(RLIMIT_AS, &cap);
    std::string said;
    SetErrorHandler([](const char* line, void* user) { *static_cast<std::string*>(user) += line; },
                    &said);
    const Texture big = CreateTexture(pixels.data(), kSide, kSide, E3D_TEXTURE_COLOR);
    const unsigned char texel[4] = {1, 2, 3, 255};
    const Texture small = CreateTexture(texel, 1, 1, E3D_TEXTURE_COLOR);
    const std::string report = std::string(big ? "big " : "none ") + (small ? "small " : "") + said;
    if (write(pipe_ends[1], report.data(), report.size()) < 0) _exit(2);
    _exit(0);
  }
  close(pipe_ends[1]);
  std::string got;
  char buf[512];
  for (ssize_t n; (n = read(pipe_ends[0], buf, sizeof buf)) > 0;) got.append(buf, n);
  close(pipe_ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "the child died: " << got;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(got, "none small engine3d: CreateTexture: out of memory");
}

// ---- Angles read from what is drawn ----------------------------------------------------------

// A child turned under a parent scaled unevenly: the forward direction its global pitch and yaw
// describe is where a point 10 units along its +z is drawn.
TEST_F(Promises, GlobalAnglesDescribeTheDrawnForwardUnderAnyParentScale) {
  const float scales[][3] = {{1, 2, 3}, {2, 1, 0.5f}, {1, 1, 1}, {0.2f, 5, 1}};
  for (const auto& k : scales) {
    SCOPED_TRACE(std::to_string(k[0]) + " " + std::to_string(k[1]) + " " + std::to_string(k[2]));
    ClearWorld(1, 1, 1);
    Entity parent = CreatePivot(nullptr);
    RotateEntity(parent, 15, 40, 25, 0);
    ScaleEntity(parent, k[0], k[1], k[2], 0);
    Entity child = CreatePivot(parent);
    RotateEntity(child, 30, -50, 10, 0);
    Entity tip = CreatePivot(child);
    PositionEntity(tip, 0, 0, 10, 0);
    float d[3] = {EntityX(tip, 1) - EntityX(child, 1), EntityY(tip, 1) - EntityY(child, 1),
                  EntityZ(tip, 1) - EntityZ(child, 1)};
    const double pitch = EntityPitch(child, 1) * kRadians, yaw = EntityYaw(child, 1) * kRadians;
    const double f[3] = {-std::cos(pitch) * std::sin(yaw), std::sin(pitch),
                         std::cos(pitch) * std::cos(yaw)};
    const double cross[3] = {d[1] * f[2] - d[2] * f[1], d[2] * f[0] - d[0] * f[2],
                             d[0] * f[1] - d[1] * f[0]};
    const double off =
        std::atan2(std::sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]),
                   d[0] * f[0] + d[1] * f[1] + d[2] * f[2]) /
        kRadians;
    EXPECT_LT(off, 0.01) << "degrees between the drawn +z and the one the angles describe";
  }
}

}  // namespace
