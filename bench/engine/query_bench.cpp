// Picking and collision as scenes grow: a chain of 30,000 nested cubes (CameraPick and
// EntityCollided at its far end, against one RenderWorld of the same scene in the same run: a
// query should cost far less than a frame), and two 100-segment spheres, one 1% larger round
// the other (EntitiesTouch, beside the same at 50 segments: with the triangle trees the cost
// grows with the triangles near the other sphere, not with their product). Uses only
// operations the engine has long had, so the same program times an older library too
// (LD_LIBRARY_PATH).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "engine3d.h"
#include "gl_window.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kChain = 30000;
constexpr float kLinkStep = 3.0f;  // each cube this far to the right of its parent: none touch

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

}  // namespace

BENCHMARK(BM_ChainRenderWorld)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainCameraPick)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainEntityCollided)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NestedSpheresTouch)->Arg(50)->Arg(100)->UseRealTime()->Unit(benchmark::kMillisecond);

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
