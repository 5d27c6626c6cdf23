#pragma once

// Device pixels per logical pixel. Layout is in pixels at 96 dots per inch; under per-monitor
// awareness a window's pixels are its monitor's. Internal to src/platform/gdi.

#include <windows.h>

// Of the primary display: off-screen pictures made for no window in particular.
double DisplayRatio();
// Of the monitor a window is on; 1 when the process is not aware of monitors' densities.
double WindowRatio(HWND window);
