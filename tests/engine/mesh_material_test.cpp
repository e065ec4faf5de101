/* mesh_material_test.cpp — LoadMesh with its materials in a real GL context, checked by the
   pixels drawn and the records returned: Kd colours and map_Kd textures per surface, the entity's
   own colour and texture over them, and every material failure one line with the mesh still
   loaded, its files found beside the OBJ file and never in the working folder. */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine3d.h"
#include "engine_kit.h"
#include "gl_suite.h"
#include "gl_window.h"
#include "scene/engine_state.h"

namespace {

constexpr int kSize = 64;
// Two quads at distance 5, x -2..0 and 0..2, y -1..1: under a 90-degree camera on a 64-pixel
// window they cover x 19..45 and y 26..38, split at x 32.
constexpr int kLeftX = 25, kRightX = 39, kMiddleY = 32;

// Two groups under two materials; the quads face OBJ's +z, which faces our camera.
constexpr const char* kQuads =
    "mtllib quads.mtl\n"
    "v -2 -1 -5\nv 0 -1 -5\nv 0 1 -5\nv -2 1 -5\nv 2 -1 -5\nv 2 1 -5\n"
    "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
    "g left\nusemtl red\nf 1/1 2/2 3/3 4/4\n"
    "g right\nusemtl picture\nf 2/1 5/2 6/3 3/4\n";

// A 2 x 2 uncompressed 32-bit TGA of one colour.
std::string Tga(unsigned char r, unsigned char g, unsigned char b) {
  std::string t(18, '\0');
  t[2] = 2;  // uncompressed true colour
  t[12] = 2, t[14] = 2, t[16] = 32, t[17] = 8;
  for (int i = 0; i < 4; ++i)
    t += {static_cast<char>(b), static_cast<char>(g), static_cast<char>(r), '\xff'};
  return t;
}

class MeshMaterials : public GlSuite<kSize, kSize> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(window_ok_) << "these tests need a display (run under xvfb-run)";
    ClearWorld(1, 1, 1);
    Graphics3D(kSize, kSize, 0, 0, 0);
    CreateCamera(nullptr);
    folder_ = ::testing::TempDir() + "obj-" + std::to_string(getpid()) + "/";
    std::filesystem::create_directories(folder_);
    Write("green.tga", Tga(0, 255, 0));
    SetErrorHandler(CollectLine, &lines_);
  }
  void TearDown() override {
    SetErrorHandler(nullptr, nullptr);
    std::filesystem::remove_all(folder_);
  }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(folder_ + name, std::ios::binary) << text;
  }
  // Loads quads.obj full-bright and draws it.
  Entity Load() {
    const Entity e = LoadMesh((folder_ + "quads.obj").c_str(), nullptr);
    if (e) EntityFX(e, E3D_FX_FULLBRIGHT);
    return e;
  }
  static void Draw() { RenderWorld(); }
  std::string folder_;
  std::vector<std::string> lines_;
};

TEST_F(MeshMaterials, KdAndMapKdShowOnTheirSurfacesUnderTheEntitysColourAndTexture) {
  Write("quads.obj", kQuads);
  Write("quads.mtl",
        "newmtl red\nKd 1 0 0\n"
        "newmtl picture\nKd 1 1 1\nmap_Kd -s 1 1 1 green.tga\n");
  const Entity e = Load();
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(lines_.empty()) << lines_[0];
  const E3DEntity& record = *e3d::entity_of(e, "test");
  ASSERT_EQ(record.surfaces.size(), 2u);
  EXPECT_TRUE(record.surfaces[0]->has_color);
  EXPECT_EQ(record.surfaces[0]->color, glm::vec3(255, 0, 0));
  EXPECT_EQ(record.surfaces[0]->texture, 0u);
  EXPECT_NE(record.surfaces[1]->texture, 0u);

  Draw();
  EXPECT_TRUE(Near(ReadPixel(kLeftX, kMiddleY), {255, 0, 0}));
  EXPECT_TRUE(Near(ReadPixel(kRightX, kMiddleY), {0, 255, 0}));
  // The entity's colour multiplies the material's: half of each.
  EntityColor(e, 128, 128, 128);
  Draw();
  EXPECT_TRUE(Near(ReadPixel(kLeftX, kMiddleY), {128, 0, 0}));
  EXPECT_TRUE(Near(ReadPixel(kRightX, kMiddleY), {0, 128, 0}));
  // The entity's own texture shows on every surface instead: blue under red is black.
  EntityColor(e, 255, 255, 255);
  const unsigned char blue[4] = {0, 0, 255, 255};
  EntityTexture(e, CreateTexture(blue, 1, 1, E3D_TEXTURE_COLOR), 0, 0);
  Draw();
  EXPECT_TRUE(Near(ReadPixel(kLeftX, kMiddleY), {0, 0, 0}));
  EXPECT_TRUE(Near(ReadPixel(kRightX, kMiddleY), {0, 0, 255}));
}

