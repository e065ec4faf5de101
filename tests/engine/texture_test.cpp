/* texture_test.cpp — textures made from RGBA pixels and from encoded images in memory, their
   sizes, and a file loaded by several textures decoded and uploaded once: each checked by what a
   full-bright sprite shows in a real GL context, read back pixel by pixel. */
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine3d.h"
#include "scene/engine_state.h"
#include "gl_suite.h"
#include "gl_window.h"
#include "png_writer.h"

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr int kClamp = E3D_TEXTURE_COLOR | E3D_TEXTURE_CLAMP_U | E3D_TEXTURE_CLAMP_V;

// A 2 x 1 RGB PNG, left texel then right, as bytes.
std::string PngBytes(Rgb left, Rgb right) {
  return ReadBytes(WritePng("texture_test_tmp.png", 2, 1, PNG_COLOR_TYPE_RGB, 8, [&](int x, int) {
    const Rgb c = x == 0 ? left : right;
    return Rgba{c.r, c.g, c.b, 255};
  }));
}

// A 2 x 1 BMP at 24 bits (rows bottom-up, BGR, padded to 4 bytes), as bytes.
std::string BmpBytes(Rgb left, Rgb right) {
  std::string b = {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  40,
                   0,   0,   0,  2, 0, 0, 0, 1, 0, 0, 0,  1, 0, 24, 0};
  b.resize(54, 0);
  for (const Rgb& c : {left, right}) {
    b += static_cast<char>(c.b);
    b += static_cast<char>(c.g);
    b += static_cast<char>(c.r);
  }
  b.append(2, '\0');
  return b;
}

std::string WriteFile(const std::string& name, const std::string& bytes) {
  const std::string path = ::testing::TempDir() + name;
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  return path;
}

class Textures : public GlSuite<kWidth, kHeight> {
 protected:
  void SetUp() override {
    if (!window_ok_) GTEST_SKIP() << "no GL window";
    Graphics3D(kWidth, kHeight, 32, 0, 60);
    CreateCamera(nullptr);
  }
  void TearDown() override { ClearWorld(1, 1, 1); }

  // A full-bright sprite two units ahead showing the texture, alone in the view: the left quarter
  // of the window's middle row shows the image's left column, the right its right.
  static void Show(Texture t) {
    Entity sprite = CreateSprite(nullptr);
    EntityTexture(sprite, t, 0, 0);
    EntityFX(sprite, E3D_FX_FULLBRIGHT);
    PositionEntity(sprite, 0, 0, 2, 0);
    RenderWorld();
    FreeEntity(sprite);
  }
  static Rgb Left() { return ReadPixel(kWidth / 2 - 30, kHeight / 2); }
  static Rgb Right() { return ReadPixel(kWidth / 2 + 30, kHeight / 2); }
};

