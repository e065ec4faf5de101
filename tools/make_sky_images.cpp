// make_sky_images — draws the sky demo's ten images (named in game/sky_images.h) into the folder
// given on the command line.
// Every image comes from code and a fixed seed, so each build writes the same bytes; each is sized
// for what its texels cover on screen. Usage: make_sky_images OUTPUT_DIRECTORY
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "sky_images.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// ---- Small helpers -------------------------------------------------------------------------

struct Rgb {
  double r, g, b;
};
Rgb Mix(Rgb a, Rgb b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Rgb Add(Rgb a, Rgb b, double k) {
  return {a.r + b.r * k, a.g + b.g * k, a.b + b.b * k};
}
double Clamp01(double v) {
  return std::clamp(v, 0.0, 1.0);
}
double Smoothstep(double e0, double e1, double x) {
  const double t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

// Deterministic pseudo-random numbers (splitmix64): the same on every machine and compiler.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }

 private:
  std::uint64_t state_;
};

// Hash of an integer lattice point, for value noise.
double LatticeValue(int x, int y, std::uint64_t seed) {
  std::uint64_t h = seed ^ (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) ^
                    static_cast<std::uint32_t>(y);
  Random r(h);
  r.Next();
  return r.Uniform();
}

// Value noise that tiles with the given period (in lattice cells), smoothly interpolated.
double TiledNoise(double x, double y, int period, std::uint64_t seed) {
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const double fx = x - x0, fy = y - y0;
  auto at = [&](int i, int j) {
    return LatticeValue(((i % period) + period) % period, ((j % period) + period) % period, seed);
  };
  const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const double top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
  const double bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
  return top + (bottom - top) * sy;
}

// Fractal sum of tiled value noise over the unit square (u, v in 0..1), tiling at every octave.
double TiledFbm(double u, double v, int basePeriod, int octaves, std::uint64_t seed) {
  double sum = 0, amplitude = 0.5, norm = 0;
  int period = basePeriod;
  for (int o = 0; o < octaves; ++o) {
    sum += amplitude * TiledNoise(u * period, v * period, period, seed + o * 7919);
    norm += amplitude;
    amplitude *= 0.5;
    period *= 2;
  }
  return sum / norm;
}

// An RGBA image with floating-point channels in 0..1, written as 8-bit PNG.
struct Image {
  int width, height;
  bool alpha;
  std::vector<double> px;  // 4 per pixel, unless the image is indexed
  // An indexed image: one palette entry (RGBA, 0..1) per pixel. It decodes from a quarter of the
  // bytes of RGBA, which counts for a large tile at start-up.
  std::vector<std::array<double, 4>> palette;
  std::vector<std::uint8_t> index;
  Image(int w, int h, bool withAlpha) : width(w), height(h), alpha(withAlpha), px(w * h * 4, 0) {}
  static Image Indexed(int w, int h, std::vector<std::array<double, 4>> colours) {
    Image img(0, 0, true);
    img.width = w, img.height = h;
    img.palette = std::move(colours);
    img.index.assign(static_cast<std::size_t>(w) * h, 0);
    return img;
  }
  double* At(int x, int y) { return &px[(static_cast<std::size_t>(y) * width + x) * 4]; }
  void Set(int x, int y, Rgb c, double a = 1) {
    double* p = At(x, y);
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = a;
  }
};

std::uint8_t Byte(double v) {
  return static_cast<std::uint8_t>(std::lround(Clamp01(v) * 255.0));
}

// Written with no row filter and stored, not compressed: the demo decodes every image at
// start-up, where unfiltering and inflating cost more than the smaller files would save (the
// cloud image, 2.5 MB of indices, took about half the decoding time to inflate).
bool WritePng(const Image& image, const std::string& path) {
  const bool indexed = !image.palette.empty();
  const int channels = indexed ? 1 : image.alpha ? 4 : 3;
  std::vector<std::uint8_t> bytes;
  if (indexed) {
    bytes = image.index;
  } else {
    bytes.resize(static_cast<std::size_t>(image.width) * image.height * channels);
    for (std::size_t i = 0, n = static_cast<std::size_t>(image.width) * image.height; i < n; ++i)
      for (int c = 0; c < channels; ++c) bytes[i * channels + c] = Byte(image.px[i * 4 + c]);
  }
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    std::fprintf(stderr, "make_sky_images: cannot write %s\n", path.c_str());
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::vector<png_color> colours;
  std::vector<png_byte> alphas;
  for (const auto& c : image.palette) {
    colours.push_back({Byte(c[0]), Byte(c[1]), Byte(c[2])});
    alphas.push_back(Byte(c[3]));
  }
  std::vector<png_bytep> rows;
  for (int y = 0; y < image.height; ++y)
    rows.push_back(&bytes[static_cast<std::size_t>(y) * image.width * channels]);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    std::fclose(file);
    std::fprintf(stderr, "make_sky_images: cannot write %s\n", path.c_str());
    return false;
  }
  png_init_io(png, file);
  const int type = indexed       ? PNG_COLOR_TYPE_PALETTE
                   : image.alpha ? PNG_COLOR_TYPE_RGB_ALPHA
                                 : PNG_COLOR_TYPE_RGB;
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), 8, type, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (indexed) {
    png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
  }
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, Z_NO_COMPRESSION);
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  if (std::fclose(file) != 0) {
    std::fprintf(stderr, "make_sky_images: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

// ---- The sky spheres -------------------------------------------------------------------------
// The engine maps an image onto a sphere with v = 0 at the zenith, 0.5 at the horizon and 1 at
// the nadir; u runs once around, 0.25 towards +z (where the sun rises) and 0.75 towards -z
// (where it sets). Elevation in degrees: 90 at the top row, 0 at the middle.
double Elevation(double v) {
  return 90.0 - 180.0 * v;
}

// Day sky colour at an elevation in degrees: deep blue overhead, paling to a hazy white-blue at
// the horizon, with most of the change in the lowest 30 degrees as in a real clear sky.
Rgb DaySkyColour(double elevation) {
  const Rgb zenith{0.12, 0.33, 0.78}, mid{0.40, 0.60, 0.93}, horizon{0.84, 0.88, 0.96};
  if (elevation < 0) return horizon;  // under the ground plane; pale so no dark seam shows
  const double h = Clamp01(elevation / 90.0);
  const Rgb upper = Mix(mid, zenith, std::pow(h, 0.8));
  return Mix(horizon, upper, Smoothstep(0.0, 0.45, h));
}

// Day sky: the colour above by elevation, the same all round.
Image DaySky() {
  Image img(256, 512, false);
  for (int y = 0; y < img.height; ++y) {
    const Rgb c = DaySkyColour(Elevation((y + 0.5) / img.height));
    for (int x = 0; x < img.width; ++x) img.Set(x, y, c);
  }
  return img;
}

// ---- The star sphere ----------------------------------------------------------------------
// The demo wraps the star image on an 8-segment sphere with its texture scaled 0.5: texture
// coordinates are twice the sphere's (u, v), so one copy of the image spans half the way round
// and the upper half of the sky from the zenith (top row) down to the horizon (bottom row), and
// the other half of the sky shows the same copy turned 180 degrees about the vertical.
// Each texel shows a point of one of the sphere's flat facets, not of the round sphere, so the
// image is drawn from the direction every texel shows through those facets: stars are round
// discs of one angular size from the horizon to the zenith.
struct Dir {
  double x, y, z;
};
Dir Normalised(Dir d) {
  const double n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  return {d.x / n, d.y / n, d.z / n};
}
double Dot(Dir a, Dir b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

constexpr int kSkySegments = 8;           // CreateSphere(8): 16 slices, 8 stacks
constexpr double kStarTextureRepeat = 2;  // ScaleTexture(stars, 0.5, 0.5)

// The sphere's vertex at ring i (0 at the top pole) and column j, as the engine builds it.
Dir SphereVertex(double i, double j) {
  const double theta = kPi * i / kSkySegments, phi = kPi * j / kSkySegments;
  return {std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
}

// The direction the sphere shows at its texture coordinate (u, v) (each 0..1 once round and pole
// to pole): the point of the facet holding (u, v), from the centre. Facets are the engine's: each
// quad cut from its upper right corner to its lower left, and at the top pole one triangle per
// slice whose pole corner takes the slice's middle u.
Dir SphereDirection(double u, double v) {
  const double cu = u * 2 * kSkySegments, cv = v * kSkySegments;
  const int j = std::clamp(static_cast<int>(std::floor(cu)), 0, 2 * kSkySegments - 1);
  const int i = std::clamp(static_cast<int>(std::floor(cv)), 0, kSkySegments - 1);
  const double fu = cu - j, fv = cv - i;
  auto mix = [](Dir o, Dir a, double ka, Dir b, double kb) {
    return Dir{o.x + (a.x - o.x) * ka + (b.x - o.x) * kb, o.y + (a.y - o.y) * ka + (b.y - o.y) * kb,
               o.z + (a.z - o.z) * ka + (b.z - o.z) * kb};
  };
  const Dir c = SphereVertex(i + 1, j), d = SphereVertex(i + 1, j + 1);
  if (i == 0) {
    // Pole triangle: pole at (j + 0.5, 0), base from c to d on the first ring.
    const Dir pole = SphereVertex(0, j);
    const double along = fu - 0.5 * (1 - fv);  // 0 at c's side, fv at d's
    return Normalised(mix(pole, c, fv - along, d, along));
  }
  const Dir a = SphereVertex(i, j), b = SphereVertex(i, j + 1);
  if (fu + fv <= 1) return Normalised(mix(a, b, fu, c, fv));
  return Normalised(mix(d, c, 1 - fu, b, 1 - fv));
}

// 3D value noise on a lattice, for structure that belongs to directions rather than to texels.
double Noise3(double x, double y, double z, std::uint64_t seed) {
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y)),
            z0 = static_cast<int>(std::floor(z));
  auto at = [&](int i, int j, int k) { return LatticeValue(i * 7919 + k * 104729, j, seed); };
  auto fade = [](double t) { return t * t * (3 - 2 * t); };
  const double fx = fade(x - x0), fy = fade(y - y0), fz = fade(z - z0);
  double sum = 0;
  for (int c = 0; c < 8; ++c) {
    const int dx = c & 1, dy = (c >> 1) & 1, dz = (c >> 2) & 1;
    sum += at(x0 + dx, y0 + dy, z0 + dz) * (dx ? fx : 1 - fx) * (dy ? fy : 1 - fy) *
           (dz ? fz : 1 - fz);
  }
  return sum;
}

struct StarPoint {
  Dir at;
  Rgb colour;  // brightness included
};

// Stars at random directions over the half of the upper sky one copy shows (uniform by area),
// each with its twin turned 180 degrees about the vertical, as the sphere shows them.
std::vector<StarPoint> StarField(int count, std::uint64_t seed) {
  Random rnd(seed);
  std::vector<StarPoint> stars;
  for (int k = 0; k < count; ++k) {
    const double y = rnd.Uniform(), phi = kPi * rnd.Uniform();
    const double flat = std::sqrt(1 - y * y);
    // Many faint stars, few bright ones; most white, some blue-white, some yellow or orange.
    const double level = 0.3 + 1.0 * std::pow(rnd.Uniform(), 3.5);
    const double tint = rnd.Uniform();
    const Rgb colour = tint < 0.22   ? Rgb{0.72, 0.84, 1.0}
                       : tint < 0.34 ? Rgb{1.0, 0.86, 0.62}
                       : tint < 0.40 ? Rgb{1.0, 0.70, 0.48}
                                     : Rgb{0.97, 0.97, 1.0};
    const Rgb c{colour.r * level, colour.g * level, colour.b * level};
    stars.push_back({{flat * std::cos(phi), y, flat * std::sin(phi)}, c});
    stars.push_back({{-flat * std::cos(phi), y, -flat * std::sin(phi)}, c});
  }
  return stars;
}

// Stars by the cells of a coarse grid over direction space, each star listed in every cell its
// disc reaches, so a texel looks in its own cell only.
class StarGrid {
 public:
  StarGrid(const std::vector<StarPoint>& stars, double reach) : stars_(stars) {
    for (std::size_t k = 0; k < stars.size(); ++k) {
      const Dir p = stars[k].at;
      for (int c = 0; c < 8; ++c) {
        const Dir q{p.x + ((c & 1) ? reach : -reach), p.y + ((c & 2) ? reach : -reach),
                    p.z + ((c & 4) ? reach : -reach)};
        auto& cell = cells_[Key(q)];
        if (cell.empty() || cell.back() != k) cell.push_back(k);
      }
    }
    for (auto& [key, list] : cells_) {
      std::sort(list.begin(), list.end());
      list.erase(std::unique(list.begin(), list.end()), list.end());
    }
  }
  const std::vector<std::size_t>& Near(Dir d) const {
    static const std::vector<std::size_t> none;
    const auto it = cells_.find(Key(d));
    return it == cells_.end() ? none : it->second;
  }
  const StarPoint& operator[](std::size_t k) const { return stars_[k]; }

 private:
  static constexpr double kCell = 0.02;
  static std::int64_t Key(Dir d) {
    auto cell = [](double v) { return static_cast<std::int64_t>(std::floor((v + 2) / kCell)); };
    return (cell(d.x) * 4096 + cell(d.y)) * 4096 + cell(d.z);
  }
  const std::vector<StarPoint>& stars_;
  std::map<std::int64_t, std::vector<std::size_t>> cells_;
};

constexpr int kStarsWide = 1024, kStarsTall = 832;  // see the note at Stars()
constexpr double kStarRadius = 0.0013;              // radians: about a pixel on screen
constexpr int kStarSamples = 4;                     // per texel side
constexpr int kStarCount = 2600;                    // per half of the upper sky
constexpr double kViewPixelsPerRadian = 512;        // the demo's 1024-pixel, 90-degree view
constexpr double kFilterSpread = 0.25;              // variance a texel's box and tent add, texel²

// How a star is drawn into the texels round one texel: the texel's steps along x and y in
// direction space, and the star's half-widths along them. The texture filter blurs a star by one
// texel as it shows on screen along each axis, after the mip level taken for the denser axis; a
// texel spans unequal angles along its two axes, so a disc would show long along the coarser
// one. The disc keeps its radius along that axis and is widened along the other by what the
// filter adds there less, so that the star shows round.
struct StarFootprint {
  Dir step_x, step_y;         // direction change per texel along x and along y
  double radius_x, radius_y;  // half-widths, radians
  double gram[3];             // step_x.step_x, step_x.step_y, step_y.step_y
};
StarFootprint FootprintAt(int x, int y, int w, int h) {
  auto dir = [&](double px, double py) {
    return SphereDirection(px / w / kStarTextureRepeat, py / h / kStarTextureRepeat);
  };
  const Dir o = dir(x + 0.5, y + 0.5), ax = dir(x + 1.5, y + 0.5), ay = dir(x + 0.5, y + 1.5);
  StarFootprint f;
  f.step_x = {ax.x - o.x, ax.y - o.y, ax.z - o.z};
  f.step_y = {ay.x - o.x, ay.y - o.y, ay.z - o.z};
  f.gram[0] = Dot(f.step_x, f.step_x), f.gram[1] = Dot(f.step_x, f.step_y);
  f.gram[2] = Dot(f.step_y, f.step_y);
  const double bx = std::sqrt(f.gram[0]) * kViewPixelsPerRadian,
               by = std::sqrt(f.gram[2]) * kViewPixelsPerRadian;  // pixels per texel
  const double level = std::max(1.0, 1.0 / std::min(bx, by));     // the mip level's texel
  const double blur_x = bx * level, blur_y = by * level, most = std::max(blur_x, blur_y);
  auto widen = [&](double blur) {
    const double sigma = kStarRadius / 2, extra = kFilterSpread * (most * most - blur * blur);
    return 2 * std::sqrt(sigma * sigma + extra / (kViewPixelsPerRadian * kViewPixelsPerRadian));
  };
  f.radius_x = widen(blur_x);
  f.radius_y = widen(blur_y);
  return f;
}

// Night sky: the star field on a near-black sky with a faint milky band through the zenith (a
// great circle through the zenith is its own twin, so the band is whole). The size: one copy's
// texels spread over the facets unevenly (near the zenith the slices crowd u together; at the
// horizon the stacks crowd v), so 1024 x 832 keeps a texel near one pixel both along and across
// at either end.
Image Stars() {
  Image img(kStarsWide, kStarsTall, false);
  const std::vector<StarPoint> stars = StarField(kStarCount, 202);
  constexpr double kReach = 0.006;  // radians: the widest star with a texel round it
  const StarGrid grid(stars, kReach);
  const Dir band_normal = Normalised(Dir{0.8, 0.0, -0.6});  // a great circle through the zenith
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      const double s = (x + 0.5) / img.width, t = (y + 0.5) / img.height;
      const Dir d = SphereDirection(s / kStarTextureRepeat, t / kStarTextureRepeat);
      // The band: a soft glow either side of its circle, broken up by noise, fading to the
      // horizon's haze; the noise is taken at both twins so that it is their own too.
      const double off = Dot(d, band_normal);
      const double turned =
          0.5 * (Noise3(d.x * 6, d.y * 6, d.z * 6, 101) + Noise3(-d.x * 6, d.y * 6, -d.z * 6, 101));
      const double fine = 0.5 * (Noise3(d.x * 19, d.y * 19, d.z * 19, 102) +
                                 Noise3(-d.x * 19, d.y * 19, -d.z * 19, 102));
      const double glow = std::exp(-off * off / 0.03) *
                          Smoothstep(0.3, 0.75, turned * 0.7 + fine * 0.5) * 0.05 *
                          Smoothstep(0.0, 0.25, d.y);
      Rgb c{0.010 + glow * 0.85, 0.012 + glow * 0.9, 0.025 + glow};
      const auto& near = grid.Near(d);
      bool measured = false;
      StarFootprint f{};
      for (std::size_t k : near) {
        const StarPoint& star = grid[k];
        if (Dot(d, star.at) < std::cos(kReach)) continue;
        if (!measured) f = FootprintAt(x, y, img.width, img.height), measured = true;
        // Each sample's offset from the star in texel steps (the steps need not be square to
        // each other), then in radians along each step; the share inside the star's ellipse.
        const double det = f.gram[0] * f.gram[2] - f.gram[1] * f.gram[1];
        double cover = 0;
        for (int sy = 0; sy < kStarSamples; ++sy) {
          for (int sx = 0; sx < kStarSamples; ++sx) {
            const double px = x + (sx + 0.5) / kStarSamples, py = y + (sy + 0.5) / kStarSamples;
            const Dir e = SphereDirection(px / img.width / kStarTextureRepeat,
                                          py / img.height / kStarTextureRepeat);
            const Dir o{e.x - star.at.x, e.y - star.at.y, e.z - star.at.z};
            const double ox = Dot(o, f.step_x), oy = Dot(o, f.step_y);
            const double along_x = (f.gram[2] * ox - f.gram[1] * oy) / det,
                         along_y = (f.gram[0] * oy - f.gram[1] * ox) / det;
            const double ex = along_x * std::sqrt(f.gram[0]) / f.radius_x,
                         ey = along_y * std::sqrt(f.gram[2]) / f.radius_y;
            cover += 1 - Smoothstep(0.75, 1.25, std::sqrt(ex * ex + ey * ey));
          }
        }
        c = Add(c, star.colour, cover / (kStarSamples * kStarSamples));
      }
      img.Set(x, y, c);
    }
  }
  return img;
}

