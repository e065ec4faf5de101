/* falling_blocks.c — libengine3d from the outside: two blocks fall, the first onto the ground,
   the second onto the first; each stops where the contact the engine reports says it rests. A
   ray cast straight down then marks what it meets first, the top block, in yellow. Uses only the
   installed engine3d.h, and SDL2 for the window. It prints where each block came to rest and
   what the ray hit; Escape or closing the window ends it.
   Build: cc falling_blocks.c $(pkg-config --cflags --libs engine3d sdl2) */
#include <SDL.h>
#include <engine3d.h>
#include <stdio.h>

enum { WIDTH = 640, HEIGHT = 480, BLOCKS = 2 };
static const float kFallStep = 0.05f; /* world units a frame */

int main(void) {
  SDL_Window* window = NULL;
  if (SDL_Init(SDL_INIT_VIDEO) == 0) {
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    window = SDL_CreateWindow("Falling blocks", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              WIDTH, HEIGHT, SDL_WINDOW_OPENGL);
  }
  if (window == NULL || SDL_GL_CreateContext(window) == NULL) {
    fprintf(stderr, "falling_blocks: cannot open a window: %s\n", SDL_GetError());
    return 1;
  }
  Graphics3D(WIDTH, HEIGHT, 0, 0, 0);

  Entity camera = CreateCamera(0);
  PositionEntity(camera, 0, 4, -10, 0);
  RotateEntity(camera, -15, 0, 0, 0);
  CameraClsColor(camera, 20, 25, 35);
  Entity light = CreateLight(E3D_LIGHT_DIRECTIONAL, 0);
  RotateEntity(light, -45, -20, 0, 0);

  Entity ground = CreatePlane(8, 0);
  EntityColor(ground, 80, 120, 80);
  Entity blocks[BLOCKS];
  int resting[BLOCKS] = {0, 0};
  for (int i = 0; i < BLOCKS; ++i) {
    blocks[i] = CreateCube(0);
    PositionEntity(blocks[i], 0.6f * (float)i, 4.0f + 3.0f * (float)i, 0, 0);
    EntityColor(blocks[i], 90, 140, 230);
  }

  int marked = 0;
  for (int running = 1; running;) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) running = 0;
      if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) running = 0;
    }
    for (int i = 0; i < BLOCKS; ++i) {
      if (resting[i]) continue;
      TranslateEntity(blocks[i], 0, -kFallStep, 0, 1);
      Entity under = EntityCollided(blocks[i]);
      if (under == 0) continue;
      /* Pushed back out along the contact normal by the depth: it rests on what it met. */
      const float depth = CollisionDepth();
      TranslateEntity(blocks[i], CollisionNX() * depth, CollisionNY() * depth,
                      CollisionNZ() * depth, 1);
      resting[i] = 1;
      printf("block %d rests on %s at y %.2f\n", i + 1, under == ground ? "the ground" : "a block",
             EntityY(blocks[i], 1));
      fflush(stdout);
    }
    if (!marked && resting[0] && resting[1]) {
      marked = 1;
      Entity hit = LinePick(0.3f, 20, 0, 0, -1, 0, 40);
      if (hit) EntityColor(hit, 240, 220, 40);
      printf("ray hit %s at y %.2f, normal %.2f %.2f %.2f, %.2f away\n",
             hit == blocks[1] ? "the top block" : "something else", PickedY(),
             PickedNX() + 0.0f, PickedNY() + 0.0f, PickedNZ() + 0.0f, /* no "-0.00" */
             PickedDistance());
      fflush(stdout);
    }
    UpdateWorld(1);
    RenderWorld();
    SDL_GL_SwapWindow(window);
  }
  ClearWorld(1, 1, 1);
  SDL_Quit();
  return 0;
}