// Pixels in memory become a texture of their size showing them, their alpha as given (alpha 0
// lets the black behind through) and the flags applied as to a loaded image.
TEST_F(Textures, CreateTextureShowsItsPixelsAndGivesItsSize) {
  const struct {
    const char* what;
    std::vector<unsigned char> rgba;
    int width, height, flags;
    Rgb left, right;
  } cases[] = {
      {"opaque", {255, 0, 0, 255, 0, 0, 255, 255}, 2, 1, kClamp, {255, 0, 0}, {0, 0, 255}},
      {"alpha 0 on the right",
       {0, 255, 0, 255, 0, 0, 255, 0},
       2,
       1,
       kClamp,
       {0, 255, 0},
       {0, 0, 0}},
      {"masked black",
       {0, 0, 0, 255, 200, 200, 0, 255},
       2,
       1,
       kClamp | E3D_TEXTURE_MASKED,
       {0, 0, 0},
       {200, 200, 0}},
      {"tall",
       {255, 255, 255, 255, 255, 255, 255, 255},
       1,
       2,
       kClamp,
       {255, 255, 255},
       {255, 255, 255}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Texture t = CreateTexture(c.rgba.data(), c.width, c.height, c.flags);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(TextureWidth(t), c.width);
    EXPECT_EQ(TextureHeight(t), c.height);
    Show(t);
    EXPECT_TRUE(Near(Left(), c.left));
    EXPECT_TRUE(Near(Right(), c.right));
    FreeTexture(t);
  }
}

// An encoded image in memory is decoded as a file would be.
TEST_F(Textures, LoadTextureMemoryDecodesPngAndBmp) {
  const Rgb orange{250, 120, 10}, teal{20, 160, 150};
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {{"png", PngBytes(orange, teal)}, {"bmp", BmpBytes(orange, teal)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Texture t = LoadTextureMemory(c.bytes.data(), static_cast<int>(c.bytes.size()), kClamp);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(TextureWidth(t), 2);
    EXPECT_EQ(TextureHeight(t), 1);
    Show(t);
    EXPECT_TRUE(Near(Left(), orange));
    EXPECT_TRUE(Near(Right(), teal));
    FreeTexture(t);
  }
}

// Missing pixels, sizes outside 1..E3D_MAX_IMAGE_PIXELS, no data or data that is no image: one
// line each and a null handle; a null handle has no size.
TEST_F(Textures, BadPixelsOrDataGiveOneLineAndNoTexture) {
  const unsigned char texel[4] = {1, 2, 3, 4};
  const std::string junk = "not an image at all";
  const struct {
    const char* what;
    std::function<Texture()> make;
    std::string line;
  } cases[] = {
      {"no pixels", [] { return CreateTexture(nullptr, 1, 1, E3D_TEXTURE_COLOR); },
       "CreateTexture: no pixels given (1x1; the limit is 67108864 pixels)"},
      {"zero width", [&] { return CreateTexture(texel, 0, 1, E3D_TEXTURE_COLOR); },
       "CreateTexture: size out of range (0x1; the limit is 67108864 pixels)"},
      {"negative height", [&] { return CreateTexture(texel, 1, -1, E3D_TEXTURE_COLOR); },
       "CreateTexture: size out of range (1x-1; the limit is 67108864 pixels)"},
      {"over the limit", [&] { return CreateTexture(texel, 65536, 65536, E3D_TEXTURE_COLOR); },
       "CreateTexture: size out of range (65536x65536; the limit is 67108864 pixels)"},
      {"no data", [] { return LoadTextureMemory(nullptr, 10, E3D_TEXTURE_COLOR); },
       "LoadTextureMemory: no data given; nothing loaded"},
      {"empty data", [&] { return LoadTextureMemory(junk.data(), 0, E3D_TEXTURE_COLOR); },
       "LoadTextureMemory: no data given; nothing loaded"},
      {"not an image",
       [&] { return LoadTextureMemory(junk.data(), static_cast<int>(junk.size()), 1); },
       "cannot load image \"(image in memory)\": not a PNG, JPEG, BMP, GIF or TGA image"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(c.make(), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "engine3d: " + c.line + "\n");
  }
  EXPECT_EQ(TextureWidth(nullptr), 0);
  EXPECT_EQ(TextureHeight(nullptr), 0);
}

// The GL textures of the engine's texture records loaded from `file`, in the order they were
// made: read from the engine's list rather than through the handles.
std::vector<unsigned> GlNamesOf(const std::string& file) {
  std::vector<unsigned> names;
  for (const auto& t : e3d::state().textures) {
    if (t->file == file) names.push_back(t->gl_name);
  }
  return names;
}

// A file loaded three times with the same flags (as the demo loads its soft glow) is decoded and
// uploaded once: the three textures hold one GL texture, which outlives any one of them and goes
// with the last. Other flags, or the file rewritten since, make a texture of their own.
TEST_F(Textures, AFileLoadedAgainSharesOneDecodedTexture) {
  const Rgb red{255, 0, 0}, blue{0, 0, 255}, green{0, 255, 0};
  const std::string path = WriteFile("shared.png", PngBytes(red, blue));
  Texture a = LoadTexture(path.c_str(), kClamp);
  Texture b = LoadTexture(path.c_str(), kClamp);
  Texture c = LoadTexture(path.c_str(), kClamp);
  Texture masked = LoadTexture(path.c_str(), kClamp | E3D_TEXTURE_MASKED);
  ASSERT_TRUE(a && b && c && masked);
  std::vector<unsigned> names = GlNamesOf(path);
  ASSERT_EQ(names.size(), 4u);
  const unsigned shared = names[0];
  EXPECT_NE(shared, 0u);
  EXPECT_EQ(names[1], shared);
  EXPECT_EQ(names[2], shared);
  EXPECT_NE(names[3], shared);  // masked: its own
  EXPECT_EQ(TextureWidth(c), 2);
  EXPECT_EQ(TextureHeight(c), 1);
  FreeTexture(a);
  EXPECT_TRUE(glIsTexture(shared));
  Show(b);
  EXPECT_TRUE(Near(Left(), red));
  EXPECT_TRUE(Near(Right(), blue));
  FreeTexture(b);
  Show(c);
  EXPECT_TRUE(Near(Left(), red));
  FreeTexture(c);
  EXPECT_FALSE(glIsTexture(shared));
  FreeTexture(masked);

  // Rewritten, the file is read again: the new texture shows the new colours, the old one keeps
  // its own.
  Texture before = LoadTexture(path.c_str(), kClamp);
  WriteFile("shared.png", PngBytes(green, green) + std::string(16, '\0'));
  Texture after = LoadTexture(path.c_str(), kClamp);
  ASSERT_TRUE(before && after);
  names = GlNamesOf(path);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_NE(names[0], names[1]);
  Show(after);
  EXPECT_TRUE(Near(Left(), green));
  Show(before);
  EXPECT_TRUE(Near(Left(), red));
}

}  // namespace
