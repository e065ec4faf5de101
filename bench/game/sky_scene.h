// sky_scene.h — the demo's own scene driven from a benchmark or measuring tool: one frame drawn
// as the demo's loop draws it, and the window as X shows it, or saved. The day-night state set to
// a step or sun angle, and the frame read back, come from view_sweep.h, shared with the suite.
// Call STARTUP (and CHECKIMAGES) first; everything here is the demo's.
#pragma once

#include <string>
#include <vector>

namespace sky_scene {

// The overlay as the demo's loop lays it: the sun angle printed on a clear page, then the swap.
void LayAngleOverWindow();
// One frame as the demo's loop draws it, less the mouse, the keys and the 1 ms sleep.
void DemoFrame(bool step);
// The window as the X server shows it (the overlay's text included): rows bottom up, RGB.
std::vector<unsigned char> CaptureShown();
// A bottom-up RGB frame of the window's size as a PPM file (rows top down); false if not written.
bool SavePpm(const std::vector<unsigned char>& px, const std::string& path);

}  // namespace sky_scene
