/* frame_grab_test.cpp — reading the frame back in a real GL context: GrabFrame's rows top to
   bottom as the window shows them, SaveFrame's PNG holding the same bytes, bad input refused in
   one line; and a 2x2 nearest-texel texture drawn as four crisp quadrants where the filtered one
   blends, made from texels, from a PNG in memory and from a PNG file. */
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine3d.h"
#include "engine_kit.h"
#include "gl_suite.h"
#include "gl_window.h"

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr int kBytes = kWidth * kHeight * 4;

class FrameGrab : public GlSuite<kWidth, kHeight> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(window_ok_) << "these tests need a display (run under xvfb-run)";
    ClearWorld(1, 1, 1);
    Graphics3D(kWidth, kHeight, 0, 0, 0);
    camera_ = CreateCamera(nullptr);
  }
  void TearDown() override { SetErrorHandler(nullptr, nullptr); }
  static Rgb At(const std::vector<unsigned char>& rgba, int x, int y) {
    const unsigned char* p = &rgba[(static_cast<std::size_t>(y) * kWidth + x) * 4];
    return Rgb{p[0], p[1], p[2]};
  }
  Entity camera_ = nullptr;
};

TEST_F(FrameGrab, TheFrameComesBackRowsTopToBottomAndAsAPngOfTheSameBytes) {
  CameraClsColor(camera_, 0, 0, 255);
  Entity red = CreateCube(nullptr);  // y 2..4 at z 5..7: above row 28 in the middle column
  PositionEntity(red, 0, 3, 6, 0);
  EntityColor(red, 255, 0, 0);
  EntityFX(red, E3D_FX_FULLBRIGHT);
  RenderWorld();
  std::vector<unsigned char> rgba(kBytes, 7);
  ASSERT_EQ(GrabFrame(rgba.data(), kWidth, kHeight), 1);
  EXPECT_TRUE(Near(At(rgba, 80, 10), Rgb{255, 0, 0})) << "the red cube is near the top";
  EXPECT_TRUE(Near(At(rgba, 80, 110), Rgb{0, 0, 255})) << "the clear colour below";
  for (int y : {0, 10, 27, 29, 60, 119}) {
    for (int x : {0, 80, 159}) {
      const Rgb window = ReadPixel(x, y);
      EXPECT_TRUE(Near(At(rgba, x, y), window, 0)) << x << ", " << y;
    }
  }

  const std::string file = ::testing::TempDir() + "frame_grab_test.png";
  ASSERT_EQ(SaveFrame(file.c_str()), 1);
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, file.c_str())) << image.message;
  image.format = PNG_FORMAT_RGBA;
  EXPECT_EQ(image.width, static_cast<png_uint_32>(kWidth));
  EXPECT_EQ(image.height, static_cast<png_uint_32>(kHeight));
  std::vector<unsigned char> saved(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, saved.data(), 0, nullptr)) << image.message;
  EXPECT_TRUE(saved == rgba) << "the file holds the grabbed bytes";
  std::remove(file.c_str());
}

TEST_F(FrameGrab, BadInputIsRefusedInOneLineAndTheBufferLeftAlone) {
  RenderWorld();
  std::vector<std::string> lines;
  SetErrorHandler(CollectLine, &lines);
  std::vector<unsigned char> rgba(kBytes, 7);
  EXPECT_EQ(GrabFrame(nullptr, kWidth, kHeight), 0);
  EXPECT_EQ(GrabFrame(rgba.data(), kWidth - 1, kHeight), 0);
  EXPECT_EQ(GrabFrame(rgba.data(), kWidth, kHeight * 2), 0);
  EXPECT_EQ(GrabFrame(rgba.data(), -kWidth, kHeight), 0);
  EXPECT_EQ(lines.size(), 4u);
  EXPECT_EQ(rgba, std::vector<unsigned char>(kBytes, 7));
  lines.clear();
  EXPECT_EQ(SaveFrame(nullptr), 0);
  EXPECT_EQ(SaveFrame(""), 0);
  EXPECT_EQ(SaveFrame("/nonexistent/folder/frame.png"), 0);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[2].find("/nonexistent/folder/frame.png"), std::string::npos) << lines[2];
}

