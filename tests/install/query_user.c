/* query_user.c — a program written from the installed engine3d.h alone that uses every query and
   frame operation and checks each answer against one worked out by hand: pick details from a
   ray and from the camera, the surface and triangle hit, alpha 0 passed by a pick but still
   colliding, a contact between boxes and with the ground, the frame grabbed and saved, and a
   nearest-texel texture. Prints each wrong answer and a count; exits 0 only when all are right.
   Usage: query_user SCRATCH_FOLDER (the saved frame is written there and removed). */
#include <SDL.h>
#include <engine3d.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { SIZE = 64, HALF = SIZE / 2 };
static const float kClose = 1e-3f;

static int checks = 0, failed = 0;

static void expect(int ok, const char* what) {
  ++checks;
  if (!ok) {
    ++failed;
    printf("wrong: %s\n", what);
  }
}
static void expect_near(float got, float want, const char* what) {
  ++checks;
  if (!(fabsf(got - want) <= kClose)) {
    ++failed;
    printf("wrong: %s is %.4f, not %.4f\n", what, got, want);
  }
}
static void expect_picked(float x, float y, float z, float nx, float ny, float nz, float distance,
                          const char* what) {
  char line[128];
  const float got[7] = {PickedX(),  PickedY(),  PickedZ(),       PickedNX(),
                        PickedNY(), PickedNZ(), PickedDistance()};
  const float want[7] = {x, y, z, nx, ny, nz, distance};
  static const char* names[7] = {"x", "y", "z", "nx", "ny", "nz", "distance"};
  for (int i = 0; i < 7; ++i) {
    snprintf(line, sizeof line, "%s: picked %s", what, names[i]);
    expect_near(got[i], want[i], line);
  }
}
static void expect_contact(float x, float y, float z, float nx, float ny, float nz, float depth,
                           const char* what) {
  char line[128];
  const float got[7] = {CollisionX(),  CollisionY(),  CollisionZ(),    CollisionNX(),
                        CollisionNY(), CollisionNZ(), CollisionDepth()};
  const float want[7] = {x, y, z, nx, ny, nz, depth};
  static const char* names[7] = {"x", "y", "z", "nx", "ny", "nz", "depth"};
  for (int i = 0; i < 7; ++i) {
    snprintf(line, sizeof line, "%s: contact %s", what, names[i]);
    expect_near(got[i], want[i], line);
  }
}

static int error_lines = 0;
static void count_line(const char* line, void* user) {
  (void)line;
  (void)user;
  ++error_lines;
}

/* Picking and collision in one scene: a camera at z -2 looking along +z (90 degrees across), a
   square wall of two triangles at z 1 (its second surface; the first holds one triangle far off),
   two boxes at x 20, one sunk 0.25 into the top of the other, a box at x 40 sunk 0.1 into the
   ground at y -3. */
static void queries(void) {
  Entity camera = CreateCamera(0);
  PositionEntity(camera, 0, 0, -2, 0);
  Entity wall = CreateMesh(0);
  Surface far_off = CreateSurface(wall, 0);
  AddTriangle(far_off, AddVertex(far_off, 90, 0, 0, 0, 0, 0), AddVertex(far_off, 91, 0, 0, 0, 0, 0),
              AddVertex(far_off, 90, 1, 0, 0, 0, 0));
  Surface square = CreateSurface(wall, 0);
  AddVertex(square, -1, -1, 1, 0, 1, 0);
  AddVertex(square, 1, -1, 1, 1, 1, 0);
  AddVertex(square, 1, 1, 1, 1, 0, 0);
  AddVertex(square, -1, 1, 1, 0, 0, 0);
  AddTriangle(square, 0, 1, 2); /* below the diagonal y = x */
  AddTriangle(square, 0, 2, 3); /* above it */
  EntityFX(wall, E3D_FX_NO_CULLING);
  Entity low = CreateCube(0), high = CreateCube(0), sunk = CreateCube(0);
  PositionEntity(low, 20, 0, 0, 0);
  PositionEntity(high, 20, 1.75f, 0, 0);
  Entity ground = CreatePlane(1, 0);
  PositionEntity(ground, 0, -3, 0, 0);
  PositionEntity(sunk, 40, -2.1f, 0, 0);

  /* A ray along +z (not unit: twice as long) meets the wall at z 1, 6 from its start. */
  expect(LinePick(0.5f, -0.5f, -5, 0, 0, 2, 10) == wall, "a ray meets the wall");
  expect(PickedEntity() == wall, "PickedEntity is the wall");
  expect_picked(0.5f, -0.5f, 1, 0, 0, -1, 6, "ray below the diagonal");
  expect(PickedSurface() == square, "the square's surface is hit");
  expect(PickedTriangle() == 0, "the triangle below the diagonal is hit");
  expect(LinePick(-0.5f, 0.5f, -5, 0, 0, 1, 10) == wall && PickedTriangle() == 1,
         "the triangle above the diagonal is hit");
  expect(LinePick(0.5f, -0.5f, -5, 0, 0, 1, 5.9f) == 0, "a ray too short meets nothing");
  expect(PickedEntity() == 0 && PickedSurface() == 0 && PickedTriangle() == -1,
         "nothing picked after a miss");
  expect_picked(0, 0, 0, 0, 0, 0, 0, "a miss");

  /* Window (40, 40) is a quarter of the way right and down from the middle: the ray from the
     camera along (0.25, -0.25, 1) meets the wall 3 along z, at (0.75, -0.75, 1). */
  const float along = sqrtf(0.25f * 0.25f * 2 + 1);
  expect(CameraPick(camera, 40, 40) == wall, "the camera picks the wall");
  expect_picked(0.75f, -0.75f, 1, 0, 0, -1, 3 * along, "camera pick");
  expect(PickedTriangle() == 0, "the camera picks the triangle below the diagonal");

  /* Alpha 0: the pick passes the wall and meets the ground 12 along z, at (3, -3, 10); the wall
     still collides. */
  EntityAlpha(wall, 0);
  expect(CameraPick(camera, 40, 40) == ground, "a pick passes a wall of alpha 0");
  expect_picked(3, -3, 10, 0, 1, 0, 12 * along, "ground pick");
  expect(PickedSurface() == 0 && PickedTriangle() == -1, "the ground has no surface or triangle");
  Entity probe = CreateCube(0); /* z 0..2: its sides cross the wall's plane */
  PositionEntity(probe, 0, 0, 1, 0);
  expect(EntitiesTouch(probe, wall) == 1, "a wall of alpha 0 still collides");
  FreeEntity(probe);
  EntityAlpha(wall, 1);

  /* The high box is pushed up out of the low one by 0.25; they meet in y 0.75..1. */
  expect(EntitiesTouch(high, low) == 1, "the sunk box touches the one below");
  expect_contact(20, 0.875f, 0, 0, 1, 0, 0.25f, "box on box");
  expect(EntitiesTouch(low, high) == 1, "the box below touches the sunk one");
  expect_contact(20, 0.875f, 0, 0, -1, 0, 0.25f, "box under box");
  expect(EntityCollided(high) == low, "EntityCollided finds the box below");
  expect_near(CollisionDepth(), 0.25f, "EntityCollided's depth");

  /* The ground is solid: the box at x 40 reaches 0.1 below it. */
  expect(EntitiesTouch(sunk, ground) == 1, "a box sunk into the ground touches it");
  expect_contact(40, -3, 0, 0, 1, 0, 0.1f, "box in the ground");
  expect(EntitiesTouch(ground, sunk) == 1, "the ground touches the sunk box");
  expect_near(CollisionNY(), -1, "the ground pushed down out of the box");
  PositionEntity(sunk, 40, -1.9f, 0, 0);
  expect(EntitiesTouch(sunk, ground) == 0, "a box above the ground does not touch it");
  expect_contact(0, 0, 0, 0, 0, 0, 0, "no contact");
  ClearWorld(1, 1, 1);
}

