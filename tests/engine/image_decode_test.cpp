/* image_decode_test.cpp — shrinking an image to fit a size (no GL needed): the shape kept, each
   texel the rounded average of the texels it covers, nothing done to an image that fits; the
   one-line refusals of files that are missing or not an image the engine decodes; and special
   files (FIFO, directory, device) refused at once by LoadTexture and LoadSprite, never waited on;
   palette images expanded to the bytes libpng's own expansion gives. */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <png.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <future>
#include <fstream>
#include <string>
#include <vector>

#include "engine3d.h"
#include "images/image_decode.h"
#include "png_writer.h"

namespace {

using e3d::Image;

// One channel value per texel, copied to all four channels.
Image Grey(int w, int h, const std::vector<int>& values) {
  Image image;
  image.width = w;
  image.height = h;
  for (int v : values) image.rgba.insert(image.rgba.end(), 4, static_cast<std::uint8_t>(v));
  return image;
}

std::vector<int> Values(const Image& image) {
  std::vector<int> out;
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) out.push_back(image.rgba[i]);
  return out;
}

TEST(FitImage, ShrinksToTheLimitKeepingShapeAndAveraging) {
  struct Case {
    int w, h, max_side;
    std::vector<int> in;
    int want_w, want_h;
    std::vector<int> want;
  };
  const Case cases[] = {
      {2, 2, 2, {1, 2, 3, 4}, 2, 2, {1, 2, 3, 4}},                 // fits: untouched
      {4, 2, 2, {0, 10, 20, 30, 40, 50, 60, 70}, 2, 1, {25, 45}},  // 2x2 boxes
      {3, 1, 2, {10, 20, 31}, 2, 1, {10, 26}},                     // uneven boxes, rounded
      {1, 5, 2, {0, 0, 100, 100, 100}, 1, 2, {0, 100}},            // tall: width stays 1
      {5, 1, 1, {1, 2, 3, 4, 5}, 1, 1, {3}},                       // down to a single texel
      {8,
       2,
       4,
       {0, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0, 255, 255, 255, 255},
       4,
       1,
       {0, 0, 255, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " into " +
                 std::to_string(c.max_side));
    Image image = Grey(c.w, c.h, c.in);
    e3d::fit_image(image, c.max_side);
    EXPECT_EQ(image.width, c.want_w);
    EXPECT_EQ(image.height, c.want_h);
    EXPECT_EQ(Values(image), c.want);
    EXPECT_EQ(image.rgba.size(), static_cast<std::size_t>(c.want_w) * c.want_h * 4);
  }
}

TEST(DecodeImage, MissingOrForeignFilesGiveOneLineAndNothing) {
  const std::string dir = ::testing::TempDir();
  std::ofstream(dir + "plain.txt") << "just text\n";
  std::ofstream(dir + "vector.svg") << "<svg xmlns=\"http://www.w3.org/2000/svg\"/>\n";
  // BMP headers of forms the engine does not read, whose pixels the decoder would otherwise
  // read one by one past the end of the file (found by fuzzing: two minutes for 3 x 16711682):
  // a nonsense pixel depth and compression, and 16-colour run-length coding.
  auto bmp = [&dir](const std::string& name, int bits, unsigned compression) {
    std::string h = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,
                     40,  0,   0, 0, 3, 0, 0, 0, 2, 0, 0,  0, 1, 0};  // 3 x 2, one plane
    for (int i = 0; i < 2; ++i) h += static_cast<char>((bits >> (8 * i)) & 255);
    for (int i = 0; i < 4; ++i) h += static_cast<char>((compression >> (8 * i)) & 255);
    h.resize(80, '\0');
    std::ofstream(dir + name, std::ios::binary) << h;
    return dir + name;
  };
  const struct {
    std::string file, reason;
  } cases[] = {
      {dir + "no-such-image.png", "No such file or directory"},
      {dir + "plain.txt", "not a PNG, JPEG, BMP, GIF or TGA image"},
      {dir + "vector.svg", "not a PNG, JPEG, BMP, GIF or TGA image"},
      {bmp("bits.bmp", 38144, 2509608341u),
       "unsupported BMP (38144 bits a pixel, compression 2509608341)"},
      {bmp("rle4.bmp", 4, 2), "unsupported BMP (4 bits a pixel, compression 2)"},
  };
  for (const auto& c : cases) {
    Image image;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(e3d::decode_image(c.file.c_str(), image));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "engine3d: cannot load image \"" + c.file + "\": " + c.reason + "\n");
    EXPECT_TRUE(image.rgba.empty());
    EXPECT_EQ(image.width, 0);
  }
}

