/* spinning_globe.c — libengine3d from the outside: a checkered globe turning under a light, with
   a sprite beside it. Uses only the installed engine3d.h, and SDL2 for the window; Escape or
   closing the window ends it.
   Build: cc spinning_globe.c $(pkg-config --cflags --libs engine3d sdl2) */
#include <SDL.h>
#include <engine3d.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

/* A 128x64 checker of blue and white, saved as a BMP file the engine can load. */
static int write_checker(const char* path) {
  SDL_Surface* image = SDL_CreateRGBSurfaceWithFormat(0, 128, 64, 32, SDL_PIXELFORMAT_ARGB8888);
  if (image == NULL) return 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 128; ++x)
      ((Uint32*)image->pixels)[y * image->pitch / 4 + x] =
          (x / 8 + y / 8) % 2 ? 0xFFFFFFFFu : 0xFF2050C0u;
  const int saved = SDL_SaveBMP(image, path) == 0;
  SDL_FreeSurface(image);
  return saved;
}

int main(void) {
  SDL_Window* window = NULL;
  if (SDL_Init(SDL_INIT_VIDEO) == 0) {
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    window = SDL_CreateWindow("Spinning globe", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640,
                              480, SDL_WINDOW_OPENGL);
  }
  if (window == NULL || SDL_GL_CreateContext(window) == NULL) {
    fprintf(stderr, "spinning_globe: cannot open a window: %s\n", SDL_GetError());
    return 1;
  }
  Graphics3D(640, 480, 32, 0, 60); /* the engine draws into the current context */

  Entity camera = CreateCamera(0); /* looks along +z */
  PositionEntity(camera, 0, 0, -3, 0);
  Entity light = CreateLight(E3D_LIGHT_DIRECTIONAL,
                             0); /* directional, shining along its +z: down, right, ahead */
  RotateEntity(light, -35, -30, 0, 0);

  char path[] = "/tmp/spinning_globe_XXXXXX";
  const int fd = mkstemp(path);
  Texture checker =
      fd >= 0 && close(fd) == 0 && write_checker(path) ? LoadTexture(path, E3D_TEXTURE_COLOR) : 0;
  if (fd >= 0) remove(path);
  Entity globe = CreateSphere(24, 0);
  EntityTexture(globe, checker, 0, 0);

  Entity sun = CreateSprite(0); /* faces the camera; full-bright, so the light does not dim it */
  PositionEntity(sun, 1.6f, 0.9f, 0, 0);
  ScaleSprite(sun, 0.25f, 0.25f);
  EntityColor(sun, 255, 210, 60);
  EntityFX(sun, E3D_FX_FULLBRIGHT);

  for (int running = 1; running;) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) running = 0;
      if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) running = 0;
    }
    TurnEntity(globe, 0, 1, 0, 0); /* a degree a frame about its upright axis */
    UpdateWorld(1);
    RenderWorld();
    SDL_GL_SwapWindow(window);
  }
  ClearWorld(1, 1, 1);
  SDL_Quit();
  return 0;
}
