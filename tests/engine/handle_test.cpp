/* handle_test.cpp — handles kept after their object is gone: every operation given a freed,
   cleared or made-up entity, surface or texture handle does nothing, returns null or -1 where it
   returns something, and says so in one line naming itself; null handles stay silent. */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine3d.h"
#include "scene/engine_state.h"

namespace {

using e3d::state;

// A 1x1 24-bit BMP, written by hand: enough for LoadTexture and LoadSprite without a display.
std::string TinyBmp() {
  // One file per test: ctest runs the tests of this suite side by side.
  const std::string path = ::testing::TempDir() + "handle_test_" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".bmp";
  const unsigned char bmp[] = {
      'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,        // file header: size, pixel offset
      40,  0,   0,  0, 1, 0, 0, 0, 1, 0, 0,  0,              // info header: its size, width, height
      1,   0,   24, 0,                                       // one plane, 24 bits
      0,   0,   0,  0, 4, 0, 0, 0,                           // uncompressed, 4 bytes of pixels
      0,   0,   0,  0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0,  // resolution, palette: none
      10,  20,  30, 0};                                      // one BGR texel, its row padded to 4
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bmp), sizeof bmp);
  return path;
}

// A one-triangle OBJ file, for LoadMesh.
std::string TinyObj() {
  const std::string path = ::testing::TempDir() + "handle_test_" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".obj";
  std::ofstream(path) << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
  return path;
}

// The files the Load operations read.
struct Files {
  std::string image, mesh;
};

// Everything an operation could change, for every live entity, texture and surface, as text.
std::string Snapshot() {
  std::ostringstream out;
  const auto vec = [&out](const auto& v, int n) {
    for (int i = 0; i < n; ++i) out << v[i] << ',';
  };
  for (const E3DEntity* e : state().entities) {
    out << e->handle << ':' << static_cast<int>(e->kind) << ' ' << e->parent << ' '
        << e->first_child << ' ';
    vec(e->position, 3);
    vec(e->rotation, 4);
    vec(e->scale, 3);
    vec(e->color, 3);
    out << e->visible << e->alpha << e->blend << e->fx << e->order << e->texture << e->cull_radius
        << e->inside_out << e->own.index() << ':';
    if (e->kind == e3d::Kind::Sprite) {
      vec(e->sprite().half, 2);
      out << e->sprite().view_mode;
    }
    if (e->kind == e3d::Kind::Camera) out << e->camera().near_plane << e->camera().far_plane;
    if (e->kind == e3d::Kind::Light) out << e->light().type << e->light().range;
    out << '[';
    for (const auto& s : e->surfaces) {
      out << s->handle << '/' << s->vertices.size() << '/' << s->indices.size() << '/';
      if (!s->vertices.empty()) vec(s->vertices.front().position, 3);
      if (!s->vertices.empty()) vec(s->vertices.front().color, 4);
    }
    out << "]\n";
  }
  for (const auto& t : state().textures) out << t->handle << ':' << t->scale_u << t->scale_v;
  return out.str();
}

