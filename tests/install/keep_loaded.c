/* keep_loaded.c — preloaded into the programs the install tests start: dlclose does nothing, so
   every shared library stays loaded until the process ends. In the sanitizer build a leak inside
   the GL driver, which SDL_Quit unloads, is then still reported under the driver's name and
   excused by tests/lsan.supp, instead of under an unknown module. */
int dlclose(void* handle);

int dlclose(void* handle) {
  (void)handle;
  return 0;
}
