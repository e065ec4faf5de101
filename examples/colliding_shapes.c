/* colliding_shapes.c — libengine3d from the outside: a ball rolls along x toward a cube and
   stops where their surfaces first touch; both turn red then. Uses only the installed
   engine3d.h, and SDL2 for the window. It prints the ball's position when they touch, read back
   from the engine, and the window pixel its centre lands on; Escape or closing the window ends it.
   Build: cc colliding_shapes.c $(pkg-config --cflags --libs engine3d sdl2) */
#include <SDL.h>
#include <engine3d.h>
#include <stdio.h>

enum { WIDTH = 640, HEIGHT = 480 };

int main(void) {
  SDL_Window* window = NULL;
  if (SDL_Init(SDL_INIT_VIDEO) == 0) {
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    window = SDL_CreateWindow("Colliding shapes", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              WIDTH, HEIGHT, SDL_WINDOW_OPENGL);
  }
  if (window == NULL || SDL_GL_CreateContext(window) == NULL) {
    fprintf(stderr, "colliding_shapes: cannot open a window: %s\n", SDL_GetError());
    return 1;
  }
  Graphics3D(WIDTH, HEIGHT, 0, 0, 0);

  Entity camera = CreateCamera(0);
  PositionEntity(camera, 0, 3, -8, 0);
  RotateEntity(camera, -20, 0, 0, 0);
  CameraClsColor(camera, 20, 25, 35);
  Entity light = CreateLight(E3D_LIGHT_DIRECTIONAL, 0);
  RotateEntity(light, -45, -20, 0, 0);
  LightColor(light, 255, 240, 220);

  Entity cube = CreateCube(0);
  PositionEntity(cube, 1.5f, 0, 0, 0);
  TurnEntity(cube, 0, 30, 0, 0); /* a corner toward the ball */
  EntityColor(cube, 90, 200, 120);
  Entity ball = CreateSphere(16, 0);
  PositionEntity(ball, -4, 0.3f, 0, 0);
  ScaleEntity(ball, 0.8f, 0.8f, 0.8f, 0);
  EntityColor(ball, 90, 140, 230);

  int touching = 0;
  for (int running = 1; running;) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) running = 0;
      if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) running = 0;
    }
    if (!touching) {
      TranslateEntity(ball, 0.02f, 0, 0, 1); /* along the world's x */
      TurnEntity(ball, 0, 0, -2, 0);         /* rolling */
      if (EntityCollided(ball) == cube) {
        touching = 1;
        EntityColor(ball, 230, 40, 40);
        EntityColor(cube, 230, 40, 40);
        float px = 0, py = 0;
        CameraProject(camera, EntityX(ball, 1), EntityY(ball, 1), EntityZ(ball, 1), &px, &py);
        printf("touch at x %.2f, ball at pixel %d %d\n", EntityX(ball, 1), (int)px, (int)py);
        fflush(stdout);
      }
    }
    UpdateWorld(1);
    RenderWorld();
    SDL_GL_SwapWindow(window);
  }
  ClearWorld(1, 1, 1);
  SDL_Quit();
  return 0;
}
