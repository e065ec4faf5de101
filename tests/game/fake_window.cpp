// fake_window.cpp — the window runtime and overlay operations the demo calls, logged into the
// engine recorder's log and answered from fakewindow::script(). No window, no GL.
#include "fake_window.h"

#include "engine_recorder.h"
#include "libs/2d/overlay.h"
#include "window.h"

namespace fakewindow {
// One Script shared by every caller for the life of the process, built on first use; its fields
// keep whatever the last test put there until they are reassigned.
Script& script() {
  static Script s;
  return s;
}
}  // namespace fakewindow

namespace {
using fakewindow::script;
// Window and overlay calls return no handles, so every entry logs result 0; going through
// recorder::Log puts them in the same sequence as the engine calls.
void Log(std::string name, std::vector<recorder::Arg> args = {}) {
  recorder::Log(recorder::Call{std::move(name), std::move(args), 0});
}
// Integers are logged as doubles because a recorded argument holds only a handle, a double or a
// string.
double D(int v) {
  return v;
}
}  // namespace

void StartRuntime(int argc, char**) {
  Log("StartRuntime", {D(argc)});
}
void EndProgram(int status) {
  Log("EndProgram", {D(status)});
  // The call is logged before the throw, so the log ends with EndProgram; every caller of the
  // demo's exit path must catch ProgramEnded.
  throw fakewindow::ProgramEnded{status};
}
std::string GetExeDirectory() {
  return script().exeDirectory;
}
int ChangeDirectory(const std::string& path) {
  Log("ChangeDirectory", {path});
  // Parsed as (assetsEnterable || no "/data/gfx" in path) ? 1 : 0, so with assetsEnterable false
  // only entering the asset folder fails; "/opt/sky/bin" still returns 1.
  return script().assetsEnterable || path.find("/data/gfx") == std::string::npos ? 1 : 0;
}
void SleepMilliseconds(int ms) {
  Log("SleepMilliseconds", {D(ms)});
}
void GetScreenSize(int* width, int* height) {
  Log("GetScreenSize");
  *width = script().screenWidth;
  *height = script().screenHeight;
}
void LockPage() {
  Log("LockPage");
}
void UnlockPage() {
  Log("UnlockPage");
}
void ClearPage() {
  Log("ClearPage");
}
void DrawText(int x, int y, const std::string& text) {
  Log("DrawText", {D(x), D(y), text});
}
int IsKeyDown(int scancode) {
  Log("IsKeyDown", {D(scancode)});
  // Only scancode 17 can read as held, and only while wHeld is set; every other key reads as up.
  return scancode == 17 && script().wHeld ? 1 : 0;
}
std::string ReadKey() {
  Log("ReadKey");
  // An exhausted queue reads as no key pressed, which the loop treats like any other non-Escape
  // key.
  if (script().keys.empty()) return "";
  std::string key = script().keys.front();
  script().keys.pop_front();
  return key;
}
int GetMouseState(int* x, int* y, int* wheel, int* buttons, int* confined) {
  Log("GetMouseState");
  // With no scripted read the pointer sits at the screen centre with result 0, e.g. (512, 384) for
  // 1024x768, so an unscripted frame turns nothing.
  fakewindow::MouseRead read{0, script().screenWidth / 2, script().screenHeight / 2};
  if (!script().mouse.empty()) {
    read = script().mouse.front();
    script().mouse.pop_front();
  }
  // On a nonzero result every requested output becomes -1; null output pointers are skipped.
  const bool ok = read.result == 0;
  for (int* out : {wheel, buttons, confined}) {
    if (out) *out = ok ? 0 : -1;
  }
  if (x) *x = ok ? read.x : -1;
  if (y) *y = ok ? read.y : -1;
  return read.result;
}
void SetMouseState(int x, int y, int visible, int confine) {
  Log("SetMouseState", {D(x), D(y), D(visible), D(confine)});
}

void SCREENRES(int wid, int hei, int bpp, int pags, int flags) {
  Log("SCREENRES", {D(wid), D(hei), D(bpp), D(pags), D(flags)});
}
void SCREENSYNC() {
  Log("SCREENSYNC");
}
