/* mouse_pick.c — libengine3d from the outside: a cube, a cylinder, a cone and a mesh loaded from
   a Wavefront OBJ file stand in a row; the one under the mouse turns yellow. Uses only the
   installed engine3d.h, and SDL2 for the window. At start it prints where each shape's centre
   lands in the window; Escape or closing the window ends it.
   Build: cc mouse_pick.c $(pkg-config --cflags --libs engine3d sdl2) */
#include <SDL.h>
#include <engine3d.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

enum { WIDTH = 640, HEIGHT = 480, SHAPES = 4 };

/* A square pyramid, written as an OBJ file would come from a modelling program. */
static int write_pyramid(const char* path) {
  FILE* f = fopen(path, "w");
  if (f == NULL) return 0;
  fputs("# a square pyramid, apex up\n"
        "v -1 -1 -1\nv 1 -1 -1\nv 1 -1 1\nv -1 -1 1\nv 0 1 0\n"
        "f 1 2 3 4\nf 1 5 2\nf 2 5 3\nf 3 5 4\nf 4 5 1\n",
        f);
  return fclose(f) == 0;
}

int main(void) {
  SDL_Window* window = NULL;
  if (SDL_Init(SDL_INIT_VIDEO) == 0) {
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    window = SDL_CreateWindow("Mouse pick", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, WIDTH,
                              HEIGHT, SDL_WINDOW_OPENGL);
  }
  if (window == NULL || SDL_GL_CreateContext(window) == NULL) {
    fprintf(stderr, "mouse_pick: cannot open a window: %s\n", SDL_GetError());
    return 1;
  }
  Graphics3D(WIDTH, HEIGHT, 0, 0, 0);

  Entity camera = CreateCamera(0);
  PositionEntity(camera, 0, 2, -9, 0);
  RotateEntity(camera, -10, 0, 0, 0); /* looking a little down */
  CameraClsColor(camera, 30, 30, 40);
  Entity light = CreateLight(E3D_LIGHT_DIRECTIONAL, 0);
  RotateEntity(light, -40, -30, 0, 0);
  AmbientLight(110, 110, 110);

  char path[] = "/tmp/mouse_pick_XXXXXX";
  const int fd = mkstemp(path);
  Entity pyramid = fd >= 0 && close(fd) == 0 && write_pyramid(path) ? LoadMesh(path, 0) : 0;
  if (fd >= 0) remove(path);
  if (pyramid == 0) {
    fprintf(stderr, "mouse_pick: the pyramid did not load\n");
    return 1;
  }
  Entity shapes[SHAPES] = {CreateCube(0), CreateCylinder(24, 1, 0), CreateCone(24, 1, 0), pyramid};
  const char* names[SHAPES] = {"cube", "cylinder", "cone", "pyramid"};
  for (int i = 0; i < SHAPES; ++i) {
    PositionEntity(shapes[i], -4.5f + 3.0f * (float)i, 0, 0, 0);
    ScaleEntity(shapes[i], 0.9f, 0.9f, 0.9f, 0);
  }

  /* Where each shape's centre lands: read back from the entity, projected through the camera. */
  for (int i = 0; i < SHAPES; ++i) {
    float x = 0, y = 0;
    if (CameraProject(camera, EntityX(shapes[i], 1), EntityY(shapes[i], 1), EntityZ(shapes[i], 1),
                      &x, &y))
      printf("%s %d %d\n", names[i], (int)x, (int)y);
  }
  fflush(stdout);

  for (int running = 1; running;) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) running = 0;
      if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) running = 0;
    }
    int mx = 0, my = 0;
    SDL_GetMouseState(&mx, &my);
    /* The pixel's centre: mouse positions name a pixel's top-left corner. */
    const Entity under = CameraPick(camera, (float)mx + 0.5f, (float)my + 0.5f);
    for (int i = 0; i < SHAPES; ++i) {
      if (shapes[i] == under) {
        EntityColor(shapes[i], 255, 220, 0);
      } else {
        EntityColor(shapes[i], 70, 110, 230);
      }
      TurnEntity(shapes[i], 0, 0.5f, 0, 0);
    }
    UpdateWorld(1);
    RenderWorld();
    SDL_GL_SwapWindow(window);
  }
  ClearWorld(1, 1, 1);
  SDL_Quit();
  return 0;
}