// Lines written to stderr while f runs.
std::vector<std::string> LinesOf(const std::function<void()>& f) {
  ::testing::internal::CaptureStderr();
  f();
  std::istringstream in(::testing::internal::GetCapturedStderr());
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct Handles : public ::testing::Test {
  void SetUp() override {
    ClearWorld(1, 1, 1);
    image_ = TinyBmp();
    files_ = {image_, TinyObj()};
  }
  void TearDown() override { ClearWorld(1, 1, 1); }

  // A scene of live objects the stale handles must not touch: a parent with a child mesh and its
  // surface, a textured sprite, and a camera.
  void BuildLiveScene() {
    live_parent_ = CreatePivot(nullptr);
    live_mesh_ = CreateMesh(live_parent_);
    live_surface_ = CreateSurface(live_mesh_, nullptr);
    AddVertex(live_surface_, 1, 2, 3, 0, 0, 0);
    live_texture_ = LoadTexture(image_.c_str(), E3D_TEXTURE_COLOR);
    live_sprite_ = CreateSprite(nullptr);
    EntityTexture(live_sprite_, live_texture_, 0, 0);
    live_camera_ = CreateCamera(nullptr);
    ASSERT_TRUE(live_parent_ && live_mesh_ && live_surface_ && live_texture_ && live_sprite_ &&
                live_camera_);
  }

  std::string image_;
  Files files_;
  Entity live_parent_ = nullptr, live_mesh_ = nullptr, live_sprite_ = nullptr,
         live_camera_ = nullptr;
  Surface live_surface_ = nullptr;
  Texture live_texture_ = nullptr;
};

// Ways a program ends up holding an entity handle whose entity is gone. Each builds the live
// scene too (after or before, as the case needs) and returns the dead handle.
struct DeadEntity {
  const char* how;
  std::function<Entity(Handles&)> make;
  const char* says = "was freed or cleared";
};

// One operation given the dead handle e in one of its entity places; `result` is what it
// returned (0 where it returns nothing), which must be null or -1.
struct EntityOp {
  const char* name;
  std::function<std::intptr_t(Entity e, Entity live, Texture tex, const Files& files)> call;
};

std::intptr_t Ptr(const void* p) {
  return reinterpret_cast<std::intptr_t>(p);
}
// A float result, 0 only when it is exactly 0.
std::intptr_t Float(float f) {
  return f == 0.0f ? 0 : 1;
}

const std::vector<EntityOp>& EntityOps() {
  static const std::vector<EntityOp> ops = {
      {"CreateCamera", [](Entity e, Entity, Texture, auto&) { return Ptr(CreateCamera(e)); }},
      {"CreatePivot", [](Entity e, Entity, Texture, auto&) { return Ptr(CreatePivot(e)); }},
      {"CreateSprite", [](Entity e, Entity, Texture, auto&) { return Ptr(CreateSprite(e)); }},
      {"CreateMesh", [](Entity e, Entity, Texture, auto&) { return Ptr(CreateMesh(e)); }},
      {"CreateLight",
       [](Entity e, Entity, Texture, auto&) { return Ptr(CreateLight(E3D_LIGHT_POINT, e)); }},
      {"CreateSphere", [](Entity e, Entity, Texture, auto&) { return Ptr(CreateSphere(6, e)); }},
      {"CreatePlane", [](Entity e, Entity, Texture, auto&) { return Ptr(CreatePlane(2, e)); }},
      {"LoadSprite",
       [](Entity e, Entity, Texture, const Files& f) {
         return Ptr(LoadSprite(f.image.c_str(), E3D_TEXTURE_COLOR, e));
       }},
      {"CreateSurface",
       [](Entity e, Entity, Texture, auto&) { return Ptr(CreateSurface(e, nullptr)); }},
      {"ScaleMesh", [](Entity e, Entity, Texture, auto&) { return ScaleMesh(e, 2, 2, 2), 0; }},
      {"FlipMesh", [](Entity e, Entity, Texture, auto&) { return FlipMesh(e), 0; }},
      {"MeshCullRadius", [](Entity e, Entity, Texture, auto&) { return MeshCullRadius(e, 9), 0; }},
      {"PositionEntity",
       [](Entity e, Entity, Texture, auto&) { return PositionEntity(e, 7, 8, 9, 1), 0; }},
      {"ScaleEntity",
       [](Entity e, Entity, Texture, auto&) { return ScaleEntity(e, 7, 8, 9, 1), 0; }},
      {"RotateEntity",
       [](Entity e, Entity, Texture, auto&) { return RotateEntity(e, 7, 8, 9, 1), 0; }},
      {"TurnEntity", [](Entity e, Entity, Texture, auto&) { return TurnEntity(e, 7, 8, 9, 1), 0; }},
      {"PointEntity",
       [](Entity e, Entity live, Texture, auto&) { return PointEntity(e, live, 0), 0; }},
      {"PointEntity",  // a dead target: the live entity keeps its rotation
       [](Entity e, Entity live, Texture, auto&) { return PointEntity(live, e, 0), 0; }},
      {"EntityParent",
       [](Entity e, Entity live, Texture, auto&) { return EntityParent(e, live, 1), 0; }},
      {"EntityParent",  // a dead parent is not "no parent": the live entity keeps its own
       [](Entity e, Entity live, Texture, auto&) { return EntityParent(live, e, 1), 0; }},
      {"ShowEntity", [](Entity e, Entity, Texture, auto&) { return ShowEntity(e), 0; }},
      {"HideEntity", [](Entity e, Entity, Texture, auto&) { return HideEntity(e), 0; }},
      {"FreeEntity", [](Entity e, Entity, Texture, auto&) { return FreeEntity(e), 0; }},
      {"EntityTexture",
       [](Entity e, Entity, Texture t, auto&) { return EntityTexture(e, t, 0, 0), 0; }},
      {"EntityBlend",
       [](Entity e, Entity, Texture, auto&) { return EntityBlend(e, E3D_BLEND_ADD), 0; }},
      {"EntityFX",
       [](Entity e, Entity, Texture, auto&) { return EntityFX(e, E3D_FX_FULLBRIGHT), 0; }},
      {"EntityOrder", [](Entity e, Entity, Texture, auto&) { return EntityOrder(e, 2), 0; }},
      {"EntityAlpha", [](Entity e, Entity, Texture, auto&) { return EntityAlpha(e, 0.5f), 0; }},
      {"EntityColor", [](Entity e, Entity, Texture, auto&) { return EntityColor(e, 1, 2, 3), 0; }},
      {"ScaleSprite", [](Entity e, Entity, Texture, auto&) { return ScaleSprite(e, 3, 4), 0; }},
      {"SpriteViewMode",
       [](Entity e, Entity, Texture, auto&) { return SpriteViewMode(e, E3D_SPRITE_FIXED), 0; }},
      {"CameraRange", [](Entity e, Entity, Texture, auto&) { return CameraRange(e, 2, 30), 0; }},
      {"CreateCube", [](Entity e, Entity, Texture, auto&) { return Ptr(CreateCube(e)); }},
      {"CreateCylinder",
       [](Entity e, Entity, Texture, auto&) { return Ptr(CreateCylinder(8, 1, e)); }},
      {"CreateCone", [](Entity e, Entity, Texture, auto&) { return Ptr(CreateCone(8, 1, e)); }},
      {"LoadMesh",
       [](Entity e, Entity, Texture, const Files& f) { return Ptr(LoadMesh(f.mesh.c_str(), e)); }},
      {"EntityX", [](Entity e, Entity, Texture, auto&) { return Float(EntityX(e, 1)); }},
      {"EntityY", [](Entity e, Entity, Texture, auto&) { return Float(EntityY(e, 0)); }},
      {"EntityZ", [](Entity e, Entity, Texture, auto&) { return Float(EntityZ(e, 1)); }},
      {"EntityPitch", [](Entity e, Entity, Texture, auto&) { return Float(EntityPitch(e, 1)); }},
      {"EntityYaw", [](Entity e, Entity, Texture, auto&) { return Float(EntityYaw(e, 0)); }},
      {"EntityRoll", [](Entity e, Entity, Texture, auto&) { return Float(EntityRoll(e, 1)); }},
      {"EntityScaleX", [](Entity e, Entity, Texture, auto&) { return Float(EntityScaleX(e, 1)); }},
      {"EntityScaleY", [](Entity e, Entity, Texture, auto&) { return Float(EntityScaleY(e, 0)); }},
      {"EntityScaleZ", [](Entity e, Entity, Texture, auto&) { return Float(EntityScaleZ(e, 1)); }},
      {"MoveEntity", [](Entity e, Entity, Texture, auto&) { return MoveEntity(e, 1, 2, 3), 0; }},
      {"TranslateEntity",
       [](Entity e, Entity, Texture, auto&) { return TranslateEntity(e, 1, 2, 3, 1), 0; }},
      {"EntitiesTouch",
       [](Entity e, Entity live, Texture, auto&) { return std::intptr_t{EntitiesTouch(e, live)}; }},
      {"EntitiesTouch",
       [](Entity e, Entity live, Texture, auto&) { return std::intptr_t{EntitiesTouch(live, e)}; }},
      {"EntityCollided", [](Entity e, Entity, Texture, auto&) { return Ptr(EntityCollided(e)); }},
  };
  return ops;
}

TEST_F(Handles, DeadEntityHandleGivenToAnyOperationDoesNothingAndSaysSoInOneLine) {
  const DeadEntity ways[] = {
      {"freed once already",
       [](Handles& t) {
         Entity e = CreatePivot(nullptr);
         FreeEntity(e);
         t.BuildLiveScene();
         return e;
       }},
      {"freed with its parent",
       [](Handles& t) {
         Entity parent = CreatePivot(nullptr);
         Entity e = CreateSprite(CreatePivot(parent));
         FreeEntity(parent);
         t.BuildLiveScene();
         return e;
       }},
      {"cleared by ClearWorld",
       [](Handles& t) {
         Entity e = CreateCamera(nullptr);
         ClearWorld(1, 0, 0);
         t.BuildLiveScene();
         return e;
       }},
      {"its slot taken by a newer entity",  // the newer one must not be touched through it
       [](Handles& t) {
         t.BuildLiveScene();
         Entity e = CreateSphere(4, nullptr);
         FreeEntity(e);
         t.live_sprite_ = LoadSprite(t.image_.c_str(), E3D_TEXTURE_COLOR, nullptr);
         return e;
       }},
      {"made up",
       [](Handles& t) {
         t.BuildLiveScene();
         return reinterpret_cast<Entity>(std::uintptr_t{0x7654321});
       },
       "is not an entity handle"},
      // Handles of another kind share slot numbers with entities: a texture or surface handle
      // given as an entity must not reach the entity in the same slot.
      {"of a texture",
       [](Handles& t) {
         t.BuildLiveScene();
         return reinterpret_cast<Entity>(t.live_texture_);
       },
       "is a texture handle, not an entity handle"},
      {"of a surface",
       [](Handles& t) {
         t.BuildLiveScene();
         return reinterpret_cast<Entity>(t.live_surface_);
       },
       "is a surface handle, not an entity handle"}};
  for (const DeadEntity& way : ways) {
    for (const EntityOp& op : EntityOps()) {
      SCOPED_TRACE(std::string(op.name) + " on a handle " + way.how);
      ClearWorld(1, 1, 1);
      const Entity dead = way.make(*this);
      if (HasFatalFailure()) return;
      const std::string before = Snapshot();
      std::intptr_t result = 0;
      const auto lines =
          LinesOf([&] { result = op.call(dead, live_sprite_, live_texture_, files_); });
      EXPECT_EQ(result, 0) << "a null handle or -1 where the operation returns something";
      EXPECT_EQ(Snapshot(), before) << "nothing changed";
      ASSERT_EQ(lines.size(), 1u) << "one line";
      EXPECT_EQ(lines[0].rfind(std::string("engine3d: ") + op.name + ": ", 0), 0u) << lines[0];
      EXPECT_NE(lines[0].find(way.says), std::string::npos) << lines[0];
    }
  }
}

TEST_F(Handles, DeadSurfaceAndTextureHandlesDoNothingAndSaySoInOneLine) {
  struct Way {
    const char* how;
    std::function<void(Handles&, Surface&, Texture&)> make;  // sets a dead surface and texture
  } ways[] = {{"freed once already",
               [](Handles& t, Surface& s, Texture& tex) {
                 Entity mesh = CreateMesh(nullptr);
                 s = CreateSurface(mesh, nullptr);
                 FreeEntity(mesh);
                 tex = LoadTexture(t.image_.c_str(), E3D_TEXTURE_COLOR);
                 FreeTexture(tex);
                 t.BuildLiveScene();
               }},
              {"gone with an ancestor of the mesh",
               [](Handles& t, Surface& s, Texture& tex) {
                 Entity root = CreatePivot(nullptr);
                 s = CreateSurface(CreateMesh(CreatePivot(root)), nullptr);
                 FreeEntity(root);
                 tex = LoadTexture(t.image_.c_str(), E3D_TEXTURE_COLOR);
                 ClearWorld(0, 0, 1);
                 t.BuildLiveScene();
               }},
              {"cleared by ClearWorld",
               [](Handles& t, Surface& s, Texture& tex) {
                 s = CreateSurface(CreateMesh(nullptr), nullptr);
                 tex = LoadTexture(t.image_.c_str(), E3D_TEXTURE_COLOR);
                 ClearWorld(1, 1, 1);
                 t.BuildLiveScene();
               }},
              {"slots taken by newer ones", [](Handles& t, Surface& s, Texture& tex) {
                 Entity mesh = CreateMesh(nullptr);
                 s = CreateSurface(mesh, nullptr);
                 tex = LoadTexture(t.image_.c_str(), E3D_TEXTURE_COLOR);
                 FreeEntity(mesh);
                 FreeTexture(tex);
                 t.BuildLiveScene();  // its surface and texture take the freed slots
               }}};
  struct Op {
    const char* name;
    std::function<std::intptr_t(Surface, Texture, Entity live)> call;
  } ops[] = {
      {"AddVertex", [](Surface s, Texture, Entity) { return AddVertex(s, 1, 1, 1, 0, 0, 0) + 1; }},
      {"AddTriangle", [](Surface s, Texture, Entity) { return AddTriangle(s, 0, 0, 0) + 1; }},
      {"VertexColor", [](Surface s, Texture, Entity) { return VertexColor(s, 0, 1, 2, 3, 0), 0; }},
      {"ScaleTexture", [](Surface, Texture t, Entity) { return ScaleTexture(t, 2, 2), 0; }},
      {"FreeTexture", [](Surface, Texture t, Entity) { return FreeTexture(t), 0; }},
      {"EntityTexture",
       [](Surface, Texture t, Entity live) { return EntityTexture(live, t, 0, 0), 0; }},
  };
  for (const Way& way : ways) {
    for (const Op& op : ops) {
      SCOPED_TRACE(std::string(op.name) + " on a handle " + way.how);
      ClearWorld(1, 1, 1);
      Surface dead_surface = nullptr;
      Texture dead_texture = nullptr;
      way.make(*this, dead_surface, dead_texture);
      if (HasFatalFailure()) return;
      const std::string before = Snapshot();
      std::intptr_t result = 0;
      const auto lines =
          LinesOf([&] { result = op.call(dead_surface, dead_texture, live_sprite_); });
      EXPECT_EQ(result, 0) << "-1 where the operation returns something";
      EXPECT_EQ(Snapshot(), before) << "nothing changed";
      ASSERT_EQ(lines.size(), 1u) << "one line";
      EXPECT_EQ(lines[0].rfind(std::string("engine3d: ") + op.name + ": ", 0), 0u) << lines[0];
      EXPECT_NE(lines[0].find("was freed or cleared"), std::string::npos) << lines[0];
    }
  }
}

// A live handle of one kind given where another kind is taken names nothing there, whatever
// object of that kind sits in the same slot.
TEST_F(Handles, HandleOfAnotherKindIsRefusedInOneLine) {
  BuildLiveScene();
  ASSERT_FALSE(HasFatalFailure());
  const auto as_texture = [](auto h) { return reinterpret_cast<Texture>(h); };
  const auto as_surface = [](auto h) { return reinterpret_cast<Surface>(h); };
  struct Case {
    const char* op;
    const char* says;
    std::function<std::intptr_t()> call;
  } cases[] = {
      {"FreeTexture", "is an entity handle, not a texture handle",
       [&] { return FreeTexture(as_texture(live_sprite_)), 0; }},
      {"ScaleTexture", "is a surface handle, not a texture handle",
       [&] { return ScaleTexture(as_texture(live_surface_), 2, 2), 0; }},
      {"AddVertex", "is a texture handle, not a surface handle",
       [&] { return std::intptr_t{AddVertex(as_surface(live_texture_), 1, 1, 1, 0, 0, 0) + 1}; }},
      {"AddTriangle", "is an entity handle, not a surface handle",
       [&] { return std::intptr_t{AddTriangle(as_surface(live_mesh_), 0, 0, 0) + 1}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    const std::string before = Snapshot();
    std::intptr_t result = 1;
    const auto lines = LinesOf([&] { result = c.call(); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Snapshot(), before) << "nothing changed";
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind(std::string("engine3d: ") + c.op + ": ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
  }
}

// Null keeps its meaning: "none", in silence. A null parent is the root.
TEST_F(Handles, NullHandlesStaySilent) {
  const auto lines = LinesOf([this] {
    for (const EntityOp& op : EntityOps()) op.call(nullptr, nullptr, nullptr, files_);
    AddVertex(nullptr, 0, 0, 0, 0, 0, 0);
    AddTriangle(nullptr, 0, 0, 0);
    VertexColor(nullptr, 0, 0, 0, 0, 0);
    ScaleTexture(nullptr, 1, 1);
    FreeTexture(nullptr);
  });
  EXPECT_TRUE(lines.empty()) << lines.front();
  EXPECT_EQ(state().entities.size(), 12u) << "the ten Create calls, LoadSprite and LoadMesh";
}

// Freeing takes an entity out of its parent's children wherever it stands among them, and the
// others keep following the parent, in their order.
TEST_F(Handles, FreeingOneChildKeepsItsSiblingsAttachedInOrder) {
  for (int gone = 0; gone < 3; ++gone) {
    SCOPED_TRACE(gone);
    ClearWorld(1, 1, 1);
    Entity parent = CreatePivot(nullptr);
    Entity kids[3] = {CreatePivot(parent), CreatePivot(parent), CreatePivot(parent)};
    FreeEntity(kids[gone]);
    std::vector<E3DEntity*> want;
    for (int k = 0; k < 3; ++k)
      if (k != gone) want.push_back(e3d::entity_of(kids[k], "test"));
    std::vector<E3DEntity*> got;
    const E3DEntity* p = e3d::entity_of(parent, "test");
    for (E3DEntity* c = p->first_child; c; c = c->next_sibling) got.push_back(c);
    EXPECT_EQ(got, want);
    std::vector<E3DEntity*> backwards;
    for (E3DEntity* c = p->last_child; c; c = c->prev_sibling)
      backwards.insert(backwards.begin(), c);
    EXPECT_EQ(backwards, want);
    PositionEntity(parent, 0, 5, 0, 0);
    e3d::update_world_matrices();
    for (E3DEntity* c : want) EXPECT_EQ(c->world[3].y, 5.0f);
    EXPECT_EQ(state().entities.size(), 3u);
  }
}

}  // namespace
