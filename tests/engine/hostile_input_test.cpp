/* hostile_input_test.cpp — the engine against input that once broke it, drawn in a real GL
   context: a parent chain hundreds of thousands deep, images larger than the context or the
   engine will take, files that state more than their bytes can fill, images whose colour format
   is easily misread, and uploads that fail. */
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <png.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine3d.h"
#include "scene/engine_state.h"
#include "gl_suite.h"
#include "gl_window.h"
#include "png_writer.h"

namespace {

// The engine's record behind a live texture handle.
E3DTexture& Record(Texture t) {
  E3DTexture* record = e3d::texture_of(t, "test");
  if (!record) throw std::runtime_error("not a live texture handle");
  return *record;
}

constexpr int kWidth = 160;
constexpr int kHeight = 120;

long PeakRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

class HostileInput : public GlSuite<kWidth, kHeight> {
 protected:
  void SetUp() override {
    if (!window_ok_) GTEST_SKIP() << "no GL window";
    Graphics3D(kWidth, kHeight, 32, 0, 60);
    camera_ = CreateCamera(nullptr);
  }
  void TearDown() override { ClearWorld(1, 1, 1); }

  // A full-bright sprite two units ahead showing the texture, clamped at its edges: the left
  // quarter of the window's middle row shows the image's left column, the right its right.
  void ShowSprite(Texture t) {
    Entity sprite = CreateSprite(nullptr);
    EntityTexture(sprite, t, 0, 0);
    EntityFX(sprite, E3D_FX_FULLBRIGHT);
    PositionEntity(sprite, 0, 0, 2, 0);
    RenderWorld();
  }
  static Rgb Left() { return ReadPixel(kWidth / 2 - 30, kHeight / 2); }
  static Rgb Right() { return ReadPixel(kWidth / 2 + 30, kHeight / 2); }

