/* hardening_test.cpp — the engine against small files that state far more than they hold, and
   against error handlers that call back into it or never return, without a display: every
   hostile image and mesh refused in one line at a few times its size in memory, LoadMesh on a
   FIFO refused at once, polygons of any size in one pass, and freeing, viewports and handlers
   that leave the engine whole. */
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <csetjmp>
#include <cmath>
#include <string>
#include <vector>

#include "engine3d.h"
#include "engine_kit.h"
#include "hostile_files.h"
#include "scene/engine_state.h"

namespace {

long PeakRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

std::string Write(const std::string& name, const std::string& bytes) {
  const std::string path = ::testing::TempDir() + name;
  EXPECT_TRUE(hostile::WriteFile(path, bytes)) << path;
  return path;
}

class Hardening : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearWorld(1, 1, 1);
    SetErrorHandler(CollectLine, &lines_);
  }
  void TearDown() override {
    SetErrorHandler(nullptr, nullptr);
    ClearWorld(1, 1, 1);
  }
  std::vector<std::string> lines_;
};

// Memory a refused or bounded load may add to the peak: the files here are at most a few hundred
// kilobytes, and AddressSanitizer's shadow of what is touched counts too.
constexpr long kMaxGrowthKb = 64 * 1024;

TEST_F(Hardening, HostileImagesAreRefusedInOneLineWithoutTakingWhatTheyState) {
  const struct {
    const char* name;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"core-header.bmp", hostile::CoreBmpStatingHugeSize(), "image too large (65535x8191"},
      {"cut-header.bmp", hostile::BmpCutInItsHeader(), "file too short for its BMP header"},
      {"pixels-in-header.bmp", hostile::BmpWithPixelsInItsHeader(), "BMP palette out of place"},
      {"many-scans.jpg", hostile::JpegOfManyScans(256), "too many scans"},
      {"arithmetic.jpg", hostile::ArithmeticJpeg(2048), "arithmetic-coded JPEG"},
      {"cut-rle.tga", hostile::CutRunLengthTga(256, 0.1, 4), "run-length data ends early"},
      {"cut-long-runs.tga", hostile::CutRunLengthTga(1024, 0.45), "run-length data ends early"},
      {"header-only.tga", std::string(10, '\0'), "file too short for its TGA header"},
  };
  for (const auto& c : cases) {
    const std::string path = Write(c.name, c.bytes);
    lines_.clear();
    const long before = PeakRssKb();
    EXPECT_EQ(LoadTexture(path.c_str(), E3D_TEXTURE_COLOR), nullptr) << c.name;
    ASSERT_EQ(lines_.size(), 1u) << c.name;
    EXPECT_NE(lines_[0].find(c.reason), std::string::npos) << c.name << ": " << lines_[0];
    EXPECT_NE(lines_[0].find(path), std::string::npos) << lines_[0];
    EXPECT_LT(PeakRssKb() - before, kMaxGrowthKb) << c.name;
  }
}

TEST_F(Hardening, PngTextChunksArePassedOverNotInflated) {
  constexpr std::size_t kInflated = 96u << 20;  // what the text would take, inflated
  for (bool international : {false, true}) {
    const std::string path = Write(international ? "itxt.png" : "ztxt.png",
                                   hostile::PngWithCompressedText(kInflated, international));
    lines_.clear();
    const long before = PeakRssKb();
    const Texture t = LoadTexture(path.c_str(), E3D_TEXTURE_COLOR);
    EXPECT_LT(PeakRssKb() - before, kMaxGrowthKb) << path;
    ASSERT_NE(t, nullptr) << (lines_.empty() ? "" : lines_[0]);
    EXPECT_TRUE(lines_.empty());
    const E3DTexture* record = e3d::texture_of(t, "test");
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->pending_rgba.size(), 4u);
    EXPECT_EQ(record->pending_rgba[0], 0xFF) << "the one red pixel is read";
    EXPECT_EQ(record->pending_rgba[1], 0x00);
  }
}

TEST_F(Hardening, LoadMeshRefusesAFifoAtOnce) {
  const std::string path = ::testing::TempDir() + "mesh-fifo.obj";
  unlink(path.c_str());
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  EXPECT_EQ(LoadMesh(path.c_str(), nullptr), nullptr);  // with no writer, an open would wait
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_NE(lines_[0].find("FIFO"), std::string::npos) << lines_[0];
  unlink(path.c_str());
}