// Dusk and pre-dawn sky colour at (u around, elevation in degrees): a dark blue dome warming
// towards the horizon where the sun rises (u = 0.25), so the night turns to dawn while the day
// sky fades back in.
Rgb DarkSkyColour(double u, double elevation) {
  const Rgb top{0.015, 0.025, 0.09}, low{0.08, 0.11, 0.25}, dawn{0.55, 0.30, 0.22};
  const double around = std::pow(std::cos(2 * kPi * (u - 0.25)) * 0.5 + 0.5, 3.0);
  if (elevation < 0) return Add(low, dawn, 0.6 * around);
  const double warm = around * std::exp(-elevation / 14.0);
  return Add(Mix(low, top, std::pow(Clamp01(elevation / 90.0), 0.6)), dawn, 0.75 * warm);
}

// The dark sky: the gradient alone. Its sphere is not scaled, so a texel spans some six pixels and
// no star drawn on it could be sharp; it hides the star sphere only towards dawn, when the stars
// have gone.
Image DarkSky() {
  Image img(512, 256, false);
  for (int y = 0; y < img.height; ++y) {
    const double e = Elevation((y + 0.5) / img.height);
    for (int x = 0; x < img.width; ++x) img.Set(x, y, DarkSkyColour((x + 0.5) / img.width, e));
  }
  return img;
}