  Entity camera_ = nullptr;
};

// Each level turns and shifts a little; the chain ends in a full-bright sprite that must land
// exactly where the composed transform puts it, and the whole chain must free and clear.
TEST_F(HostileInput, ParentChainThreeHundredThousandDeepRendersFreesAndClears) {
  constexpr int kDepth = 300000;
  for (int round = 0; round < 2; ++round) {
    Entity root = CreatePivot(nullptr);
    Entity parent = root;
    for (int i = 1; i < kDepth; ++i) {
      parent = CreatePivot(parent);
      PositionEntity(parent, 0, 0, 1.0f / kDepth, 0);  // local: one step along +z each
    }
    Entity sprite = CreateSprite(parent);
    EntityFX(sprite, E3D_FX_FULLBRIGHT);
    EntityColor(sprite, 0, 255, 0);
    // Global placement has to compose the whole chain as well.
    PositionEntity(sprite, 0, 0, 5, 1);
    UpdateWorld(1);
    RenderWorld();
    EXPECT_TRUE(Near(ReadPixel(kWidth / 2, kHeight / 2), {0, 255, 0})) << "round " << round;
    if (round == 0) {
      FreeEntity(root);  // the chain and its sprite, bottom-up, without recursion
      RenderWorld();
      EXPECT_TRUE(Near(ReadPixel(kWidth / 2, kHeight / 2), {0, 0, 0}));
    } else {
      ClearWorld(1, 1, 1);
      camera_ = CreateCamera(nullptr);
      RenderWorld();
      EXPECT_TRUE(Near(ReadPixel(kWidth / 2, kHeight / 2), {0, 0, 0}));
    }
  }
}

// Grey PNGs with a transparent grey, grey + alpha, palettes with a transparent entry and 16-bit
// samples all come out as the colours stored, the transparent texel letting the black through.
TEST_F(HostileInput, EveryPngColourTypeIsDrawnInItsTrueColours) {
  const int kClamp = 1 | 16 | 32;
  struct Case {
    const char* name;
    int colour, depth, transparent;
    Rgba left, right;  // stored texels
    Rgb want_left, want_right;
  };
  const std::vector<png_color> palette = {{0, 0, 0}, {250, 120, 10}, {30, 60, 240}};
  const Case cases[] = {
      {"grey_trns.png",
       PNG_COLOR_TYPE_GRAY,
       8,
       0,
       {200, 0, 0, 255},
       {0, 0, 0, 255},
       {200, 200, 200},
       {0, 0, 0}},
      {"grey_trns2.png",
       PNG_COLOR_TYPE_GRAY,
       8,
       90,
       {90, 0, 0, 255},
       {170, 0, 0, 255},
       {0, 0, 0},
       {170, 170, 170}},
      {"grey_alpha.png",
       PNG_COLOR_TYPE_GRAY_ALPHA,
       8,
       -1,
       {180, 0, 0, 255},
       {60, 0, 0, 0},
       {180, 180, 180},
       {0, 0, 0}},
      {"grey16.png",
       PNG_COLOR_TYPE_GRAY,
       16,
       -1,
       {100, 0, 0, 255},
       {220, 0, 0, 255},
       {100, 100, 100},
       {220, 220, 220}},
      {"palette_trns.png",
       PNG_COLOR_TYPE_PALETTE,
       8,
       2,
       {1, 0, 0, 255},
       {2, 0, 0, 255},
       {250, 120, 10},
       {0, 0, 0}},
      {"rgb16.png",
       PNG_COLOR_TYPE_RGB,
       16,
       -1,
       {255, 128, 0, 255},
       {0, 64, 255, 255},
       {255, 128, 0},
       {0, 64, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = WritePng(
        c.name, 2, 1, c.colour, c.depth, [&c](int x, int) { return x == 0 ? c.left : c.right; },
        c.transparent, palette);
    Texture t = LoadTexture(path.c_str(), kClamp);
    ASSERT_NE(t, nullptr);
    ShowSprite(t);
    EXPECT_TRUE(Near(Left(), c.want_left));
    EXPECT_TRUE(Near(Right(), c.want_right));
    ClearWorld(1, 1, 1);
    camera_ = CreateCamera(nullptr);
  }
}

// An image wider than the context's largest texture is shrunk to fit and drawn, not left white.
TEST_F(HostileInput, ImageWiderThanTheContextTakesIsShrunkToFitAndShows) {
  GLint max_size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
  ASSERT_GT(max_size, 0);
  const int w = max_size + max_size / 4;
  const std::string path =
      WritePng("wide.png", w, 8, PNG_COLOR_TYPE_RGB, 8, [w](int x, int) -> Rgba {
        return x < w / 2 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255};
      });
  Texture t =
      LoadTexture(path.c_str(), E3D_TEXTURE_COLOR | E3D_TEXTURE_CLAMP_U | E3D_TEXTURE_CLAMP_V);
  ASSERT_NE(t, nullptr);
  ASSERT_NE(Record(t).gl_name, 0u);
  glBindTexture(GL_TEXTURE_2D, Record(t).gl_name);
  GLint level_w = 0, level_h = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &level_w);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &level_h);
  glBindTexture(GL_TEXTURE_2D, 0);
  EXPECT_EQ(level_w, max_size);
  EXPECT_EQ(level_h, 6);  // 8 * 4/5 = 6.4, the shape kept
  ShowSprite(t);
  EXPECT_TRUE(Near(Left(), {255, 0, 0}));
  EXPECT_TRUE(Near(Right(), {0, 0, 255}));
}

