// demo_fixture.cpp — the shared fixture of the demo's tests (see demo_fixture.h).
#include "demo_fixture.h"

#include <algorithm>
#include <cstdio>

// Resets the demo's globals between tests. Every handle named by SKY_ENTITY_HANDLES or
// SKY_TEXTURE_HANDLES goes back to null, and the other globals get fixed starting values, so no
// test sees what an earlier test left behind.
void ResetDemoGlobals() {
// The X-macro turns each listed handle name into `name = nullptr;`, so a handle added to either
// list is reset without touching this function.
#define SKY_RESET_HANDLE(name) name = nullptr;
  SKY_ENTITY_HANDLES(SKY_RESET_HANDLE)
  SKY_TEXTURE_HANDLES(SKY_RESET_HANDLE)
#undef SKY_RESET_HANDLE
  MOUSEX = MOUSEY = MOUSEX2 = MOUSEY2 = CAMERAPITCH = CAMERAYAW = 0;
  SUNANGLE = 90.0;
  STARALPHA = 1.0;
  SUNALPHA = 0.0;
  STARBIT = SUNBIT = 0;
  // VERTEXBUFFER is cleared one inner array at a time, using std::begin and std::end on each row
  // of the two-dimensional array.
  for (auto& column : VERTEXBUFFER) std::fill(std::begin(column), std::end(column), 0);
}

// Empties the recorder's log, failing-load names and surfaces, and restarts its handle ids at 1.
// The fake window's script and the handle names are also cleared, so the handle numbers a test
// sees depend only on its own calls.
void DemoTest::SetUp() {
  recorder::Reset();
  fakewindow::script() = fakewindow::Script{};
  ResetDemoGlobals();
  names_.clear();
}

// Names come from the globals first and from `extra` second, so an extra entry replaces a global's
// name for the same id. Null globals are skipped because Text already prints id 0 as "0".
void DemoTest::NameHandles(const std::map<std::uintptr_t, std::string>& extra) {
#define SKY_NAMED_HANDLE(name) {name, #name},
  const std::pair<const void*, const char*> globals[] = {SKY_ENTITY_HANDLES(SKY_NAMED_HANDLE)
                                                             SKY_TEXTURE_HANDLES(SKY_NAMED_HANDLE)};
#undef SKY_NAMED_HANDLE
  for (auto [handle, name] : globals) {
    if (handle != nullptr) names_[recorder::Id(handle)] = name;
  }
  for (const auto& [id, name] : extra) names_[id] = name;
}

// Renders one call in the form `Name(arg, ...) -> result`. Handles appear by name, as "0" when
// null, or as "#id" when unnamed. Numbers use %.9g and strings are quoted.
std::string DemoTest::Text(const recorder::Call& call) const {
  auto handleName = [this](std::uintptr_t id) -> std::string {
    if (id == 0) return "0";
    auto it = names_.find(id);
    if (it != names_.end()) return it->second;
    std::string unnamed = "#";
    unnamed += std::to_string(id);
    return unnamed;
  };
  std::string text = call.name + "(";
  for (std::size_t i = 0; i < call.args.size(); ++i) {
    if (i > 0) text += ", ";
    const recorder::Arg& arg = call.args[i];
    if (const auto* h = std::get_if<recorder::HandleArg>(&arg)) {
      text += handleName(h->id);
    } else if (const auto* d = std::get_if<double>(&arg)) {
      char number[32];
      // Nine significant digits tell any two floats apart. For example, F(0.1f) prints as
      // 0.100000001.
      std::snprintf(number, sizeof number, "%.9g", *d);
      text += number;
    } else {
      text += "\"" + std::get<std::string>(arg) + "\"";
    }
  }
  text += ")";
  // Result 0 covers both void calls and loads that returned null, so neither gets an arrow.
  if (call.result != 0) text += " -> " + handleName(call.result);
  return text;
}

// Skips the first `from` calls. When `only` is empty, every later call is kept; otherwise only
// calls whose name appears in it.
std::vector<std::string> DemoTest::CallTexts(std::size_t from,
                                             const std::vector<std::string>& only) const {
  std::vector<std::string> texts;
  const auto& calls = recorder::Calls();
  for (std::size_t i = from; i < calls.size(); ++i) {
    if (!only.empty() && std::find(only.begin(), only.end(), calls[i].name) == only.end()) {
      continue;
    }
    texts.push_back(Text(calls[i]));
  }
  return texts;
}