TEST_F(MeshMaterials, EachMaterialFailureIsOneLineAndTheMeshLoadsWithoutIt) {
  Write("quads.obj", kQuads);
  Write("not-an-image.tga", "text");
  const std::string fifo = folder_ + "fifo.tga";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    const char* what;
    const char* mtl;  // nullptr: no material file at all
    const char* reason;
    Rgb left, right;
  } cases[] = {
      {"no material file", nullptr, "No such file", {255, 255, 255}, {255, 255, 255}},
      {"an image that is not one",
       "newmtl red\nKd 1 0 0\nnewmtl picture\nmap_Kd not-an-image.tga\n",
       "not-an-image.tga",
       {255, 0, 0},
       {255, 255, 255}},
      {"an image that is a FIFO",
       "newmtl red\nKd 1 0 0\nnewmtl picture\nmap_Kd fifo.tga\n",
       "FIFO",
       {255, 0, 0},
       {255, 255, 255}},
      {"a missing image",
       "newmtl red\nKd 1 0 0\nnewmtl picture\nmap_Kd gone.tga\n",
       "gone.tga",
       {255, 0, 0},
       {255, 255, 255}},
      {"a material the file lacks",
       "newmtl red\nKd 1 0 0\n",
       "\"picture\"",
       {255, 0, 0},
       {255, 255, 255}},
      {"a Kd that is not numbers",
       "newmtl red\nKd red\nnewmtl picture\nmap_Kd green.tga\n",
       "Kd is not",
       {255, 255, 255},
       {255, 255, 255}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(folder_ + "quads.mtl");
    if (c.mtl) Write("quads.mtl", c.mtl);
    lines_.clear();
    const Entity e = Load();
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(lines_.size(), 1u) << lines_[0];
    EXPECT_NE(lines_[0].find(c.reason), std::string::npos) << lines_[0];
    Draw();
    EXPECT_TRUE(Near(ReadPixel(kLeftX, kMiddleY), c.left));
    EXPECT_TRUE(Near(ReadPixel(kRightX, kMiddleY), c.right));
    FreeEntity(e);
  }
}

TEST_F(MeshMaterials, MaterialFilesAreFoundBesideTheMeshNotInTheWorkingFolder) {
  Write("quads.obj", kQuads);
  const std::string elsewhere = folder_ + "elsewhere/";
  std::filesystem::create_directories(elsewhere);
  std::ofstream(elsewhere + "quads.mtl") << "newmtl red\nKd 1 0 0\n";
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(elsewhere.c_str()), 0);
  const Entity e = Load();
  ASSERT_EQ(chdir(cwd), 0);
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(lines_.size(), 1u) << "the .mtl in the working folder is not the mesh's";
  EXPECT_NE(lines_[0].find(folder_ + "quads.mtl"), std::string::npos) << lines_[0];
  Draw();
  EXPECT_TRUE(Near(ReadPixel(kLeftX, kMiddleY), {255, 255, 255}));
}

}  // namespace