// A file cannot make the engine take much more memory than its bytes can fill. A header stating
// more pixels than the data behind it could code at the densest its format allows is refused at
// once, in every format; a file whose data merely ends early takes memory only for the rows it
// did hold. One line each, a null handle, and the peak memory barely moves.
TEST_F(HostileInput, FilesTakeNoMoreMemoryThanTheirBytesCanFill) {
  auto write = [](const std::string& name, std::vector<int> bytes, std::size_t size) {
    bytes.resize(size, 0);
    const std::string path = ::testing::TempDir() + name;
    std::ofstream out(path, std::ios::binary);
    for (int b : bytes) out.put(static_cast<char>(b));
    return path;
  };
  const auto solid = [](int, int) { return Rgba{0, 0, 0, 255}; };
  // 70 bytes of PNG stating 1 x 67,108,864 RGB pixels, and an 8192 x 8192 RGBA header.
  const std::string thin =
      WritePng("thin.png", 1, 67108864, PNG_COLOR_TYPE_RGB, 8, solid, -1, {}, 0);
  const std::string square =
      WritePng("square.png", 8192, 8192, PNG_COLOR_TYPE_RGB_ALPHA, 8, solid, -1, {}, 0);
  // 8192 x 8192 grey with 16 rows of data: enough bytes to pass the density check, too few rows.
  unsigned noise = 12345;  // noise does not compress
  const auto noisy = [&noise](int, int) {
    return Rgba{static_cast<int>((noise = noise * 1103515245u + 12345u) >> 23) & 255, 0, 0, 255};
  };
  const std::string cut =
      WritePng("cut.png", 8192, 8192, PNG_COLOR_TYPE_GRAY, 8, noisy, -1, {}, 16);
  // A 35-byte GIF stating 640 x 61440 with one pixel of data.
  const std::string tall = write(
      "tall.gif",
      {'G', 'I', 'F', '8', '9', 'a', 0x80, 0x02, 0x00, 0xF0, 0x80, 0, 0, 0,    0,    0, 255, 255,
       255, ',', 0,   0,   0,   0,   0x80, 0x02, 0x00, 0xF0, 0,    2, 2, 0x4C, 0x01, 0, ';'},
      35);
  // BMP 4096 x 4096 at 24 bits, TGA 4096 x 4096 plain and run-length, JPEG 8192 x 8192: headers
  // and a few bytes.
  const std::string bmp =
      write("short.bmp", {'B', 'M', 0x62, 0, 0,    0, 0, 0, 0,    0, 54, 0, 0, 0,  40,
                          0,   0,   0,    0, 0x10, 0, 0, 0, 0x10, 0, 0,  1, 0, 24, 0},
            98);
  const std::string tga =
      write("short.tga", {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x10, 0, 0x10, 32, 8}, 64);
  const std::string rle =
      write("short-rle.tga", {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x10, 0, 0x10, 32, 8}, 64);
  const std::string jpeg =
      write("short.jpg", {0xFF, 0xD8, 0xFF, 0xC0, 0, 11, 8, 0x20, 0, 0x20, 0, 1,    1,   0x11,
                          0,    0xFF, 0xDA, 0,    8, 1,  1, 0,    0, 0x3F, 0, 0xFF, 0xD9},
            27);
  auto too_short = [](const std::string& size, const std::string& path) {
    return "file too short for the image it states (" + size + " pixels in " +
           std::to_string(std::filesystem::file_size(path)) + " bytes)";
  };
  const struct {
    std::string path, reason;
  } cases[] = {{thin, too_short("1x67108864", thin)},
               {square, too_short("8192x8192", square)},
               {cut, "Read Error"},
               {tall, too_short("640x61440", tall)},
               {bmp, too_short("4096x4096", bmp)},
               {tga, too_short("4096x4096", tga)},
               {rle, "run-length data ends early (9 of 16777216 pixels)"},
               {jpeg, too_short("8192x8192", jpeg)}};
  for (const auto& c : cases) {
    const long before = PeakRssKb();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(LoadTexture(c.path.c_str(), E3D_TEXTURE_COLOR), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "engine3d: cannot load image \"" + c.path + "\": " + c.reason + "\n");
    // 64 MiB: an eighth of a reserved 256 MiB block is touched as AddressSanitizer's shadow.
    EXPECT_LT(PeakRssKb() - before, 64 * 1024) << c.path << ": peak memory grew by over 64 MiB";
  }
}

