/* mip_chain_test.cpp — the mip chain's fast forms against the plain ones: a level made by the
   2x2 path has the bytes the general box gives, and the reach found from each row's first and
   last texel is, to the bit, the octagon of every texel that gives, grown by one texel. */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "images/mip_chain.h"

namespace {

using e3d::Footprint;
using e3d::Level;

Level RandomLevel(int w, int h, std::uint32_t seed, int zero_percent) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> byte(0, 255), percent(0, 99);
  Level px(static_cast<std::size_t>(w) * h * 4);
  for (auto& b : px) b = static_cast<std::uint8_t>(percent(rng) < zero_percent ? 0 : byte(rng));
  return px;
}

// Buffers on both sides of the size that takes a mapping of its own: every byte can be written
// and read back, copies and moves keep the bytes, growing keeps what was there.
TEST(TexturesMipChain, PixelBuffersOfEverySizeHoldTheirBytes) {
  const std::size_t big = e3d::kLargePixelBuffer;
  for (const std::size_t n : {std::size_t{0}, std::size_t{1}, big - 1, big, big + 1, 5 * big + 7}) {
    e3d::Pixels px(n);
    for (std::size_t i = 0; i < n; ++i) px[i] = static_cast<std::uint8_t>(i * 7 + n);
    const e3d::Pixels copy = px;
    e3d::Pixels moved = std::move(px);
    EXPECT_EQ(copy, moved) << n;
    moved.resize(n + big / 2, 1);  // across the threshold, or into a larger mapping
    EXPECT_TRUE(std::equal(copy.begin(), copy.end(), moved.begin())) << n;
    EXPECT_EQ(moved.back(), 1) << n;
  }
}

TEST(TexturesMipChain, HalvingGivesTheBytesOfTheBox) {
  struct Case {
    int w, h;
  };
  // Exact halvings (the 2x2 path), odd halves among them, and sizes that do not halve exactly.
  // The last is large enough to live in its own mapping (pixel_memory.h).
  const Case cases[] = {{2, 2},   {4, 2}, {2, 8},  {34, 18}, {64, 64},
                        {50, 26}, {5, 3}, {25, 2}, {3, 1},   {1026, 600}};
  std::uint32_t seed = 1;
  for (const Case& c : cases) {
    const int nw = std::max(1, c.w / 2), nh = std::max(1, c.h / 2);
    const Level src = RandomLevel(c.w, c.h, seed++, 0);
    EXPECT_EQ(e3d::half_level(src, c.w, c.h, nw, nh), e3d::box_level(src, c.w, c.h, nw, nh))
        << c.w << "x" << c.h;
  }
  // The rounding of a mean that falls on a half: up, as the box rounds.
  const Level halves = {0, 1, 2, 3, 1, 2, 3, 4, 0, 1, 2, 3, 1, 1, 1, 1};
  EXPECT_EQ(e3d::half_level(halves, 2, 2, 1, 1), (Level{1, 1, 2, 3}));
}

// Every texel that gives, as the bounds of its square, then grown by one texel; an axis the
// growth takes over a repeating edge is whole and the diagonals are dropped.
Footprint PlainReach(const Level& px, int w, int h, bool repeat_u, bool repeat_v,
                     const std::function<bool(const std::uint8_t*)>& gives) {
  Footprint f;
  const float tu = 1.0f / static_cast<float>(w), tv = 1.0f / static_cast<float>(h);
  float u0 = 2, u1 = -1, v0 = 2, v1 = -1, s0 = 4, s1 = -4, d0 = 4, d1 = -4;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (!gives(&px[(static_cast<std::size_t>(y) * w + x) * 4])) continue;
      const float a = static_cast<float>(x) * tu, b = a + tu;
      const float c = static_cast<float>(y) * tv, d = c + tv;
      u0 = std::min(u0, a), u1 = std::max(u1, b), v0 = std::min(v0, c), v1 = std::max(v1, d);
      s0 = std::min(s0, a + c), s1 = std::max(s1, b + d);
      d0 = std::min(d0, a - d), d1 = std::max(d1, b - c);
    }
  }
  if (u1 < u0) return f;
  f.empty = false;
  f.u0 = u0 - tu, f.u1 = u1 + tu, f.v0 = v0 - tv, f.v1 = v1 + tv;
  f.s0 = s0 - tu - tv, f.s1 = s1 + tu + tv, f.d0 = d0 - tu - tv, f.d1 = d1 + tu + tv;
  const bool wrap_u = repeat_u && (f.u0 < 0 || f.u1 > 1);
  const bool wrap_v = repeat_v && (f.v0 < 0 || f.v1 > 1);
  if (wrap_u) f.u0 = 0, f.u1 = 1;
  if (wrap_v) f.v0 = 0, f.v1 = 1;
  if (wrap_u || wrap_v) f.s0 = -4, f.s1 = 4, f.d0 = -4, f.d1 = 4;
  return f;
}