// ---- Sun, moon and their glows ----------------------------------------------------------------
// Radial distance from the image centre, 0 at the centre and 1 at the middle of an edge.
double Radius(const Image& img, int x, int y) {
  const double dx = (x + 0.5) / img.width * 2 - 1, dy = (y + 0.5) / img.height * 2 - 1;
  return std::hypot(dx, dy);
}

// The sun, drawn additively: a white-hot disc with a thin warm rim and a short glow, on black.
Image Sun() {
  Image img(128, 128, false);
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      const double r = Radius(img, x, y);
      const double disc = 1 - Smoothstep(0.30, 0.36, r);
      const double glow = std::exp(-std::pow(r / 0.42, 2.0)) * (1 - Smoothstep(0.85, 1.0, r));
      const Rgb c = Add(Rgb{1.0, 0.97, 0.88}, Rgb{0, 0, 0}, 0);
      const double k = std::max(disc, 0.75 * glow);
      img.Set(x, y, Rgb{c.r * k, c.g * k * (0.9 + 0.1 * disc), c.b * k * (0.75 + 0.25 * disc)});
    }
  }
  return img;
}

// The evening halo, drawn additively and tinted orange by the demo. The sprite is stretched
// 240 x 110, so the glow is drawn 110/240 as wide as tall in the image and shows round. It is
// red-orange before the tint, so that added to the blue sky it warms it towards rose and never
// raises green above red (a yellow glow over blue reads as olive and rims in green). Its
// brightness falls smoothly and without a step to nothing well inside the sprite's edge.
constexpr double kSunHaloAspect = 110.0 / 240.0;  // the demo's ScaleSprite(SUNHOF, 240, 110)