// An image whose header states more pixels than the engine takes is refused from its header
// alone, in every format: one line naming the file, a null handle, and no memory taken for its
// pixels (the decoders would take all of it before reading a single pixel).
TEST_F(HostileInput, ImagesOverTheLimitAreRefusedFromTheirHeadersInOneLine) {
  // A 30000 x 30000 RGB PNG (2.7 GB of pixels) cut short: its header is enough to refuse it.
  const std::string png = WritePng(
      "huge.png", 30000, 30000, PNG_COLOR_TYPE_RGB, 8,
      [](int, int) {
        return Rgba{0, 0, 0, 255};
      },
      -1, {}, 0);
  // GIFs of a few dozen bytes with an image of 65535 x 65535: after a comment extension, and
  // after stray bytes that the GIF reader skips on its way to the image.
  const unsigned char gif_bytes[] = {'G',  'I',  'F', '8', '9', 'a',  1,    0,   1,    0,    0x80,
                                     0,    0,    0,   0,   0,   255,  255,  255, 0x21, 0xFE, 3,
                                     'h',  'i',  '!', 0,   ',', 0,    0,    0,   0,    0xFF, 0xFF,
                                     0xFF, 0xFF, 0,   2,   2,   0x4C, 0x01, 0,   ';'};
  const std::string gif = ::testing::TempDir() + "huge.gif";
  std::ofstream(gif, std::ios::binary)
      .write(reinterpret_cast<const char*>(gif_bytes), sizeof gif_bytes);
  std::string stray(reinterpret_cast<const char*>(gif_bytes), sizeof gif_bytes);
  stray.insert(19, std::string("\x01\x02\xBA", 3));  // after the colour table
  const std::string stray_gif = ::testing::TempDir() + "huge-stray.gif";
  std::ofstream(stray_gif, std::ios::binary) << stray;
  // And one whose first image is empty, so that the reader goes on to a second, huge one.
  std::string second(reinterpret_cast<const char*>(gif_bytes), 19);
  second += std::string(",\0\0\0\0\0\0\0\0\0\2\2\x4C\x01\0", 15);
  second.append(reinterpret_cast<const char*>(gif_bytes) + 26, sizeof gif_bytes - 26);
  const std::string second_gif = ::testing::TempDir() + "huge-second.gif";
  std::ofstream(second_gif, std::ios::binary) << second;
  // BMP, TGA and JPEG headers stating 3 x 939524098, 65535 x 65535 and 65500 x 65500 pixels, with
  // a few bytes of pixels after them.
  auto write = [](const std::string& name, const std::vector<int>& bytes) {
    const std::string path = ::testing::TempDir() + name;
    std::ofstream out(path, std::ios::binary);
    for (int b : bytes) out.put(static_cast<char>(b));
    return path;
  };
  std::vector<int> bmp = {'B', 'M', 0x62, 0, 0, 0, 0, 0, 0, 0, 54,   0, 0, 0,  40,
                          0,   0,   0,    3, 0, 0, 0, 2, 0, 0, 0x38, 1, 0, 24, 0};
  bmp.resize(98, 0);
  std::vector<int> tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 32, 8};
  tga.resize(64, 0x7F);
  const std::vector<int> jpeg = {
      0xFF, 0xD8, 0xFF, 0xE0, 0,    16,   'J', 'F', 'I', 'F',  0,    1,    1,    0,    0,   1,
      0,    1,    0,    0,    0xFF, 0xC0, 0,   11,  8,   0xFF, 0xDC, 0xFF, 0xDC, 1,    1,   0x11,
      0,    0xFF, 0xDA, 0,    8,    1,    1,   0,   0,   0x3F, 0,    0,    0,    0xFF, 0xD9};
  // A malformed GIF, found by fuzzing, whose blocks hide the huge image from the header check:
  // the decoder refuses the stray bytes before it, taking nothing. Its corpus file starts with a
  // flags byte.
  std::ifstream corpus(FUZZ_CORPUS "/malformed_huge.gif", std::ios::binary);
  const std::string malformed((std::istreambuf_iterator<char>(corpus)), {});
  ASSERT_GT(malformed.size(), 1u);
  const std::string malformed_gif = ::testing::TempDir() + "malformed.gif";
  std::ofstream(malformed_gif, std::ios::binary) << malformed.substr(1);
  const std::string limit = " pixels; the limit is 67108864 pixels)";
  const std::string too_large = "image too large (";
  const struct {
    std::string path, reason;
  } cases[] = {{png, too_large + "30000x30000" + limit},
               {gif, too_large + "65535x65535" + limit},
               {stray_gif, too_large + "65535x65535" + limit},
               {second_gif, too_large + "65535x65535" + limit},
               {write("huge.bmp", bmp), too_large + "3x939524098" + limit},
               {write("huge.tga", tga), too_large + "65535x65535" + limit},
               {write("huge.jpg", jpeg), too_large + "65500x65500" + limit},
               {malformed_gif, "Wrong record type detected"}};
  for (const auto& c : cases) {
    const long before = PeakRssKb();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(LoadTexture(c.path.c_str(), E3D_TEXTURE_COLOR), nullptr);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "engine3d: cannot load image \"" + c.path + "\": " + c.reason + "\n");
    EXPECT_LT(PeakRssKb() - before, 64 * 1024) << c.path << ": peak memory grew by over 64 MiB";
  }
}

