/* diagnostics.h — the one way the engine says something went wrong. Every error line the engine
   prints goes through report(), so a program can take the lines over in one place; each is a
   single line that starts "engine3d: " and names what failed. */
#ifndef ENGINE3D_DIAGNOSTICS_H
#define ENGINE3D_DIAGNOSTICS_H

#include <string>
#include <vector>

namespace e3d {

// Formats one error line (printf-style, without the "engine3d: " prefix or a newline) and
// hands it on: to the handler SetErrorHandler set, as "engine3d: <line>" without a newline, or
// else to stderr as "engine3d: <line>\n".
[[gnu::format(printf, 1, 2)]] void report(const char* format, ...);

// While a hold lives, report() keeps its lines instead of handing them on. When the outermost
// hold ends (release(), or its destructor) the kept lines go out in order. An operation that
// changes the engine's data in several steps holds its lines until that data is whole again, so
// a handler -- which may call any engine operation -- never sees it half made. Nothing of the
// hold is left to undo once a line is being handed on: a handler that longjmps out leaves
// the engine as it would be after the operation.
class ReportHold {
 public:
  ReportHold();
  ~ReportHold() { release(); }
  ReportHold(const ReportHold&) = delete;
  ReportHold& operator=(const ReportHold&) = delete;
  void release();

 private:
  bool held_ = true;
};

}  // namespace e3d

#endif