Image SunHalo() {
  Image img(256, 256, false);
  const Rgb warm{1.0, 0.50, 0.30};
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      const double dx = (x + 0.5) / img.width * 2 - 1, dy = (y + 0.5) / img.height * 2 - 1;
      const double r = std::hypot(dx / kSunHaloAspect, dy);  // 1 at the sprite's top edge
      const double k = (0.5 * std::exp(-std::pow(r / 0.1, 2.0)) + 0.5 * std::exp(-r / 0.28)) *
                       (1 - Smoothstep(0.4, 1.0, r));
      img.Set(x, y, Rgb{warm.r * k, warm.g * k, warm.b * k});
    }
  }
  return img;
}

// The soft glow shared by three sprites (the sun's close halo, its wide evening wash, and the
// moon's wide glow), with the glow in the alpha channel, so the demo's tint colours it. By day the
// tint is yellow with little blue, and a glow that blends the blue sky towards yellow passes
// through green on the way: so the image itself is rose-white, which under the day tint blends
// towards a pale peach, red always leading green. The glow is dense close to the centre and gone
// well inside the sprite's edge (the evening wash stretches it 340 x 210, so little of it is wide).
Image SoftGlow() {
  Image img(256, 256, true);
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      const double r = Radius(img, x, y);
      const double a = (0.72 * std::exp(-r / 0.06) + 0.12 * std::exp(-std::pow(r / 0.2, 2.0))) *
                       (1 - Smoothstep(0.3, 0.6, r));
      img.Set(x, y, Rgb{1.0, 0.78, 0.82}, a);
    }
  }
  return img;
}

