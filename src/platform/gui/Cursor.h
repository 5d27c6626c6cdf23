#pragma once

// Pointer cursors: loaded from the program's cursor resources (":/res/CURSOR/N", a PNG with its
// hot spot in ":/res/CURSOR/N.hotspot", text "x,y") or taken from the system's set.

#include "platform/base/WinTypes.h"

// Null when the resource is missing or undecodable. Shared: one per id for the process.
HCURSOR LoadCursorResource(UINT id);
// IDC_ARROW, IDC_HAND, IDC_IBEAM, IDC_WAIT; shared.
HCURSOR LoadStandardCursor(UINT idc);
// On Windows the rest are the system's own.
#if !defined(_WIN32)
// Shared cursors stay (they go with the application object); TRUE for them all the same.
BOOL DestroyCursor(HCURSOR cursor);
// Sets the pointer's shape over the window being asked (WM_SETCURSOR); returns the previous one.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// Moves the pointer (screen coordinates).
BOOL SetCursorPos(int x, int y);
#endif
