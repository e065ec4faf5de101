/* engine_kit.h — what the engine's suites share when they talk to the engine as a program does:
   its error lines collected through the header's own handler, the lines one piece of code
   makes, and how many files the process holds open. (GL suites add gl_suite.h: a window, pixel
   read-back and colour comparison.) */
#ifndef ENGINE_TESTS_ENGINE_KIT_H
#define ENGINE_TESTS_ENGINE_KIT_H

#include <dirent.h>

#include <functional>
#include <string>
#include <vector>

#include "engine3d.h"

// An error handler that appends each line to the std::vector<std::string> passed as `user`:
// SetErrorHandler(CollectLine, &lines).
inline void CollectLine(const char* line, void* user) {
  static_cast<std::vector<std::string>*>(user)->push_back(line);
}

// The lines the engine says while f runs; stderr is the engine's again afterwards.
inline std::vector<std::string> LinesOf(const std::function<void()>& f) {
  std::vector<std::string> lines;
  SetErrorHandler(CollectLine, &lines);
  f();
  SetErrorHandler(nullptr, nullptr);
  return lines;
}

// Entries of /proc/self/fd: a file the engine leaves open shows as one more.
inline int OpenDescriptors() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++n;
    closedir(d);
  }
  return n;
}

#endif