TEST_F(Hardening, EveryBadFaceIndexIsOneLineAndNoMesh) {
  const std::string three = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvn 0 0 1\n";
  const struct {
    const char* what;
    std::string text;
    const char* reason;
  } cases[] = {
      {"a relative uv before the first", three + "f 1/-5 2 3\n", "does not have"},
      {"a relative normal before the first", three + "f 1//-2 2 3\n", "does not have"},
      {"index 0", three + "f 0 1 2\n", "does not have"},
      {"a uv past the last", three + "f 1/2 2/1 3/1\n", "does not have"},
      {"past int", three + "f 1 2 99999999999\n", "does not have"},
      {"far past int", three + "f 1 2 999999999999999999999999\n", "does not have"},
      {"a later face past the vertices", three + "f 1 2 3\nf 1 2 4\n", "does not have"},
      {"not a number", three + "f 1 2 x\n", "not made of whole numbers"},
      {"a corner without a vertex", three + "f 1 2 /1\n", "without a vertex"},
      {"a coordinate past float", "v 0 0 1e99\n" + three + "f 1 2 3\n", "not a finite number"},
  };
  for (const auto& c : cases) {
    lines_.clear();
    const std::string path = Write("bad-index.obj", c.text);
    EXPECT_EQ(LoadMesh(path.c_str(), nullptr), nullptr) << c.what;
    ASSERT_EQ(lines_.size(), 1u) << c.what;
    EXPECT_NE(lines_[0].find(c.reason), std::string::npos) << c.what << ": " << lines_[0];
  }
  EXPECT_TRUE(e3d::state().entities.empty());
  // Indices that count back from the last vertex read, and a vertex given after its face.
  lines_.clear();
  const std::string good =
      Write("good-index.obj", three + "f -3/-1/-1 -2/1/1 -1\nv 0 0 1\nf 4 1 2\n");
  const Entity e = LoadMesh(good.c_str(), nullptr);
  ASSERT_NE(e, nullptr) << (lines_.empty() ? "" : lines_[0]);
  EXPECT_EQ(e3d::entity_of(e, "test")->surfaces[0]->indices.size(), 6u);
}

TEST_F(Hardening, APolygonOfManyCornersIsOneFanOfTriangles) {
  constexpr int kCorners = 100000;
  const std::string path = Write("one-face.obj", hostile::ObjOfOneFace(kCorners));
  const Entity e = LoadMesh(path.c_str(), nullptr);
  ASSERT_NE(e, nullptr);
  const E3DSurface& s = *e3d::entity_of(e, "test")->surfaces[0];
  ASSERT_EQ(s.indices.size(), 3u * (kCorners - 2));
  ASSERT_EQ(s.vertices.size(), static_cast<std::size_t>(kCorners));
  // The fan covers the polygon once: its area is the polygon's, a hair under the unit circle's.
  double area = 0;
  for (std::size_t i = 0; i < s.indices.size(); i += 3) {
    const glm::dvec3 a = s.vertices[s.indices[i]].position,
                     b = s.vertices[s.indices[i + 1]].position,
                     c = s.vertices[s.indices[i + 2]].position;
    area += glm::length(glm::cross(b - a, c - a)) / 2;
  }
  EXPECT_NEAR(area, M_PI, 1e-3);
}

// A handler that clears the world: whatever LoadMesh was building when it speaks must be whole
// or gone, and nothing it holds may be freed under it.
void ClearOnEveryLine(const char*, void* count) {
  ++*static_cast<int*>(count);
  ClearWorld(1, 1, 1);
}

TEST_F(Hardening, AHandlerThatClearsTheWorldDuringLoadMeshFreesNothingInUse) {
  const std::string three = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
  const std::string refused = Write("refused.obj", three + "f 1 2 3\ng second\nf 1 2 7\n");
  const std::string no_materials = Write(
      "no-mtl.obj", "mtllib absent.mtl\nusemtl red\n" + three + "f 1 2 3\ng second\nf 3 2 1\n");
  for (const std::string& path : {refused, no_materials}) {
    int count = 0;
    SetErrorHandler(ClearOnEveryLine, &count);
    const Entity parent = CreatePivot(nullptr);
    LoadMesh(path.c_str(), parent);
    EXPECT_GE(count, 1) << path;
    EXPECT_TRUE(e3d::state().entities.empty()) << path;
    // The engine is still whole: a new mesh loads and frees.
    SetErrorHandler(CollectLine, &lines_);
    const Entity again = LoadMesh(refused == path ? no_materials.c_str() : path.c_str(), nullptr);
    ASSERT_NE(again, nullptr);
    FreeEntity(again);
  }
}

