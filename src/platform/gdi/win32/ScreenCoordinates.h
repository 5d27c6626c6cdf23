#pragma once

// The screen as the layer gives it: logical pixels, like everything else the program sees, so
// that a window's size, the screen's metrics, the pointer and a popup's place add up at any DPI.
// The system's screen is in the device pixels of a per-monitor DPI aware program. Each monitor
// keeps its device top-left corner and the rest of it is scaled by the monitor's DPI: one monitor
// at 200 % is its device area halved, monitors side by side stay where they are. At 96 DPI every
// conversion is the identity, so nothing differs from a program that knows nothing of DPI.

#include "platform/base/WinTypes.h"

namespace screen {

POINT ToLogical(POINT device);
POINT ToDevice(POINT logical);
// A length on the primary monitor (where the screen's metrics are measured).
int PrimaryToLogical(int device);

} // namespace screen
