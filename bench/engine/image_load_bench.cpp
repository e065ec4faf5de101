/* image_load_bench.cpp — the time the demo's start-up spends on its images: its twelve loads
   (sunhof2.png three times) against loading each of its ten files once, and sunhof2.png loaded
   three times against once, in the same run, with a GL context current as in the demo. Ratios
   near 1 mean a file loaded by several textures is decoded and uploaded once. Each round starts
   from an empty world; the median round is quoted. */
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine3d.h"
#include "gl_window.h"
#include "sky_images.h"

namespace {

constexpr int kBriefRounds = 3;
constexpr int kFullRounds = 41;

struct Load {
  SkyImage image;
  int flags;
  bool sprite;
};

// The demo's loads, in its order and with its flags.
const Load kDemoLoads[] = {
    {SkyImage::DaySky, E3D_TEXTURE_COLOR, false},  {SkyImage::Stars, E3D_TEXTURE_COLOR, false},
    {SkyImage::DuskSky, E3D_TEXTURE_COLOR, false}, {SkyImage::Sun, E3D_TEXTURE_COLOR, true},
    {SkyImage::Moon, E3D_TEXTURE_ALPHA, true},     {SkyImage::MoonMask, E3D_TEXTURE_COLOR, true},
    {SkyImage::MoonHalo, E3D_TEXTURE_COLOR, true}, {SkyImage::SoftGlow, E3D_TEXTURE_COLOR, true},
    {SkyImage::SunHalo, E3D_TEXTURE_COLOR, true},  {SkyImage::SoftGlow, E3D_TEXTURE_COLOR, true},
    {SkyImage::SoftGlow, E3D_TEXTURE_COLOR, true}, {SkyImage::Clouds, E3D_TEXTURE_ALPHA, false},
};

double RoundMs(const std::vector<Load>& loads) {
  ClearWorld(1, 1, 1);
  const auto start = std::chrono::steady_clock::now();
  for (const Load& l : loads) {
    const char* file = SkyImageFile(l.image);
    const bool ok = l.sprite ? LoadSprite(file, l.flags, nullptr) != nullptr
                             : LoadTexture(file, l.flags) != nullptr;
    if (!ok) {
      std::fprintf(stderr, "image_load_bench: cannot load %s\n", file);
      std::exit(1);
    }
  }
  const auto end = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::milli>(end - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const bool full = argc > 1 && std::strcmp(argv[1], "--full") == 0;
  std::string error;
  if (!OpenGlWindow(1024, 768, &error)) {
    std::fprintf(stderr, "image_load_bench: cannot open a GL window: %s\n", error.c_str());
    return 1;
  }
  Graphics3D(1024, 768, 32, 0, 60);
  if (chdir(SKY_IMAGE_DIR) != 0) {
    std::perror("image_load_bench: " SKY_IMAGE_DIR);
    return 1;
  }
  std::vector<Load> each_once;
  for (std::size_t i = 0; i < SKY_IMAGE_COUNT; ++i) {
    const SkyImage image = static_cast<SkyImage>(i);
    const auto first = std::find_if(std::begin(kDemoLoads), std::end(kDemoLoads),
                                    [image](const Load& l) { return l.image == image; });
    each_once.push_back(*first);
  }
  const std::vector<Load> demo(std::begin(kDemoLoads), std::end(kDemoLoads));
  const int rounds = full ? kFullRounds : kBriefRounds;
  // The two sequences alternate, round by round, so that a busy machine slows both alike.
  const Load glow = {SkyImage::SoftGlow, E3D_TEXTURE_COLOR, true};
  const std::vector<Load> glow_once = {glow}, glow_thrice = {glow, glow, glow};
  std::vector<double> once, twelve, one_glow, three_glows;
  for (int r = 0; r < rounds; ++r) {
    once.push_back(RoundMs(each_once));
    twelve.push_back(RoundMs(demo));
    one_glow.push_back(RoundMs(glow_once));
    three_glows.push_back(RoundMs(glow_thrice));
  }
  const double once_ms = Median(once), demo_ms = Median(twelve);
  const double glow_ms = Median(one_glow), glows_ms = Median(three_glows);
  std::printf("each of the %zu files once: %8.2f ms\n", each_once.size(), once_ms);
  std::printf("the demo's %zu loads:       %8.2f ms\n", demo.size(), demo_ms);
  std::printf("ratio demo / each once:     %8.2f\n", demo_ms / once_ms);
  std::printf("%s once:          %8.2f ms\n", SkyImageFile(glow.image), glow_ms);
  std::printf("%s three times:   %8.2f ms\n", SkyImageFile(glow.image), glows_ms);
  std::printf("ratio three / once:         %8.2f\n", glows_ms / glow_ms);
  ClearWorld(1, 1, 1);
  CloseGlWindow();
  return 0;
}
