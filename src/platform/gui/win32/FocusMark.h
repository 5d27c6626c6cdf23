#pragma once

// The Win32 side of the focus mark: the input that switches it on and off (seen by the message
// loop) and the mark drawn over the focused window after it painted.

#include "platform/base/WinTypes.h"

void NoteFocusMarkInput(const MSG& msg);
// After the window painted: the mark over it, when it has the focus and the mark is shown.
void PaintFocusMark(HWND handle);
// The focus moved: both windows are painted again.
void RefreshFocusMark(HWND previous, HWND current);
