// sky_scene.h — the demo's own scene driven from a benchmark or measuring tool: the day-night
// state set to a given step or sun angle, one frame drawn as the demo's loop draws it, and the
// window read back or saved. Call STARTUP (and CHECKIMAGES) first; everything here is the demo's.
#pragma once

#include <string>
#include <vector>

namespace sky_scene {

// The demo's day-night state from its start, then `steps` day-night steps without drawing.
void ResetDay(long steps);
// The demo's normal day (no W held) from its start until the sun has passed `angle`, counting the
// wrap at 360 when the angle is below the starting 90.
void DayAt(double angle);
// The overlay as the demo's loop lays it: the sun angle printed on a clear page, then the swap.
void LayAngleOverWindow();
// One frame as the demo's loop draws it, less the mouse, the keys and the 1 ms sleep.
void DemoFrame(bool step);
// The window as it was just drawn, before the overlay and the swap: rows bottom up, RGB.
std::vector<unsigned char> ReadFrame();
// The window as the X server shows it (the overlay's text included): rows bottom up, RGB.
std::vector<unsigned char> CaptureShown();
// A bottom-up RGB frame of the window's size as a PPM file (rows top down); false if not written.
bool SavePpm(const std::vector<unsigned char>& px, const std::string& path);

}  // namespace sky_scene