std::jmp_buf escape;
[[noreturn]] void JumpOut(const char*, void*) {
  std::longjmp(escape, 1);
}

// Loads the file (as a mesh or an image) under a handler that jumps out; true when it did.
bool JumpedOutOf(const char* path, bool mesh) {
  if (setjmp(escape) != 0) return true;
  if (mesh) {
    LoadMesh(path, nullptr);
  } else {
    LoadTexture(path, E3D_TEXTURE_COLOR);
  }
  return false;
}

TEST_F(Hardening, AHandlerThatNeverReturnsLeavesNoDescriptorOpen) {
  const std::string image = Write("not-an-image.png", "\x89PNG\r\n\x1a\nnot really");
  const std::string mesh = Write("bad-face.obj", "v 0 0 0\nf 1 2 3\n");
  const std::string cut = Write("cut-rle-small.tga", hostile::CutRunLengthTga(64, 0.5));
  SetErrorHandler(JumpOut, nullptr);
  const int before = OpenDescriptors();
  constexpr int kRounds = 100;
  int escaped = 0;
  for (int i = 0; i < kRounds; ++i) {
    escaped += JumpedOutOf(image.c_str(), false);
    escaped += JumpedOutOf(mesh.c_str(), true);
    escaped += JumpedOutOf(cut.c_str(), false);
  }
  SetErrorHandler(CollectLine, &lines_);
  EXPECT_EQ(escaped, 3 * kRounds);
  EXPECT_EQ(OpenDescriptors(), before);
}

TEST_F(Hardening, ViewportSumsPastIntMaxAreClamped) {
  const Entity cam = CreateCamera(nullptr);
  CameraViewport(cam, INT_MAX - 10, INT_MAX - 10, INT_MAX, INT_MAX);
  const e3d::CameraData& c = e3d::entity_of(cam, "test")->camera();
  // Each kept far inside int, so that sums with one another and with the window's size fit.
  EXPECT_LE(static_cast<long long>(c.viewport[0]) + c.viewport[2], INT_MAX / 2);
  EXPECT_LE(static_cast<long long>(c.viewport[1]) + c.viewport[3], INT_MAX / 2);
  CameraViewport(cam, INT_MIN, INT_MIN, 10, 10);
  EXPECT_GE(static_cast<long long>(c.viewport[1]) - INT_MAX / 2, INT_MIN);
  float x = 0, y = 0;
  CameraProject(cam, 0, 0, 5, &x, &y);  // works the viewport out: the sanitizer watches
  CameraPick(cam, 1, 1);
}

TEST_F(Hardening, FreeingTexturesInAnyOrderKeepsTheRestAndTheirUsers) {
  constexpr int kTextures = 64;
  const unsigned char texel[4] = {10, 20, 30, 255};
  std::vector<Texture> textures;
  std::vector<Entity> users;
  for (int i = 0; i < kTextures; ++i) {
    textures.push_back(CreateTexture(texel, 1, 1, E3D_TEXTURE_COLOR));
    users.push_back(CreateSprite(nullptr));
    EntityTexture(users.back(), textures.back(), 0, 0);
  }
  EntityTexture(users[1], textures[0], 0, 0);  // one texture for two, one for none
  for (int i = 0; i < kTextures; i += 2) FreeTexture(textures[i]);
  for (int i = 0; i < kTextures; ++i) {
    const E3DTexture* t =
        e3d::state().texture_handles.find(reinterpret_cast<std::uintptr_t>(textures[i]));
    EXPECT_EQ(t != nullptr, i % 2 == 1) << i;
    const E3DEntity& u = *e3d::entity_of(users[i], "test");
    EXPECT_EQ(u.texture, i % 2 == 1 && i != 1 ? t : nullptr) << i;
  }
  const auto& list = e3d::state().textures;
  ASSERT_EQ(list.size(), static_cast<std::size_t>(kTextures / 2));
  for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i]->list_index, i);
  FreeEntity(users[3]);
  FreeTexture(textures[3]);  // its last user gone first
  EXPECT_EQ(e3d::state().textures.size(), static_cast<std::size_t>(kTextures / 2 - 1));
}

}  // namespace