// A palette PNG of w x h whose texel (x, y) is index (7x + 13y) mod 2^depth, with `colours`
// palette entries and `alphas` transparency entries (none: no tRNS chunk).
std::string PalettePng(const std::string& name, int w, int h, int depth, int colours, int alphas) {
  std::vector<png_color> palette(static_cast<std::size_t>(colours));
  std::vector<png_byte> alpha(static_cast<std::size_t>(alphas));
  for (int i = 0; i < colours; ++i) {
    palette[i] = {static_cast<png_byte>(i), static_cast<png_byte>(255 - i),
                  static_cast<png_byte>(i * 3)};
  }
  for (int i = 0; i < alphas; ++i) alpha[i] = static_cast<png_byte>(i * 5 + 1);
  return WritePng(
      name, w, h, PNG_COLOR_TYPE_PALETTE, depth,
      [depth](int x, int y) {
        return Rgba{(7 * x + 13 * y) % (1 << depth), 0, 0, 255};
      },
      -1, palette, kAllRows, alpha);
}

// What libpng's own expansion makes of a file: 8-bit RGBA, opaque where the file has no alpha.
std::vector<std::uint8_t> LibpngRgba(const std::string& path) {
  std::vector<std::uint8_t> rgba;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    ADD_FAILURE() << "cannot read " << path;
  } else {
    png_init_io(png, f);
    png_read_info(png, info);
    png_set_expand(png);
    if (!png_get_valid(png, info, PNG_INFO_tRNS)) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    const std::size_t w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    rgba.resize(w * h * 4);
    for (std::size_t y = 0; y < h; ++y) png_read_row(png, &rgba[y * w * 4], nullptr);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return rgba;
}

// Palette images, with and without transparency and with indices past the palette or past its
// transparency, give what libpng's expansion gives, byte for byte.
TEST(DecodeImage, PaletteImagesGiveWhatLibpngExpandsThemTo) {
  struct Case {
    const char* name;
    int depth, colours, alphas;
  };
  const Case cases[] = {
      {"palette_full.png", 8, 256, 256},   {"palette_opaque.png", 8, 256, 0},
      {"palette_short.png", 8, 200, 50},   {"palette_short_opaque.png", 8, 90, 0},
      {"palette_four_bits.png", 4, 12, 5},
  };
  for (const Case& c : cases) {
    const std::string path = PalettePng(c.name, 67, 9, c.depth, c.colours, c.alphas);
    Image image;
    ASSERT_TRUE(e3d::decode_image(path.c_str(), image)) << c.name;
    EXPECT_EQ(image.width, 67);
    EXPECT_EQ(image.height, 9);
    EXPECT_EQ(image.own_alpha, c.alphas > 0) << c.name;
    EXPECT_EQ(std::vector<std::uint8_t>(image.rgba.begin(), image.rgba.end()), LibpngRgba(path))
        << c.name;
  }
}

// A FIFO with no writer would hold open() for ever; a directory or a device is no image either.
// Each is refused at once with one line and a null handle, through both operations. The load runs
// on another thread so that a hang fails the test instead of stopping it: after the wait the
// FIFO is opened for writing, which lets a blocked open go on.
TEST(DecodeImage, SpecialFilesAreRefusedAtOnceWithoutWaiting) {
  const std::string fifo = ::testing::TempDir() + "image-fifo.png";
  const std::string dir = ::testing::TempDir() + "image-dir.png";
  ::unlink(fifo.c_str());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ::mkdir(dir.c_str(), 0700);
  const struct {
    std::string file, kind;
  } cases[] = {{fifo, "a FIFO"}, {dir, "a directory"}, {"/dev/null", "a device"}};
  constexpr auto kPatience = std::chrono::seconds(5);
  for (const auto& c : cases) {
    for (const bool sprite : {false, true}) {
      SCOPED_TRACE(c.file + (sprite ? " as a sprite" : " as a texture"));
      ::testing::internal::CaptureStderr();
      auto load = std::async(std::launch::async, [&] {
        return sprite ? LoadSprite(c.file.c_str(), E3D_TEXTURE_COLOR, nullptr) != nullptr
                      : LoadTexture(c.file.c_str(), E3D_TEXTURE_COLOR) != nullptr;
      });
      const bool waited = load.wait_for(kPatience) == std::future_status::timeout;
      if (waited) {
        const int writer = ::open(c.file.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
      }
      const bool loaded = load.get();
      const std::string err = ::testing::internal::GetCapturedStderr();
      EXPECT_FALSE(waited) << "the load waited on the file";
      EXPECT_FALSE(loaded);
      EXPECT_EQ(err, "engine3d: cannot load image \"" + c.file + "\": not a regular file (" +
                         c.kind + ")\n");
    }
  }
  ::unlink(fifo.c_str());
  ::rmdir(dir.c_str());
}

}  // namespace
