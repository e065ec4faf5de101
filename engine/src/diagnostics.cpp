/* diagnostics.cpp — formats the engine's error lines and prints them on stderr, whole lines
   only, so lines from several calls never interleave within a line. */
#include "diagnostics.h"

#include <cstdarg>
#include <cstdio>

namespace e3d {

namespace {
constexpr int kMaxLine = 1024;  // longer lines are cut; a file name can be long, not unbounded
}

void report(const char* format, ...) {
  char line[kMaxLine];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  std::fprintf(stderr, "engine3d: %s\n", line);
}

}  // namespace e3d