/* A full-bright cube's near face fills the view (one unit away, two wide), textured with a 2x2
   nearest-texel texture: red, green / blue, white, each a crisp quadrant. */
static void frames(const char* folder) {
  static const unsigned char texels[] = {255, 0, 0,   255, 0,   255, 0,   255,
                                         0,   0, 255, 255, 255, 255, 255, 255};
  CreateCamera(0);
  Entity face = CreateCube(0);
  PositionEntity(face, 0, 0, 2, 0);
  EntityFX(face, E3D_FX_FULLBRIGHT);
  const int clamped = E3D_TEXTURE_COLOR | E3D_TEXTURE_CLAMP_U | E3D_TEXTURE_CLAMP_V;
  EntityTexture(face, CreateTexture(texels, 2, 2, clamped | E3D_TEXTURE_NEAREST), 0, 0);
  RenderWorld();
  static unsigned char rgba[SIZE * SIZE * 4];
  expect(GrabFrame(rgba, SIZE, SIZE) == 1, "the frame is grabbed");
  int off = 0;
  for (int y = 0; y < SIZE; ++y) {
    for (int x = 0; x < SIZE; ++x) {
      if (x == HALF - 1 || x == HALF || y == HALF - 1 || y == HALF) continue; /* seams */
      const unsigned char* want = texels + 4 * ((y < HALF ? 0 : 2) + (x < HALF ? 0 : 1));
      if (memcmp(rgba + 4 * (y * SIZE + x), want, 3) != 0) ++off;
    }
  }
  char line[96];
  snprintf(line, sizeof line, "every pixel its quadrant's texel (%d off)", off);
  expect(off == 0, line);

  SetErrorHandler(count_line, NULL);
  expect(GrabFrame(rgba, SIZE + 1, SIZE) == 0 && error_lines == 1,
         "a grab of another size is refused in one line");
  char file[512];
  snprintf(file, sizeof file, "%s/query_user_frame.png", folder);
  expect(SaveFrame(file) == 1, "the frame is saved");
  Texture saved = LoadTexture(file, E3D_TEXTURE_COLOR | E3D_TEXTURE_NEAREST);
  expect(saved != 0 && TextureWidth(saved) == SIZE && TextureHeight(saved) == SIZE,
         "the saved frame loads back at its size");
  remove(file);
  snprintf(file, sizeof file, "%s/no such folder/frame.png", folder);
  expect(SaveFrame(file) == 0 && error_lines == 2, "a frame that cannot be written: one line");
  SetErrorHandler(NULL, NULL);
  ClearWorld(1, 1, 1);
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: query_user SCRATCH_FOLDER\n");
    return 2;
  }
  SDL_Window* window = NULL;
  if (SDL_Init(SDL_INIT_VIDEO) == 0) {
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    window = SDL_CreateWindow("Query user", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, SIZE,
                              SIZE, SDL_WINDOW_OPENGL);
  }
  if (window == NULL || SDL_GL_CreateContext(window) == NULL) {
    fprintf(stderr, "query_user: cannot open a window: %s\n", SDL_GetError());
    return 1;
  }
  Graphics3D(SIZE, SIZE, 0, 0, 0);
  queries();
  frames(argv[1]);
  SDL_Quit();
  printf("query_user: %d checks, %d wrong\n", checks, failed);
  return failed == 0 ? 0 : 1;
}