// The moon's close halo: a pale blue-white ring of light just outside the disc.
Image MoonHalo() {
  Image img(128, 128, true);
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      const double r = Radius(img, x, y);
      // The moon's disc has radius 7 of the halo's 13: about 0.52 here.
      const double a = 0.55 * std::exp(-std::pow(std::max(r - 0.45, 0.0) / 0.18, 2.0)) *
                       (1 - Smoothstep(0.85, 1.0, r));
      img.Set(x, y, Rgb{0.85, 0.9, 1.0}, a);
    }
  }
  return img;
}

// The full moon: a grey-white disc with darker seas and a few craters, opaque inside its edge.
Image Moon() {
  Image img(256, 256, true);
  Random rnd(404);
  struct Crater {
    double x, y, r;
  };
  std::vector<Crater> craters;
  for (int i = 0; i < 24; ++i) {
    craters.push_back({rnd.Uniform() * 1.6 - 0.8, rnd.Uniform() * 1.6 - 0.8,
                       0.03 + 0.08 * std::pow(rnd.Uniform(), 2.0)});
  }
  const double R = 0.9;
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      const double dx = (x + 0.5) / img.width * 2 - 1, dy = (y + 0.5) / img.height * 2 - 1;
      const double r = std::hypot(dx, dy);
      const double seas = TiledFbm((dx + 1) / 2, (dy + 1) / 2, 3, 4, 505);
      double shade = 0.92 - 0.35 * Smoothstep(0.45, 0.7, seas);
      for (const Crater& c : craters) {
        const double d = std::hypot(dx - c.x, dy - c.y) / c.r;
        if (d < 1.0)
          shade -= 0.10 * (1 - d * d);
        else if (d < 1.25)
          shade += 0.05;  // bright rim
      }
      shade *= 1 - 0.25 * std::pow(r / R, 4.0);  // darker towards the limb
      const double a = 1 - Smoothstep(R - 0.02, R, r);
      img.Set(x, y, Rgb{shade * 0.97, shade * 0.97, shade}, a);
    }
  }
  return img;
}

