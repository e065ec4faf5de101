/* diagnostics.cpp — formats the engine's error lines and hands each, whole, to the program's
   handler when it has set one, else prints it on stderr, so lines from several calls never
   interleave within a line. Lines said inside a call wait in a fixed ring (no allocation) until
   the outermost call ends. */
#include "api/diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "scene/engine_state.h"

namespace e3d {

namespace {

void deliver(const Diagnostics& d, const char* whole) {
  if (d.handler) {
    d.handler(whole, d.handler_user);
  } else {
    std::fprintf(stderr, "%s\n", whole);
  }
}

// Sends every waiting line, oldest first. Each is copied out and leaves the ring before the
// handler sees it: a handler that calls the engine finds a consistent queue, and one that jumps
// away leaves the rest for the next call to send.
void send_pending(Diagnostics& d) {
  char line[kLinePrefix + kMaxLine];
  while (d.depth == 0 && d.count > 0) {
    std::memcpy(line, d.pending[d.first], sizeof line);
    d.first = (d.first + 1) % kMaxPendingLines;
    --d.count;
    deliver(d, line);
  }
  if (d.depth == 0 && d.dropped > 0) {
    std::snprintf(line, sizeof line, "engine3d: %ld more lines of that call were not kept",
                  d.dropped);
    d.dropped = 0;
    deliver(d, line);
  }
}

}  // namespace

void report(const char* format, ...) {
  Diagnostics& d = state().diagnostics;
  char line[kLinePrefix + kMaxLine];
  std::memcpy(line, "engine3d: ", kLinePrefix);
  va_list args;
  va_start(args, format);
  std::vsnprintf(line + kLinePrefix, kMaxLine, format, args);
  va_end(args);
  if (d.depth == 0) {
    deliver(d, line);
    return;
  }
  if (d.count == kMaxPendingLines) {
    ++d.dropped;
    return;
  }
  std::memcpy(d.pending[(d.first + d.count) % kMaxPendingLines], line, sizeof line);
  ++d.count;
}

ReportHold::ReportHold() {
  ++state().diagnostics.depth;
}

ReportHold::~ReportHold() {
  Diagnostics& d = state().diagnostics;
  --d.depth;
  send_pending(d);
}

}  // namespace e3d

extern "C" void SetErrorHandler(E3DErrorHandler on_error, void* user) {
  e3d::Diagnostics& d = e3d::state().diagnostics;
  d.handler = on_error;
  d.handler_user = on_error ? user : nullptr;
}
