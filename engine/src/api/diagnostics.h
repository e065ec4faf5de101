/* diagnostics.h — the one way the engine says something went wrong. Every error line the engine
   prints goes through report(), so a program can take the lines over in one place; each is a
   single line that starts "engine3d: " and names what failed. */
#ifndef ENGINE3D_DIAGNOSTICS_H
#define ENGINE3D_DIAGNOSTICS_H

namespace e3d {

// Formats one error line (printf-style, without the "engine3d: " prefix or a newline) and
// hands it on: to the handler SetErrorHandler set, as "engine3d: <line>" without a newline, or
// else to stderr as "engine3d: <line>\n".
[[gnu::format(printf, 1, 2)]] void report(const char* format, ...);

}  // namespace e3d

#endif
