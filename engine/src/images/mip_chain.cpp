// mip_chain.cpp — mip levels and their reach, built on the CPU at upload. Each level is made in
// one pass over the level above, and the reach of both kinds of texel in one pass over a level
// that stops, on each row, at the first and last texel that gives anything.
#include "images/mip_chain.h"

#include <algorithm>
#include <cstddef>

namespace e3d {

namespace {

constexpr int kChannels = 4;

// Exactly half in both directions: each texel the mean of one 2x2 block, rounded to nearest as
// the box rounds it ((sum + n / 2) / n with n = 4).
Level half_exact(const Level& src, int w, int nw, int nh) {
  Level dst(static_cast<std::size_t>(nw) * static_cast<std::size_t>(nh) * kChannels);
  const std::size_t row = static_cast<std::size_t>(w) * kChannels;
  std::uint8_t* q = dst.data();
  for (int y = 0; y < nh; ++y) {
    const std::uint8_t* a = &src[2 * static_cast<std::size_t>(y) * row];
    const std::uint8_t* b = a + row;
    for (int x = 0; x < nw; ++x, a += 2 * kChannels, b += 2 * kChannels, q += kChannels) {
      for (int c = 0; c < kChannels; ++c) {
        const unsigned sum = 0u + a[c] + a[c + kChannels] + b[c] + b[c + kChannels];
        q[c] = static_cast<std::uint8_t>((sum + 2) >> 2);
      }
    }
  }
  return dst;
}

bool gives_alpha(const std::uint8_t* p) {
  return p[3] > 0;
}
bool gives_colour(const std::uint8_t* p) {
  return p[0] > 0 || p[1] > 0 || p[2] > 0;
}

// The bounds of the texels that give, in texture coordinates. On one row each bound is reached
// at the first or at the last texel that gives (every bound grows monotonically with x, float
// rounding included), so those two stand for the whole row.
struct Bounds {
  float u0 = 2, u1 = -1, v0 = 2, v1 = -1, s0 = 4, s1 = -4, d0 = 4, d1 = -4;

  void add_row(int first, int last, int y, float tu, float tv) {
    // Texel x covers [x, x + 1] x [y, y + 1] in texels.
    const float a = static_cast<float>(first) * tu;
    const float b = static_cast<float>(last) * tu + tu;
    const float c = static_cast<float>(y) * tv, d = c + tv;
    u0 = std::min(u0, a), u1 = std::max(u1, b), v0 = std::min(v0, c), v1 = std::max(v1, d);
    s0 = std::min(s0, a + c), s1 = std::max(s1, b + d);
    d0 = std::min(d0, a - d), d1 = std::max(d1, b - c);
  }

  // Grown by one texel on every side; a repeating axis that the growth runs over is whole.
  Footprint reach(float tu, float tv, bool repeat_u, bool repeat_v) const {
    Footprint f;
    if (u1 < u0) return f;  // nothing here gives anything
    f.empty = false;
    f.u0 = u0 - tu, f.u1 = u1 + tu, f.v0 = v0 - tv, f.v1 = v1 + tv;
    f.s0 = s0 - tu - tv, f.s1 = s1 + tu + tv, f.d0 = d0 - tu - tv, f.d1 = d1 + tu + tv;
    const bool wrap_u = repeat_u && (f.u0 < 0 || f.u1 > 1);
    const bool wrap_v = repeat_v && (f.v0 < 0 || f.v1 > 1);
    if (wrap_u) f.u0 = 0, f.u1 = 1;
    if (wrap_v) f.v0 = 0, f.v1 = 1;
    if (wrap_u || wrap_v) f.s0 = -4, f.s1 = 4, f.d0 = -4, f.d1 = 4;  // the diagonals no longer hold
    return f;
  }
};

}  // namespace

Level box_level(const Level& src, int w, int h, int nw, int nh) {
  Level dst(static_cast<std::size_t>(nw) * static_cast<std::size_t>(nh) * kChannels);
  for (int y = 0; y < nh; ++y) {
    const int ya = y * h / nh, yb = std::max(ya + 1, ((y + 1) * h + nh - 1) / nh);
    for (int x = 0; x < nw; ++x) {
      const int xa = x * w / nw, xb = std::max(xa + 1, ((x + 1) * w + nw - 1) / nw);
      unsigned sum[kChannels] = {0, 0, 0, 0};
      for (int sy = ya; sy < yb; ++sy) {
        for (int sx = xa; sx < xb; ++sx) {
          const std::uint8_t* p = &src[(static_cast<std::size_t>(sy) * w + sx) * kChannels];
          for (int c = 0; c < kChannels; ++c) sum[c] += p[c];
        }
      }
      const unsigned n = static_cast<unsigned>((yb - ya) * (xb - xa));
      std::uint8_t* q = &dst[(static_cast<std::size_t>(y) * nw + x) * kChannels];
      for (int c = 0; c < kChannels; ++c) q[c] = static_cast<std::uint8_t>((sum[c] + n / 2) / n);
    }
  }
  return dst;
}

Level half_level(const Level& src, int w, int h, int nw, int nh) {
  if (w == 2 * nw && h == 2 * nh) return half_exact(src, w, nw, nh);
  return box_level(src, w, h, nw, nh);
}

LevelReach level_reach(const Level& px, int w, int h, bool repeat_u, bool repeat_v) {
  const float tu = 1.0f / static_cast<float>(w), tv = 1.0f / static_cast<float>(h);
  Bounds alpha, colour;
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* row = &px[static_cast<std::size_t>(y) * w * kChannels];
    // From the left to the first texel of each kind, then from the right to the last.
    int first_a = -1, first_c = -1;
    for (int x = 0; x < w && (first_a < 0 || first_c < 0); ++x) {
      const std::uint8_t* p = row + static_cast<std::size_t>(x) * kChannels;
      if (first_a < 0 && gives_alpha(p)) first_a = x;
      if (first_c < 0 && gives_colour(p)) first_c = x;
    }
    int last_a = -1, last_c = -1;
    for (int x = w - 1; x >= 0 && (last_a < first_a || last_c < first_c); --x) {
      const std::uint8_t* p = row + static_cast<std::size_t>(x) * kChannels;
      if (last_a < first_a && gives_alpha(p)) last_a = x;
      if (last_c < first_c && gives_colour(p)) last_c = x;
    }
    if (first_a >= 0) alpha.add_row(first_a, last_a, y, tu, tv);
    if (first_c >= 0) colour.add_row(first_c, last_c, y, tu, tv);
  }
  return {alpha.reach(tu, tv, repeat_u, repeat_v), colour.reach(tu, tv, repeat_u, repeat_v)};
}

}  // namespace e3d
