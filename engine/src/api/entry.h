/* entry.h — the way into the engine from its C interface. Every public function runs its body
   through enter(): the call is marked (its error lines wait until it is over, see ReportHold),
   and no exception leaves the interface — running out of memory, or any other failure, becomes
   one line naming the operation and the operation's "nothing" result. */
#ifndef ENGINE3D_ENTRY_H
#define ENGINE3D_ENTRY_H

#include <exception>
#include <new>
#include <type_traits>

#include "api/diagnostics.h"
#include "scene/engine_state.h"

namespace e3d {

// Runs body() for the operation `op`; its result, or `failed` when it threw.
template <typename R, typename Body>
R enter(const char* op, R failed, Body&& body) noexcept {
  ReportHold hold;
  try {
    return body();
  } catch (const std::bad_alloc&) {
    report("%s: out of memory", op);
  } catch (const std::exception& e) {
    report("%s: %s", op, e.what());
  } catch (...) {
    report("%s: failed", op);
  }
  return failed;
}

// The same for an operation that returns nothing.
template <typename Body>
void enter(const char* op, Body&& body) noexcept {
  enter(op, 0, [&] {
    body();
    return 0;
  });
}

// The same for an operation on one entity: set(entity) runs when find(h, op) — entity_of,
// camera_of, light_of... — names one; else find has said why, and nothing is done.
template <typename Find, typename Set>
void enter_with(Entity h, const char* op, Find&& find, Set&& set) noexcept {
  enter(op, [&] {
    if (E3DEntity* e = find(h, op)) set(*e);
  });
}

}  // namespace e3d

#endif
