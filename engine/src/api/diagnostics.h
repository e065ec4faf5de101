/* diagnostics.h — the one way the engine says something went wrong. Every error line the engine
   prints goes through report(), so a program can take the lines over in one place; each is a
   single line that starts "engine3d: " and names what failed. Lines said during a call of the
   C interface wait until the call is over, so a handler always finds the engine's data whole. */
#ifndef ENGINE3D_DIAGNOSTICS_H
#define ENGINE3D_DIAGNOSTICS_H

#include "engine3d.h"

namespace e3d {

constexpr int kMaxLine = 1024;       // longer lines are cut; a file name can be long, not unbounded
constexpr int kMaxPendingLines = 16;  // lines one call can hold back; more are counted, not kept
constexpr int kLinePrefix = sizeof "engine3d: " - 1;

// Where error lines go, and those waiting for the call that said them to end.
struct Diagnostics {
  E3DErrorHandler handler = nullptr;
  void* handler_user = nullptr;
  int depth = 0;  // holds alive: calls of the C interface under way and steps inside them
  char pending[kMaxPendingLines][kLinePrefix + kMaxLine];
  int first = 0, count = 0;  // a ring of waiting lines
  long dropped = 0;          // lines said while the ring was full
};

// Formats one error line (printf-style, without the "engine3d: " prefix or a newline) and
// hands it on: to the handler SetErrorHandler set, as "engine3d: <line>" without a newline, or
// else to stderr as "engine3d: <line>\n". While a ReportHold lives it waits.
[[gnu::format(printf, 1, 2)]] void report(const char* format, ...);

// While a hold lives, report() keeps its lines; when the outermost hold ends the kept lines go
// out in order. Every call of the C interface holds its lines for
// its whole length (api/entry.h), so a handler -- which may call any operation -- never finds the
// engine's data half made.
// Each waiting line leaves the queue before its handler runs, so a handler that calls the engine,
// or never returns (longjmp), leaves nothing half-sent.
class ReportHold {
 public:
  ReportHold();
  ~ReportHold();
  ReportHold(const ReportHold&) = delete;
  ReportHold& operator=(const ReportHold&) = delete;
};

}  // namespace e3d

#endif