// A full-bright cube's near face fills the view exactly (90 degrees across, one unit away, two
// wide), textured with red, green / blue, white.
class Quadrants : public FrameGrab {
 protected:
  static constexpr unsigned char kTexels[] = {255, 0, 0,   255, 0,   255, 0,   255,
                                              0,   0, 255, 255, 255, 255, 255, 255};
  std::vector<unsigned char> Draw(Texture t) {
    Entity face = CreateCube(nullptr);
    PositionEntity(face, 0, 0, 2, 0);
    EntityFX(face, E3D_FX_FULLBRIGHT);
    EntityTexture(face, t, 0, 0);
    RenderWorld();
    std::vector<unsigned char> rgba(kBytes);
    if (GrabFrame(rgba.data(), kWidth, kHeight) != 1) ADD_FAILURE() << "no frame";
    FreeEntity(face);
    FreeTexture(t);
    return rgba;
  }
  // How many pixels, seams aside, are not exactly their quadrant's texel.
  static int OffQuadrant(const std::vector<unsigned char>& rgba) {
    const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255};
    int off = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        if (x == kWidth / 2 - 1 || x == kWidth / 2 || y == kHeight / 2 - 1 || y == kHeight / 2)
          continue;  // the seams may fall either way
        const Rgb want =
            y < kHeight / 2 ? (x < kWidth / 2 ? red : green) : (x < kWidth / 2 ? blue : white);
        if (!Near(At(rgba, x, y), want, 0)) ++off;
      }
    }
    return off;
  }
};

TEST_F(Quadrants, ANearestTextureShowsFourCrispQuadrantsWhereAFilteredOneBlends) {
  const int clamped = E3D_TEXTURE_COLOR | E3D_TEXTURE_CLAMP_U | E3D_TEXTURE_CLAMP_V;
  EXPECT_EQ(OffQuadrant(Draw(CreateTexture(kTexels, 2, 2, clamped | E3D_TEXTURE_NEAREST))), 0);
  // Filtered, the texels blend toward the middle: most pixels are none of the four.
  EXPECT_GT(OffQuadrant(Draw(CreateTexture(kTexels, 2, 2, clamped))), kWidth * kHeight / 2);

  // The same flag through an encoded image in memory.
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = 2;
  image.height = 2;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  ASSERT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, kTexels, 0, nullptr));
  std::vector<unsigned char> encoded(size);
  ASSERT_TRUE(png_image_write_to_memory(&image, encoded.data(), &size, 0, kTexels, 0, nullptr));
  Texture from_png =
      LoadTextureMemory(encoded.data(), static_cast<int>(size), clamped | E3D_TEXTURE_NEAREST);
  ASSERT_NE(from_png, nullptr);
  EXPECT_EQ(OffQuadrant(Draw(from_png)), 0);
}

TEST_F(Quadrants, ANearestTextureFromAFileIsCrispBesideTheSameFileLoadedFiltered) {
  const std::string file = ::testing::TempDir() + "frame_grab_test_quadrants.png";
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = 2;
  image.height = 2;
  image.format = PNG_FORMAT_RGBA;
  ASSERT_TRUE(png_image_write_to_file(&image, file.c_str(), 0, kTexels, 0, nullptr))
      << image.message;
  const int clamped = E3D_TEXTURE_COLOR | E3D_TEXTURE_CLAMP_U | E3D_TEXTURE_CLAMP_V;
  // Both loaded before either is drawn: a file loaded again is shared only with the same flags.
  Texture filtered = LoadTexture(file.c_str(), clamped);
  Texture nearest = LoadTexture(file.c_str(), clamped | E3D_TEXTURE_NEAREST);
  std::remove(file.c_str());
  ASSERT_NE(filtered, nullptr);
  ASSERT_NE(nearest, nullptr);
  EXPECT_EQ(TextureWidth(nearest), 2);
  EXPECT_EQ(TextureHeight(nearest), 2);
  EXPECT_EQ(OffQuadrant(Draw(nearest)), 0);
  EXPECT_GT(OffQuadrant(Draw(filtered)), kWidth * kHeight / 2);
}

}  // namespace