// An upload OpenGL rejects is reported in one line naming the file, and the texture is dropped,
// so the entity shows its own colour rather than a white texture. No real image makes llvmpipe
// fail, so the texture's record is given an impossible width before it is uploaded again.
TEST_F(HostileInput, RejectedUploadIsReportedAndTheEntityShowsItsColour) {
  const std::string path = WritePng("plain.png", 2, 2, PNG_COLOR_TYPE_RGB, 8, [](int, int) {
    return Rgba{255, 255, 255, 255};
  });
  Texture t = LoadTexture(path.c_str(), E3D_TEXTURE_COLOR);
  ASSERT_NE(t, nullptr);
  glDeleteTextures(1, &Record(t).gl_name);
  Record(t).gl_name = 0;
  Record(t).width = -1;
  Record(t).pending_rgba.assign(16, 255);
  ::testing::internal::CaptureStderr();
  Graphics3D(kWidth, kHeight, 32, 0, 60);  // uploads what is pending
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "engine3d: cannot upload image \"" + path + "\" (-1x2): OpenGL error 0x0501\n");
  EXPECT_EQ(Record(t).gl_name, 0u);
  Entity sprite = CreateSprite(nullptr);
  EntityTexture(sprite, t, 0, 0);
  EntityFX(sprite, E3D_FX_FULLBRIGHT);
  EntityColor(sprite, 0, 255, 0);
  PositionEntity(sprite, 0, 0, 2, 0);
  RenderWorld();
  EXPECT_TRUE(Near(ReadPixel(kWidth / 2, kHeight / 2), {0, 255, 0}));
}

// Makes textures, and frees one of those waiting, on every error line.
struct Churn {
  int lines = 0;
  std::vector<Texture> victims;
};
void MakeAndFreeTextures(const char*, void* user) {
  constexpr int kMade = 64;  // enough to move a list that grows into new memory
  auto* churn = static_cast<Churn*>(user);
  ++churn->lines;
  const unsigned char white[4] = {255, 255, 255, 255};
  for (int i = 0; i < kMade; ++i) CreateTexture(white, 1, 1, E3D_TEXTURE_COLOR);
  if (!churn->victims.empty()) {
    FreeTexture(churn->victims.back());
    churn->victims.pop_back();
  }
}

TEST_F(HostileInput, AHandlerMayMakeAndFreeTexturesWhileFailedUploadsAreReported) {
  constexpr int kPending = 4;
  const unsigned char white[16] = {255, 255, 255, 255, 255, 255, 255, 255,
                                   255, 255, 255, 255, 255, 255, 255, 255};
  Churn churn;
  for (int i = 0; i < kPending; ++i) {
    Texture t = CreateTexture(white, 2, 2, E3D_TEXTURE_COLOR);
    ASSERT_NE(t, nullptr);
    // Waiting for a context again, with a size GL refuses: its upload fails with a line.
    glDeleteTextures(1, &Record(t).gl_name);
    Record(t).gl_name = 0;
    Record(t).width = -1;
    Record(t).pending_rgba.assign(16, 255);
    churn.victims.push_back(t);
  }
  const std::size_t before = e3d::state().textures.size();
  SetErrorHandler(MakeAndFreeTextures, &churn);
  Graphics3D(kWidth, kHeight, 32, 0, 60);  // uploads what is pending
  SetErrorHandler(nullptr, nullptr);
  EXPECT_EQ(churn.lines, kPending) << "each failed upload reported once";
  EXPECT_TRUE(churn.victims.empty());
  EXPECT_EQ(e3d::state().textures.size(), before - kPending + kPending * 64);
}

}  // namespace
