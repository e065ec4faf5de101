/* planted_library.c — stands in for a library someone leaves in the folder a program is started
   from, under the name of one the program needs. Should the loader ever take it, its constructor
   says so on stderr and ends the process before main. */
#include <unistd.h>

enum { kPlantedStatus = 97 };

__attribute__((constructor)) static void planted(void) {
  static const char line[] = "planted library loaded from the working directory\n";
  if (write(STDERR_FILENO, line, sizeof line - 1) < 0) _exit(kPlantedStatus);
  _exit(kPlantedStatus);
}
