/* diagnostics.cpp — formats the engine's error lines and hands each, whole, to the program's
   handler when it has set one, else prints it on stderr, so lines from several calls never
   interleave within a line. */
#include "api/diagnostics.h"

#include <cstdarg>
#include <cstdio>

#include "engine3d.h"

namespace e3d {

namespace {
constexpr int kMaxLine = 1024;  // longer lines are cut; a file name can be long, not unbounded

E3DErrorHandler handler = nullptr;
void* handler_user = nullptr;

int holds = 0;                  // ReportHolds alive
std::vector<std::string> kept;  // lines reported while one was

void hand_on(const char* line) {
  if (handler) {
    char whole[kMaxLine + sizeof "engine3d: "];
    std::snprintf(whole, sizeof whole, "engine3d: %s", line);
    handler(whole, handler_user);
    return;
  }
  std::fprintf(stderr, "engine3d: %s\n", line);
}

}  // namespace

void report(const char* format, ...) {
  char line[kMaxLine];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (holds > 0) {
    kept.emplace_back(line);
    return;
  }
  hand_on(line);
}

ReportHold::ReportHold() {
  ++holds;
}

void ReportHold::release() {
  if (!held_) return;
  held_ = false;
  if (--holds > 0) return;
  // Each line is taken out of the list before it is handed on: a handler may report again, hold
  // again, or never come back (what is left goes out with the next release).
  while (holds == 0 && !kept.empty()) {
    char line[kMaxLine];
    std::snprintf(line, sizeof line, "%s", kept.front().c_str());
    kept.erase(kept.begin());
    hand_on(line);
  }
}

}  // namespace e3d

extern "C" void SetErrorHandler(E3DErrorHandler on_error, void* user) {
  e3d::handler = on_error;
  e3d::handler_user = on_error ? user : nullptr;
}
