// runtime_state.h — the window runtime's one block of state, shared by its source files.
// Internal to window/: the program reaches all of this only through window.h.
#pragma once

#include <SDL.h>

#include "key_queue.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace window_runtime {

struct RuntimeState {
  // Process
  std::string exe_directory;  // found at start-up; "" when unknown
  bool video_ready = false;   // SDL video is up on a real display driver

  // Screen
  SDL_Window* window = nullptr;
  SDL_GLContext gl_context = nullptr;  // null when the screen was opened without flag 2
  int width = 0;
  int height = 0;
  int depth = 0;  // bits per page pixel: 8, 16 or 32

  // The one 2D page the program draws into: width * height pixels at `depth`. OpenScreen
  // accepts a page count for its callers' sake, but only this page is ever drawn or shown.
  std::vector<std::uint8_t> page;
  std::uint32_t background = 0;
  std::uint32_t foreground = 0xFFFFFFFFu;

  // Input
  std::array<bool, 256> key_down{};  // by PC set-1 code
  KeyQueue pending_keys;             // never drops a key: grows when a burst outgrows it
  int wheel = 0;                     // accumulated wheel steps, up positive
  bool confined = false;
};

RuntimeState& State();

// Reads every waiting window-system event into the key, wheel and close state.
void PumpEvents();

// Forgets keys held and queued; used when a screen is (re)opened.
void ResetInput();

// Bytes per page pixel at the open depth.
inline int BytesPerPixel(int depth) {
  return depth / 8;
}

// Copies the page onto the window when the screen has no GL context (the runtime shows the
// page itself in that mode).
void ShowPageOnWindow();

}  // namespace window_runtime
