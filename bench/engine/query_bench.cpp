// Picking and collision as scenes grow: a chain of 30,000 nested cubes (CameraPick and
// EntityCollided at its far end, against one RenderWorld of the same scene in the same run: a
// query should cost far less than a frame), and two 100-segment spheres, one 1% larger round
// the other (EntitiesTouch, beside the same at 50 segments: with the triangle trees the cost
// grows with the triangles near the other sphere, not with their product); the same nested as
// ellipsoids (squashed by their entities' scale, so that no shell round their origins tells them
// apart and the boxes fitted to the trees' nodes must); and two crossing spheres, asked only
// whether they touch and then for their contact as well. Uses only operations the engine has
// long had, bar the contact, looked up when the program starts, so the same program times an
// older library too (LD_LIBRARY_PATH).
#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "engine3d.h"
#include "gl_window.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kChain = 30000;
constexpr float kLinkStep = 3.0f;  // each cube this far to the right of its parent: none touch
constexpr int kSegments = 100;
constexpr float kSquash = 0.5f;    // the ellipsoids' height against their width
constexpr float kThrough = 0.02f;  // the crossing sphere's step aside: twice the gap

Entity g_camera = nullptr, g_last = nullptr;

void BuildChain() {
  ClearWorld(1, 1, 1);
  g_camera = CreateCamera(nullptr);
  Entity parent = nullptr;
  for (int i = 0; i < kChain; ++i) {
    g_last = CreateCube(parent);
    PositionEntity(g_last, i == 0 ? 0.0f : kLinkStep, 0, i == 0 ? 10.0f : 0.0f, 0);
    parent = g_last;
  }
}

// The baseline: one frame of the chain.
void BM_ChainRenderWorld(benchmark::State& state) {
  BuildChain();
  for (auto _ : state) RenderWorld();
  ClearWorld(1, 1, 1);
}

void BM_ChainCameraPick(benchmark::State& state) {
  BuildChain();
  for (auto _ : state) {
    if (!CameraPick(g_camera, kWidth / 2.0f, kHeight / 2.0f)) state.SkipWithError("no pick");
  }
  ClearWorld(1, 1, 1);
}

void BM_ChainEntityCollided(benchmark::State& state) {
  BuildChain();
  for (auto _ : state) {
    if (EntityCollided(g_last)) state.SkipWithError("the chain's links do not touch");
  }
  ClearWorld(1, 1, 1);
}

// Two spheres of range(0) segments, one 1% larger round the other: they never touch.
void BM_NestedSpheresTouch(benchmark::State& state) {
  ClearWorld(1, 1, 1);
  const int segments = static_cast<int>(state.range(0));
  Entity inner = CreateSphere(segments, nullptr);
  Entity outer = CreateSphere(segments, nullptr);
  ScaleEntity(outer, 1.01f, 1.01f, 1.01f, 0);
  for (auto _ : state) {
    if (EntitiesTouch(inner, outer)) state.SkipWithError("nested spheres reported touching");
  }
  ClearWorld(1, 1, 1);
}

// Two spheres of range(0) segments, one 1% larger round the other, both squashed to half their
// height: they never touch.
void BM_NestedEllipsoidsTouch(benchmark::State& state) {
  ClearWorld(1, 1, 1);
  const int segments = static_cast<int>(state.range(0));
  Entity inner = CreateSphere(segments, nullptr);
  Entity outer = CreateSphere(segments, nullptr);
  ScaleEntity(inner, 1.0f, kSquash, 1.0f, 0);
  ScaleEntity(outer, 1.01f, 1.01f * kSquash, 1.01f, 0);
  for (auto _ : state) {
    if (EntitiesTouch(inner, outer)) state.SkipWithError("nested ellipsoids reported touching");
  }
  ClearWorld(1, 1, 1);
}

// The nested 100-segment spheres with the inner one moved 0.02 to the side, through the outer
// one's surface: range(0) 0 asks only whether they touch, 1 reads the contact too.
void BM_CrossingSpheres(benchmark::State& state) {
  using Reading = float (*)(void);
  const auto contact_x = reinterpret_cast<Reading>(dlsym(RTLD_DEFAULT, "CollisionX"));
  const bool with_contact = state.range(0) != 0;
  if (with_contact && !contact_x) {
    state.SkipWithError("this library gives no contact");
    return;
  }
  ClearWorld(1, 1, 1);
  Entity inner = CreateSphere(kSegments, nullptr);
  Entity outer = CreateSphere(kSegments, nullptr);
  ScaleEntity(outer, 1.01f, 1.01f, 1.01f, 0);
  PositionEntity(inner, kThrough, 0, 0, 0);
  for (auto _ : state) {
    if (!EntitiesTouch(inner, outer)) state.SkipWithError("crossing spheres reported apart");
    if (with_contact) benchmark::DoNotOptimize(contact_x());
  }
  ClearWorld(1, 1, 1);
}

}  // namespace

BENCHMARK(BM_ChainRenderWorld)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainCameraPick)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainEntityCollided)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NestedSpheresTouch)->Arg(50)->Arg(100)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NestedEllipsoidsTouch)
    ->Arg(50)
    ->Arg(100)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrossingSpheres)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::string error;
  if (!OpenGlWindow(kWidth, kHeight, &error)) {
    std::fprintf(stderr, "engine_query_bench: cannot open a GL window: %s\n", error.c_str());
    return 1;
  }
  Graphics3D(kWidth, kHeight, 32, 0, 60);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  ClearWorld(1, 1, 1);
  CloseGlWindow();
  return 0;
}