// The moon's mask, just behind the moon and a little smaller on screen. It gets no fade or tint
// of its own and hangs in front of the sky at every hour, while the moon over it is opaque inside
// its disc at night and gone by day: any mark it made would show only by day, over the blue, as a
// smudge. So it is wholly transparent, and the engine finds nothing in it to draw.
Image MoonMask() {
  Image img(128, 128, true);
  const Rgb dark{0.0, 0.0, 0.0};
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) img.Set(x, y, dark, 0.0);
  }
  return img;
}

// ---- Clouds ---------------------------------------------------------------------------------
// The demo lays the tile eight times across a layer 10000 wide and 200 up, so overhead a pixel of
// its 1024-wide, 90-degree view spans 0.39 units and a tile 1250: 1600 texels keep it magnified
// no more than twice there. A tile that size is costly to decode, so it is indexed: each texel
// is one of 256 steps of cloud density, each step's grey and alpha in the palette.
constexpr int kCloudTile = 1600;
constexpr int kCloudSteps = 256;

// How a cloud looks at a density step (0 the clearest, 1 the thickest this tile holds): clear
// sky below its edge, then bright thin edges, greying towards thick middles, as seen from below.
std::array<double, 4> CloudColour(double density) {
  const double a = Smoothstep(0.0, 0.3, density);
  const double shade = 0.99 - 0.22 * Smoothstep(0.2, 1.0, density);
  return {shade, shade, shade * 1.01, a * 0.97};
}