::testing::AssertionResult Same(const Footprint& got, const Footprint& want) {
  const float g[] = {got.u0, got.u1, got.v0, got.v1, got.s0, got.s1, got.d0, got.d1};
  const float w[] = {want.u0, want.u1, want.v0, want.v1, want.s0, want.s1, want.d0, want.d1};
  if (got.empty == want.empty && (got.empty || std::equal(std::begin(g), std::end(g), w))) {
    return ::testing::AssertionSuccess();
  }
  auto failure = ::testing::AssertionFailure();
  failure << "empty " << got.empty << " / " << want.empty << ", bounds";
  for (int i = 0; i < 8; ++i) failure << " " << g[i] << "/" << w[i];
  return failure;
}

TEST(TexturesMipChain, ReachIsTheOctagonOfEveryTexelThatGives) {
  // Alpha and colour apart: texel (x, y) gives alpha, colour, both or neither.
  struct Case {
    const char* name;
    int w, h;
    std::function<Level(int, int)> make;
  };
  auto lone = [](int tx, int ty, std::uint8_t alpha, std::uint8_t red) {
    return [=](int w, int h) {
      Level px(static_cast<std::size_t>(w) * h * 4, 0);
      std::uint8_t* p = &px[(static_cast<std::size_t>(ty) * w + tx) * 4];
      p[0] = red, p[3] = alpha;
      return px;
    };
  };
  const Case cases[] = {
      {"empty", 7, 5, [](int w, int h) { return Level(static_cast<std::size_t>(w) * h * 4, 0); }},
      {"full", 6, 4, [](int w, int h) { return Level(static_cast<std::size_t>(w) * h * 4, 9); }},
      {"one texel, top left", 8, 8, lone(0, 0, 1, 1)},
      {"one texel, bottom right", 8, 6, lone(7, 5, 1, 1)},
      {"one texel, middle, alpha only", 9, 9, lone(4, 3, 200, 0)},
      {"one texel, middle, colour only", 9, 9, lone(5, 6, 0, 7)},
      {"sparse", 37, 23, [](int w, int h) { return RandomLevel(w, h, 7, 97); }},
      {"dense", 40, 30, [](int w, int h) { return RandomLevel(w, h, 8, 40); }},
      {"one row", 25, 1, [](int w, int h) { return RandomLevel(w, h, 9, 80); }},
      {"one column", 1, 25, [](int w, int h) { return RandomLevel(w, h, 10, 80); }},
  };
  const auto alpha = [](const std::uint8_t* p) { return p[3] > 0; };
  const auto colour = [](const std::uint8_t* p) { return p[0] > 0 || p[1] > 0 || p[2] > 0; };
  for (const Case& c : cases) {
    const Level px = c.make(c.w, c.h);
    for (const bool repeat_u : {false, true}) {
      for (const bool repeat_v : {false, true}) {
        const e3d::LevelReach got = e3d::level_reach(px, c.w, c.h, repeat_u, repeat_v);
        EXPECT_TRUE(Same(got.alpha, PlainReach(px, c.w, c.h, repeat_u, repeat_v, alpha)))
            << c.name << ", alpha, repeat " << repeat_u << repeat_v;
        EXPECT_TRUE(Same(got.colour, PlainReach(px, c.w, c.h, repeat_u, repeat_v, colour)))
            << c.name << ", colour, repeat " << repeat_u << repeat_v;
      }
    }
  }
}

}  // namespace