// Tileable fair-weather clouds. The density is warped noise whose cover changes across the tile,
// so that the repeat does not read as a grid from the ground, and whose finest octave is a few
// texels wide, for detail overhead.
Image Clouds() {
  std::vector<std::array<double, 4>> palette;
  for (int k = 0; k < kCloudSteps; ++k) palette.push_back(CloudColour(k / (kCloudSteps - 1.0)));
  Image img = Image::Indexed(kCloudTile, kCloudTile, std::move(palette));
  constexpr double kClear = 0.52, kThickest = 0.74;  // noise values at step 0 and the last step
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      const double u = (x + 0.5) / img.width, v = (y + 0.5) / img.height;
      const double wu = u + 0.06 * (TiledFbm(u, v, 3, 3, 611) - 0.5);
      const double wv = v + 0.06 * (TiledFbm(u, v, 3, 3, 612) - 0.5);
      const double cover = TiledFbm(u, v, 2, 2, 607) - 0.5;
      const double density = TiledFbm(wu, wv, 8, 7, 606) + 0.14 * cover;
      const double step = Clamp01((density - kClear) / (kThickest - kClear));
      img.index[static_cast<std::size_t>(y) * img.width + x] =
          static_cast<std::uint8_t>(std::lround(step * (kCloudSteps - 1)));
    }
  }
  return img;
}

// The drawing behind each name of the demo's image table; a name without one does not compile
// quietly (-Wswitch).
Image Draw(SkyImage image) {
  switch (image) {
    case SkyImage::DaySky:
      return DaySky();
    case SkyImage::Stars:
      return Stars();
    case SkyImage::DuskSky:
      return DarkSky();
    case SkyImage::Sun:
      return Sun();
    case SkyImage::Moon:
      return Moon();
    case SkyImage::MoonMask:
      return MoonMask();
    case SkyImage::MoonHalo:
      return MoonHalo();
    case SkyImage::SunHalo:
      return SunHalo();
    case SkyImage::SoftGlow:
      return SoftGlow();
    case SkyImage::Clouds:
      return Clouds();
  }
  return Image(1, 1, false);  // not reached: every image has its case
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sky_images OUTPUT_DIRECTORY\n");
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  for (std::size_t i = 0; i < SKY_IMAGE_COUNT; ++i) {
    const auto image = static_cast<SkyImage>(i);
    if (!WritePng(Draw(image), dir + SkyImageFile(image))) return 1;
  }
  return 0;
}
